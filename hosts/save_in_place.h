// A Save that writes the file over in place, for a file a rename would split from its other
// names or turn from a link into a plain file: before the first byte of the file is written
// over, its old bytes are made durable in a journal beside it (save_journal.h); once the file
// holds the new bytes (or the old ones again), read back, the journal is marked finished and
// goes.
#pragma once

#include "base/file_types.h"
#include "hosts/file_left.h"
#include "hosts/platform.h"
#include "hosts/store_steps.h"

#include <string_view>

namespace kelvane {

struct InPlaceOutcome {
    FileStatus status;
    FileLeft left;
};

// Writes the file held (opened readWriteExclusive, found at `path`, of this identity) over with
// the bytes. Fails before the file is touched when the journal cannot be made whole; a failure
// after that puts the old bytes back, read back to be sure. Where even that fails, the file is
// torn and the journal stays for the next Read or Save.
InPlaceOutcome rewriteUnderJournal(OwnedPlatformFile& held, const Path& path, const FileIdentity& identity,
                                   std::string_view oldBytes, std::string_view bytes,
                                   HoldRetries& retries);

}  // namespace kelvane
