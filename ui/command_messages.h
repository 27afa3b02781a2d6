// What the commands say besides Read's warnings (read_warnings.h) and Save's outcome: the
// question before Save replaces another program's change, and the message of a command that
// ran out of memory. All of them live in command_messages.cpp.
#pragma once

namespace kelvane {

// Asked before Save writes over a hosts file that changed since this window read or saved it.
const wchar_t* changedElsewhereQuestion();

// Asked before Save writes over a hosts file that this window's last Read could not read.
const wchar_t* unreadFileQuestion();

// A command stopped for want of memory; the box and the hosts file are as they were.
const wchar_t* outOfMemoryMessage();

}  // namespace kelvane
