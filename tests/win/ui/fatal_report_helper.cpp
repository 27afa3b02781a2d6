// A program that runs out of memory inside a window procedure, as the real one would inside a
// command: its procedure is noexcept, like the program's, and the program's fatal report is in
// force.
#include "ui/fatal_report.h"

#include <windows.h>

#include <new>

namespace {

// Out of line, as the allocation that fails in the program is.
[[noreturn]] void allocateTooMuch() {
    throw std::bad_alloc();
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_APP) allocateTooMuch();
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain() {
    kelvane::installFatalReport();
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"kelvane fatal report helper";
    if (!RegisterClassW(&windowClass)) return 100;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"helper", WS_OVERLAPPEDWINDOW, 0, 0,
                                  100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 101;
    PostMessageW(window, WM_APP, 0, 0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;  // never reached: the report ends the process
}
