// Program entry: the one window and its message loop. Ends with status 0 however it ends.
#include "event_loop.h"
#include "fatal_report.h"
#include "hosts/hosts_store.h"
#include "win32/system_library.h"
#include "main_window.h"

#include <windows.h>
#include <ole2.h>

namespace {

// The program runs elevated with its own folder as the current directory: a DLL planted
// beside it must never be loaded. Windows 7 without KB2533623 lacks SetDefaultDllDirectories;
// there the program starts without it.
void restrictDllSearch() {
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);
    const kelvane::SystemLibrary kernel = kelvane::loadSystemLibrary(L"kernel32.dll");
    const auto setDefaultDllDirectories =
        kernel.module ? kelvane::libraryFunction<SetDefaultDllDirectoriesFunction>(
                            kernel.module, "SetDefaultDllDirectories")
                      : nullptr;
    if (setDefaultDllDirectories) setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetDllDirectoryW(L"");
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    kelvane::installFatalReport();
    restrictDllSearch();
    const HRESULT ole = OleInitialize(nullptr);
    kelvane::fixProgramDirectory();
    {
        std::unique_ptr<kelvane::MainWindow> window = kelvane::MainWindow::build(instance);
        if (window) kelvane::runEventLoop(*window);
    }  // the window's icons go with it
    if (SUCCEEDED(ole)) OleUninitialize();
    return 0;
}
