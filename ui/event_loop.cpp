#include "event_loop.h"

namespace kelvane {

int runEventLoop(MainWindow& window) {
    MSG message = {};
    for (;;) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) return static_cast<int>(message.wParam);
        if (got == -1) return 0;
        window.dispatch(message);
    }
}

// A wait of no time for input alone: it takes no message, and sent ones wait for the loop.
bool inputWaits() {
    return MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_KEY | QS_MOUSE, MWMO_INPUTAVAILABLE) == WAIT_OBJECT_0;
}

}  // namespace kelvane
