#include "hosts/hosts_store.h"

#include "hosts/platform.h"
#include "hosts/unique_handle.h"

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

void closePlatformFile(FileHandle file) {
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
    FileStatus run(Step step) {
        for (int attempt = 1;; ++attempt) {
            const FileStatus status = step();
            const bool held =
                status.cause == FileError::held || status.cause == FileError::accessDenied;
            const std::uint32_t wait = kHoldWaitStepMs * static_cast<std::uint32_t>(attempt);
            if (!held || attempt > kHoldRetries || waited_ + wait > kHoldWaitLimitMs) return status;
            platformCalls().sleep(wait);
            waited_ += wait;
        }
    }

private:
    std::uint32_t waited_ = 0;
};

// A platform failure that the program does not tell apart ("other") named after the step
// that met it; a cause that says more (a hold, a denial, a full disk's code) is kept.
FileStatus failedAs(FileError step, FileStatus status) {
    if (status.cause == FileError::other) status.cause = step;
    return status;
}

FileStatus openRidingOutHolds(const Path& path, FileOpen mode, OpenFile& file,
                              HoldRetries& retries) {
    return retries.run([&] { return platformCalls().openFile(path, mode, file.receive()); });
}

// Fills the buffer from the file's position on, reading on after a short read: a read that
// fails, or that gives nothing before the buffer is full (the file ended early), is readFailed.
// A lock on a range is a hold like any other.
FileStatus readExactly(FileHandle file, char* buffer, std::size_t size, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    while (size > 0) {
        const auto want = static_cast<std::uint32_t>(
            std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
        std::uint32_t done = 0;
        const FileStatus status = retries.run([&] { return calls.readFile(file, buffer, want, done); });
        if (!status.ok()) return failedAs(FileError::readFailed, status);
        if (done == 0 || done > want) return {FileError::readFailed, 0};
        buffer += done;
        size -= done;
    }
    return {};
}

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

FileBytes readFileBytes(const Path& path) noexcept {
    if (path.empty()) return {ByteString(), {FileError::notFound, 0}};
    const PlatformCalls& calls = platformCalls();
    HoldRetries retries;
    OpenFile file;
    FileStatus status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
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
    } catch (const std::bad_alloc&) {
        return {ByteString(), {FileError::tooLarge, 0}};  // more than the memory left holds
    }
    status = readExactly(file.get(), &bytes[0], bytes.size(), retries);
    if (!status.ok()) return {ByteString(), status};
    status = file.close();
    if (!status.ok()) return {ByteString(), failedAs(FileError::readFailed, status)};
    return {std::move(bytes), {}};
}

MaybeText bytesToText(MaybeBytes bytes) noexcept {
    return beforeFirstZero(std::move(bytes));
}

MaybeBytes textToBytes(MaybeText text) noexcept {
    return beforeFirstZero(std::move(text));
}

namespace {

// The folder part of a path, with its trailing backslash; empty for a bare name.
Path folderPrefixOf(const Path& path) {
    const std::size_t cut = path.rfind(kSeparator);
    return cut == Path::npos ? Path() : path.substr(0, cut + 1);
}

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

// Nothing to write is no call at all.
FileStatus writeAll(FileHandle file, std::string_view bytes) {
    if (bytes.empty()) return {};
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return {FileError::tooLarge, 0};
    const auto size = static_cast<std::uint32_t>(bytes.size());
    std::uint32_t done = 0;
    const FileStatus status = platformCalls().writeFile(file, bytes.data(), size, done);
    if (!status.ok()) return failedAs(FileError::writeFailed, status);
    if (done != size) return {FileError::writeFailed, 0};
    return status;
}

// The file holds exactly the bytes, read back in blocks.
FileStatus holdsExactly(const Path& path, std::string_view bytes, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    OpenFile file;
    FileStatus status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (!status.ok()) return status;
    std::int64_t size = 0;
    status = calls.fileSize(file.get(), size);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    if (size != static_cast<std::int64_t>(bytes.size())) return {FileError::notVerified, 0};

    // A small block, used again and again: a fresh buffer of megabytes costs more than the
    // reads (every page of it is faulted in).
    constexpr std::size_t kBlock = 64u << 10;
    std::vector<char> block;
    while (!bytes.empty()) {
        const std::size_t want = std::min(bytes.size(), kBlock);
        block.resize(want);
        status = readExactly(file.get(), block.data(), want, retries);
        if (!status.ok()) return status;
        if (bytes.compare(0, want, std::string_view(block.data(), want)) != 0) {
            return {FileError::notVerified, 0};
        }
        bytes.remove_prefix(want);
    }
    return failedAs(FileError::readFailed, file.close());
}

// A file with other names keeps them only if its own bytes change: written over from the
// start through the handle we hold alone, ended after the last byte, flushed.
FileStatus rewriteInPlace(OpenFile& held, std::string_view bytes) {
    const PlatformCalls& calls = platformCalls();
    FileStatus status = writeAll(held.get(), bytes);
    if (status.ok()) status = calls.truncateFile(held.get());
    if (status.ok()) status = calls.flushFile(held.get());
    const FileStatus closed = held.close();
    return failedAs(FileError::writeFailed, status.ok() ? closed : status);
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

FileStatus writeFileBytes(const Path& path, std::string_view bytes) noexcept {
    if (path.empty()) return {FileError::notFound, 0};
    const PlatformCalls& calls = platformCalls();
    HoldRetries retries;

    // Windows refuses to open a read-only file for writing, but a process running as root on
    // another system may be let through: the attribute decides, the same everywhere.
    FileAttributes found;
    FileStatus status = calls.fileAttributes(path, found);
    if (!status.ok() && status.cause != FileError::notFound) return status;
    std::optional<FileAttributes> attributes;
    if (status.ok()) attributes = found;
    if (attributes && attributes->directory) return {FileError::notAFile, 0};
    if (attributes && attributes->readOnly) return {FileError::readOnly, 0};

    // Hold the existing file with no sharing while the new bytes are made, so that nobody
    // changes it underneath us, and learn from the handle what file the path names in the end.
    OpenFile held;
    Path target = path;
    bool inPlace = false;
    if (attributes) {
        status = openRidingOutHolds(path, FileOpen::writeExclusive, held, retries);
        if (!status.ok()) return status;
        OpenFileInfo info;
        status = calls.openFileInfo(held.get(), info);
        if (!status.ok()) return status;
        // Behind a link the file's own attributes count, not the link's.
        if (info.attributes.readOnly) return {FileError::readOnly, 0};
        attributes = info.attributes;
        inPlace = info.names > 1;
        // A path whose final form cannot be had is taken as it is: at worst a link is
        // replaced by the file, never a byte lost.
        Path finalPath;
        if (!inPlace && calls.finalPath(held.get(), finalPath).ok() && !finalPath.empty()) {
            target = finalPath;
        }
    }
    status = inPlace ? rewriteInPlace(held, bytes)
                     : replaceByRename(held, target, attributes, bytes, retries);
    if (!status.ok()) return status;

    // A security product or a filter driver may have blocked or changed the write; the
    // read-back goes through the path, as every reader of the file does.
    return holdsExactly(path, bytes, retries);
}

FileStatus writeHostsFileBytes(const Path& path, std::string_view bytes) noexcept {
    const FileStatus status = writeFileBytes(path, bytes);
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
