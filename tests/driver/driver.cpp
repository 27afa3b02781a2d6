/*
 * Drives another process's windows from outside, through Win32 calls and messages. Windows are
 * found by walking top-level windows by title, process and class, and controls by matching each
 * child's class and rectangle against kExpectedControls. The enumeration callbacks get a search
 * struct through their LPARAM, and the only state shared between calls lives there. Waits poll a
 * check with waitUntil up to a deadline. Keys and mouse presses go through SendInput, which needs
 * bringToFront first. Pixels are copied into a fresh bitmap and read back as a top-down 32-bit DIB
 * by renderedPixels.
 */
#include "driver.h"

#include "ui/box_text_codec.h"
#include "win32/system_library.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <utility>

namespace kelvane::e2e {
namespace {

// GetDlgItem ids under which a message box's text static and icon static are looked up by
// messageBoxText, readMessageBox and messageBoxIcon.
constexpr int kMessageTextId = 0xFFFF;
constexpr int kMessageIconId = 1088;

// Reaches collectTopLevel through EnumWindows' LPARAM; found collects matches in enumeration
// order.
struct WindowSearch {
    DWORD processId;
    std::wstring_view title;
    std::vector<HWND> found;
};

// Always returns TRUE, so every top-level window is visited and all matches are kept. A window
// matches only when both its owning process and its exact title are equal to those sought.
BOOL CALLBACK collectTopLevel(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<WindowSearch*>(parameter);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId && windowText(window) == search->title) {
        search->found.push_back(window);
    }
    return TRUE;
}

// IsWindowVisible says no for every window of another desktop under Wine; the style tells.
BOOL CALLBACK findMainWindow(HWND candidate, LPARAM found) {
    // Reads WS_VISIBLE from the style itself; returning TRUE moves EnumDesktopWindows on to the
    // next window.
    if (!(GetWindowLongW(candidate, GWL_STYLE) & WS_VISIBLE) ||
        windowText(candidate) != kMainWindowTitle) {
        return TRUE;
    }
    *reinterpret_cast<HWND*>(found) = candidate;
    // FALSE stops the enumeration, so when two visible windows have the title, the first in
    // enumeration order is the one written to found.
    return FALSE;
}

// findChild stores className already lowercased, so matchChild compares lowercase with lowercase.
struct ChildSearch {
    std::wstring className;
    RECT rect;
    HWND parent;
    HWND found;
};

BOOL CALLBACK matchChild(HWND window, LPARAM parameter) {
    auto* search = reinterpret_cast<ChildSearch*>(parameter);
    // EnumChildWindows also visits grandchildren; this check keeps direct children only.
    if (GetParent(window) != search->parent) return TRUE;
    if (lower(className(window)) != search->className) return TRUE;
    const RECT rect = rectInParent(window);
    if (!EqualRect(&search->rect, &rect)) return TRUE;
    search->found = window;
    return FALSE;
}

// Top-level #32770 dialogs owned by owner (nullptr: any owner) of a process (0: any), only
// the visible ones when shownOnly. The window server picks the class: a look costs one
// request, and one more for each dialog there is.
std::vector<HWND> findDialogs(HWND owner, DWORD processId, bool shownOnly) {
    std::vector<HWND> found;
    HWND dialog = nullptr;
    // Each FindWindowExW call starts after the previous dialog. The loop ends when no further
    // top-level #32770 is left.
    while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
        DWORD dialogProcess = 0;
        // The owning process is asked only when a process is given. With processId 0,
        // dialogProcess stays 0, but !processId already passes the test.
        if (processId) GetWindowThreadProcessId(dialog, &dialogProcess);
        if ((!owner || GetWindow(dialog, GW_OWNER) == owner) &&
            (!processId || dialogProcess == processId) && (!shownOnly || IsWindowVisible(dialog))) {
            found.push_back(dialog);
        }
    }
    return found;
}

// Children of a window in the order of the window server.
BOOL CALLBACK collectChild(HWND child, LPARAM children) {
    reinterpret_cast<std::vector<HWND>*>(children)->push_back(child);
    return TRUE;
}

INPUT keyInput(WORD virtualKey, bool up) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    // Both the virtual key and its scan code are filled in, so a target reading either one sees
    // the same key.
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// SendInput returns how many events it inserted; anything short of all of them counts as failure.
bool sendInputs(std::vector<INPUT>& inputs) {
    const UINT sent = SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    return sent == inputs.size();
}

// Draws into a new screen-compatible bitmap of this size and gives its pixels, top-down, as
// the 32-bit DIB gives them (0x00RRGGBB). draw gets the bitmap's DC and the screen's.
template <typename Draw>
std::vector<DWORD> renderedPixels(int width, int height, Draw draw) {
    // Multiplied in size_t, so width times height is not first computed in int.
    std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
    const OwnedScreenDc screen(GetDC(nullptr));
    const OwnedMemoryDc memory(CreateCompatibleDC(screen.get()));
    const OwnedBitmap bitmap(CreateCompatibleBitmap(screen.get(), width, height));
    {
        // GetDIBits wants the bitmap selected into no device context.
        const ScopedSelection selected(memory.get(), bitmap.get());
        draw(memory.get(), screen.get());
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height asks for top-down rows, so pixels[0] is the top-left pixel. With 32 bits
    // per pixel, rows carry no padding and fill the vector exactly.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory.get(), bitmap.get(), 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    return pixels;
}

// The pixels of a screen area.
std::vector<DWORD> rawScreenPixels(const RECT& area) {
    // An empty or inverted rectangle gives zero or negative sizes, so no pixels are read.
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    return renderedPixels(width, height, [&](HDC memory, HDC screen) {
        BitBlt(memory, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    });
}

// A system icon drawn as the box's icon static draws it: on the background the static shows
// at its top-left pixel.
std::vector<DWORD> drawnIcon(LPCWSTR iconId, int width, int height, DWORD background) {
    return renderedPixels(width, height, [&](HDC memory, HDC) {
        const OwnedGdiObject brush(CreateSolidBrush(
            RGB(GetRValue(background), GetGValue(background), GetBValue(background))));
        RECT all = {0, 0, width, height};
        FillRect(memory, &all, static_cast<HBRUSH>(brush.get()));
        // With width and height 0 and no DI_DEFAULTSIZE, DrawIconEx draws the icon at its own size
        // over the filled background.
        DrawIconEx(memory, 0, 0, LoadIconW(nullptr, iconId), 0, 0, 0, nullptr, DI_NORMAL);
    });
}

}  // namespace

std::wstring builtProgramPath() {
    return buildPathOnWindows(KELVANE_PROGRAM_PATH);
}

// ---- ProgramFolder

ProgramFolder::ProgramFolder() : folder_(L"kelvane-e2e") {
    // The copy fails when the file already exists (TRUE). ok_ needs both the fresh folder and the
    // copy.
    ok_ = folder_.made() && CopyFileW(builtProgramPath().c_str(), exePath().c_str(), TRUE) != 0;
}

// ---- Program

bool Program::start(const std::wstring& exePath, const std::wstring& arguments) {
    // The working directory is the executable's own folder, so files the program makes by relative
    // path land in that folder.
    return Process::start(exePath, arguments, folderOf(exePath));
}

HWND Program::waitForWindow(DWORD timeoutMs) const {
    HWND window = nullptr;
    // Stops early when the process ends, so a program that dies costs no full timeout; window then
    // stays nullptr.
    waitUntil([&] {
        window = mainWindowOf(id());
        return window || !running();
    }, timeoutMs);
    return window;
}

ReadyWindow Program::waitUntilReady(DWORD timeoutMs) const {
    // Id 0 means any process to the shared waitUntilReady, so an unstarted Program answers at once
    // instead.
    if (!id()) return ReadyWindow{nullptr, {}, "the program was not started"};
    ReadyWindow ready = e2e::waitUntilReady(id(), timeoutMs);
    // Only for a failed wait of a process that has gone: waitForExit(0) does not wait. An example
    // result is "the program ended before its window was ready (exit status 3)".
    if (!ready.ready() && !running()) {
        if (const std::optional<DWORD> code = waitForExit(0)) {
            ready.problem += " (exit status " + std::to_string(*code) + ")";
        }
    }
    return ready;
}

std::vector<HWND> topLevelWindows(DWORD processId, std::wstring_view title) {
    WindowSearch search{processId, title, {}};
    EnumWindows(collectTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND mainWindowOf(DWORD processId) {
    HWND window = nullptr;
    // Any class with exactly this title. Each call resumes after the previous match, and the first
    // visible one of the process is returned.
    while ((window = FindWindowExW(nullptr, window, nullptr, kMainWindowTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if ((!processId || owner == processId) && IsWindowVisible(window)) return window;
    }
    return nullptr;
}

ReadyWindow waitUntilReady(DWORD processId, DWORD timeoutMs) {
    ReadyWindow ready;
    // No handle is opened for processId 0, and none is held when OpenProcess fails. The
    // end-of-process check is then skipped and only the window is watched.
    const OwnedHandle process(processId ? OpenProcess(SYNCHRONIZE, FALSE, processId) : nullptr);
    // Checks run in a fixed order: the process has ended, the window exists, all controls are in
    // place, the focus is on the host box. Each failing pass overwrites problem, so a timeout
    // reports the last reason seen.
    const bool done = waitUntil([&] {
        if (process && WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) {
            ready.problem = "the program ended before its window was ready";
            return true;
        }
        ready.window = mainWindowOf(processId);
        if (!ready.window) {
            ready.problem = "no visible window titled " + narrow(kMainWindowTitle);
            return false;
        }
        ready.controls = findControls(ready.window);
        if (const char* missing = missingControl(ready.controls)) {
            ready.problem = std::string("no ") + missing + " at its place in the window";
            return false;
        }
        const HWND focus = focusOf(ready.window);
        if (focus != ready.controls.hostBox) {
            ready.problem = "expected the focus on 编辑框_Host, got " +
                            describeWindow(focus, ready.window, ready.controls);
            return false;
        }
        ready.problem.clear();
        return true;
    }, timeoutMs);
    // A failed wait that stored no reason still gets one, so ready() is false.
    if (!done && ready.problem.empty()) ready.problem = "the program was not ready in time";
    return ready;
}

ProgramOnOwnDesktop::ProgramOnOwnDesktop(const std::wstring& exePath, int width, int height)
    : desktop_(L"kelvane-" + std::to_wstring(width) + L"x" + std::to_wstring(height)) {
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    // An example command line is: explorer.exe /desktop=kelvane-800x600,800x600 "path\to\exe".
    // Explorer starts the program, so its process is known only once waitForWindow adopts it.
    explorer_.start(std::wstring(windows) + L"\\explorer.exe",
                    L"/desktop=" + desktop_ + L"," + std::to_wstring(width) + L"x" +
                        std::to_wstring(height) + L" \"" + exePath + L"\"");
}

ProgramOnOwnDesktop::~ProgramOnOwnDesktop() {
    // When no window was ever found, program_ holds no process. The program is then found in a
    // toolhelp snapshot as a child of explorer's process, by parent id.
    if (!program_.running() && explorer_.id() != 0) {
        const OwnedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        PROCESSENTRY32W entry = {};
        entry.dwSize = sizeof entry;
        for (BOOL more = snapshot && Process32FirstW(snapshot.get(), &entry); more;
             more = Process32NextW(snapshot.get(), &entry)) {
            if (entry.th32ParentProcessID == explorer_.id()) {
                Process child;  // ended as it goes
                child.adopt(entry.th32ProcessID);
            }
        }
    }
    // The program is ended before the desktop's explorer.
    program_.end();
    explorer_.end();
}

HWND ProgramOnOwnDesktop::waitForWindow(DWORD timeoutMs) {
    HWND window = nullptr;
    waitUntil([&] {
        // The desktop is reopened on each pass: it may not exist yet while explorer is still
        // starting, and a failed open just means another try.
        const OwnedDesktop desktop(
            OpenDesktopW(desktop_.c_str(), 0, FALSE, DESKTOP_READOBJECTS | DESKTOP_ENUMERATE));
        if (!desktop) return false;
        HWND found = nullptr;
        EnumDesktopWindows(desktop.get(), findMainWindow, reinterpret_cast<LPARAM>(&found));
        window = found;
        return window != nullptr;
    }, timeoutMs);
    DWORD processId = 0;
    // The process is adopted only when program_ is not already running, so a later call does not
    // replace it.
    if (window && GetWindowThreadProcessId(window, &processId) && !program_.running()) {
        program_.adopt(processId);
    }
    return window;
}

// ---- Reading windows

std::wstring className(HWND window) {
    wchar_t name[256] = {};
    // GetClassNameW gives 0 on failure, which yields an empty name; class names are at most 256
    // characters.
    const int n = GetClassNameW(window, name, 256);
    return std::wstring(name, n > 0 ? n : 0);
}

std::wstring windowText(HWND window) {
    // One more character for the terminator. The text is then cut to what GetWindowTextW actually
    // copied, since the length asked first may be larger.
    const int length = GetWindowTextLengthW(window);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(window, &text[0], length + 1);
    text.resize(n > 0 ? n : 0);
    return text;
}

std::optional<std::wstring> editText(HWND edit, DWORD timeoutMs) {
    DWORD_PTR length = 0;
    // SMTO_ABORTIFHUNG returns at once when the target thread is judged hung, instead of waiting
    // the whole timeout.
    if (!SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, timeoutMs, &length)) {
        return std::nullopt;
    }
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(edit, WM_GETTEXT, length + 1, reinterpret_cast<LPARAM>(&text[0]),
                             SMTO_ABORTIFHUNG, timeoutMs, &copied)) {
        return std::nullopt;
    }
    // WM_GETTEXT's answer counts characters without the terminator; the result is never longer
    // than the length asked first.
    text.resize(std::min<size_t>(copied, length));
    return text;
}

std::wstring boxText(HWND edit) { return editText(edit).value_or(L"<no answer>"); }

bool setEditText(HWND edit, const std::wstring& text, DWORD timeoutMs) {
    DWORD_PTR result = 0;
    // Both the send and the control's own answer must be nonzero.
    return SendMessageTimeoutW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                               SMTO_ABORTIFHUNG, timeoutMs, &result) && result;
}

RECT rectInParent(HWND child) {
    RECT rect = {};
    GetWindowRect(child, &rect);
    // A RECT is two POINTs, so both corners are mapped from screen to parent client coordinates in
    // one call.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

RECT outerRect(HWND window) {
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

LONG style(HWND window) { return GetWindowLongW(window, GWL_STYLE); }
LONG exStyle(HWND window) { return GetWindowLongW(window, GWL_EXSTYLE); }

HWND findChild(HWND parent, std::wstring_view name, RECT rect) {
    ChildSearch search{lower(name), rect, parent, nullptr};
    EnumChildWindows(parent, matchChild, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

MainWindowControls findControls(HWND main) {
    MainWindowControls controls{};
    std::vector<HWND> children;
    EnumChildWindows(main, collectChild, reinterpret_cast<LPARAM>(&children));
    // Each child's class and place are asked once, not once for every row of the table.
    for (HWND child : children) {
        // EnumChildWindows also gives grandchildren; only direct children of the main window are
        // matched.
        if (GetParent(child) != main) continue;
        const std::wstring kind = lower(className(child));
        const RECT rect = rectInParent(child);
        // A slot is filled by the first child in window order that fits it. A later child with the
        // same class and rectangle leaves it as it is.
        for (const ExpectedControl& expected : kExpectedControls) {
            if (!(controls.*expected.control) && kind == lower(expected.className) &&
                EqualRect(&rect, &expected.rect)) {
                controls.*expected.control = child;
            }
        }
    }
    return controls;
}

const char* missingControl(const MainWindowControls& controls) {
    for (const ExpectedControl& expected : kExpectedControls) {
        // The order of kExpectedControls decides which missing control is named when several are
        // missing.
        if (!(controls.*expected.control)) return expected.name;
    }
    return nullptr;
}

HWND focusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // GetGUIThreadInfo reads the focus of the window's thread even in another process; a failed
    // call gives nullptr.
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndFocus;
}

HWND activeOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndActive;
}

std::string describeWindow(HWND which, HWND main, const MainWindowControls& controls) {
    if (!which) return "nobody";
    if (which == main) return "the main window itself";
    for (const ExpectedControl& expected : kExpectedControls) {
        if (controls.*expected.control == which) return expected.name;
    }
    char text[64];
    // The handle is printed so that two unknown windows in a message can be told apart.
    std::snprintf(text, sizeof text, "another window (%p)", static_cast<void*>(which));
    return text;
}

std::optional<int> textLength(HWND edit, DWORD timeoutMs) {
    DWORD_PTR length = 0;
    // SMTO_NORMAL, unlike editText's SMTO_ABORTIFHUNG, keeps waiting up to the timeout even while
    // the thread looks hung.
    if (!SendMessageTimeoutW(edit, WM_GETTEXTLENGTH, 0, 0, SMTO_NORMAL, timeoutMs, &length)) {
        return std::nullopt;
    }
    return static_cast<int>(length);
}

int boxLength(std::string_view file) {
    // Without a zero byte, find gives npos and the whole file is decoded. For example, bytes
    // "ab\0cd" count as the text "ab".
    return static_cast<int>(decodeBoxText(file.substr(0, file.find('\0'))).size());
}

bool waitUntilDrawn(HWND window, DWORD timeoutMs) {
    // A thread that answers has handled all that came before; the update region is emptied
    // as a paint begins, so the thread must answer once more after it has none left.
    auto answers = [&] {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
    };
    auto needsPaint = [&] {
        // With a null rectangle, GetUpdateRect only reports whether anything is left to paint.
        if (GetUpdateRect(window, nullptr, FALSE)) return true;
        std::vector<HWND> children;
        EnumChildWindows(window, collectChild, reinterpret_cast<LPARAM>(&children));
        for (HWND child : children) {
            if (GetUpdateRect(child, nullptr, FALSE)) return true;
        }
        return false;
    };
    // All three checks must hold in one pass; a pass that fails is retried until the timeout.
    return waitUntil([&] { return answers() && !needsPaint() && answers(); }, timeoutMs);
}

std::vector<COLORREF> screenPixels(RECT area) {
    std::vector<COLORREF> pixels = rawScreenPixels(area);
    // Turns a DIB pixel 0x00RRGGBB into a COLORREF 0x00BBGGRR: pure red 0x00FF0000 becomes
    // 0x000000FF.
    for (COLORREF& p : pixels) p = RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    return pixels;
}

std::vector<DWORD> windowPixels(HWND window) {
    const RECT outer = outerRect(window);
    const int width = outer.right - outer.left;
    const int height = outer.bottom - outer.top;
    // A whole-window DC includes the frame, matching the outer rectangle's size.
    const OwnedWindowDc source(window, OwnedWindowDc::Area::whole);
    if (!source.get()) return {};
    return renderedPixels(width, height, [&](HDC memory, HDC) {
        BitBlt(memory, 0, 0, width, height, source.get(), 0, 0, SRCCOPY);
    });
}

std::vector<COLORREF> settledScreenPixels(RECT area, DWORD timeoutMs) {
    // Just over the 50 ms at most between Wine's copies to the screen, so two equal captures this
    // far apart mean nothing more is coming.
    constexpr DWORD kLaterThanACopyMs = 60;
    std::vector<COLORREF> previous;
    std::vector<COLORREF> current;
    const bool settled = waitUntil([&] {
        // The first pass has no previous capture, so at least two captures are needed. An empty
        // rectangle gives empty captures and never settles.
        previous = std::move(current);
        current = screenPixels(area);
        return !previous.empty() && previous == current;
    }, timeoutMs, kLaterThanACopyMs);
    return settled ? current : std::vector<COLORREF>();
}

// ---- Input

bool bringToFront(HWND window) {
    if (GetForegroundWindow() == window) return true;
    SetForegroundWindow(window);
    // Both the system's foreground window and the owning thread's active window must be this
    // window.
    return waitUntil([&] { return GetForegroundWindow() == window && activeOf(window) == window; },
                     kFocusMovesMs);
}

bool pressKey(HWND window, Key key) {
    if (!bringToFront(window)) return false;
    std::vector<INPUT> inputs;
    // Modifiers go down in the order Ctrl, Alt, Shift and come up in reverse. Ctrl+Shift+S is:
    // Ctrl down, Shift down, S down, S up, Shift up, Ctrl up, all in one SendInput, so no other
    // input comes between them.
    if (key.ctrl) inputs.push_back(keyInput(VK_CONTROL, false));
    if (key.alt) inputs.push_back(keyInput(VK_MENU, false));
    if (key.shift) inputs.push_back(keyInput(VK_SHIFT, false));
    inputs.push_back(keyInput(key.virtualKey, false));
    inputs.push_back(keyInput(key.virtualKey, true));
    if (key.shift) inputs.push_back(keyInput(VK_SHIFT, true));
    if (key.alt) inputs.push_back(keyInput(VK_MENU, true));
    if (key.ctrl) inputs.push_back(keyInput(VK_CONTROL, true));
    return sendInputs(inputs);
}

bool typeText(HWND window, std::wstring_view text) {
    if (!bringToFront(window)) return false;
    std::vector<INPUT> inputs;
    for (wchar_t c : text) {
        for (bool up : {false, true}) {
            INPUT input = {};
            input.type = INPUT_KEYBOARD;
            // With KEYEVENTF_UNICODE, wScan carries one UTF-16 unit and wVk stays 0. A character
            // outside the BMP goes as two surrogate units, each pressed and released.
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    // Empty text sends nothing and counts as success.
    return inputs.empty() || sendInputs(inputs);
}

bool editAsAUser(HWND edit, std::wstring_view typed, DWORD timeoutMs) {
    DWORD_PTR answer = 0;
    const auto send = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        return SendMessageTimeoutW(edit, message, wParam, lParam, SMTO_NORMAL, timeoutMs,
                                   &answer) != 0;
    };
    // answer now holds the text length, so the next EM_SETSEL puts the caret at the end.
    if (!send(WM_GETTEXTLENGTH, 0, 0)) return false;
    if (!send(EM_SETSEL, answer, static_cast<LPARAM>(answer))) return false;
    for (wchar_t c : typed) {
        if (!send(WM_CHAR, c, 0)) return false;
    }
    if (!send(WM_GETTEXTLENGTH, 0, 0)) return false;
    const DWORD_PTR length = answer;
    // With a length of 12 after typing, the caret goes to 6, an x is typed there and erased, then
    // 4 to 6 is selected and scrolled into view. The text ends as typed but marked modified.
    return send(EM_SETSEL, length / 2, static_cast<LPARAM>(length / 2)) &&
           send(WM_CHAR, L'x', 0) && send(WM_CHAR, VK_BACK, 0) &&
           send(EM_SETSEL, length / 3, static_cast<LPARAM>(length / 2)) &&
           send(EM_SCROLLCARET, 0, 0);
}

// Posted, so this returns once the message is queued.
bool click(HWND button) { return PostMessageW(button, BM_CLICK, 0, 0) != 0; }

bool clickWithMouse(HWND window, POINT point, MouseButton button) {
    if (!bringToFront(GetAncestor(window, GA_ROOT)) || !SetCursorPos(point.x, point.y)) return false;
    // Where the press lands is said again with the press itself: a move of its own may reach
    // the window server after the press.
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    // Absolute coordinates span 0 to 65535 across the primary screen. On a 1024-wide screen, x
    // 1023 maps to 65535 and x 0 to 0.
    std::vector<INPUT> inputs(2);
    for (INPUT& input : inputs) {
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(point.x, 65535, width - 1);
        input.mi.dy = MulDiv(point.y, 65535, height - 1);
    }
    const bool left = button == MouseButton::left;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE |
                           (left ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_RIGHTDOWN);
    inputs[1].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE |
                           (left ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_RIGHTUP);
    return sendInputs(inputs);
}

bool clickWithMouse(HWND window, MouseButton button) {
    const RECT rect = outerRect(window);
    // The middle of the outer rectangle by integer division: left 100 and right 301 give 200.
    return clickWithMouse(window, POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2},
                          button);
}

std::optional<POINT> closeButtonPoint(HWND window) {
    const RECT rect = outerRect(window);
    // Down by the fixed frame and half the caption height, which is the middle of the title bar.
    const int y = rect.top + GetSystemMetrics(SM_CYFIXEDFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    // From the right edge leftwards along the middle of the title bar.
    std::optional<int> right;
    // Scans leftward from the right edge, at most four caption buttons wide, asking the window's
    // own WM_NCHITTEST with screen coordinates.
    for (int x = rect.right - 1; x > rect.right - 4 * GetSystemMetrics(SM_CXSIZE); --x) {
        DWORD_PTR hit = HTNOWHERE;
        if (!SendMessageTimeoutW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y), SMTO_NORMAL, kAnswerMs, &hit)) {
            return std::nullopt;
        }
        if (hit == HTCLOSE && !right) right = x;
        // The first HTCLOSE from the right is the button's right edge, and the next miss is one
        // left of its left edge. Hits from 1000 down to 980 with a miss at 979 give (979+1+1000)/2
        // = 990.
        if (hit != HTCLOSE && right) return POINT{(x + 1 + *right) / 2, y};
    }
    return std::nullopt;
}

bool closeByTitleBar(HWND window) {
    // Posted, so this does not wait for the window to close.
    return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) != 0;
}

// ---- Dialogs

std::vector<HWND> dialogsOwnedBy(HWND owner) {
    // findDialogs takes a null owner as any owner, so a null owner is answered with nothing here.
    if (!owner) return {};
    return findDialogs(owner, 0, true);
}

HWND dialogMadeFor(HWND owner) {
    if (!owner) return nullptr;
    // Hidden dialogs count too, so a box just created is found before it is shown.
    const std::vector<HWND> found = findDialogs(owner, 0, false);
    return found.empty() ? nullptr : found.front();
}

std::vector<HWND> dialogsOfProcess(DWORD processId) {
    // findDialogs takes process 0 as any process, so 0 is answered with nothing here.
    if (!processId) return {};
    return findDialogs(nullptr, processId, true);
}

// The first window that find gives before the timeout; nullptr when it gives none.
HWND waitForFirst(const std::function<std::vector<HWND>()>& find, DWORD timeoutMs) {
    HWND first = nullptr;
    waitUntil([&] {
        const std::vector<HWND> found = find();
        // Only the first window of the list is taken, in the window server's order.
        if (!found.empty()) first = found.front();
        return first != nullptr;
    }, timeoutMs);
    return first;
}

HWND waitForProcessDialog(DWORD processId, DWORD timeoutMs) {
    return waitForFirst([&] { return dialogsOfProcess(processId); }, timeoutMs);
}

HWND waitForDialog(HWND owner, DWORD timeoutMs) {
    return waitForFirst([&] { return dialogsOwnedBy(owner); }, timeoutMs);
}

std::wstring messageBoxText(HWND box) {
    HWND text = GetDlgItem(box, kMessageTextId);
    // GetDlgItem gives null while the box has no text static yet, which gives an empty text.
    return text ? windowText(text) : std::wstring();
}

MessageBoxContent readMessageBox(HWND box) {
    MessageBoxContent content;
    content.caption = windowText(box);
    content.text = messageBoxText(box);
    DWORD_PTR icon = 0;
    HWND iconStatic = GetDlgItem(box, kMessageIconId);
    // No message is sent without the icon static. A timeout or a zero handle counts as no icon.
    content.hasIcon = iconStatic &&
                      SendMessageTimeoutW(iconStatic, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG,
                                          kAnswerMs, &icon) &&
                      icon != 0;
    return content;
}

LPCWSTR messageBoxIcon(HWND box) {
    if (!readMessageBox(box).hasIcon) return nullptr;
    HWND iconStatic = GetDlgItem(box, kMessageIconId);
    RECT area = outerRect(iconStatic);
    const int size = GetSystemMetrics(SM_CXICON);
    // Only the top-left square of the icon size is compared, as drawnIcon draws each candidate at
    // that size.
    area.right = area.left + size;
    area.bottom = area.top + size;
    // The box must have been painted and be on top for its pixels to be on the screen.
    bringToFront(box);
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Until the box's painting reaches the screen, none of them matches.
    LPCWSTR match = nullptr;
    waitUntil([&] {
        const std::vector<DWORD> shown = rawScreenPixels(area);
        for (LPCWSTR id : {IDI_ERROR, IDI_WARNING, IDI_INFORMATION, IDI_QUESTION}) {
            // The box's own top-left pixel serves as the background. When several icons match, the
            // last in the list wins.
            if (drawnIcon(id, size, size, shown.front()) == shown) match = id;
        }
        return match != nullptr;
    }, kPaintingShownMs);
    return match;
}

bool answerDialog(HWND dialog, int buttonId, DWORD timeoutMs) {
    HWND button = GetDlgItem(dialog, buttonId);
    // The dialog gets the same WM_COMMAND a button click sends; the button's handle goes with it
    // as lParam.
    if (!PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(buttonId, BN_CLICKED),
                      reinterpret_cast<LPARAM>(button))) {
        return false;
    }
    // Success means the dialog was destroyed before the timeout.
    return waitUntil([&] { return !IsWindow(dialog); }, timeoutMs);
}

// ---- The clipboard

namespace {

class OpenedClipboard {
public:
    // Opened for the current task with no window; the destructor closes it on every return path.
    OpenedClipboard() : open_(OpenClipboard(nullptr) != FALSE) {}
    OpenedClipboard(const OpenedClipboard&) = delete;
    OpenedClipboard& operator=(const OpenedClipboard&) = delete;
    ~OpenedClipboard() {
        if (open_) CloseClipboard();
    }
    bool open() const { return open_; }

private:
    bool open_;
};

}  // namespace

std::optional<std::wstring> clipboardText() {
    const OpenedClipboard clipboard;
    if (!clipboard.open()) return std::nullopt;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (!text) return std::nullopt;
    // wcsnlen is bounded by the block's size in characters, so a text without a terminator is not
    // read past its memory block.
    std::wstring copy(text, wcsnlen(text, GlobalSize(data) / sizeof(wchar_t)));
    GlobalUnlock(data);
    return copy;
}

bool emptyClipboard() {
    const OpenedClipboard clipboard;
    // EmptyClipboard is tried only when the clipboard opened.
    return clipboard.open() && EmptyClipboard();
}

// ---- The hosts file

std::wstring hostsFilePath() {
    return systemFolder().path + L"\\" + kHostsFileInSystemFolder;
}

KeptHostsFile::KeptHostsFile() : path_(hostsFilePath()), original_(readFile(path_)) {}

KeptHostsFile::~KeptHostsFile() {
    // Attributes are reset first, so a read-only file the test left behind does not stop the
    // rewrite or the delete.
    SetFileAttributesW(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
    // original_ was read at construction: bytes are written back, and a file that was absent then
    // is deleted.
    if (original_) {
        writeFile(path_, *original_);
    } else {
        DeleteFileW(path_.c_str());
    }
}

std::string ansiBytes(std::wstring_view text) {
    std::string bytes;
    size_t start = 0;
    auto flush = [&](size_t end) {
        if (end > start) bytes += toAnsi(text.substr(start, end - start));
    };
    // Runs of ordinary characters are converted together through toAnsi. L"a\xDC80b" gives
    // toAnsi("a"), the byte 0x80, then toAnsi("b").
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 0xDC00 && text[i] <= 0xDCFF) {
            // Flushing first keeps the pending run ahead of the byte, in text order.
            flush(i);
            bytes.push_back(static_cast<char>(text[i] - 0xDC00));
            start = i + 1;
        }
    }
    flush(text.size());
    return bytes;
}

}  // namespace kelvane::e2e
