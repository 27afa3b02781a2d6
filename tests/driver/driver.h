// Drives copies of the real kelvane.exe from a second process, as the user's system sees
// them: finds the window by its title and its controls by the expected layout, waits until
// the program is ready for the user, reads controls and message boxes from outside, sends keys
// and clicks, and waits for the process to end. Every wait watches a condition and has a
// deadline (tests/support/waits.h); nothing here throws. A started process that is still
// running when its owner goes is ended by handle. The end-to-end tests, the benchmark and the
// screenshot helper use it; what is not about Kelvane (processes, files, texts) is the test
// support's, which the driver's users get with it.
#pragma once

#include "expected_layout.h"

#include "tests/support/file_hold.h"
#include "tests/support/files.h"
#include "tests/support/links.h"
#include "tests/support/process.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::e2e {

using namespace kelvane::test;

// A started program as the user meets it: its main window shown, every control of the
// expected layout in its place, and the keyboard focus on the large box 编辑框_Host. (Right
// after the window is activated the focus is on the window itself for a moment, until the
// window hands it on.)
struct ReadyWindow {
    HWND window = nullptr;
    MainWindowControls controls{};
    std::string problem;  // what was not so at the deadline; empty once ready
    bool ready() const { return problem.empty(); }
};

// The built kelvane.exe, as a Windows path (Z:\... under Wine).
std::wstring builtProgramPath();

// A fresh folder of its own under the temporary folder with a copy of kelvane.exe in it, so
// that Host_Bak and the current directory of each run are the run's own. Removed with all
// its files on destruction.
class ProgramFolder {
public:
    ProgramFolder();

    bool ok() const { return ok_; }
    const std::wstring& path() const { return folder_.path(); }
    std::wstring exePath() const { return file(L"kelvane.exe"); }
    std::wstring file(std::wstring_view name) const { return folder_ / name; }

private:
    TempFolder folder_;
    bool ok_ = false;
};

// One running copy of the program (a copy started by another process, one on another desktop
// say, is taken over with adopt). Ended, if it still runs, when this goes.
class Program : public Process {
public:
    // Starts exePath with its own folder as the working directory.
    bool start(const std::wstring& exePath, const std::wstring& arguments = L"");

    // This process's visible main window, found by its exact title; nullptr on timeout.
    HWND waitForWindow(DWORD timeoutMs = kWindowShownMs) const;
    // Waits until this process's window is ready for the user (see ReadyWindow); gives up
    // early when the process ends.
    ReadyWindow waitUntilReady(DWORD timeoutMs = kWindowShownMs) const;
};

// Top-level windows of a process with exactly this title, any class, visible or not.
std::vector<HWND> topLevelWindows(DWORD processId, std::wstring_view title);
// The visible main window of this process (0: of any process); nullptr when there is none.
HWND mainWindowOf(DWORD processId);
// Waits until a copy's window is ready for the user (see ReadyWindow): the copy of this
// process, or with 0 one started by somebody else.
ReadyWindow waitUntilReady(DWORD processId, DWORD timeoutMs = kWindowShownMs);

// A copy of the program on a Wine desktop of its own, whose screen has the given size
// (explorer /desktop=name,WxH): the way to give the program a screen of another size than the
// test's. Wine only.
class ProgramOnOwnDesktop {
public:
    ProgramOnOwnDesktop(const std::wstring& exePath, int screenWidth, int screenHeight);
    ProgramOnOwnDesktop(const ProgramOnOwnDesktop&) = delete;
    ProgramOnOwnDesktop& operator=(const ProgramOnOwnDesktop&) = delete;
    ~ProgramOnOwnDesktop();  // ends the program even when its window never showed
    // The program's main window there; nullptr on timeout.
    HWND waitForWindow(DWORD timeoutMs = kWindowShownMs);
    Program& program() { return program_; }
    // The desktop's name, for other programs started there.
    const std::wstring& desktop() const { return desktop_; }

private:
    std::wstring desktop_;
    Program explorer_;  // the desktop's own process, which starts the program
    Program program_;
};

// ---- Reading windows from outside

std::wstring className(HWND window);
// GetWindowTextW: titles, buttons and statics (it gives "" for another process's edits).
std::wstring windowText(HWND window);
// The text of an edit control of another process (WM_GETTEXT); nothing on timeout.
std::optional<std::wstring> editText(HWND edit, DWORD timeoutMs = kAnswerMs);
// The same for a comparison: "<no answer>" on timeout.
std::wstring boxText(HWND edit);
// Replaces an edit control's text (WM_SETTEXT), as a paste of the whole text would.
bool setEditText(HWND edit, const std::wstring& text, DWORD timeoutMs = kAnswerMs);
// The window's rectangle relative to its parent's client area.
RECT rectInParent(HWND child);
RECT outerRect(HWND window);
LONG style(HWND window);
LONG exStyle(HWND window);

// The child of parent with this class (compared without case) at exactly this rectangle in
// parent's client area; nullptr when there is none.
HWND findChild(HWND parent, std::wstring_view className, RECT rectInParent);

// The main window's eleven controls, each found by its class and rectangle in the expected
// layout; nullptr for a missing one.
MainWindowControls findControls(HWND mainWindow);
// The name of the first control that findControls did not find; nullptr when it found all.
const char* missingControl(const MainWindowControls& controls);

// Keyboard focus and active window of the thread that owns window.
HWND focusOf(HWND window);
HWND activeOf(HWND window);
// Who that is, for messages: a control's name, "the main window itself", "nobody", ...
std::string describeWindow(HWND which, HWND mainWindow, const MainWindowControls& controls);

// The number of characters an edit control of another process holds; nothing when it does not
// answer in time. The answer comes only once the program's thread takes messages again.
std::optional<int> textLength(HWND edit, DWORD timeoutMs = kAnswerMs);
// How many characters the program's large box holds for a hosts file of these bytes: the text
// up to the first zero byte, through the box's codec.
int boxLength(std::string_view file);

// Waits until the window's thread has handled everything sent or posted to it before, and
// neither the window nor any of its children has anything left to paint.
bool waitUntilDrawn(HWND window, DWORD timeoutMs = kAnswerMs);

// The pixels the screen shows in this rectangle (screen coordinates), row by row, as
// COLORREF values. The window must be on top and painted.
std::vector<COLORREF> screenPixels(RECT area);
// The same once the screen shows all that the window's program has painted there. Wine copies a
// program's painting to the screen when its thread has nothing left to do, and while it is busy
// every 50 ms at the most: a capture is taken as settled when one taken later than that is the
// same. Empty when the screen did not settle in time.
std::vector<COLORREF> settledScreenPixels(RECT area, DWORD timeoutMs = kPaintingShownMs);
// What a window, its frame included, has drawn, read through its own device context: row by
// row, each pixel 0x00RRGGBB. Empty without a device context for it.
std::vector<DWORD> windowPixels(HWND window);

// ---- Input

// Makes window the foreground window and waits until it is.
bool bringToFront(HWND window);

struct Key {
    WORD virtualKey;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
};
// Brings window to the front and presses and releases the key with its modifiers through
// SendInput (the only way the target sees real modifier state).
bool pressKey(HWND window, Key key);
// Types the text as Unicode characters (VK_PACKET) into whatever has the focus.
bool typeText(HWND window, std::wstring_view text);
// Leaves a user's traces in an edit control, as typing does: typed at the end of its text, a
// character typed in the middle and taken back (something to undo, the text modified), and a
// selection in the middle scrolled into view. False when the control did not answer in time.
bool editAsAUser(HWND edit, std::wstring_view typed, DWORD timeoutMs);
// Clicks a button without waiting for what its click runs (BM_CLICK, posted).
bool click(HWND button);
enum class MouseButton { left, right };
// Brings the window's top-level window to the front, moves the pointer to the point (screen
// coordinates) and presses and releases the button there, through SendInput, as the user's
// mouse does.
bool clickWithMouse(HWND window, POINT point, MouseButton button = MouseButton::left);
// The same in the middle of the window.
bool clickWithMouse(HWND window, MouseButton button = MouseButton::left);
// The middle of the Close button in the window's title bar, in screen coordinates, as the
// window's own hit testing finds it; nothing when it has none or does not answer.
std::optional<POINT> closeButtonPoint(HWND window);
// The window menu's Close, as the Close button of the title bar sends it.
bool closeByTitleBar(HWND window);

// ---- Message boxes and dialogs

// Visible #32770 dialogs owned by owner.
std::vector<HWND> dialogsOwnedBy(HWND owner);
// The first #32770 owned by owner from the moment it is made, before it is laid out and
// shown; nullptr when there is none. One request to the window server in the usual case.
HWND dialogMadeFor(HWND owner);
// The first visible #32770 owned by owner; nullptr on timeout.
HWND waitForDialog(HWND owner, DWORD timeoutMs = kDialogMs);
// Visible top-level #32770 dialogs of a process, owned or not (the shell's copy dialogs have
// no owner).
std::vector<HWND> dialogsOfProcess(DWORD processId);
HWND waitForProcessDialog(DWORD processId, DWORD timeoutMs = kDialogMs);

struct MessageBoxContent {
    std::wstring caption;
    std::wstring text;  // the static with id 0xFFFF
    bool hasIcon;       // the icon static (id 1088) holds an icon
};
MessageBoxContent readMessageBox(HWND box);
// The text alone; "" while the box is still being laid out.
std::wstring messageBoxText(HWND box);
// Which of the system's icons the box shows (IDI_ERROR, IDI_WARNING, IDI_INFORMATION,
// IDI_QUESTION), told by drawing each beside the box's own: icon handles of another process
// cannot be read. nullptr when it shows none or none matches.
LPCWSTR messageBoxIcon(HWND box);
// Answers the dialog with the button of this id (IDOK, IDYES, ...) and waits until it has
// been destroyed.
bool answerDialog(HWND dialog, int buttonId, DWORD timeoutMs = kDialogMs);

// ---- The clipboard

// The text the clipboard holds; nothing when it holds none or cannot be opened.
std::optional<std::wstring> clipboardText();
// Empties the clipboard, so that what a program puts there is not taken for what was there.
bool emptyClipboard();

// ---- The hosts file

// The hosts file of the prefix, in the system folder.
std::wstring hostsFilePath();

// The prefix's hosts file as a test found it: its bytes, or its absence, come back when this
// ends, whatever the test did to the file or to its attributes.
class KeptHostsFile {
public:
    KeptHostsFile();
    ~KeptHostsFile();
    KeptHostsFile(const KeptHostsFile&) = delete;
    KeptHostsFile& operator=(const KeptHostsFile&) = delete;
    const std::wstring& path() const { return path_; }

private:
    std::wstring path_;
    std::optional<std::string> original_;
};

// The bytes of text in this process's ANSI code page, which is also the program's; a lone
// U+DC00 + b stands for the byte b, as the program's boxes carry bytes that do not decode.
std::string ansiBytes(std::wstring_view text);

}  // namespace kelvane::e2e
