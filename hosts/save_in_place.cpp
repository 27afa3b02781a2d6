#include "hosts/save_in_place.h"

#include "hosts/journal_format.h"
#include "hosts/save_journal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace kelvane {

InPlaceOutcome rewriteUnderJournal(OwnedPlatformFile& held, const Path& path, const FileIdentity& identity,
                                   std::string_view oldBytes, std::string_view bytes,
                                   HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path folder = folderPrefixOf(path);
    const ByteString header = journalHeader(leafOf(path), identity, oldBytes, bytes);
    // Everything the writing over needs is had before it begins.
    std::vector<char> block(readBlockFor(std::max(oldBytes.size(), bytes.size())));

    // The journal goes on every way out but one: a failure that could not put the old bytes
    // back, which the next Read or Save settles.
    NewFile journal;
    FileStatus status = journal.create(journalPathIn(folder));
    if (!status.ok()) return {status, FileLeft::asItWas};
    status = writeAll(journal.get(), header);
    if (status.ok()) status = writeAll(journal.get(), oldBytes);
    if (status.ok()) status = failedAs(FileError::writeFailed, calls.flushFile(journal.get()));
    if (!status.ok()) return {status, FileLeft::asItWas};
    // The journal's name must outlive a power cut as its bytes do: a file torn by one, its
    // journal lost, could not be told from another program's change. Where the platform cannot
    // say so, the file's own flush is all there is.
    status = calls.flushFolder(folder);
    if (!status.ok() && status.cause != FileError::notSupported) {
        ignoreOutcome(journal.remove(retries), "one left beside the untouched file is settled as such");
        return {failedAs(FileError::writeFailed, status), FileLeft::asItWas};
    }

    status = writeOverThrough(held.get(), bytes, block, retries);
    FileLeft left = FileLeft::replaced;
    if (!status.ok()) {
        if (!writeOverThrough(held.get(), oldBytes, block, retries).ok()) {
            journal.keep();
            return {status, FileLeft::torn};
        }
        left = FileLeft::asItWas;
    }
    if (!markJournalFinished(journal.get()).ok()) {
        // Should its removal fail too, an empty journal is taken for one whose Save never began.
        ignoreOutcome(emptyJournal(journal.get()), "one in force beside a whole file is settled as such");
    }
    // While the file is still held, so that nobody meets it changed and the journal gone at once.
    if (journal.remove(retries).ok()) {
        ignoreOutcome(calls.flushFolder(folder), "a journal a power cut brings back is settled by the next Read");
    }
    return {status, left};
}

}  // namespace kelvane
