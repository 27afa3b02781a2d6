// Waiting in the tests: for a condition, up to a deadline, and for this thread's own windows.
// Every wait watches its condition and ends as soon as it holds; the deadlines are generous,
// for a loaded machine under Wine, and only a failure waits one out. A test says what it waits
// for by the deadline it picks.
#pragma once

#include <windows.h>

#include <functional>

namespace kelvane::test {

// The platform's own steps, which follow at once: the foreground and the focus moving, a
// window coming back to its place, painting reaching the screen, a process that has ended
// letting go of its files.
inline constexpr DWORD kMomentMs = 2000;
// What the program must do at once: end after Esc or Close, answer while no command runs,
// finish a command that waits on nothing (a web address handed on, Backup of no file).
inline constexpr DWORD kAtOnceMs = 3000;
// What comes without work to speak of: a started program's window, a dialog, an answer, the
// end of a process that was told to end.
inline constexpr DWORD kWaitMs = 10000;
// A command on a small file, from the click to its end or to its message; a helper program to
// its report.
inline constexpr DWORD kCommandMs = 20000;
// A Save of half a megabyte over a megabyte, to its message; a helper program to the moment
// it holds the file it was given.
inline constexpr DWORD kLargeCommandMs = 30000;
// What Wine takes long for: an installer or a helper program run to its end, a first start in
// a new prefix, half a megabyte of text handed to a box.
inline constexpr DWORD kSlowMs = 60000;

inline constexpr DWORD kPollMs = 5;

// Asks condition every pollMs milliseconds (0: again at once) until it holds, or until
// timeoutMs have passed; true when it held.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs = kWaitMs,
               DWORD pollMs = kPollMs);

// Handles whatever this thread's windows have waiting (painting above all), then returns.
void pumpMessages();

}  // namespace kelvane::test
