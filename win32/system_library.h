// The system folder, and the libraries in it loaded by their full path there. The program runs
// elevated: a library looked up by its bare name could come from its own folder or the current
// directory, where anybody may have put a file of that name.
#pragma once

#include "base/file_types.h"

#include <windows.h>

namespace kelvane {

// The system folder as GetSystemDirectoryW gives it, however long; empty, with the system's
// error code, when the call fails.
struct SystemFolder {
    Path path;
    DWORD error = ERROR_SUCCESS;
};
SystemFolder systemFolder();

// A library of the system folder, loaded by its full path; null, with the system's error code,
// when it cannot be. A loaded library is never freed: what it made, and what it handed out,
// may be in use until the process ends. Allocates nothing.
struct SystemLibrary {
    HMODULE module = nullptr;
    DWORD error = ERROR_SUCCESS;
};
SystemLibrary loadSystemLibrary(const wchar_t* fileName) noexcept;

// A function of a loaded library as a pointer of its own type; null when it has none.
template <typename Function>
Function libraryFunction(HMODULE module, const char* name) {
    // Through a plain function pointer type: FARPROC's own type has nothing in common with the
    // real one, and compilers warn about the direct cast.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace kelvane
