// The plain values that the hosts file store, its platform layer and the Windows helpers hand
// each other: paths, byte strings, file handles, and the cause of a file call that failed.
#pragma once

#include <cstdint>
#include <string>

namespace kelvane {

// Any bytes, zero bytes included.
using ByteString = std::string;

// Paths are UTF-16 on Windows and reach the platform through its W functions unchanged.
using Path = std::wstring;

// An opaque handle, null when no file is open.
using FileHandle = void*;

// Why a file operation failed, as far as the program tells causes apart.
enum class FileError {
    none,
    notFound,       // the file or a folder on its path is missing, or there is no path at all
    alreadyExists,  // a new file was asked for and the name is taken
    held,           // another process holds the file, or a range of it, in a way that excludes
                    // this use
    accessDenied,   // no right to it; Windows also answers so for a file that is being deleted
                    // and for a rename onto a file another process holds
    readOnly,       // the file carries the read-only attribute
    notAFile,       // the name is a folder
    notSupported,   // the file system keeps no such thing (security on FAT, say)
    tooLarge,       // more bytes than the program reads (kMaxFileBytes) or than it asked for
    outOfMemory,    // the memory left cannot hold what the step needs
    readFailed,     // the size query or a read failed, or the file ended before its size
    writeFailed,    // a write failed or took fewer bytes than it was given
    notVerified,    // read back, the file does not hold what was written
    changedElsewhere,  // the file no longer holds what the caller last knew it to hold
    settledFirst,      // a Save cut short before had to be settled first: nothing else was done
    journalInTheWay,   // a Save in place found something at its journal's name that is none of its
                       // journals (settle_journal.h): nothing was written
    other,
};

// The outcome of one file call or operation. The platform's own error number stays beside the
// cause (GetLastError's code on Windows), so that nothing is lost in the classification; it is
// 0 where the program itself found the fault.
struct [[nodiscard]] FileStatus {
    FileError cause = FileError::none;
    std::uint32_t systemCode = 0;

    bool ok() const { return cause == FileError::none; }
};

// Where a caller has no use for an outcome, it says why in these words.
inline void ignoreOutcome(const FileStatus& /*status*/, const char* /*why*/) {}

}  // namespace kelvane
