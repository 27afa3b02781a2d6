/*
 * Polls a condition against the performance-counter clock until a deadline, and drains this
 * thread's message queue so its windows can paint and answer.
 */
#include "tests/support/waits.h"

#include "tests/support/stopwatch.h"

namespace kelvane::test {

bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs) {
    const double end = nowMs() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        // The condition is asked before the deadline is checked, so even a zero timeout asks it
        // once.
        if (nowMs() >= end) return false;
        if (pollMs) Sleep(pollMs);
    }
}

void pumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace kelvane::test
