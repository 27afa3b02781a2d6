// Whether Windows reads the hosts file that Kelvane edits: its resolver reads `hosts` in the
// folder the registry's DataBasePath names, and software may have pointed that elsewhere. That
// folder is compared with the hosts file's as the file system tells folders apart. Nothing here
// shows anything or writes anything.
#pragma once

#include "base/file_types.h"

namespace kelvane {

enum class ResolverFolder {
    same,        // the hosts file's own folder, however the value spells it
    another,     // another folder: the entries of the hosts file Kelvane edits take no effect
    noValue,     // no folder named: Windows reads its default folder
    cannotTell,  // the names differ, and neither folder could be opened to say more
};

// How the comparison came to its outcome, or why it had none to make.
enum class ResolverFolderCause {
    sameIdentity,     // same: both opened, one volume and file index
    sameName,         // same: a folder could not be opened, but the names are one folder's
    otherIdentity,    // another: both opened, another volume or file index
    onlyOneOpens,     // another: the same folder would open alike under any of its names
    valueMissing,     // noValue: no such key or value
    valueEmpty,       // noValue
    valueTooLong,     // noValue: longer than any path (kLongestPath), expanded or not
    valueUnreadable,  // noValue: not a string, or the registry refused it
    neitherOpens,     // cannotTell
    noMemory,         // cannotTell
};

struct ResolverFolderCheck {
    ResolverFolderCause cause = ResolverFolderCause::noMemory;
    // The folder the value names, its variables expanded; empty where it names none.
    Path folder;
    // The platform's answer behind the cause where a call failed: reading the value, or
    // opening a folder (the value's, where both failed).
    FileStatus status;

    ResolverFolder outcome() const;
};

// DataBasePath's folder against the folder of hostsPath: by volume and file index where both
// open, by name where one does not. Throws nothing.
ResolverFolderCheck checkResolverFolder(const Path& hostsPath) noexcept;

}  // namespace kelvane
