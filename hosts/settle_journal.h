// Settling a journal (save_journal.h) that a Save in place cut short left beside the file:
// every Read and Save does it first. What the program finds beside the hosts file may have been
// put there by another hand: a journal settles only the file of its own name in its folder,
// that file only while it is the very file the journal was made for, and writes it only where
// a cut-short write explains what it holds (journal_format.h).
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/file_types.h"
#include "hosts/store_steps.h"

namespace kelvane {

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

}  // namespace kelvane
