#include "hosts/save_target.h"

#include <utility>

namespace kelvane {

FileStatus probeSaveTarget(const Path& path, OwnedPlatformFile& held, SaveTarget& target,
                           HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    target.finalName = path;
    FileAttributes own;
    FileStatus status = calls.fileAttributes(path, own);
    if (status.cause == FileError::notFound) return {};
    if (!status.ok()) return status;
    if (own.directory) return {FileError::notAFile, 0};

    // A read-only file is refused at once, without the waits that a denial of the write would
    // ride out: Windows refuses to open it for writing, but a process running as root on another
    // system may be let through, so the attribute decides, the same everywhere. Behind a link it
    // is asked of the file the link leads to, without any access to its bytes.
    OpenFileInfo info;
    if (!own.reparsePoint && own.readOnly) return {FileError::readOnly, 0};
    if (own.reparsePoint) {
        OwnedPlatformFile probe;
        status = openRidingOutHolds(path, FileOpen::attributesOnly, probe, retries);
        if (!status.ok()) return status;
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
    if (!target.inPlace && named) target.finalName = std::move(finalPath);
    return {};
}

}  // namespace kelvane
