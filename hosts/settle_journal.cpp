#include "hosts/settle_journal.h"

#include "hosts/journal_format.h"
#include "hosts/save_journal.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

// No journal of ours is larger: the old bytes of the largest file the program reads, the new
// bytes' page hashes and the rest.
constexpr std::int64_t kLargestJournal = kMaxFileBytes + (std::int64_t{1} << 20);
// Old bytes kept aside are named after their file: "hosts.kelvane-kept-1.txt".
constexpr wchar_t kKeptAsideInfix[] = L".kelvane-kept-";
constexpr wchar_t kKeptAsideSuffix[] = L".txt";

// The journal's old bytes in a plain file of their own beside it, where the user can find
// them; then the journal goes, and the folder's flush keeps both. Where no such file can be
// made, the journal stays and holds them.
Settling keepAside(const SaveJournal& journal, const Path& journalPath, const Path& folder,
                   HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    Settling kept;
    kept.settled = Settled::keptAside;
    kept.keptAt = journalPath;
    NewFile aside;
    FileStatus status{FileError::alreadyExists, 0};
    for (int n = 1; n <= 100 && status.cause == FileError::alreadyExists; ++n) {
        status = aside.create(folder + journal.name + kKeptAsideInfix + std::to_wstring(n) + kKeptAsideSuffix);
    }
    if (status.ok()) status = writeAll(aside.get(), journal.oldBytes);
    if (status.ok()) status = calls.flushFile(aside.get());
    if (status.ok()) status = aside.close();
    if (!status.ok()) return kept;
    aside.keep();
    kept.keptAt = aside.path();
    removeJournal(journalPath, folder, retries);
    return kept;
}

// Finishes what judging the file found, holding it alone: the old bytes back over a cut-short
// write, or the new or the old bytes it holds made durable (a kill leaves them to the system's
// cache, which a later power cut may lose). The journal goes only then. Where the file no longer
// holds what was judged, the journal stays for the next Read. Everything is had before the file
// is written: nothing allocates after.
Settling settleHeld(const SaveJournal& journal, JournalFinding finding, const FileFingerprint& judged,
                    const Path& path, const Path& journalPath, const Path& folder, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const bool restoring = finding == JournalFinding::cutShort;
    OwnedPlatformFile marker;
    FileStatus status;
    if (restoring) {
        status = openRidingOutHolds(journalPath, FileOpen::writeOwnName, marker, retries);
        if (!status.ok()) return settlingFailed(status);
    }
    std::vector<char> block(readBlockFor(std::max(journal.oldBytes.size(), static_cast<std::size_t>(journal.newFile.size))));
    OwnedPlatformFile file;
    status = openRidingOutHolds(path, FileOpen::readWriteExclusive, file, retries);
    if (!status.ok()) return settlingFailed(status);
    OpenFileInfo info;
    FileFingerprint now;
    status = calls.openFileInfo(file.get(), info);
    if (status.ok()) status = fingerprintThrough(file.get(), block, retries, now);
    if (!status.ok()) return settlingFailed(status);
    if (info.identity != journal.identity || now != judged) return {};

    if (restoring) {
        status = writeOverThrough(file.get(), journal.oldBytes, block, retries);
        if (!status.ok()) return settlingFailed(status);
        ignoreOutcome(markJournalFinished(marker.get()), "a journal in force beside the old bytes changes nothing");
        ignoreOutcome(marker.close(), "the handle is gone whatever the close says");
    } else {
        status = calls.flushFile(file.get());
        if (!status.ok()) return {};
    }
    // While the file is still held, so that nobody meets it changed and the journal gone at once.
    removeJournal(journalPath, folder, retries);
    if (!restoring) return {};
    Settling restored;
    restored.settled = Settled::restored;
    restored.restoredTo = journal.oldFile;
    return restored;
}

}  // namespace

Settling settleJournal(const Path& path, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path folder = folderPrefixOf(path);
    const Path journalPath = journalPathIn(folder);
    ByteString bytes;
    {
        OwnedPlatformFile journal;
        FileStatus status = openRidingOutHolds(journalPath, FileOpen::readOwnName, journal, retries);
        // None, or none of ours: a link or a folder at its name.
        if (status.cause == FileError::notFound || status.cause == FileError::notAFile) return {};
        // Held (a Save of another window is under way), or not to be read now: it waits.
        if (!status.ok()) return settlingFailed(status);
        OpenFileInfo info;
        status = calls.openFileInfo(journal.get(), info);
        if (!status.ok()) return settlingFailed(status);
        if (info.names != 1) return {};
        status = readWhole(journal.get(), kLargestJournal, bytes, retries);
        if (status.cause == FileError::tooLarge) return {};
        if (!status.ok()) return settlingFailed(status);
    }
    const std::optional<SaveJournal> journal = parseJournal(bytes);
    // Not whole: the Save that made it ended before it wrote over a byte of the file. Finished:
    // the file was whole when it was marked.
    if (!journal || journal->finished) {
        if (!journal || journalNameIsFor(journal->name, leafOf(path))) removeJournal(journalPath, folder, retries);
        return {};
    }
    if (!journalNameIsFor(journal->name, leafOf(path))) return {};

    OwnedPlatformFile file;
    FileStatus status = openRidingOutHolds(path, FileOpen::readSharingRead, file, retries);
    if (status.cause == FileError::notFound) return keepAside(*journal, journalPath, folder, retries);
    if (!status.ok()) return settlingFailed(status);
    OpenFileInfo info;
    status = calls.openFileInfo(file.get(), info);
    if (!status.ok()) return settlingFailed(status);
    if (info.identity != journal->identity) {
        ignoreOutcome(file.close(), "the handle is gone whatever the close says");
        return keepAside(*journal, journalPath, folder, retries);
    }
    ByteString now;
    const auto limit = static_cast<std::int64_t>(std::max(journal->oldBytes.size(),
                                                          static_cast<std::size_t>(journal->newFile.size)));
    status = readWhole(file.get(), limit, now, retries);
    // Longer than the write could have made it.
    if (status.cause == FileError::tooLarge) {
        ignoreOutcome(file.close(), "the handle is gone whatever the close says");
        return keepAside(*journal, journalPath, folder, retries);
    }
    if (!status.ok()) return settlingFailed(status);
    status = file.close();
    if (!status.ok()) return settlingFailed(failedAs(FileError::readFailed, status));
    const JournalFinding finding = judgeFile(now, *journal);
    if (finding == JournalFinding::changedSince) return keepAside(*journal, journalPath, folder, retries);
    // A read-only file is not written: a torn one is reported, and a whole one keeps the journal
    // until its bytes may be made durable.
    if (info.attributes.readOnly) {
        return finding == JournalFinding::cutShort ? settlingFailed({FileError::readOnly, 0}) : Settling();
    }
    return settleHeld(*journal, finding, fingerprintOf(now), path, journalPath, folder, retries);
}

}  // namespace kelvane
