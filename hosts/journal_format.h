// The bytes of the journal of a Save in place (save_journal.h), and what they let settling tell
// about the file it was made for.
//
// The journal, every number little-endian, written and read field by field in this order:
//   16 bytes  "KELVANE JOURNAL" and a zero byte
//   4         the format's version, 2
//   4         its state: "LIVE" while the Save writes the file over, "DONE" once the file
//             holds the new or the old bytes whole and read back; anything else is in force
//   4         n, the length of the file's name in UTF-16 units
//   4         the page size, kJournalPage
//   8, 8      the file's identity: its volume and the file on it (FileIdentity)
//   8, 8      the old bytes' length and hash (file_fingerprint.h)
//   8, 8      the new bytes' length and hash
//   2 n       the file's name in its folder, UTF-16
//   8 each    the hash of each page of the new bytes, the last one as far as they go
//   8         the hash of the new bytes from the start of the page that holds the old bytes'
//             end up to that end; 0 where the new bytes are not longer than the old
//   8         the hash of everything above but the state: a journal cut short is told by it
//   the old bytes
#pragma once

#include "base/file_types.h"
#include "hosts/file_fingerprint.h"
#include "hosts/platform.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace kelvane {

// What a write cut short leaves whole or not at all: the system's cache writes whole pages.
inline constexpr std::size_t kJournalPage = 4096;

// Where the state lies in the journal, and its two values: a Save marks its journal finished
// by writing these four bytes over in place.
inline constexpr std::size_t kJournalStateOffset = 20;
inline constexpr char kJournalInForce[4] = {'L', 'I', 'V', 'E'};
inline constexpr char kJournalFinished[4] = {'D', 'O', 'N', 'E'};

struct SaveJournal {
    Path name;  // of the file, in the journal's folder
    FileIdentity identity;
    bool finished = false;
    FileFingerprint oldFile;
    FileFingerprint newFile;
    std::vector<std::uint64_t> newPages;
    std::uint64_t newUpToOldEnd = 0;
    std::string_view oldBytes;  // within the bytes the journal was read from
};

// The journal's bytes before the old bytes, in force, for a Save that writes `newBytes` over
// `oldBytes` in the file `name` of the journal's folder.
ByteString journalHeader(const Path& name, const FileIdentity& identity, std::string_view oldBytes,
                         std::string_view newBytes);

// The journal in these bytes; nothing when they are not a whole journal of this format.
std::optional<SaveJournal> parseJournal(std::string_view bytes);

// Whether the bytes are the beginning of a journal of this format that its Save was still
// writing, before it wrote over a byte of the file: nothing at all, or the whole header, checked,
// and fewer old bytes than it states. Only such a journal is ours beyond doubt and of no use.
bool journalCutShortBeforeItsFile(std::string_view bytes);

// Whether a journal's name can be the name of the file `leaf` (its name in its folder): the same
// name as the file system compares them, and a plain name: no separator, colon or zero unit,
// not "." or "..", at most 255 units.
bool journalNameIsFor(const Path& journalName, const Path& leaf);

// What the file a journal in force was made for holds now.
enum class JournalFinding {
    holdsNew,      // the new bytes whole: the Save wrote them all
    holdsOld,      // the old bytes whole: nothing of them was written over, or all put back
    cutShort,      // what a write of the new bytes (or of the old ones back) cut short leaves:
                   // the new length, or one from the old to the longer; each page old, new, or
                   // zeros where the file grew
    changedSince,  // anything else: written by another hand after the Save was cut short
};
JournalFinding judgeFile(std::string_view file, const SaveJournal& journal);

}  // namespace kelvane
