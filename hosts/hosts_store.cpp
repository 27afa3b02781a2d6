#include "hosts/hosts_store.h"

#include "hosts/platform.h"
#include "hosts/save_journal.h"
#include "hosts/store_steps.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

std::optional<Path>& fixedProgramDirectory() {
    static std::optional<Path> directory;
    return directory;
}

constexpr wchar_t kSeparator = L'\\';

// Texts and byte strings are both std::string: both conversions keep what stands before the
// first zero byte, and give absent when that is nothing.
std::optional<std::string> beforeFirstZero(std::optional<std::string> bytes) {
    if (!bytes) return std::nullopt;
    const std::size_t zero = bytes->find('\0');
    if (zero != std::string::npos) bytes->resize(zero);
    if (bytes->empty()) return std::nullopt;
    return bytes;
}

}  // namespace

const ByteString& emptyByteString() noexcept {
    static const ByteString empty;
    return empty;
}

void fixProgramDirectory() noexcept {
    const PlatformCalls& calls = platformCalls();
    Path directory;
    if (std::optional<Path> file = calls.moduleFileName()) {
        // UTF-16 has no double-byte characters, so the last backslash is always a separator.
        const std::size_t cut = file->rfind(kSeparator);
        if (cut != Path::npos) directory = file->substr(0, cut);
    }
    fixedProgramDirectory() = directory.empty() ? std::nullopt : std::optional<Path>(directory);
    if (directory.empty()) return;
    // "D:" alone would name the drive's current folder, not its root.
    if (directory.size() == 2 && directory[1] == L':') directory += kSeparator;
    calls.setCurrentDirectory(directory);
}

std::optional<Path> programDirectory() noexcept {
    return fixedProgramDirectory();
}

std::optional<Path> systemDirectory() noexcept {
    std::optional<Path> directory = platformCalls().systemDirectory();
    if (!directory || directory->empty()) return std::nullopt;
    if (directory->back() != kSeparator) directory->push_back(kSeparator);
    return directory;
}

Path resolveHostsPath() noexcept {
    return systemDirectory().value_or(Path()) + L"\\drivers\\etc\\hosts";
}

Path resolveBackupPath() noexcept {
    return programDirectory().value_or(Path()) + L"\\Host_Bak";
}

namespace {

FileBytes readWhole(const Path& path) {
    const PlatformCalls& calls = platformCalls();
    HoldRetries retries;
    FileStatus status = settleJournal(folderPrefixOf(path), retries);
    if (!status.ok()) return {ByteString(), status};
    OpenFile file;
    status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (status.cause == FileError::notFound) return {ByteString(), status, missingFile()};
    if (!status.ok()) return {ByteString(), status};

    std::int64_t size = 0;
    status = calls.fileSize(file.get(), size);
    if (!status.ok()) return {ByteString(), failedAs(FileError::readFailed, status)};
    if (size < 0) return {ByteString(), {FileError::readFailed, 0}};
    if (size > kMaxFileBytes) return {ByteString(), {FileError::tooLarge, 0}};

    ByteString bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::length_error&) {
        return {ByteString(), {FileError::tooLarge, 0}};  // more than a string holds here
    }
    status = readExactly(file.get(), &bytes[0], bytes.size(), retries);
    if (!status.ok()) return {ByteString(), status};
    status = file.close();
    if (!status.ok()) return {ByteString(), failedAs(FileError::readFailed, status)};
    const FileFingerprint fingerprint = fingerprintOf(bytes);
    return {std::move(bytes), {}, fingerprint};
}

}  // namespace

FileBytes readFileBytes(const Path& path) noexcept {
    if (path.empty()) return {ByteString(), {FileError::notFound, 0}, missingFile()};
    try {
        return readWhole(path);
    } catch (const std::bad_alloc&) {
        return {ByteString(), {FileError::tooLarge, 0}};  // more than the memory left holds
    }
}

MaybeText bytesToText(MaybeBytes bytes) noexcept {
    return beforeFirstZero(std::move(bytes));
}

MaybeBytes textToBytes(MaybeText text) noexcept {
    return beforeFirstZero(std::move(text));
}

namespace {

bool isSaveTempName(const Path& name) {
    const Path prefix = kSaveTempPrefix;
    const Path suffix = kSaveTempSuffix;
    return name.size() > prefix.size() + suffix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Our temporary files that a Save cut short (a crash, End Task, a power cut) left behind. One
// that another process still holds is in use and stays: deleting it fails.
void removeLeftovers(const Path& folder) {
    const PlatformCalls& calls = platformCalls();
    for (const Path& name : calls.listFiles(folder, kSaveTempPrefix)) {
        if (isSaveTempName(name)) calls.deleteFile(folder + name);
    }
}

// A new temporary file in the folder, under a name of our own form.
FileStatus createSaveTemp(const Path& folder, OpenFile& file, Path& created) {
    const PlatformCalls& calls = platformCalls();
    const std::wstring process = std::to_wstring(calls.processId());
    static unsigned counter = 0;
    FileStatus status;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const Path name = folder + kSaveTempPrefix + process + L"-" + std::to_wstring(++counter) +
                          kSaveTempSuffix;
        status = calls.createNewFile(name, file.receive());
        if (status.ok()) {
            created = name;
            return status;
        }
        if (status.cause != FileError::alreadyExists) break;
    }
    return status;
}

// The new bytes go into a temporary file in the folder of `target`, which takes the old file's
// attributes and security and then its place, in one rename. The old file, when there is one,
// stays held until that rename.
FileStatus replaceByRename(OpenFile& held, const Path& target,
                           const std::optional<FileAttributes>& attributes, std::string_view bytes,
                           HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path folder = folderPrefixOf(target);
    const bool exists = attributes.has_value();
    removeLeftovers(folder);

    ByteString security;
    bool keepsSecurity = false;
    if (exists) {
        const FileStatus status = calls.fileSecurity(target, security);
        if (!status.ok() && status.cause != FileError::notSupported) return status;
        keepsSecurity = status.ok();
    }

    Path tempPath;
    FileRemover removeTemp;
    OpenFile temp;
    FileStatus status = createSaveTemp(folder, temp, tempPath);
    if (!status.ok()) return status;
    removeTemp.track(tempPath);
    status = writeAll(temp.get(), bytes);
    if (!status.ok()) return status;
    status = calls.flushFile(temp.get());
    if (!status.ok()) return failedAs(FileError::writeFailed, status);

    // The same file with new bytes: its attributes, its DACL, and its owner where the platform
    // lets us set that (an owner other than ourselves needs a privilege we may not hold).
    if (exists) {
        FileAttributes carried = *attributes;
        carried.readOnly = false;
        status = calls.setFileAttributes(tempPath, carried);
        if (!status.ok()) return status;
    }
    if (keepsSecurity &&
        !calls.setFileSecurity(tempPath, security, securityOwner | securityDacl).ok()) {
        status = calls.setFileSecurity(tempPath, security, securityDacl);
        if (!status.ok()) return status;
    }
    status = temp.close();
    if (!status.ok()) return failedAs(FileError::writeFailed, status);

    held.close();  // a rename onto a file that is open fails
    status = retries.run([&] { return calls.renameFile(tempPath, target, exists); });
    if (!status.ok()) return status;
    removeTemp.keep();
    return status;
}

}  // namespace

namespace {

// The file holds exactly the bytes, read back through the path, as every reader of it does.
FileStatus holdsExactly(const Path& path, std::string_view bytes, std::vector<char>& block,
                        HoldRetries& retries) {
    OpenFile file;
    FileStatus status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (!status.ok()) return status;
    status = holdsExactlyThrough(file.get(), bytes, block, retries);
    if (!status.ok()) return status;
    return failedAs(FileError::readFailed, file.close());
}

FileStatus writeWhole(const Path& path, std::string_view bytes,
                      const std::optional<FileFingerprint>& expected, FileFingerprint* found) {
    const PlatformCalls& calls = platformCalls();
    HoldRetries retries;
    const Path folder = folderPrefixOf(path);
    FileStatus status = settleJournal(folder, retries);
    if (!status.ok()) return status;
    // Everything the steps after the file is replaced need is had before.
    std::vector<char> block(kReadBlock);

    FileAttributes own;
    status = calls.fileAttributes(path, own);
    if (!status.ok() && status.cause != FileError::notFound) return status;
    const bool named = status.ok();
    if (named && own.directory) return {FileError::notAFile, 0};

    // What the name leads to, asked without any access to its bytes: a read-only file is
    // refused at once, behind a link too, and without the waits that a denial would ride out.
    // Windows refuses to open a read-only file for writing, but a process running as root on
    // another system may be let through: the attribute decides, the same everywhere.
    if (named) {
        OpenFile probe;
        status = openRidingOutHolds(path, FileOpen::attributesOnly, probe, retries);
        if (!status.ok()) return status;  // a link that leads nowhere: notFound
        OpenFileInfo info;
        status = calls.openFileInfo(probe.get(), info);
        if (!status.ok()) return status;
        if (info.attributes.directory) return {FileError::notAFile, 0};
        if (info.attributes.readOnly) return {FileError::readOnly, 0};
    }

    // Hold the existing file with no sharing while the new bytes are made, so that nobody
    // changes it underneath us, and learn from the handle what file the path names in the end.
    OpenFile held;
    std::optional<FileAttributes> attributes;
    Path target = path;
    bool inPlace = false;
    ByteString oldBytes;
    FileFingerprint current = missingFile();
    if (named) {
        status = openRidingOutHolds(path, FileOpen::readWriteExclusive, held, retries);
        if (!status.ok()) return status;
        OpenFileInfo info;
        status = calls.openFileInfo(held.get(), info);
        if (!status.ok()) return status;
        if (info.attributes.readOnly) return {FileError::readOnly, 0};
        attributes = info.attributes;
        Path finalPath;
        const bool hasFinalPath = calls.finalPath(held.get(), finalPath).ok() && !finalPath.empty();
        inPlace = info.names > 1 || (own.reparsePoint && !hasFinalPath);
        // A plain file whose final form cannot be had is taken by its path.
        if (!inPlace && hasFinalPath) target = finalPath;
        if (inPlace) {
            std::int64_t size = 0;
            status = calls.fileSize(held.get(), size);
            if (!status.ok()) return failedAs(FileError::readFailed, status);
            if (size < 0 || size > kMaxFileBytes) return {FileError::tooLarge, 0};
            oldBytes.resize(static_cast<std::size_t>(size));
            if (size > 0) status = readExactly(held.get(), &oldBytes[0], oldBytes.size(), retries);
            if (!status.ok()) return status;
            current = fingerprintOf(oldBytes);
        } else if (expected) {
            status = fingerprintThrough(held.get(), block, retries, current);
            if (!status.ok()) return status;
        }
    }
    if (expected && *expected != current) {
        if (found) *found = current;
        return {FileError::changedElsewhere, 0};
    }

    if (inPlace) return rewriteUnderJournal(held, folder, leafOf(path), oldBytes, bytes, retries);
    status = replaceByRename(held, target, attributes, bytes, retries);
    if (!status.ok()) return status;
    // A security product or a filter driver may have blocked or changed the write.
    return holdsExactly(path, bytes, block, retries);
}

}  // namespace

FileStatus writeFileBytes(const Path& path, std::string_view bytes,
                          const std::optional<FileFingerprint>& expected, FileFingerprint* found) noexcept {
    if (path.empty()) return {FileError::notFound, 0};
    try {
        return writeWhole(path, bytes, expected, found);
    } catch (const std::bad_alloc&) {
        // Every allocation comes before the file is written over or replaced.
        return {FileError::tooLarge, 0};
    }
}

FileStatus writeHostsFileBytes(const Path& path, std::string_view bytes,
                               const std::optional<FileFingerprint>& expected,
                               FileFingerprint* found) noexcept {
    const FileStatus status = writeFileBytes(path, bytes, expected, found);
    if (status.ok()) platformCalls().flushResolverCache();
    return status;
}

int shellCopy(const Path& destination, const Path& source) noexcept {
    if (source.empty()) return 0;
    // The shell takes lists of zero-terminated paths, ended by one more zero.
    std::wstring from = source;
    from.push_back(L'\0');
    from.push_back(L'\0');
    std::wstring to = destination;
    to.push_back(L'\0');
    to.push_back(L'\0');

    const PlatformCalls& calls = platformCalls();
    WindowHandle active = calls.activeWindow();
    if (active != nullptr && !calls.isWindow(active)) active = nullptr;
    const WindowHandle foreground = calls.foregroundWindow();

    // While the shell's dialogs run their own message loops, clicks on our windows must do
    // nothing: disable each top-level window, remembering how it was.
    struct SavedWindow {
        WindowHandle window;
        bool enabled;
    };
    std::vector<SavedWindow> saved;
    for (WindowHandle window : calls.programWindows()) {
        if (!calls.isWindow(window) || calls.parentWindow(window) != nullptr) continue;
        saved.push_back({window, calls.isWindowEnabled(window)});
        calls.enableWindow(window, false);
    }

    const ShellCopyOutcome outcome = calls.shellFileCopy(from, to);
    const int result = outcome.status == 0 && !outcome.aborted ? 1 : 0;

    for (const SavedWindow& window : saved) calls.enableWindow(window.window, window.enabled);
    if (foreground != nullptr && calls.isWindow(foreground)) calls.setForegroundWindow(foreground);
    if (active != nullptr && calls.isWindow(active)) calls.setActiveWindow(active);
    return result;
}

}  // namespace kelvane
