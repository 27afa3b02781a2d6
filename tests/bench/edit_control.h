// Which edit control a window is. The program and the bare baseline must use the same one (the
// common controls 6.0 that both manifests ask for), or the benchmark compares two controls.
#pragma once

#include <windows.h>

#include <string>

namespace kelvane::bench {

// The name the window's class was registered under. Class atoms are shared by every process of
// a desktop, so this works for another process's window too: "Edit" is user32's own control;
// a class of a side-by-side assembly carries its version, as "6.0.2600.2982!Edit" for the
// common controls 6.0.
std::wstring registeredClassName(HWND window);

// The module such a class comes from: "comctl32 6.0.2600.2982" or "user32".
std::wstring editControlModule(const std::wstring& registeredClassName);

}  // namespace kelvane::bench
