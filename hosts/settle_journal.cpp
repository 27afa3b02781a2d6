#include "hosts/settle_journal.h"

#include "hosts/journal_format.h"
#include "hosts/save_journal.h"

#include <algorithm>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

// No journal of ours is larger: the old bytes of the largest file the program reads, the new
// bytes' page hashes and the rest.
constexpr std::int64_t kLargestJournal = kMaxFileBytes + (std::int64_t{1} << 20);
// How often settling looks again at a file that another hand changed between its look and its
// hold, before it leaves the file to that hand for now.
constexpr int kSettlePasses = 3;

// What settling found: at the journal's name, and, for a journal in force made for the file, in
// the file. Its parsed journal points into its bytes: it stays where it was made.
struct Findings {
    Findings() = default;
    Findings(const Findings&) = delete;
    Findings& operator=(const Findings&) = delete;

    enum class Journal { none, notAFile, moreNames, tooLarge, bytes };
    Journal journal = Journal::none;
    ByteString journalBytes;
    std::optional<SaveJournal> parsed;
    Path leaf;  // the file's name in its folder

    // Looked at only where needsTheFile says so.
    enum class File { missing, tooLong, bytes };
    File file = File::missing;
    OpenFileInfo fileInfo;
    ByteString fileBytes;
};

// What is to be done.
enum class SettleCase {
    noJournal,
    inTheWay,       // something at the journal's name that is none of this file's journals
    ownCutShort,    // one of ours its Save was still writing: the file was not touched
    unreadable,     // not a journal of this program's as it reads them: set aside, never removed
    finished,       // the file was whole when it was marked
    whole,          // the file holds the new or the old bytes whole: made durable
    wholeReadOnly,  // the same, read-only: the journal waits until the file may be flushed
    cutShort,       // the file holds what a cut-short write leaves: its old bytes go back
    tornReadOnly,   // the same, read-only: reported, not written
    changedSince,   // another hand's bytes, another file, or none: left, the old bytes kept aside
};

// A journal in force made for the file: what it comes to depends on the file.
bool needsTheFile(const Findings& found) {
    return found.journal == Findings::Journal::bytes && found.parsed && !found.parsed->finished &&
           journalNameIsFor(found.parsed->name, found.leaf);
}

SettleCase classify(const Findings& found) {
    switch (found.journal) {
    case Findings::Journal::none: return SettleCase::noJournal;
    case Findings::Journal::notAFile:
    case Findings::Journal::moreNames:
    case Findings::Journal::tooLarge: return SettleCase::inTheWay;
    case Findings::Journal::bytes: break;
    }
    if (!found.parsed) {
        return journalCutShortBeforeItsFile(found.journalBytes) ? SettleCase::ownCutShort : SettleCase::unreadable;
    }
    if (!journalNameIsFor(found.parsed->name, found.leaf)) return SettleCase::inTheWay;
    if (found.parsed->finished) return SettleCase::finished;
    // Here the file was looked at (needsTheFile).
    if (found.file != Findings::File::bytes || found.fileInfo.identity != found.parsed->identity) {
        return SettleCase::changedSince;
    }
    const bool readOnly = found.fileInfo.attributes.readOnly;
    switch (judgeFile(found.fileBytes, *found.parsed)) {
    case JournalFinding::holdsNew:
    case JournalFinding::holdsOld: return readOnly ? SettleCase::wholeReadOnly : SettleCase::whole;
    case JournalFinding::cutShort: return readOnly ? SettleCase::tornReadOnly : SettleCase::cutShort;
    case JournalFinding::changedSince: break;
    }
    return SettleCase::changedSince;
}

// What lies at the journal's name, opened by that name itself, never through a link.
FileStatus findJournal(const Path& journalPath, Findings& found, HoldRetries& retries) {
    OwnedPlatformFile journal;
    FileStatus status = openRidingOutHolds(journalPath, FileOpen::readOwnName, journal, retries);
    if (status.cause == FileError::notFound) return {};
    if (status.cause == FileError::notAFile) {
        found.journal = Findings::Journal::notAFile;
        return {};
    }
    if (!status.ok()) return status;
    OpenFileInfo info;
    status = platformCalls().openFileInfo(journal.get(), info);
    if (!status.ok()) return failedAs(FileError::readFailed, status);
    if (info.names != 1) {
        found.journal = Findings::Journal::moreNames;
        return {};
    }
    status = readWhole(journal.get(), kLargestJournal, found.journalBytes, retries);
    if (status.cause == FileError::tooLarge) {
        found.journal = Findings::Journal::tooLarge;
        return {};
    }
    if (!status.ok()) return status;
    ignoreOutcome(journal.close(), "its bytes are read: nothing rides on the handle");
    found.journal = Findings::Journal::bytes;
    found.parsed = parseJournal(found.journalBytes);
    return {};
}

// What the file is and holds, as far as the journal's Save could have made it.
FileStatus findFile(const Path& path, Findings& found, HoldRetries& retries) {
    OwnedPlatformFile file;
    FileStatus status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (status.cause == FileError::notFound) return {};
    if (!status.ok()) return status;
    status = platformCalls().openFileInfo(file.get(), found.fileInfo);
    if (!status.ok()) return status;
    const SaveJournal& journal = *found.parsed;
    const std::int64_t longest = std::max(static_cast<std::int64_t>(journal.oldBytes.size()), journal.newFile.size);
    status = readWhole(file.get(), std::min(longest, kMaxFileBytes), found.fileBytes, retries);
    if (status.cause == FileError::tooLarge) {
        found.file = Findings::File::tooLong;
        return {};
    }
    if (!status.ok()) return status;
    found.file = Findings::File::bytes;
    return failedAs(FileError::readFailed, file.close());
}

// "0123456789abcdef": a hash as the names of settling's files carry it.
Path hashName(std::uint64_t hash) {
    Path name(16, L'0');
    for (int digit = 15; digit >= 0; --digit, hash >>= 4) name[digit] = L"0123456789abcdef"[hash & 15];
    return name;
}

// A plain file of this name holds exactly the bytes. `block` is had before.
FileStatus holdsAlready(const Path& name, std::string_view bytes, std::vector<char>& block, HoldRetries& retries) {
    OwnedPlatformFile existing;
    OpenFileInfo info;
    FileStatus status = openRidingOutHolds(name, FileOpen::readOwnName, existing, retries);
    if (status.ok()) status = platformCalls().openFileInfo(existing.get(), info);
    if (status.ok() && info.names != 1) return {FileError::alreadyExists, 0};
    if (status.ok()) status = holdsExactlyThrough(existing.get(), bytes, block, retries);
    return status.cause == FileError::notVerified || status.cause == FileError::notAFile
               ? FileStatus{FileError::alreadyExists, 0}
               : status;
}

// The bytes in a plain file of their own under this name, flushed; one there already that
// holds exactly them is that file.
FileStatus makeCopy(Path name, std::string_view bytes, HoldRetries& retries) {
    std::vector<char> block(readBlockFor(bytes.size()));
    NewFile copy;
    FileStatus status = copy.create(std::move(name));
    if (status.cause == FileError::alreadyExists) return holdsAlready(copy.path(), bytes, block, retries);
    if (status.ok()) status = writeAll(copy.get(), bytes);
    if (status.ok()) status = failedAs(FileError::writeFailed, platformCalls().flushFile(copy.get()));
    if (status.ok()) status = failedAs(FileError::writeFailed, copy.close());
    if (status.ok()) copy.keep();
    return status;
}

Settling settledAs(Settled settled, const Path& journalPath) {
    Settling settling;
    settling.settled = settled;
    settling.journal = journalPath;
    return settling;
}

// The file is left as it is; the journal's old bytes go to a plain file of their own beside it,
// where the user can find them, and the journal goes only once they are there.
Settling keepAside(const Findings& found, const Path& folder, const Path& journalPath, HoldRetries& retries) {
    const SaveJournal& journal = *found.parsed;
    Settling kept = settledAs(Settled::keptAside, journalPath);
    kept.keptAt = journalPath;
    Path copy = folder + found.leaf + kKeptAsideInfix + hashName(journal.oldFile.hash) + kKeptAsideSuffix;
    kept.journalNotMoved = makeCopy(copy, journal.oldBytes, retries);
    if (!kept.journalNotMoved.ok()) return kept;
    kept.keptAt = std::move(copy);
    kept.journalNotMoved = removeJournal(journalPath, folder, retries);
    return kept;
}

// A journal that cannot be told to be ours and of no use is renamed, never removed: it may hold
// the only copy of the file's old bytes. A file of that name with the same bytes is replaced.
Settling setAside(const Findings& found, const Path& folder, const Path& journalPath, HoldRetries& retries) {
    Settling set = settledAs(Settled::setAside, journalPath);
    set.keptAt = journalPath;
    Path aside = folder + found.leaf + kSetAsideInfix + hashName(contentHash(found.journalBytes)) + kSetAsideSuffix;
    std::vector<char> block(readBlockFor(found.journalBytes.size()));
    FileStatus status = retries.run([&] { return platformCalls().renameFile(journalPath, aside, false); });
    if (status.cause == FileError::alreadyExists) {
        status = holdsAlready(aside, found.journalBytes, block, retries);
        if (status.ok()) status = retries.run([&] { return platformCalls().renameFile(journalPath, aside, true); });
    }
    set.journalNotMoved = status;
    if (status.ok()) set.keptAt = std::move(aside);
    return set;
}

// Finishes what judging the file found, holding it alone: the old bytes back over a cut-short
// write, or the new or the old bytes it holds made durable (a kill leaves them to the system's
// cache, which a later power cut may lose). The journal goes only then. Nothing: the file is no
// longer what was judged (another file, other bytes, read-only), and is to be looked at again.
// Everything is had before the file is written: nothing allocates after.
std::optional<Settling> settleHeld(SettleCase what, const Findings& found, const Path& path, const Path& folder,
                                   const Path& journalPath, HoldRetries& retries) {
    const SaveJournal& journal = *found.parsed;
    const bool restoring = what == SettleCase::cutShort;
    const FileFingerprint judged = fingerprintOf(found.fileBytes);
    Settling settling = settledAs(Settled::nothing, journalPath);
    if (restoring) settling.left = FileLeft::torn;
    OwnedPlatformFile marker;
    if (restoring) {
        settling.status = openRidingOutHolds(journalPath, FileOpen::writeOwnName, marker, retries);
        settling.aboutJournal = true;
        if (!settling.status.ok()) return settling;
        settling.aboutJournal = false;
    }
    std::vector<char> block(readBlockFor(std::max(journal.oldBytes.size(), found.fileBytes.size())));
    OwnedPlatformFile file;
    settling.status = openRidingOutHolds(path, FileOpen::readWriteExclusive, file, retries);
    if (!settling.status.ok()) return settling;
    OpenFileInfo info;
    FileFingerprint now;
    settling.status = platformCalls().openFileInfo(file.get(), info);
    if (settling.status.ok()) settling.status = fingerprintThrough(file.get(), block, retries, now);
    if (!settling.status.ok()) return settling;
    if (info.identity != journal.identity || info.attributes.readOnly || now != judged) return std::nullopt;

    if (restoring) {
        settling.status = writeOverThrough(file.get(), journal.oldBytes, block, retries);
        if (!settling.status.ok()) return settling;
        settling.left = FileLeft::asItWas;
        settling.settled = Settled::restored;
        settling.restoredTo = journal.oldFile;
        ignoreOutcome(markJournalFinished(marker.get()), "in force beside the old bytes, it changes nothing");
        ignoreOutcome(marker.close(), "the handle is gone whatever the close says");
    } else {
        const FileStatus flushed = platformCalls().flushFile(file.get());
        if (!flushed.ok()) {
            // Until the bytes are durable, the journal is what a power cut would need.
            settling.journalNotMoved = failedAs(FileError::writeFailed, flushed);
            return settling;
        }
    }
    // While the file is still held, so that nobody meets it changed and the journal gone at once.
    settling.journalNotMoved = removeJournal(journalPath, folder, retries);
    return settling;
}

// One look and what it calls for. Nothing: the file changed under the look, to be looked at
// again.
std::optional<Settling> settleOnce(const Path& path, const Path& folder, const Path& journalPath,
                                   HoldRetries& retries) {
    Findings found;
    found.leaf = leafOf(path);
    FileStatus status = findJournal(journalPath, found, retries);
    if (!status.ok()) {
        Settling failed = settlingFailed(status);
        failed.aboutJournal = true;
        failed.journal = journalPath;
        return failed;
    }
    if (needsTheFile(found)) {
        status = findFile(path, found, retries);
        if (!status.ok()) {
            Settling failed = settlingFailed(status);
            failed.journal = journalPath;
            return failed;
        }
    }
    const SettleCase what = classify(found);
    switch (what) {
    case SettleCase::noJournal: return Settling();
    case SettleCase::inTheWay: return settledAs(Settled::inTheWay, journalPath);
    case SettleCase::ownCutShort:
    case SettleCase::finished: {
        Settling removed = settledAs(Settled::nothing, journalPath);
        removed.journalNotMoved = removeJournal(journalPath, folder, retries);
        return removed;
    }
    case SettleCase::unreadable: return setAside(found, folder, journalPath, retries);
    case SettleCase::whole:
    case SettleCase::cutShort: return settleHeld(what, found, path, folder, journalPath, retries);
    case SettleCase::wholeReadOnly: return settledAs(Settled::nothing, journalPath);
    case SettleCase::tornReadOnly: {
        Settling torn = settledAs(Settled::nothing, journalPath);
        torn.status = {FileError::readOnly, 0};
        torn.left = FileLeft::torn;
        return torn;
    }
    case SettleCase::changedSince: return keepAside(found, folder, journalPath, retries);
    }
    return Settling();
}

}  // namespace

Settling settleJournal(const Path& path, HoldRetries& retries) noexcept {
    try {
        const Path folder = folderPrefixOf(path);
        const Path journalPath = journalPathIn(folder);
        for (int pass = 0; pass < kSettlePasses; ++pass) {
            if (std::optional<Settling> settling = settleOnce(path, folder, journalPath, retries)) {
                return std::move(*settling);
            }
        }
        // It changed under every look: another program is at work on it.
        Settling busy = settlingFailed({FileError::held, 0});
        busy.journal = journalPath;
        return busy;
    } catch (const std::bad_alloc&) {
        // Each step has what it needs before it writes anything.
        return settlingFailed({FileError::outOfMemory, 0});
    }
}

}  // namespace kelvane
