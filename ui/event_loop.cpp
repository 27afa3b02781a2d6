#include "event_loop.h"

namespace kelvane {
namespace {

void dispatch(MainWindow& window, MSG& message) {
    if (window.preTranslateMessage(message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

int runEventLoop(MainWindow& window) {
    MSG message = {};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 0;
        dispatch(window, message);
    }
}

bool handleMessagesWhileLoading(MainWindow& window, bool paint) {
    // Painting between every two slices would add much to the load: the box says when to.
    const UINT which = paint ? 0 : PM_QS_SENDMESSAGE | PM_QS_INPUT | PM_QS_POSTMESSAGE;
    MSG message = {};
    while (window.window() && PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | which)) {
        if (message.message == WM_QUIT) {
            // Taken here, it must still end the program's own loop.
            PostQuitMessage(static_cast<int>(message.wParam));
            return false;
        }
        if (window.refusesWhileLoading(message)) continue;
        dispatch(window, message);
    }
    return window.window() != nullptr;
}

}  // namespace kelvane
