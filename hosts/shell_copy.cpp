#include "hosts/hosts_store.h"

#include "hosts/platform.h"

#include <string>
#include <vector>

namespace kelvane {

int shellCopy(const Path& destination, const Path& source) {
    if (source.empty()) return 0;
    // The shell takes lists of zero-terminated paths, ended by one more zero.
    std::wstring from = source;
    from.push_back(L'\0');
    from.push_back(L'\0');
    std::wstring to = destination;
    to.push_back(L'\0');
    to.push_back(L'\0');

    const PlatformCalls& calls = platformCalls();
    WindowHandle active = calls.activeWindow();
    if (active != nullptr && !calls.isWindow(active)) active = nullptr;
    const WindowHandle foreground = calls.foregroundWindow();

    // While the shell's dialogs run their own message loops, clicks on our windows must do
    // nothing: disable each top-level window, remembering how it was. The list is had whole
    // before the first window is disabled.
    struct SavedWindow {
        WindowHandle window;
        bool enabled;
    };
    const std::vector<WindowHandle> windows = calls.programWindows();
    std::vector<SavedWindow> saved;
    saved.reserve(windows.size());
    for (WindowHandle window : windows) {
        if (!calls.isWindow(window) || calls.parentWindow(window) != nullptr) continue;
        saved.push_back({window, calls.isWindowEnabled(window)});
        calls.enableWindow(window, false);
    }

    const ShellCopyOutcome outcome = calls.shellFileCopy(from, to);
    const int result = outcome.status == 0 && !outcome.aborted ? 1 : 0;

    for (const SavedWindow& window : saved) calls.enableWindow(window.window, window.enabled);
    if (foreground != nullptr && calls.isWindow(foreground)) calls.setForegroundWindow(foreground);
    if (active != nullptr && calls.isWindow(active)) calls.setActiveWindow(active);
    return result;
}

}  // namespace kelvane
