// What the commands say besides Read's warnings (read_warnings.h) and Save's plain outcome: the
// questions before Save replaces another program's change, what a Save said when the hosts
// file is not as it was, what settling a cut-short Save did, and the message of a command that
// ran out of memory. All of them live in command_messages.cpp.
#pragma once

#include "hosts/settle_journal.h"


namespace kelvane {

// Asked before Save writes over a hosts file that changed since this window read or saved it.
const wchar_t* changedElsewhereQuestion();

// Asked before Save writes over a hosts file that this window's last Read could not read.
const wchar_t* unreadFileQuestion();

// A command stopped for want of memory; the box and the hosts file are as they were.
const wchar_t* outOfMemoryMessage();

// Read stopped for want of memory after settling had changed the hosts file: the box is as it
// was; what settling did is told apart.
const wchar_t* outOfMemoryBoxOnlyMessage();

// Save failed, and so did putting the old bytes back: the file is written over in part.
const wchar_t* tornSaveMessage();

// Save's new file took the hosts file's place but could not be read back (readBackFailed), or
// read back as something else.
const wchar_t* unverifiedSaveMessage(bool readBackFailed);

// What settling a Save cut short did, said by Read (saving false) or by the Save that stopped
// for it (saving true); empty for Settled::nothing. The text for a file kept aside ends where
// that file's path follows.
const wchar_t* settledMessage(Settled settled, bool saving);

}  // namespace kelvane
