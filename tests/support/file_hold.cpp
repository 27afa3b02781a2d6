/*
 * Opens the file in the constructor and starts a thread that closes it after releaseAfterMs or
 * once the stop event is set. release() sets the event, waits for the thread, then closes the
 * handle itself, so the file ends up closed whichever comes first.
 */
#include "tests/support/file_hold.h"

namespace kelvane::test {

FileHold::FileHold(const std::wstring& path, DWORD access, DWORD share, DWORD releaseAfterMs)
    : file_(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                        nullptr)),
      releaseAfterMs_(releaseAfterMs) {
    if (!file_) return;
    began_ = true;
    stop_.reset(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    if (stop_) thread_.reset(CreateThread(nullptr, 0, releaseLater, this, 0, nullptr));
    // Without an event or thread the file is let go at once, though began() still reports true.
    if (!thread_) release();
}

FileHold::~FileHold() { release(); }

DWORD WINAPI FileHold::releaseLater(void* hold) {
    auto* self = static_cast<FileHold*>(hold);
    // The hold's length is what the test asks for, not a wait for something to happen.
    WaitForSingleObject(self->stop_.get(), self->releaseAfterMs_);
    self->file_.reset();
    return 0;
}

void FileHold::release() {
    if (thread_) {
        SetEvent(stop_.get());
        WaitForSingleObject(thread_.get(), INFINITE);
        thread_.reset();
    }
    file_.reset();
}

}  // namespace kelvane::test
