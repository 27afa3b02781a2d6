// What a Save's path leads to, learnt before anything is written: whether a file is there, what
// it is, and so whether the Save replaces it by a rename or writes it over in place.
#pragma once

#include "base/file_types.h"
#include "hosts/platform.h"
#include "hosts/store_steps.h"

namespace kelvane {

struct SaveTarget {
    bool exists = false;
    FileAttributes attributes;  // of the file the path finally names
    FileIdentity identity;
    // Written over in place: a file of several names, or one behind a link that cannot be
    // named. Otherwise the new file takes `finalName` by a rename.
    bool inPlace = false;
    // The file's own name, after every link on the way: its final path where the platform
    // gives one, else the path given.
    Path finalName;
};

// Learns what the path leads to, and holds an existing file in `held` with no sharing while the
// Save makes its new bytes, so that nobody changes it underneath. A folder is notAFile, a
// read-only file readOnly (at once, without the waits a denial would ride out), a link that
// leads nowhere notFound; a missing file is no failure: the target does not exist.
FileStatus probeSaveTarget(const Path& path, OwnedPlatformFile& held, SaveTarget& target,
                           HoldRetries& retries);

}  // namespace kelvane
