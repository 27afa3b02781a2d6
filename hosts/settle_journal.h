// Settling a journal (save_journal.h) that a Save in place cut short left beside the file:
// every Read and Save does it first. What the program finds beside the hosts file may have been
// put there by another hand: a journal settles only the file of its own name in its folder,
// that file only while it is the very file the journal was made for, and writes it only where
// a cut-short write explains what it holds (journal_format.h). A journal is never removed while
// its old bytes may still be needed and have no other copy.
#pragma once

#include "base/file_types.h"
#include "hosts/file_fingerprint.h"
#include "hosts/file_left.h"
#include "hosts/store_steps.h"

namespace kelvane {

// What settling found and did.
enum class Settled {
    nothing,    // no journal, or one that needed nothing written: the file as found
    restored,   // the file held what a cut-short write leaves; its old bytes are back, read back
    keptAside,  // the file is not what the journal's Save left (changed since, or another file,
                // or gone): it was left as it is, and the journal's old bytes are in `keptAt`
    setAside,   // a journal that reads neither as a whole one of ours nor as one cut short before
                // its Save touched the file (another format, spoiled): the file was left as it is,
                // and may be torn; the journal is now at `keptAt`
    inTheWay,   // at the journal's name, something settling leaves alone: a journal made for
                // another name, a link, a second name of a file, one larger than any of ours,
                // a folder. Nothing was written; a Save in place cannot make its journal there.
};

// Names of files settling makes beside the file: "hosts.kelvane-kept-<hash>.txt" holds the old
// bytes of a journal, "hosts.kelvane-journal-<hash>.kept" is a journal set aside, each named
// after the file and the 16 hexadecimal digits of its bytes' hash (file_fingerprint.h). Neither
// is of the form of Save's temporary files, whose cleanup would take them.
inline constexpr wchar_t kKeptAsideInfix[] = L".kelvane-kept-";
inline constexpr wchar_t kKeptAsideSuffix[] = L".txt";
inline constexpr wchar_t kSetAsideInfix[] = L".kelvane-journal-";
inline constexpr wchar_t kSetAsideSuffix[] = L".kept";

struct Settling {
    // Not ok: settling stopped there, and so do Read and Save. Nothing was written, and the
    // journal stays; the file is as found, torn where `left` says so.
    FileStatus status;
    // The status is the journal's (another program holds it, it cannot be read), not the file's.
    bool aboutJournal = false;
    // torn: the file holds what a cut-short write left, and its old bytes could not be put back.
    FileLeft left = FileLeft::asItWas;
    Settled settled = Settled::nothing;
    // Why a journal settling meant to remove or set aside is still at its name (no copy of its
    // old bytes could be made, or the rename or the removal failed); ok otherwise.
    FileStatus journalNotMoved;
    // The journal's full path, once something was found at its name.
    Path journal;
    // keptAside: the plain file that holds the old bytes, or the journal itself where no such
    // file could be made. setAside: where the journal is now.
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
// written. Running out of memory on the way is outOfMemory, with nothing written.
Settling settleJournal(const Path& path, HoldRetries& retries) noexcept;

}  // namespace kelvane
