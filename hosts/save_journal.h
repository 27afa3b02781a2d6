// The journal that makes a Save in place all or nothing, as a database's rollback journal does:
// before the first byte of the file is written over, its old bytes are made durable in a file
// of ours beside it (kSaveJournalName); the journal goes once the new bytes are there and read
// back. A journal that is still there was left by a Save cut short, and the next Read or Save
// settles it before anything else: the file keeps the new bytes when it holds exactly them, and
// gets the old bytes back otherwise.
//
// The journal, every number little-endian:
//   16 bytes  "KELVANE JOURNAL" and a zero byte
//   4         the format's version, 1
//   4         n, the length of the file's name in UTF-16 units
//   8, 8      the old bytes' length and hash (file_fingerprint.h)
//   8, 8      the new bytes' length and hash
//   2 n       the file's name in its folder, UTF-16
//   8         the hash of everything above: a journal cut short is told by it
//   the old bytes
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/file_types.h"
#include "hosts/store_steps.h"

#include <optional>
#include <string_view>

namespace kelvane {

struct SaveJournal {
    Path name;  // of the file, in the journal's folder
    FileFingerprint oldFile;
    FileFingerprint newFile;
    std::string_view oldBytes;  // within the bytes the journal was read from
};

// The journal's bytes before the old bytes.
ByteString journalHeader(const Path& name, const FileFingerprint& oldFile, const FileFingerprint& newFile);

// The journal in these bytes; nothing when they are not a whole journal of this format.
std::optional<SaveJournal> parseJournal(std::string_view bytes);

// Writes the file held (opened readWriteExclusive) over with the bytes, under a journal in
// `folder` that names the file `name`. Fails before the file is touched when the journal
// cannot be made whole; a failure after that puts the old bytes back, read back to be sure,
// before it is reported. The file is read back through the handle before the journal goes.
FileStatus rewriteUnderJournal(OpenFile& held, const Path& folder, const Path& name,
                               std::string_view oldBytes, std::string_view bytes,
                               HoldRetries& retries);

// Settles a journal that a Save cut short left in the folder (with its trailing separator).
// ok when there was none, or once the file it names is whole again and the journal gone.
FileStatus settleJournal(const Path& folder, HoldRetries& retries);

}  // namespace kelvane
