// kelvane_killed_save PATH BYTES: a Save of the program's own store that writes the bytes of the
// file BYTES over the file at PATH, ended in the middle of its write as End Task would end it:
// the first write into the file itself puts the first half of its pages, and the process ends
// there with exit code 9 (kKilledInTheWrite). Any other exit code says it did not get there.
#include "hosts/hosts_store.h"
#include "hosts/platform.h"

#include <windows.h>

#include <fstream>
#include <iterator>
#include <string>

namespace {

constexpr UINT kKilledInTheWrite = 9;

kelvane::FileHandle gHeld = nullptr;
const kelvane::Path* gPath = nullptr;

kelvane::FileStatus openRecordingTheHeldFile(const kelvane::Path& path, kelvane::FileOpen mode,
                                             kelvane::FileHandle& file) {
    const kelvane::FileStatus status = kelvane::nativePlatformCalls().openFile(path, mode, file);
    if (status.ok() && mode == kelvane::FileOpen::readWriteExclusive && path == *gPath) gHeld = file;
    return status;
}

kelvane::FileStatus writeKilledHalfWay(kelvane::FileHandle file, const void* data, std::uint32_t size,
                                       std::uint32_t& done) {
    if (file != gHeld) return kelvane::nativePlatformCalls().writeFile(file, data, size, done);
    const std::uint32_t half = size / 2 / 4096 * 4096;
    kelvane::ignoreOutcome(kelvane::nativePlatformCalls().writeFile(file, data, half, done),
                           "the process ends here whatever the write did");
    TerminateProcess(GetCurrentProcess(), kKilledInTheWrite);
    return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 3) return 100;
    const kelvane::Path path = argv[1];
    std::ifstream in(argv[2], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) return 101;
    gPath = &path;
    kelvane::PlatformCalls calls = kelvane::nativePlatformCalls();
    calls.openFile = openRecordingTheHeldFile;
    calls.writeFile = writeKilledHalfWay;
    const kelvane::ScopedPlatformCalls killedHalfWay(calls);
    kelvane::writeFileBytes(path, bytes);
    return 1;
}
