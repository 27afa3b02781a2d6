// The platform services behind the hosts file store: one table of plain function pointers, in
// the manner of an OS layer. The store makes every platform call through the table in force,
// so a test can put in a whole fake platform, or swap single calls of the native table to make
// one step fail against real files.
#pragma once

#include "base/file_types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace kelvane {

// Every mode opens an existing file only. The first three follow any symbolic link on the way;
// the own-name modes open the name itself, and fail with notAFile where it is a link or
// another reparse point, or leads to a file of another name: a file of ours that another hand
// may have replaced with a link to something else.
enum class FileOpen {
    readSharingRead,     // read; others may read, nobody may write
    attributesOnly,      // neither read nor write, shared with everybody: what the file is, even
                         // when it is read-only or held
    readWriteExclusive,  // read and write; shared with nobody
    readOwnName,         // read; others may read, nobody may write
    writeOwnName,        // write; shared with nobody
};

struct FileAttributes {
    bool readOnly = false;
    bool directory = false;
    bool hidden = false;
    bool system = false;
    bool archive = false;
    bool notContentIndexed = false;
    // The name is a symbolic link or another reparse point; setFileAttributes leaves it.
    bool reparsePoint = false;
};

// The longest path the W calls take, in UTF-16 units; no longer name is a file or folder.
inline constexpr std::size_t kLongestPath = 32767;

// Which file an open file is: the same on every name and every handle of it, and another
// for a file made anew under the same name.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t file = 0;

    bool operator==(const FileIdentity& other) const {
        return volume == other.volume && file == other.file;
    }
    bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

// What an open file is, whatever name it was opened by.
struct OpenFileInfo {
    FileAttributes attributes;
    std::uint32_t names = 1;  // its hard links: the names in the file system that it has
    FileIdentity identity;
};

// Which parts of a security descriptor to put on a file.
enum SecurityParts : unsigned {
    securityOwner = 1,
    securityDacl = 2,
};

struct ShellCopyOutcome {
    int status = 0;        // 0 when the shell finished without an error
    bool aborted = false;  // the user cancelled some part of it
};

// What an entry answers that a table does not give: a call that tells its outcome fails as not
// supported, the shell's copy did not run, and any other gives nothing (absent, false, an
// empty list, 0) or does nothing.
template <typename Result, typename... Arguments>
Result notSupported(Arguments...) {
    if constexpr (std::is_same_v<Result, FileStatus>) {
        return {FileError::notSupported, 0};
    } else if constexpr (std::is_same_v<Result, ShellCopyOutcome>) {
        return {-1, false};  // -1: there was no shell to run it
    } else if constexpr (!std::is_void_v<Result>) {
        return Result();
    }
}

// Primitives of the operating system only: each is one platform call, or the few calls that
// make one answer. Which step comes when, and what a failure leads to, is the store's business.
// Every file call gives its own outcome back with it, so that no later call can overwrite the
// cause; what it makes goes into its reference arguments and counts only when the outcome is
// ok. An entry a table leaves out is notSupported.
struct PlatformCalls {
    // The system folder as the platform gives it; absent when the call fails.
    std::optional<Path> (*systemDirectory)() = notSupported;
    // The full file name of the running program; absent when the call fails.
    std::optional<Path> (*moduleFileName)() = notSupported;
    bool (*setCurrentDirectory)(const Path& directory) = notSupported;
    std::uint32_t (*processId)() = notSupported;

    // The attributes of the name itself, not followed through a link: a link's own, a link's
    // that leads nowhere too. notFound when the path names nothing.
    FileStatus (*fileAttributes)(const Path& path, FileAttributes& attributes) = notSupported;
    // Gives the file exactly these attributes (directory and reparse point aside).
    FileStatus (*setFileAttributes)(const Path& path,
                                    const FileAttributes& attributes) = notSupported;
    // The file's owner and DACL as one self-relative security descriptor.
    FileStatus (*fileSecurity)(const Path& path, ByteString& descriptor) = notSupported;
    // Puts the chosen parts of such a descriptor on the file, the DACL with its protection
    // from inheritance as it was.
    FileStatus (*setFileSecurity)(const Path& path, const ByteString& descriptor,
                                  unsigned parts) = notSupported;
    // The names (without folder) of the files in the folder whose names start with prefix.
    std::vector<Path> (*listFiles)(const Path& folder, const Path& prefix) = notSupported;
    // Whether two names in a folder name the same entry, compared as the file system compares
    // names (without regard to case).
    bool (*sameName)(const Path& a, const Path& b) = notSupported;

    FileStatus (*openFile)(const Path& path, FileOpen mode, FileHandle& file) = notSupported;
    // A new, empty file for writing, shared with nobody; fails when the name is taken.
    FileStatus (*createNewFile)(const Path& path, FileHandle& file) = notSupported;
    FileStatus (*fileSize)(FileHandle file, std::int64_t& size) = notSupported;
    FileStatus (*openFileInfo)(FileHandle file, OpenFileInfo& info) = notSupported;
    // The full path of the file itself, after every symbolic link and junction on the way to
    // it, normalized or, where the platform gives no such form, as it was opened; a form of
    // path that the other calls take.
    FileStatus (*finalPath)(FileHandle file, Path& path) = notSupported;
    // Where the next read or write begins, in bytes from the start.
    FileStatus (*setFilePosition)(FileHandle file, std::int64_t position) = notSupported;
    // Reads from the file's position on; done may be less than size, 0 at the end.
    FileStatus (*readFile)(FileHandle file, void* buffer, std::uint32_t size,
                           std::uint32_t& done) = notSupported;
    FileStatus (*writeFile)(FileHandle file, const void* data, std::uint32_t size,
                            std::uint32_t& done) = notSupported;
    // Ends the file at its position: what lay beyond is gone.
    FileStatus (*truncateFile)(FileHandle file) = notSupported;
    FileStatus (*flushFile)(FileHandle file) = notSupported;
    // Writes the folder's entries (names made, renamed or removed in it) through to the disk,
    // as far as the platform lets a program ask for that.
    FileStatus (*flushFolder)(const Path& folder) = notSupported;
    // The handle is gone afterwards whatever the outcome.
    FileStatus (*closeFile)(FileHandle file) = notSupported;
    // One rename, written through to the disk. With replace it takes the place of an existing
    // `to` in one step, so that `to` names either file at every instant; without, it fails
    // when `to` exists.
    FileStatus (*renameFile)(const Path& from, const Path& to, bool replace) = notSupported;
    FileStatus (*deleteFile)(const Path& path) = notSupported;
    void (*sleep)(std::uint32_t milliseconds) = notSupported;

    // Makes the resolver forget the names it has cached, so that a changed hosts file counts
    // at once. Nothing to report: where there is no such service, there is no cache. Allocates
    // nothing and never throws: it runs after the file is replaced.
    void (*flushResolverCache)() = notSupported;
    // The folder Windows' resolver reads its hosts file from, as DataBasePath under
    // HKLM\SYSTEM\CurrentControlSet\Services\Tcpip\Parameters names it, its variables expanded.
    // Only read, never written. notFound where the key or the value is missing, notSupported
    // for a value that is not a string, tooLarge for one of more than kLongestPath characters,
    // expanded or not.
    FileStatus (*resolverFolder)(Path& folder) = notSupported;
    // Which folder (or file) the name is, as the system's own processes see the name, through
    // any link: opened with no access to its content, shared with everybody.
    FileStatus (*folderIdentity)(const Path& folder, FileIdentity& identity) = notSupported;

    // The shell's copy with its own dialogs. Both lists hold zero-terminated paths followed by
    // one more zero (the zeros are part of the strings).
    ShellCopyOutcome (*shellFileCopy)(const std::wstring& sources,
                                      const std::wstring& destinations) = notSupported;
};

// The platform's own table: Win32 on Windows; elsewhere every entry is notSupported.
const PlatformCalls& nativePlatformCalls();

// The table the store calls now; it starts as the native one.
const PlatformCalls& platformCalls();

// Puts `calls` in force and gives back the table that was.
PlatformCalls installPlatformCalls(const PlatformCalls& calls);

// Keeps a table in force for its own lifetime, then brings back the one before.
class ScopedPlatformCalls {
public:
    explicit ScopedPlatformCalls(const PlatformCalls& calls) : previous_(installPlatformCalls(calls)) {}
    ~ScopedPlatformCalls() { installPlatformCalls(previous_); }
    ScopedPlatformCalls(const ScopedPlatformCalls&) = delete;
    ScopedPlatformCalls& operator=(const ScopedPlatformCalls&) = delete;

private:
    PlatformCalls previous_;
};

}  // namespace kelvane
