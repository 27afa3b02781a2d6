#include "hosts/save_by_rename.h"

#include <string>

namespace kelvane {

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
        if (isSaveTempName(name)) ignoreOutcome(calls.deleteFile(folder + name), "one still in use stays");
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

// What the file at the path holds, opened anew once: another program may hold it.
FileFingerprint seenNow(const Path& path, std::vector<char>& block, HoldRetries& retries) {
    OwnedPlatformFile file;
    const FileStatus status = platformCalls().openFile(path, FileOpen::readSharingRead, file.receive());
    if (status.cause == FileError::notFound) return missingFile();
    FileFingerprint now = unknownContent();
    if (status.ok()) ignoreOutcome(fingerprintThrough(file.get(), block, retries, now), "unread, it stays unknown");
    return now;
}

RenameOutcome failed(const FileStatus& status) {
    RenameOutcome outcome;
    outcome.status = status;
    return outcome;
}

// The new file with the bytes, flushed, with the old file's attributes, its DACL, and its owner
// where the platform lets us set that (an owner other than ourselves needs a privilege we may
// not hold).
FileStatus makeNewFile(NewFile& temp, const Path& folder, const SaveTarget& target,
                       std::string_view bytes) {
    const PlatformCalls& calls = platformCalls();
    ByteString security;
    bool keepsSecurity = false;
    if (target.exists) {
        const FileStatus status = calls.fileSecurity(target.finalName, security);
        if (!status.ok() && status.cause != FileError::notSupported) return status;
        keepsSecurity = status.ok();
    }
    FileStatus status = createSaveTemp(folder, temp);
    if (!status.ok()) return status;
    status = writeAll(temp.get(), bytes);
    if (!status.ok()) return status;
    status = calls.flushFile(temp.get());
    if (!status.ok()) return failedAs(FileError::writeFailed, status);
    if (target.exists) {
        FileAttributes carried = target.attributes;
        carried.readOnly = false;
        status = calls.setFileAttributes(temp.path(), carried);
        if (!status.ok()) return status;
    }
    if (keepsSecurity &&
        !calls.setFileSecurity(temp.path(), security, securityOwner | securityDacl).ok()) {
        status = calls.setFileSecurity(temp.path(), security, securityDacl);
        if (!status.ok()) return status;
    }
    return failedAs(FileError::writeFailed, temp.close());
}

}  // namespace

RenameOutcome replaceByRename(OwnedPlatformFile& held, const Path& path, const SaveTarget& target,
                              std::string_view bytes, bool expected, const FileFingerprint& current,
                              std::vector<char>& block, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path folder = folderPrefixOf(target.finalName);
    removeLeftovers(folder);
    NewFile temp;
    FileStatus status = makeNewFile(temp, folder, target, bytes);
    if (!status.ok()) return failed(status);

    // A rename onto a file that is open fails. Refused because another program has the file
    // open, it is tried again, but only once the file is seen to hold still what it held under
    // our hold; a file that cannot be read yet is waited on as the refusal is.
    ignoreOutcome(held.close(), "the handle is gone whatever the close says");
    status = calls.renameFile(temp.path(), target.finalName, target.exists);
    for (int attempt = 1; !status.ok(); ++attempt) {
        if (!retries.waitToRetry(status, attempt)) return failed(status);
        if (expected) {
            const FileFingerprint now = seenNow(target.finalName, block, retries);
            if (now.state == FileFingerprint::State::unknown) continue;
            if (now != current) {
                RenameOutcome changed = failed({FileError::changedElsewhere, 0});
                changed.holds = now;
                return changed;
            }
        }
        status = calls.renameFile(temp.path(), target.finalName, target.exists);
    }
    temp.keep();

    // A security product or a filter driver may have blocked or changed the write.
    RenameOutcome outcome;
    outcome.tookItsPlace = true;
    OwnedPlatformFile file;
    status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (status.ok()) status = holdsExactlyThrough(file.get(), bytes, block, retries);
    if (status.ok()) status = failedAs(FileError::readFailed, file.close());
    outcome.status = status;
    if (status.ok()) return outcome;
    FileFingerprint seen = fingerprintOf(bytes);
    if (status.cause == FileError::notVerified) {
        ignoreOutcome(fingerprintThrough(file.get(), block, retries, seen), "unread, it is taken as written");
    }
    outcome.holds = seen;
    return outcome;
}

}  // namespace kelvane
