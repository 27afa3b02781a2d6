/*
 * Under Wine, mounts a tmpfs of a requested size on a fresh temporary folder by running mount on
 * the Unix side. The mount is recognised when the folder reports exactly that total size. The
 * destructor unmounts it lazily and waits for the reported size to change. Outside Wine, without a
 * folder, or when the mount never shows, problem_ says why and mounted_ stays false.
 */
#include "tests/support/small_disk.h"

#include "tests/support/text.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <windows.h>

namespace kelvane::test {

namespace {

unsigned long long totalBytes(const std::wstring& folder) {
    ULARGE_INTEGER available{}, total{}, free{};
    // A failed query gives 0, which never matches the nonzero size that a mount is waited for.
    if (!GetDiskFreeSpaceExW((folder + L"\\").c_str(), &available, &total, &free)) return 0;
    return total.QuadPart;
}

}  // namespace

SmallDisk::SmallDisk(std::wstring_view name, unsigned long long bytes) : folder_(name) {
    if (!underWine()) {
        problem_ = "a small file system is mounted from the Linux side under Wine";
        return;
    }
    unixFolder_ = unixPathOf(folder_.path());
    if (!folder_.made() || unixFolder_.empty()) {
        problem_ = "no folder to mount on";
        return;
    }
    startUnixProgram("/bin/mount", L"-t tmpfs -o size=" + std::to_wstring(bytes) + L" kelvane-test \"" +
                                       widen(unixFolder_) + L"\"");
    // A file system of its own shows its own size, which no ordinary disk has.
    mounted_ = waitUntil([&] { return totalBytes(folder_.path()) == bytes; }, kRunToEndMs, 20);
    // Mount runs as a separate program, so a refusal shows only as the size never appearing before
    // the deadline.
    if (!mounted_) {
        problem_ = "mount -t tmpfs did not mount " + unixFolder_ +
                   " (it needs root, and an environment that lets root mount)";
    }
}

SmallDisk::~SmallDisk() {
    if (!mounted_) return;
    // Before unmounting, the folder reports the tmpfs's own size; once umount -l detaches it, the
    // folder reports the underlying disk's size instead, and that change ends the wait.
    const unsigned long long size = totalBytes(folder_.path());
    // What the test left on it goes with it.
    startUnixProgram("/bin/umount", L"-l \"" + widen(unixFolder_) + L"\"");
    waitUntil([&] { return totalBytes(folder_.path()) != size; }, kRunToEndMs, 20);
}

unsigned long long SmallDisk::freeBytes() const {
    ULARGE_INTEGER available{}, total{}, free{};
    if (!GetDiskFreeSpaceExW((folder_.path() + L"\\").c_str(), &available, &total, &free)) return 0;
    // The count is of bytes available to this caller, which may be fewer than the disk's total
    // free bytes.
    return available.QuadPart;
}

}  // namespace kelvane::test
