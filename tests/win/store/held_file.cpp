#include "held_file.h"

#include "tests/support/files.h"

namespace kelvane::test {

HeldFile::HeldFile(const std::wstring& path, bool exclusive, DWORD holdMs) {
    const std::wstring readyName = uniqueName(L"kelvane-held-ready");
    const std::wstring quitName = uniqueName(L"kelvane-held-quit");
    ready_.reset(CreateEventW(nullptr, TRUE, FALSE, readyName.c_str()));
    quit_.reset(CreateEventW(nullptr, TRUE, FALSE, quitName.c_str()));
    if (!ready_ || !quit_) return;
    const std::wstring arguments = std::wstring(exclusive ? L"hold-exclusive" : L"hold-reading") +
                                   L" \"" + path + L"\" " + readyName + L" " + quitName + L" " +
                                   std::to_wstring(holdMs);
    if (!helper_.start(thisProgramsFolder() + L"\\kelvane_store_helper.exe", arguments)) return;
    // Ready, or the helper ended because it could not open the file.
    const HANDLE waits[] = {ready_.get(), helper_.handle()};
    holding_ = WaitForMultipleObjects(2, waits, FALSE, kLargeCommandMs) == WAIT_OBJECT_0;
}

HeldFile::~HeldFile() {
    // Told to quit, the helper lets go and ends; one that does not is ended.
    if (quit_) SetEvent(quit_.get());
    helper_.waitForExit(kWaitMs);
}

}  // namespace kelvane::test
