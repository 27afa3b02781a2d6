/*
 * Opens an address in the desktop's shell by walking a chain of COM objects: the shell's window
 * list, the desktop window, its top-level browser, the active view, that view's background, and
 * the Shell automation object, whose ShellExecute opens the address. Each object is asked for only
 * through the one before it. The first step that fails ends the walk and returns that step with
 * its answer, so no later step runs.
 */
#include "ui/open_as_desktop_user.h"

#include "win32/owned_com.h"

#include <exdisp.h>
#include <servprov.h>
#include <shldisp.h>
#include <shlguid.h>
#include <shlobj.h>

namespace kelvane {
namespace {

// A failed result that names the step and carries that step's answer unchanged.
DesktopOpen failedAt(DesktopShellStep step, HRESULT result) {
    return DesktopOpen{false, step, result};
}

// A step fails when it answers an error, or a success without its object: FindWindowSW answers
// S_FALSE when there is no desktop window.
bool failed(HRESULT result, const void* object) {
    // For example, S_FALSE with a null desktop counts as failed, and the returned DesktopOpen then
    // carries S_FALSE, a success code.
    return FAILED(result) || !object;
}

}  // namespace

DesktopOpen openAsDesktopUser(std::wstring_view address) {
    using Step = DesktopShellStep;

    OwnedCom<IShellWindows> windows;
    // CLSCTX_LOCAL_SERVER asks for an object served out of this process, by the desktop's shell.
    HRESULT result = CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER,
                                      IID_IShellWindows, windows.putVoid());
    if (failed(result, windows.get())) return failedAt(Step::shellWindows, result);

    OwnedVariant desktopFolder;
    // The desktop is found by its folder number; noRoot stays empty because no root is given, and
    // SWFO_NEEDDISPATCH asks for the window's IDispatch.
    desktopFolder.setNumber(CSIDL_DESKTOP);
    OwnedVariant noRoot;
    LONG desktopWindow = 0;
    OwnedCom<IDispatch> desktop;
    result = windows->FindWindowSW(desktopFolder.get(), noRoot.get(), SWC_DESKTOP,
                                   &desktopWindow, SWFO_NEEDDISPATCH, desktop.put());
    if (failed(result, desktop.get())) return failedAt(Step::desktop, result);

    OwnedCom<IServiceProvider> services;
    result = desktop->QueryInterface(IID_IServiceProvider, services.putVoid());
    if (failed(result, services.get())) return failedAt(Step::serviceProvider, result);

    OwnedCom<IShellBrowser> browser;
    result = services->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.putVoid());
    if (failed(result, browser.get())) return failedAt(Step::browser, result);

    OwnedCom<IShellView> view;
    result = browser->QueryActiveShellView(view.put());
    if (failed(result, view.get())) return failedAt(Step::view, result);

    OwnedCom<IDispatch> background;
    // SVGIO_BACKGROUND asks for the view's background object, not for its selected items.
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.putVoid());
    if (failed(result, background.get())) return failedAt(Step::background, result);

    OwnedCom<IShellFolderViewDual> folderView;
    result = background->QueryInterface(IID_IShellFolderViewDual, folderView.putVoid());
    if (failed(result, folderView.get())) return failedAt(Step::folderView, result);

    OwnedCom<IDispatch> application;
    result = folderView->get_Application(application.put());
    if (failed(result, application.get())) return failedAt(Step::application, result);

    OwnedCom<IShellDispatch2> shell;
    result = application->QueryInterface(IID_IShellDispatch2, shell.putVoid());
    if (failed(result, shell.get())) return failedAt(Step::shellDispatch, result);

    const OwnedBstr file = makeBstr(address);
    OwnedVariant parameters;
    OwnedVariant directory;
    OwnedVariant operation;
    OwnedVariant show;
    show.setNumber(SW_SHOWNORMAL);
    // If any of these allocations fails, the result names shellExecute with E_OUTOFMEMORY, even
    // though the shell was never called.
    if (!file || !parameters.setText(L"") || !directory.setText(L"") ||
        !operation.setText(L"open")) {
        return failedAt(Step::shellExecute, E_OUTOFMEMORY);
    }
    result = shell->ShellExecute(file.get(), parameters.value(), directory.value(),
                                 operation.value(), show.value());
    if (FAILED(result)) return failedAt(Step::shellExecute, result);
    // On success, the step is shellExecute and the result is the call's own answer.
    return DesktopOpen{true, Step::shellExecute, result};
}

}  // namespace kelvane
