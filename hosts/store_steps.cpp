/*
 * Shared file steps for Save and settling: hold retries, a NewFile that deletes what it created,
 * and reading, hashing, comparing and writing through an open handle. Every step returns a
 * FileStatus, and failedAs turns a generic cause into the step's own error. readInBlocks drives
 * both fingerprintThrough and holdsExactlyThrough. writeOverThrough ends by reading its bytes back
 * through holdsExactlyThrough.
 */
#include "hosts/store_steps.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

namespace kelvane {

namespace {

// Reads the open file from its start in blocks and hands each to `use`, which answers false
// to stop; the file's size first, to `sized`, which may stop it as well.
template <typename Sized, typename Use>
FileStatus readInBlocks(FileHandle file, std::vector<char>& block, HoldRetries& retries,
                        Sized sized, Use use) {
    const PlatformCalls& calls = platformCalls();
    // The handle may be anywhere after earlier writes, so reading starts by seeking back to the
    // start.
    FileStatus status = calls.setFilePosition(file, 0);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    std::int64_t size = 0;
    status = calls.fileSize(file, size);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    if (size < 0) return {FileError::readFailed, 0};
    // A false from `sized` ends with success and reads nothing; holdsExactlyThrough relies on this
    // when the sizes differ.
    if (!sized(size)) return {};
    while (size > 0) {
        // Each read takes at most one block. For example, 10000 bytes with a 4096-byte block are
        // read as 4096, 4096 and 1808.
        const auto want = static_cast<std::size_t>(
            std::min<std::int64_t>(size, static_cast<std::int64_t>(block.size())));
        status = readExactly(file, block.data(), want, retries);
        if (!status.ok()) return status;
        if (!use(std::string_view(block.data(), want))) return {};
        size -= static_cast<std::int64_t>(want);
    }
    return {};
}

}  // namespace

bool HoldRetries::waitToRetry(const FileStatus& status, int attempt) {
    // Only a held or access-denied failure is waited out. The wait grows with the attempt: attempt
    // 3 waits three steps. waited_ is a member, so every step run on the same HoldRetries shares
    // the one time limit.
    const bool held = status.cause == FileError::held || status.cause == FileError::accessDenied;
    const std::uint32_t wait = kHoldWaitStepMs * static_cast<std::uint32_t>(attempt);
    if (!held || attempt > kHoldRetries || waited_ + wait > kHoldWaitLimitMs) return false;
    platformCalls().sleep(wait);
    waited_ += wait;
    return true;
}

NewFile::~NewFile() {
    ignoreOutcome(file_.close(), "the handle is gone whatever the close says");
    if (made_) ignoreOutcome(platformCalls().deleteFile(path_), "nothing is left to do about it on the way out");
}

FileStatus NewFile::create(Path path) {
    path_ = std::move(path);
    // made_ is set only when creation succeeds, so a failed create, such as alreadyExists, never
    // deletes a file someone else owns at that path.
    const FileStatus status = platformCalls().createNewFile(path_, file_.receive());
    made_ = status.ok();
    return status;
}

FileStatus NewFile::remove(HoldRetries& retries) {
    ignoreOutcome(file_.close(), "the handle is gone whatever the close says");
    if (!made_) return {};
    const FileStatus status = retries.run([&] { return platformCalls().deleteFile(path_); });
    // made_ is cleared only after the delete succeeds, so a failed removal leaves the destructor
    // to try again.
    if (status.ok()) made_ = false;
    return status;
}

FileStatus failedAs(FileError doing, FileStatus status) {
    // Only the generic `other` cause is replaced; a specific cause such as held or notFound passes
    // through unchanged.
    if (status.cause == FileError::other) status.cause = doing;
    return status;
}

FileStatus openRidingOutHolds(const Path& path, FileOpen mode, OwnedPlatformFile& file, HoldRetries& retries) {
    return retries.run([&] { return platformCalls().openFile(path, mode, file.receive()); });
}

FileStatus readExactly(FileHandle file, char* buffer, std::size_t size, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    while (size > 0) {
        const auto want = static_cast<std::uint32_t>(
            std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t done = 0;
        const FileStatus status = retries.run([&] { return calls.readFile(file, buffer, want, done); });
        if (!status.ok()) return failedAs(FileError::readFailed, status);
        // A read of 0 bytes means the file ended before `size` bytes arrived, which is treated as
        // a failure.
        if (done == 0 || done > want) return {FileError::readFailed, 0};
        buffer += done;
        size -= done;
    }
    return {};
}

FileStatus readWhole(FileHandle file, std::int64_t limit, ByteString& bytes, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    std::int64_t size = 0;
    FileStatus status = calls.fileSize(file, size);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    if (size < 0) return {FileError::readFailed, 0};
    // The size is checked before resizing, so a file over the limit costs no memory.
    if (size > limit) return {FileError::tooLarge, 0};
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::length_error&) {
        return {FileError::tooLarge, 0};  // more than a string holds here
    } catch (const std::bad_alloc&) {
        return {FileError::outOfMemory, 0};
    }
    status = calls.setFilePosition(file, 0);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    // An empty file passes nullptr with size 0, and the loop then reads nothing.
    return readExactly(file, bytes.empty() ? nullptr : &bytes[0], bytes.size(), retries);
}

FileStatus fingerprintThrough(FileHandle file, std::vector<char>& block, HoldRetries& retries,
                              FileFingerprint& fingerprint) {
    ContentHash hash;
    std::int64_t total = 0;
    const FileStatus status = readInBlocks(
        file, block, retries,
        [&](std::int64_t size) {
            total = size;
            return true;
        },
        [&](std::string_view piece) {
            hash.add(piece);
            return true;
        });
    if (status.ok()) fingerprint = {FileFingerprint::State::bytes, total, hash.value()};
    return status;
}

FileStatus holdsExactlyThrough(FileHandle file, std::string_view bytes, std::vector<char>& block,
                               HoldRetries& retries) {
    bool same = true;
    const FileStatus status = readInBlocks(
        file, block, retries,
        [&](std::int64_t size) { return same = size == static_cast<std::int64_t>(bytes.size()); },
        [&](std::string_view piece) {
            // Each piece is compared with the front of the expected bytes, which is then dropped.
            // The sizes matched, so the comparison never runs past the end.
            same = bytes.compare(0, piece.size(), piece) == 0;
            bytes.remove_prefix(piece.size());
            return same;
        });
    if (!status.ok()) return status;
    return same ? FileStatus{} : FileStatus{FileError::notVerified, 0};
}

FileStatus writeAll(FileHandle file, std::string_view bytes) {
    if (bytes.empty()) return {};
    // The bytes go in a single write call. Anything over 32 bits is refused as tooLarge rather
    // than split, and a short write is a failure.
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return {FileError::tooLarge, 0};
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t done = 0;
    const FileStatus status = platformCalls().writeFile(file, bytes.data(), size, done);
    if (!status.ok()) return failedAs(FileError::writeFailed, status);
    if (done != size) return {FileError::writeFailed, 0};
    return status;
}

FileStatus writeOverThrough(FileHandle file, std::string_view bytes, std::vector<char>& block,
                            HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    FileStatus status = calls.setFilePosition(file, 0);
    if (status.ok()) status = writeAll(file, bytes);
    // Truncating at the position after the write drops any old tail. For example, 100 old bytes
    // written over with 60 leave exactly 60.
    if (status.ok()) status = calls.truncateFile(file);
    if (status.ok()) status = calls.flushFile(file);
    if (!status.ok()) return failedAs(FileError::writeFailed, status);
    // The bytes are read back after the flush; a mismatch comes back as notVerified.
    return holdsExactlyThrough(file, bytes, block, retries);
}

}  // namespace kelvane
