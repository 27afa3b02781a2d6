// A Save that replaces the file by a rename: the new bytes go into a temporary file beside the
// file replaced, which takes its attributes and security and then its place in one step, so
// that at every instant the path names the whole old or the whole new file.
#pragma once

#include "base/file_types.h"
#include "hosts/file_fingerprint.h"
#include "hosts/save_target.h"
#include "hosts/store_steps.h"

#include <optional>
#include <string_view>
#include <vector>

namespace kelvane {

// Save's temporary files are named kSaveTempPrefix + something unique + kSaveTempSuffix, in
// the folder of the file they replace. A name of that form belongs to us: a Save removes such
// files that no process holds, the leftovers of one that was cut short.
inline constexpr wchar_t kSaveTempPrefix[] = L"kelvane-save-";
inline constexpr wchar_t kSaveTempSuffix[] = L".tmp";

// What the rename came to. A status other than ok leaves the file as it was, but where
// `tookItsPlace` says the new file took its place and could not be read back as written;
// `holds` is what the file is known to hold then, or what it was found to hold when it changed.
struct RenameOutcome {
    FileStatus status;
    bool tookItsPlace = false;
    std::optional<FileFingerprint> holds;
};

// Replaces the file (`target`, held in `held` until the rename) with the bytes, then reads it
// back through `path`, as every reader of it does. With `expected`, a rename refused because
// another program has the file open is tried again only while the file still holds `current`,
// what it held under our hold; a change meanwhile is changedElsewhere. `block` is had before.
RenameOutcome replaceByRename(OwnedPlatformFile& held, const Path& path, const SaveTarget& target,
                              std::string_view bytes, bool expected, const FileFingerprint& current,
                              std::vector<char>& block, HoldRetries& retries);

}  // namespace kelvane
