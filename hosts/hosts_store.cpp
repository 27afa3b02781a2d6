#include "hosts/hosts_store.h"

#include "hosts/platform.h"
#include "hosts/save_journal.h"
#include "hosts/store_steps.h"

#include <algorithm>
#include <cstdint>
#include <new>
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

void fixProgramDirectory() {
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

std::optional<Path> programDirectory() {
    return fixedProgramDirectory();
}

std::optional<Path> systemDirectory() {
    std::optional<Path> directory = platformCalls().systemDirectory();
    if (!directory || directory->empty()) return std::nullopt;
    if (directory->back() != kSeparator) directory->push_back(kSeparator);
    return directory;
}

Path resolveHostsPath() {
    return systemDirectory().value_or(Path()) + L"\\drivers\\etc\\hosts";
}

Path resolveBackupPath() {
    return programDirectory().value_or(Path()) + L"\\Host_Bak";
}

namespace {

FileBytes readWholeFile(const Path& path) {
    HoldRetries retries;
    FileBytes read;
    read.settled = settleJournal(path, retries);
    read.status = read.settled.status;
    if (!read.status.ok()) return read;
    OpenFile file;
    read.status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (read.status.cause == FileError::notFound) read.fingerprint = missingFile();
    if (!read.status.ok()) return read;
    read.status = readWhole(file.get(), kMaxFileBytes, read.bytes, retries);
    if (read.status.ok()) read.status = failedAs(FileError::readFailed, file.close());
    if (!read.status.ok()) {
        read.bytes.clear();
        return read;
    }
    read.fingerprint = fingerprintOf(read.bytes);
    return read;
}

}  // namespace

FileBytes readFileBytes(const Path& path) noexcept {
    FileBytes failed;
    if (path.empty()) {
        failed.status = {FileError::notFound, 0};
        failed.fingerprint = missingFile();
        return failed;
    }
    try {
        return readWholeFile(path);
    } catch (const std::bad_alloc&) {
        // Settling allocates all it needs before it writes anything.
        failed.status = {FileError::tooLarge, 0};
        return failed;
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
FileStatus createSaveTemp(const Path& folder, NewFile& temp) {
    const std::wstring process = std::to_wstring(platformCalls().processId());
    static unsigned counter = 0;
    FileStatus status;
    for (int attempt = 0; attempt < 100; ++attempt) {
        status = temp.create(folder + kSaveTempPrefix + process + L"-" + std::to_wstring(++counter) +
                             kSaveTempSuffix);
        if (status.cause != FileError::alreadyExists) break;
    }
    return status;
}

// What a Save's path leads to, asked before anything is written.
struct SaveTarget {
    bool exists = false;
    FileAttributes attributes;  // of the file the path finally names
    FileIdentity identity;
    // Written over in place: a file of several names, or one behind a link that cannot be
    // named. Otherwise `replaced` takes the new file's place by a rename.
    bool inPlace = false;
    Path replaced;
};

// Learns what the path leads to, and holds an existing file with no sharing while the Save
// makes its new bytes, so that nobody changes it underneath.
FileStatus probeTarget(const Path& path, OpenFile& held, SaveTarget& target, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    target.replaced = path;
    FileAttributes own;
    FileStatus status = calls.fileAttributes(path, own);
    if (status.cause == FileError::notFound) return {};
    if (!status.ok()) return status;
    if (own.directory) return {FileError::notAFile, 0};

    // Asked without any access to its bytes: a read-only file is refused at once, behind a
    // link too, and without the waits that a denial would ride out. Windows refuses to open a
    // read-only file for writing, but a process running as root on another system may be let
    // through: the attribute decides, the same everywhere.
    OpenFileInfo info;
    {
        OpenFile probe;
        status = openRidingOutHolds(path, FileOpen::attributesOnly, probe, retries);
        if (!status.ok()) return status;  // a link that leads nowhere: notFound
        status = calls.openFileInfo(probe.get(), info);
        if (!status.ok()) return status;
        if (info.attributes.directory) return {FileError::notAFile, 0};
        if (info.attributes.readOnly) return {FileError::readOnly, 0};
    }

    status = openRidingOutHolds(path, FileOpen::readWriteExclusive, held, retries);
    if (!status.ok()) return status;
    status = calls.openFileInfo(held.get(), info);
    if (!status.ok()) return status;
    if (info.attributes.readOnly) return {FileError::readOnly, 0};
    target.exists = true;
    target.attributes = info.attributes;
    target.identity = info.identity;
    Path finalPath;
    const bool named = calls.finalPath(held.get(), finalPath).ok() && !finalPath.empty();
    target.inPlace = info.names > 1 || (own.reparsePoint && !named);
    // A plain file whose final form cannot be had is taken by its path.
    if (!target.inPlace && named) target.replaced = std::move(finalPath);
    return {};
}

// What the file at the path holds, opened anew: another program may hold it.
FileFingerprint seenNow(const Path& path, std::vector<char>& block, HoldRetries& retries) {
    OpenFile file;
    const FileStatus status = platformCalls().openFile(path, FileOpen::readSharingRead, file.receive());
    if (status.cause == FileError::notFound) return missingFile();
    FileFingerprint now = unknownContent();
    if (status.ok()) fingerprintThrough(file.get(), block, retries, now);
    return now;
}

// The new bytes go into a temporary file in the folder of the file replaced, which takes the
// old file's attributes and security and then its place, in one rename; then the file is read
// back through the path, as every reader of it does. The old file stays held until the rename.
SaveOutcome replaceByRename(OpenFile& held, const Path& path, const SaveTarget& target,
                            std::string_view bytes, const std::optional<FileFingerprint>& expected,
                            const FileFingerprint& current, std::vector<char>& block,
                            HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path folder = folderPrefixOf(target.replaced);
    removeLeftovers(folder);

    ByteString security;
    bool keepsSecurity = false;
    if (target.exists) {
        const FileStatus status = calls.fileSecurity(target.replaced, security);
        if (!status.ok() && status.cause != FileError::notSupported) return saveOutcome(status);
        keepsSecurity = status.ok();
    }

    NewFile temp;
    FileStatus status = createSaveTemp(folder, temp);
    if (!status.ok()) return saveOutcome(status);
    status = writeAll(temp.get(), bytes);
    if (!status.ok()) return saveOutcome(status);
    status = calls.flushFile(temp.get());
    if (!status.ok()) return saveOutcome(failedAs(FileError::writeFailed, status));

    // The same file with new bytes: its attributes, its DACL, and its owner where the platform
    // lets us set that (an owner other than ourselves needs a privilege we may not hold).
    if (target.exists) {
        FileAttributes carried = target.attributes;
        carried.readOnly = false;
        status = calls.setFileAttributes(temp.path(), carried);
        if (!status.ok()) return saveOutcome(status);
    }
    if (keepsSecurity &&
        !calls.setFileSecurity(temp.path(), security, securityOwner | securityDacl).ok()) {
        status = calls.setFileSecurity(temp.path(), security, securityDacl);
        if (!status.ok()) return saveOutcome(status);
    }
    status = temp.close();
    if (!status.ok()) return saveOutcome(failedAs(FileError::writeFailed, status));

    // A rename onto a file that is open fails. Refused because another program has the file
    // open, it is tried again, but only while the file still holds what it held under our hold.
    held.close();
    for (int attempt = 1;; ++attempt) {
        status = calls.renameFile(temp.path(), target.replaced, target.exists);
        if (status.ok()) break;
        if (!retries.waitToRetry(status, attempt)) return saveOutcome(status);
        if (expected) {
            const FileFingerprint now = seenNow(target.replaced, block, retries);
            if (now.state != FileFingerprint::State::unknown && now != current) {
                return saveOutcome({FileError::changedElsewhere, 0}, FileLeft::asItWas, now);
            }
        }
    }
    temp.keep();

    // A security product or a filter driver may have blocked or changed the write.
    OpenFile file;
    status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (status.ok()) status = holdsExactlyThrough(file.get(), bytes, block, retries);
    if (status.ok()) status = failedAs(FileError::readFailed, file.close());
    if (status.ok()) return saveOutcome({}, FileLeft::replaced);
    FileFingerprint seen = fingerprintOf(bytes);
    if (status.cause == FileError::notVerified) fingerprintThrough(file.get(), block, retries, seen);
    return saveOutcome(status, FileLeft::replaced, seen);
}

}  // namespace

SaveOutcome saveOutcome(const FileStatus& status, FileLeft left, std::optional<FileFingerprint> holds) {
    SaveOutcome outcome;
    outcome.status = status;
    outcome.left = left;
    outcome.holds = holds;
    return outcome;
}

namespace {

SaveOutcome writeWholeFile(const Path& path, std::string_view bytes,
                           const std::optional<FileFingerprint>& expected) {
    HoldRetries retries;
    SaveOutcome outcome;
    outcome.settled = settleJournal(path, retries);
    if (!outcome.settled.status.ok()) {
        outcome.status = outcome.settled.status;
        return outcome;
    }
    switch (outcome.settled.settled) {
    case Settled::nothing: break;
    case Settled::restored:
        outcome.holds = outcome.settled.restoredTo;
        outcome.status = {FileError::settledFirst, 0};
        return outcome;
    case Settled::keptAside:
        outcome.status = {FileError::settledFirst, 0};
        return outcome;
    }
    // Everything the steps after the file is replaced need is had before.
    std::vector<char> block(readBlockFor(bytes.size()));

    OpenFile held;
    SaveTarget target;
    outcome.status = probeTarget(path, held, target, retries);
    if (!outcome.status.ok()) return outcome;

    FileFingerprint current = missingFile();
    ByteString oldBytes;
    if (target.inPlace) {
        outcome.status = readWhole(held.get(), kMaxFileBytes, oldBytes, retries);
        current = fingerprintOf(oldBytes);
    } else if (target.exists && expected) {
        outcome.status = fingerprintThrough(held.get(), block, retries, current);
    }
    if (!outcome.status.ok()) return outcome;
    if (expected && !knownToHoldTheSame(*expected, current)) {
        outcome.status = {FileError::changedElsewhere, 0};
        outcome.holds = current;
        return outcome;
    }

    if (target.inPlace) {
        const InPlaceOutcome written = rewriteUnderJournal(held, path, target.identity, oldBytes, bytes, retries);
        outcome.status = written.status;
        outcome.left = written.left;
        if (written.left == FileLeft::torn) outcome.holds = unknownContent();
        return outcome;
    }
    SaveOutcome replaced = replaceByRename(held, path, target, bytes, expected, current, block, retries);
    replaced.settled = std::move(outcome.settled);
    return replaced;
}

}  // namespace

SaveOutcome writeFileBytes(const Path& path, std::string_view bytes,
                           const std::optional<FileFingerprint>& expected) noexcept {
    if (path.empty()) return saveOutcome({FileError::notFound, 0});
    try {
        return writeWholeFile(path, bytes, expected);
    } catch (const std::bad_alloc&) {
        // Every allocation comes before the file is written over or replaced.
        return saveOutcome({FileError::tooLarge, 0});
    }
}

SaveOutcome writeHostsFileBytes(const Path& path, std::string_view bytes,
                                const std::optional<FileFingerprint>& expected) noexcept {
    SaveOutcome outcome = writeFileBytes(path, bytes, expected);
    if (outcome.status.ok()) platformCalls().flushResolverCache();
    return outcome;
}

int shellCopy(const Path& destination, const Path& source) {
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
    // nothing: disable each top-level window, remembering how it was. The list is had whole
    // before the first window is disabled.
    struct SavedWindow {
        WindowHandle window;
        bool enabled;
    };
    const std::vector<WindowHandle> windows = calls.programWindows();
    std::vector<SavedWindow> saved;
    saved.reserve(windows.size());
    for (WindowHandle window : windows) {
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
