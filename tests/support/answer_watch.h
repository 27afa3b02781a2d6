// How long a window keeps the user waiting: another thread keeps asking it for an answer, as
// Windows does before it greys out a window that does not answer and calls it "(Not
// Responding)", and keeps the longest time that passed without one.
#pragma once

#include "tests/support/owned.h"

#include <windows.h>

#include <atomic>

namespace kelvane::test {

class AnswerWatch {
public:
    // Starts asking at once.
    explicit AnswerWatch(HWND window);
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;
    ~AnswerWatch();  // stops

    // Stops asking and gives the longest time in milliseconds from the start or an answer to
    // the next answer, the last question's included; -1 when the window stopped answering
    // (it was destroyed, or asking failed). The window may belong to the calling thread:
    // stopping lets it answer what is still being asked.
    double stop();

private:
    static DWORD WINAPI run(void* watch);
    void ask();

    HWND window_;
    std::atomic<bool> stopping_{false};
    double longestMs_ = 0;  // written by the watching thread only, read after it ended
    bool failed_ = false;
    OwnedHandle thread_;
};

}  // namespace kelvane::test
