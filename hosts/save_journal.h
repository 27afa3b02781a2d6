// The journal that makes a Save in place all or nothing, as a database's rollback journal does,
// as a file beside the file written over: its name, and the two things done to it once the
// file is whole again. Its bytes: journal_format.h. The Save that writes it: save_in_place.h;
// the settling of one a Save cut short left: settle_journal.h.
#pragma once

#include "base/file_types.h"
#include "hosts/store_steps.h"

namespace kelvane {

// The journal's name, in the folder of the file written over; never of the form of Save's
// temporary files, whose cleanup would take it.
inline constexpr wchar_t kSaveJournalName[] = L"kelvane-save.journal";

// The journal of a file in this folder (with its trailing separator).
Path journalPathIn(const Path& folder);

// Marks the journal finished through its own handle (open for writing) and flushes it, trying
// again where that fails: from then on it is removed without a look at the file, should its
// removal fail or a power cut bring it back. Allocates nothing.
FileStatus markJournalFinished(FileHandle journal);

// Empties the journal through its own handle and flushes it: an empty journal is one whose Save
// never wrote the file. Allocates nothing.
FileStatus emptyJournal(FileHandle journal);

// The journal goes, riding out holds, and the folder keeps its going through a power cut; the
// outcome is the removal's. Allocates nothing.
FileStatus removeJournal(const Path& journalPath, const Path& folder, HoldRetries& retries);

}  // namespace kelvane
