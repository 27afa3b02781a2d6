#include "tests/support/answer_watch.h"

#include "tests/support/stopwatch.h"

#include <algorithm>

namespace kelvane::test {
namespace {

// A question to a window that does not answer waits at most this long: far longer than any
// command the watches time, so that a window that stopped answering for good shows as failed.
constexpr UINT kQuestionTimeoutMs = 600000;
// The pause between an answer and the next question: often enough to see every gap to the
// millisecond, seldom enough to leave the window time for its own work.
constexpr DWORD kBetweenQuestionsMs = 1;

}  // namespace

AnswerWatch::AnswerWatch(HWND window) : window_(window) {
    thread_ = OwnedHandle(CreateThread(nullptr, 0, &AnswerWatch::run, this, 0, nullptr));
    failed_ = !thread_;
}

AnswerWatch::~AnswerWatch() { stop(); }

DWORD WINAPI AnswerWatch::run(void* watch) {
    static_cast<AnswerWatch*>(watch)->ask();
    return 0;
}

void AnswerWatch::ask() {
    double last = nowMs();
    while (!stopping_) {
        DWORD_PTR ignored = 0;
        if (!SendMessageTimeoutW(window_, WM_NULL, 0, 0, SMTO_NORMAL, kQuestionTimeoutMs, &ignored)) {
            failed_ = true;
            return;
        }
        const double now = nowMs();
        longestMs_ = std::max(longestMs_, now - last);
        last = now;
        Sleep(kBetweenQuestionsMs);
    }
}

double AnswerWatch::stop() {
    if (thread_) {
        stopping_ = true;
        // The window may be this thread's own, and the last question waits for its answer.
        const HANDLE thread = thread_.get();
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_SENDMESSAGE) ==
               WAIT_OBJECT_0 + 1) {
            MSG message;
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
        thread_.reset();
    }
    return failed_ ? -1 : longestMs_;
}

}  // namespace kelvane::test
