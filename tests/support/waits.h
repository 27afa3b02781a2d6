// Waiting in the tests: for a condition, up to a deadline, and for this thread's own windows.
// Every wait watches its condition and ends as soon as it holds; the deadlines are generous,
// for a loaded machine under Wine, and only a failure waits one out. Each deadline is named
// after what it waits for, and a test says what it waits for by the deadline it picks.
#pragma once

#include <windows.h>

#include <functional>

namespace kelvane::test {

// The platform's own steps, which follow at once.
// The foreground, the active window and the keyboard focus moving.
inline constexpr DWORD kFocusMovesMs = 2000;
// A restored window coming back to its place.
inline constexpr DWORD kWindowPlacedMs = 2000;
// What a program painted reaching the screen.
inline constexpr DWORD kPaintingShownMs = 3000;
// A process that has ended letting go of its files.
inline constexpr DWORD kFilesLetGoMs = 2000;

// What the program must do at once.
// Ending after Esc, Alt+F4 or the Close button.
inline constexpr DWORD kEndAfterCloseMs = 3000;
// Answering a message while no command runs.
inline constexpr DWORD kIdleAnswerMs = 3000;
// Finishing a command that waits on nothing: a web address handed on, Backup of no file.
inline constexpr DWORD kInstantCommandMs = 3000;

// What comes without work to speak of.
// A started program's window, shown and ready for the user.
inline constexpr DWORD kWindowShownMs = 10000;
// A dialog shown, or gone once it is answered.
inline constexpr DWORD kDialogMs = 10000;
// Another thread's answer to a message: a text, an object, the end of its painting.
inline constexpr DWORD kAnswerMs = 10000;
// A window's state that a click, a key or an answered dialog changes: enabled again, in the
// foreground again, minimised or restored, the normal pointer shown.
inline constexpr DWORD kWindowStateMs = 10000;
// The end of a process that was told to end, or ended.
inline constexpr DWORD kProcessEndsMs = 10000;

// Work.
// A command on a small file or text, from the click to its end, to its message or to the file
// it wrote.
inline constexpr DWORD kSmallCommandMs = 20000;
// A helper program's report of a fault: its message box, and its end after it.
inline constexpr DWORD kHelperReportMs = 20000;
// A Save of half a megabyte over a megabyte, to its message.
inline constexpr DWORD kLargeSaveMs = 30000;
// An installer, an uninstaller or a helper program run to its end.
inline constexpr DWORD kRunToEndMs = 60000;
// A program's first start in a new prefix, to its window ready for the user.
inline constexpr DWORD kFirstStartMs = 60000;
// Half a megabyte of text handed to a box.
inline constexpr DWORD kLargeTextHandedMs = 60000;

// How often a wait asks its condition.
inline constexpr DWORD kPollMs = 5;

// Asks condition every pollMs milliseconds (0: again at once) until it holds, or until
// timeoutMs have passed; true when it held.
bool waitUntil(const std::function<bool()>& condition, DWORD timeoutMs, DWORD pollMs = kPollMs);

// Asks get() until it gives `expected` or timeoutMs have passed, and gives what it gave last:
// for an expectation that prints what was expected and what came, once.
template <typename Get, typename Value>
auto eventually(Get get, const Value& expected, DWORD timeoutMs) -> decltype(get()) {
    auto got = get();
    waitUntil([&] { return (got = get()) == expected; }, timeoutMs);
    return got;
}

// Handles whatever this thread's windows have waiting (painting above all), then returns.
void pumpMessages();

}  // namespace kelvane::test
