// A program that runs out of memory inside a window procedure, as the real one would inside a
// command: its procedure is noexcept, like the program's, and the program's fatal report is in
// force. It releases the semaphore NAME.faults once for each fault, just before raising it.
//   kelvane_fatal_report_helper once NAME         one fault
//   kelvane_fatal_report_helper twice NAME        a second fault waits in the window's queue: a
//                                                 report that took the window's messages would
//                                                 meet it
//   kelvane_fatal_report_helper two-threads NAME  a second thread faults while the report is up,
//                                                 once the event NAME.go is set
#include "ui/fatal_report.h"

#include <windows.h>

#include <new>
#include <string>

namespace {

HANDLE gFaults = nullptr;
HANDLE gGo = nullptr;
bool gSecondThread = false;

// Out of line, as the allocation that fails in the program is.
[[noreturn]] void allocateTooMuch() {
    ReleaseSemaphore(gFaults, 1, nullptr);
    throw std::bad_alloc();
}

void faultNoexcept() noexcept {
    allocateTooMuch();
}

DWORD WINAPI faultWhenTold(void*) {
    WaitForSingleObject(gGo, INFINITE);
    faultNoexcept();
    return 0;
}

LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    if (message == WM_APP) {
        if (gSecondThread) CloseHandle(CreateThread(nullptr, 0, faultWhenTold, nullptr, 0, nullptr));
        allocateTooMuch();
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    kelvane::installFatalReport();
    if (argc < 3) return 102;
    const std::wstring mode = argv[1];
    const std::wstring name = argv[2];
    gFaults = OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE, (name + L".faults").c_str());
    gGo = OpenEventW(SYNCHRONIZE, FALSE, (name + L".go").c_str());
    if (!gFaults || !gGo) return 103;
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
