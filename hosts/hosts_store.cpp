#include "hosts/hosts_store.h"

#include "hosts/platform.h"
#include "hosts/save_by_rename.h"
#include "hosts/save_in_place.h"
#include "hosts/save_target.h"
#include "hosts/settle_journal.h"
#include "hosts/store_steps.h"

#include <new>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

// Texts and byte strings are both std::string: both conversions keep what a text keeps of the
// bytes, and give absent when that is nothing.
std::optional<std::string> keptAsText(std::optional<std::string> bytes) {
    if (!bytes) return std::nullopt;
    bytes->resize(beforeFirstZero(*bytes).size());
    if (bytes->empty()) return std::nullopt;
    return bytes;
}

FileBytes readWholeFile(const Path& path) {
    HoldRetries retries;
    FileBytes read;
    read.settled = settleJournal(path, retries);
    read.status = read.settled.status;
    if (!read.status.ok()) return read;
    try {
        OwnedPlatformFile file;
        read.status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
        if (read.status.cause == FileError::notFound) read.fingerprint = missingFile();
        if (!read.status.ok()) return read;
        read.status = readWhole(file.get(), kMaxFileBytes, read.bytes, retries);
        if (read.status.ok()) read.status = failedAs(FileError::readFailed, file.close());
    } catch (const std::bad_alloc&) {
        read.status = {FileError::outOfMemory, 0};
    }
    if (!read.status.ok()) {
        read.bytes.clear();
        return read;
    }
    read.fingerprint = fingerprintOf(read.bytes);
    return read;
}

// Settles a cut-short Save first: where that wrote anything, or kept anything aside, the Save
// stops there, so that the caller can say so before anything else is written; a journal that
// should have gone and stays stops it too. Then learns what the path leads to, compares what the
// file holds with what the caller knew, and writes in place or renames.
SaveOutcome writeWholeFile(const Path& path, std::string_view bytes,
                           const std::optional<FileFingerprint>& expected) {
    HoldRetries retries;
    SaveOutcome outcome;
    outcome.settled = settleJournal(path, retries);
    const Settling& settled = outcome.settled;
    outcome.status = settled.status;
    outcome.left = settled.left;
    if (!outcome.status.ok()) {
        if (outcome.left == FileLeft::torn) outcome.holds = unknownContent();
        return outcome;
    }
    if (settled.settled == Settled::restored) {
        outcome.status = {FileError::settledFirst, 0};
        outcome.holds = settled.restoredTo;
        return outcome;
    }
    if (!settled.journalNotMoved.ok()) {
        outcome.status = settled.journalNotMoved;
        return outcome;
    }
    if (settled.settled == Settled::keptAside || settled.settled == Settled::setAside) {
        outcome.status = {FileError::settledFirst, 0};
        return outcome;
    }

    OwnedPlatformFile held;
    SaveTarget target;
    outcome.status = probeSaveTarget(path, held, target, retries);
    if (!outcome.status.ok()) return outcome;
    // Written over in place, the file needs its journal's name.
    if (target.inPlace && settled.settled == Settled::inTheWay) {
        outcome.status = {FileError::journalInTheWay, 0};
        return outcome;
    }
    // Everything the steps after the file is replaced need is had before.
    std::vector<char> block(readBlockFor(bytes.size()));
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
    const RenameOutcome renamed =
        replaceByRename(held, path, target, bytes, expected.has_value(), current, block, retries);
    outcome.status = renamed.status;
    outcome.left = renamed.tookItsPlace ? FileLeft::replaced : FileLeft::asItWas;
    outcome.holds = renamed.holds;
    return outcome;
}

}  // namespace

const ByteString& emptyByteString() noexcept {
    static const ByteString empty;
    return empty;
}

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
        failed.status = {FileError::outOfMemory, 0};
        return failed;
    }
}

MaybeText bytesToText(MaybeBytes bytes) noexcept {
    return keptAsText(std::move(bytes));
}

MaybeBytes textToBytes(MaybeText text) noexcept {
    return keptAsText(std::move(text));
}

SaveOutcome saveOutcome(const FileStatus& status, FileLeft left, std::optional<FileFingerprint> holds) {
    SaveOutcome outcome;
    outcome.status = status;
    outcome.left = left;
    outcome.holds = holds;
    return outcome;
}

SaveOutcome writeFileBytes(const Path& path, std::string_view bytes,
                           const std::optional<FileFingerprint>& expected) noexcept {
    if (path.empty()) return saveOutcome({FileError::notFound, 0});
    try {
        return writeWholeFile(path, bytes, expected);
    } catch (const std::bad_alloc&) {
        // Every allocation comes before the file is written over or replaced, and settling
        // catches its own.
        return saveOutcome({FileError::outOfMemory, 0});
    }
}

SaveOutcome writeHostsFileBytes(const Path& path, std::string_view bytes,
                                const std::optional<FileFingerprint>& expected) noexcept {
    SaveOutcome outcome = writeFileBytes(path, bytes, expected);
    if (outcome.status.ok()) platformCalls().flushResolverCache();
    return outcome;
}

}  // namespace kelvane
