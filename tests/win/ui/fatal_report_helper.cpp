// A program that runs out of memory inside a window procedure, as the real one would inside a
// command: its procedure is noexcept, like the program's, and the program's fatal report is in
// force.
//   kelvane_fatal_report_helper             one fault
//   kelvane_fatal_report_helper twice       a second fault waits in the window's queue: a
//                                           report that took the window's messages would meet it
//   kelvane_fatal_report_helper two-threads a second thread faults while the report is up
#include "ui/fatal_report.h"

#include <windows.h>

#include <new>
#include <string>

namespace {

// Out of line, as the allocation that fails in the program is.
[[noreturn]] void allocateTooMuch() {
    throw std::bad_alloc();
}

void faultNoexcept() noexcept {
    allocateTooMuch();
}

DWORD WINAPI faultLater(void*) {
    Sleep(300);
    faultNoexcept();
    return 0;
}

bool gSecondThread = false;

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_APP) {
        if (gSecondThread) CloseHandle(CreateThread(nullptr, 0, faultLater, nullptr, 0, nullptr));
        allocateTooMuch();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kelvane::installFatalReport();
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    gSecondThread = mode == L"two-threads";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"kelvane fatal report helper";
    if (!RegisterClassW(&windowClass)) return 100;
    HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"helper", WS_OVERLAPPEDWINDOW, 0, 0,
                                  100, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) return 101;
    PostMessageW(window, WM_APP, 0, 0);
    if (mode == L"twice") PostMessageW(window, WM_APP, 0, 0);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    return 0;  // never reached: the report ends the process
}
