// The journal that makes a Save in place all or nothing, as a database's rollback journal does:
// before the first byte of the file is written over, its old bytes are made durable in a file
// of ours beside it; once the file holds the new bytes (or the old ones again), read back, the
// journal is marked finished and goes. A journal still in force was left by a Save cut short,
// and the next Read or Save settles it before anything else.
//
// What the program finds beside the hosts file may have been put there by another hand: a
// journal settles only the file of its own name in its folder, that file only while it is the
// very file the journal was made for, and writes it only where a cut-short write explains what
// it holds. The journal's bytes: journal_format.h.
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/file_types.h"
#include "hosts/journal_format.h"
#include "hosts/store_steps.h"

#include <string_view>

namespace kelvane {

// The journal's name, in the folder of the file written over; never of the form of Save's
// temporary files, whose cleanup would take it.
inline constexpr wchar_t kSaveJournalName[] = L"kelvane-save.journal";

// What settling found and did.
enum class Settled {
    nothing,    // no journal for this file, or one that needed nothing written: the file as found
    restored,   // the file held what a cut-short write leaves; its old bytes are back, read back
    keptAside,  // the file changed after the cut (or is another file, or gone): it was left as
                // it is, and the journal's old bytes were put in a file of their own
};

struct Settling {
    // Not ok: the journal could not be settled and stays; the file is as it was found.
    FileStatus status;
    Settled settled = Settled::nothing;
    // keptAside: the file that holds the old bytes, a plain one beside the journal (or the
    // journal itself, where no such file could be made).
    Path keptAt;
    // restored: what the file holds now.
    FileFingerprint restoredTo;
};

// A journal that could not be settled, and why.
inline Settling settlingFailed(const FileStatus& status) {
    Settling settling;
    settling.status = status;
    return settling;
}

// Settles a journal that a Save cut short left for the file at `path`, before it is read or
// written. Any journal that is not for this file is left alone.
Settling settleJournal(const Path& path, HoldRetries& retries);

// What a Save in place came to.
struct InPlaceOutcome {
    FileStatus status;
    FileLeft left;
};

// Writes the file held (opened readWriteExclusive, found at `path`, of this identity) over with
// the bytes, under a journal beside it. Fails before the file is touched when the journal cannot
// be made whole; a failure after that puts the old bytes back, read back to be sure. The file is
// read back through the handle before the journal is marked finished and removed.
InPlaceOutcome rewriteUnderJournal(OpenFile& held, const Path& path, const FileIdentity& identity,
                                   std::string_view oldBytes, std::string_view bytes,
                                   HoldRetries& retries);

}  // namespace kelvane
