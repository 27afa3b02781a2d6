// The steps every operation of the store is made of: the largest file it reads, files that
// close themselves, the one policy for another process's hold, and reads and writes that
// either do all they were asked or say why not.
#pragma once

#include "base/file_types.h"
#include "base/path_parts.h"
#include "base/unique_handle.h"
#include "hosts/file_fingerprint.h"
#include "hosts/platform.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane {

// How long a step rides out another process's short hold on the file (an antivirus scanner or
// the search indexer opening it right after a change, a backup tool reading it): a step that
// meets a hold (FileError::held, or accessDenied, which Windows answers for a file that is being
// deleted and for a rename onto a held file) tries again after 25 ms x the attempt, up to
// kHoldRetries times, and all waits of one operation together stay within kHoldWaitLimitMs.
inline constexpr int kHoldRetries = 9;
inline constexpr std::uint32_t kHoldWaitStepMs = 25;
inline constexpr std::uint32_t kHoldWaitLimitMs = 2000;

// The largest file the program reads: half of what the released 32-bit program was seen to
// Read and then Save, for an address space that other modules crowd (docs/benchmark.md). Every
// build keeps to it, so that all of them treat a file alike.
inline constexpr std::int64_t kMaxFileBytes = std::int64_t{128} << 20;

// Files are read in blocks of up to a megabyte, one buffer used again and again: under Wine each
// read is a request to the server, and fewer of them cost less. A small file gets a block of
// its own size (but 16 KiB at least), which costs less to have than the megabyte.
inline constexpr std::size_t kReadBlock = 1u << 20;
inline std::size_t readBlockFor(std::size_t fileBytes) {
    return fileBytes < (16u << 10) ? (16u << 10) : fileBytes < kReadBlock ? fileBytes : kReadBlock;
}

inline void closePlatformFile(FileHandle file) {
    ignoreOutcome(platformCalls().closeFile(file), "an owner that lets go on its way out has no one to tell");
}

// Closes its file on every path out; close() reports the platform's answer where it matters.
class OwnedPlatformFile {
public:
    FileHandle get() const { return file_.get(); }

    // Where an open call puts the new handle; whatever this held before is closed first.
    FileHandle& receive() { return *file_.put(); }

    FileStatus close() {
        return file_ ? platformCalls().closeFile(file_.release()) : FileStatus{};
    }

private:
    Owned<FileHandle, &closePlatformFile> file_;
};

// The one policy for another process's hold, for every step of a Read or a Save: a step that
// meets a hold is tried again with growing waits, until the step's retries or the whole
// operation's waiting time run out. One object serves one operation.
class HoldRetries {
public:
    // The step's last outcome.
    template <typename Step>
    FileStatus run(Step step) {
        for (int attempt = 1;; ++attempt) {
            const FileStatus status = step();
            if (!waitToRetry(status, attempt)) return status;
        }
    }

    // Whether a step that met `status` at its attempt-th try may try again; it has waited then.
    bool waitToRetry(const FileStatus& status, int attempt);

private:
    std::uint32_t waited_ = 0;
};

// A file this operation makes, removed on every way out unless kept. It is closed before it is
// removed, whatever was declared first.
class NewFile {
public:
    NewFile() = default;
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile();

    // Makes the file new under this name, for writing, shared with nobody; fails when the name
    // is taken. The name is had before the file is made: nothing allocates after.
    FileStatus create(Path path);
    FileHandle get() const { return file_.get(); }
    const Path& path() const { return path_; }
    FileStatus close() { return file_.close(); }
    // The file stays: it is no longer this operation's to remove.
    void keep() { made_ = false; }
    // Closes and removes it now, riding out holds.
    FileStatus remove(HoldRetries& retries);

private:
    OwnedPlatformFile file_;
    Path path_;
    bool made_ = false;
};

// A platform failure that the program does not tell apart ("other") named after what the
// program was doing; a cause that says more (a hold, a denial, a full disk's code) is kept.
FileStatus failedAs(FileError doing, FileStatus status);

FileStatus openRidingOutHolds(const Path& path, FileOpen mode, OwnedPlatformFile& file, HoldRetries& retries);

// Fills the buffer from the file's position on, reading on after a short read: a read that
// fails, or that gives nothing before the buffer is full (the file ended early), is readFailed.
// A lock on a range is a hold like any other.
FileStatus readExactly(FileHandle file, char* buffer, std::size_t size, HoldRetries& retries);

// The whole open file, from its start. A file of more than `limit` bytes (or than a string
// holds) is tooLarge, one whose buffer the memory left cannot hold outOfMemory, and nothing is
// read then.
FileStatus readWhole(FileHandle file, std::int64_t limit, ByteString& bytes, HoldRetries& retries);

// What the open file holds, from its start, read in blocks of `block`'s size (not 0).
FileStatus fingerprintThrough(FileHandle file, std::vector<char>& block, HoldRetries& retries,
                              FileFingerprint& fingerprint);

// The open file holds exactly the bytes, from its start, read in blocks of `block`'s size (not 0).
FileStatus holdsExactlyThrough(FileHandle file, std::string_view bytes, std::vector<char>& block,
                               HoldRetries& retries);

// All the bytes in one call; nothing to write is no call at all.
FileStatus writeAll(FileHandle file, std::string_view bytes);

// Writes the open file over from its start with the bytes, ends it there and flushes it, then
// reads it back through the same handle. Allocates nothing.
FileStatus writeOverThrough(FileHandle file, std::string_view bytes, std::vector<char>& block,
                            HoldRetries& retries);

}  // namespace kelvane
