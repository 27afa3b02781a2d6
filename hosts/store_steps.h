// The steps the store's operations are made of, for hosts_store.cpp and save_journal.cpp only:
// files that close themselves, the one policy for another process's hold, and reads and writes
// that either do all they were asked or say why not.
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/file_types.h"
#include "hosts/hosts_store.h"
#include "hosts/platform.h"
#include "hosts/unique_handle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace kelvane {

inline void closePlatformFile(FileHandle file) {
    platformCalls().closeFile(file);
}

// Closes its file on every path out; close() reports the platform's answer where it matters.
class OpenFile {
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

// Deletes the named file when it goes out of scope, unless told to keep it. Declared before
// the file's handle, so that the handle is closed first.
class FileRemover {
public:
    FileRemover() = default;
    ~FileRemover() {
        if (!kept_ && !path_.empty()) platformCalls().deleteFile(path_);
    }
    FileRemover(const FileRemover&) = delete;
    FileRemover& operator=(const FileRemover&) = delete;
    void track(const Path& path) { path_ = path; }
    void keep() { kept_ = true; }

private:
    Path path_;
    bool kept_ = false;
};

// The one policy for another process's hold, for every step of a Read or a Save: a step that
// meets a hold is tried again with growing waits, until the step's retries or the whole
// operation's waiting time run out. One object serves one operation.
class HoldRetries {
public:
    // The step's last outcome.
    template <typename Step>
    FileStatus run(Step step);

private:
    std::uint32_t waited_ = 0;
};

// A platform failure that the program does not tell apart ("other") named after the step
// that met it; a cause that says more (a hold, a denial, a full disk's code) is kept.
FileStatus failedAs(FileError step, FileStatus status);

FileStatus openRidingOutHolds(const Path& path, FileOpen mode, OpenFile& file, HoldRetries& retries);

// Fills the buffer from the file's position on, reading on after a short read: a read that
// fails, or that gives nothing before the buffer is full (the file ended early), is readFailed.
// A lock on a range is a hold like any other.
FileStatus readExactly(FileHandle file, char* buffer, std::size_t size, HoldRetries& retries);

// What the open file holds, from its start, read in blocks of `block`'s size.
FileStatus fingerprintThrough(FileHandle file, std::vector<char>& block, HoldRetries& retries,
                              FileFingerprint& fingerprint);

// The open file holds exactly the bytes, from its start, read in blocks of `block`'s size.
FileStatus holdsExactlyThrough(FileHandle file, std::string_view bytes, std::vector<char>& block,
                               HoldRetries& retries);

// All the bytes in one call; nothing to write is no call at all.
FileStatus writeAll(FileHandle file, std::string_view bytes);

// The folder part of a path, with its trailing backslash; empty for a bare name.
Path folderPrefixOf(const Path& path);

// The name after the folder part.
Path leafOf(const Path& path);

// A block for reading a file in pieces, used again and again: a fresh buffer of the file's size
// costs more than the reads (every page of it is faulted in), and under Wine each read is a
// request to the server, so blocks of a megabyte read 5 MB faster than blocks of 64 KB.
inline constexpr std::size_t kReadBlock = 1u << 20;

template <typename Step>
FileStatus HoldRetries::run(Step step) {
    for (int attempt = 1;; ++attempt) {
        const FileStatus status = step();
        const bool held = status.cause == FileError::held || status.cause == FileError::accessDenied;
        const std::uint32_t wait = kHoldWaitStepMs * static_cast<std::uint32_t>(attempt);
        if (!held || attempt > kHoldRetries || waited_ + wait > kHoldWaitLimitMs) return status;
        platformCalls().sleep(wait);
        waited_ += wait;
    }
}

}  // namespace kelvane
