// Opens an address with the rights of the user of the desktop, not with this program's: the
// desktop's own shell (explorer.exe, which runs with the user's token) is asked over COM to
// open it, so whatever the address starts is the shell's child and not this program's, which
// holds the administrator's token. The calling thread must be in a single-threaded apartment
// (OleInitialize). Nothing waits for what the address starts.
#pragma once

#include <windows.h>

#include <string_view>

namespace kelvane {

// The calls the shell is asked through, in their order.
enum class DesktopShellStep {
    shellWindows,     // CoCreateInstance(CLSID_ShellWindows), served by the desktop's shell
    desktop,          // IShellWindows::FindWindowSW for the desktop, with its IDispatch
    serviceProvider,  // the desktop's IServiceProvider
    browser,          // IServiceProvider::QueryService(SID_STopLevelBrowser, IShellBrowser)
    view,             // IShellBrowser::QueryActiveShellView
    background,       // IShellView::GetItemObject(SVGIO_BACKGROUND, IDispatch)
    folderView,       // the background's IShellFolderViewDual
    application,      // IShellFolderViewDual::get_Application
    shellDispatch,    // the application's IShellDispatch2
    shellExecute,     // IShellDispatch2::ShellExecute, "open", SW_SHOWNORMAL
};

// Whether the shell took the address; when not, the step that failed and its answer (a success
// code when the step answered without the object it was asked for).
struct DesktopOpen {
    bool opened = false;
    DesktopShellStep step = DesktopShellStep::shellWindows;
    HRESULT result = E_FAIL;
};

DesktopOpen openAsDesktopUser(std::wstring_view address);

}  // namespace kelvane
