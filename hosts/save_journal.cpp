/*
 * Gives the journal's path in a folder and the three steps taken on it once the file is whole
 * again: marking it finished, emptying it and deleting it. Marking and emptying write through the
 * journal's own handle and flush it. Removal deletes by path and then flushes the folder.
 */
#include "hosts/save_journal.h"

#include "hosts/journal_format.h"

namespace kelvane {

Path journalPathIn(const Path& folder) {
    return folder + kSaveJournalName;
}

namespace {

// A mark that failed is tried again this many times in all.
constexpr int kMarkAttempts = 3;

}  // namespace

FileStatus markJournalFinished(FileHandle journal) {
    const PlatformCalls& calls = platformCalls();
    FileStatus status;
    // Each attempt seeks to the state offset again, so a write left half done by a failed attempt
    // is written over in the same place. The status returned is the last attempt's.
    for (int attempt = 0; attempt < kMarkAttempts; ++attempt) {
        status = calls.setFilePosition(journal, kJournalStateOffset);
        if (status.ok()) status = writeAll(journal, std::string_view(kJournalFinished, sizeof kJournalFinished));
        if (status.ok()) status = failedAs(FileError::writeFailed, calls.flushFile(journal));
        if (status.ok()) break;
    }
    return status;
}

FileStatus emptyJournal(FileHandle journal) {
    const PlatformCalls& calls = platformCalls();
    FileStatus status = calls.setFilePosition(journal, 0);
    if (status.ok()) status = calls.truncateFile(journal);
    if (status.ok()) status = calls.flushFile(journal);
    return failedAs(FileError::writeFailed, status);
}

FileStatus removeJournal(const Path& journalPath, const Path& folder, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const FileStatus status = retries.run([&] { return calls.deleteFile(journalPath); });
    // The folder flush's outcome is dropped; the caller only sees whether the delete itself
    // succeeded.
    if (status.ok()) ignoreOutcome(calls.flushFolder(folder), "a journal a power cut brings back is settled again");
    return status;
}

}  // namespace kelvane
