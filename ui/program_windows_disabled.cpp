#include "ui/program_windows_disabled.h"

namespace kelvane {

namespace {

// Called by the system: a failure to grow the list (no memory) ends in the fatal report.
BOOL CALLBACK collectVisibleWindow(HWND window, LPARAM list) noexcept {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The program's windows all belong to its one user-interface thread.
std::vector<HWND> programWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collectVisibleWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

HWND ifStillAWindow(HWND window) {
    return window != nullptr && IsWindow(window) ? window : nullptr;
}

}  // namespace

ProgramWindowsDisabled::ProgramWindowsDisabled()
    : active_(ifStillAWindow(GetActiveWindow())), foreground_(GetForegroundWindow()) {
    const std::vector<HWND> windows = programWindows();
    saved_.reserve(windows.size());
    for (HWND window : windows) {
        if (!IsWindow(window) || GetParent(window) != nullptr) continue;
        saved_.push_back({window, IsWindowEnabled(window) != FALSE});
        EnableWindow(window, FALSE);
    }
}

ProgramWindowsDisabled::~ProgramWindowsDisabled() {
    for (const SavedWindow& window : saved_) EnableWindow(window.window, window.enabled ? TRUE : FALSE);
    if (HWND foreground = ifStillAWindow(foreground_)) SetForegroundWindow(foreground);
    if (HWND active = ifStillAWindow(active_)) SetActiveWindow(active);
}

}  // namespace kelvane
