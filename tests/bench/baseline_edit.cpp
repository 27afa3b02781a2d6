/*
 * Builds the bare counterpart of the program's main window and times plain Win32 calls on it.
 * create registers a window class once, makes a top-level window and places an edit and two
 * buttons with the styles, rectangles and captions the tests expect of the program, then hands the
 * handles to the object. Each timed method reads nowMs before and after its calls and returns the
 * difference, or -1 when a call failed. reset and the destructor pump messages afterwards, so
 * painting left over from one step is not counted in the next.
 */
#include "baseline_edit.h"

#include "driver.h"

#include "tests/support/stopwatch.h"

#include <vector>

namespace kelvane::bench {

namespace {

using e2e::windowText;
using test::fromAnsi;
using test::nowMs;
using test::OwnedFileHandle;
using test::pumpMessages;
using test::readFile;
using test::toAnsi;

const wchar_t kWindowClass[] = L"KelvaneBenchBaseline";

bool registerWindowClass() {
    // Registration runs once per process through the static; a failed registration is remembered,
    // so every later create returns nullptr.
    static const bool registered = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kWindowClass;
        return RegisterClassW(&windowClass) != 0;
    }();
    return registered;
}

}  // namespace

std::unique_ptr<BaselineEdit> BaselineEdit::create(int left, int top) {
    if (!registerWindowClass()) {
        return nullptr;
    }
    HWND window = CreateWindowExW(0, kWindowClass, L"Kelvane bench baseline",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, left, top,
                                  e2e::kMainWindowWidth, e2e::kMainWindowHeight, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window) {
        return nullptr;
    }
    // The program's large box and its Read and Save buttons, as the tests expect them: same
    // class, styles, extended styles, rectangles and captions.
    auto make = [window](const e2e::ExpectedControl& control) {
        const RECT& r = control.rect;
        return CreateWindowExW(control.exStyle, control.className, control.text, control.style, r.left, r.top,
                               r.right - r.left, r.bottom - r.top, window, nullptr, GetModuleHandleW(nullptr),
                               nullptr);
    };
    HWND edit = make(e2e::expectedControl(&e2e::MainWindowControls::hostBox));
    HWND buttons[2] = {make(e2e::expectedControl(&e2e::MainWindowControls::read)),
                       make(e2e::expectedControl(&e2e::MainWindowControls::save))};
    if (!edit || !buttons[0] || !buttons[1]) {
        // Destroying the parent also destroys whichever children were already made.
        DestroyWindow(window);
        return nullptr;
    }
    for (HWND button : buttons) {
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    }
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    // A limit of 0 raises the edit's text limit to its maximum instead of the small default, so
    // large files fit.
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    // SW_SHOWNA shows the window without activating it.
    ShowWindow(window, SW_SHOWNA);
    pumpMessages();
    return std::unique_ptr<BaselineEdit>(new BaselineEdit(window, edit, buttons[0], buttons[1]));
}

BaselineEdit::~BaselineEdit() {
    DestroyWindow(window_);
    pumpMessages();
}

double BaselineEdit::read(const std::wstring& path) {
    double start = nowMs();
    std::wstring text;
    {
        // The bytes go before the control copies the text, as a program would let them go.
        std::optional<std::string> bytes = readFile(path);
        if (!bytes) {
            return -1;
        }
        text = fromAnsi(*bytes);
    }
    if (!SetWindowTextW(edit_, text.c_str())) {
        return -1;
    }
    return nowMs() - start;
}

double BaselineEdit::add(const std::wstring& entry) {
    double start = nowMs();
    std::wstring text = windowText(edit_) + entry;
    if (!SetWindowTextW(edit_, text.c_str())) {
        return -1;
    }
    return nowMs() - start;
}

double BaselineEdit::initialize(const std::wstring& templateText) {
    double start = nowMs();
    // The text is fetched and dropped so that Initialize pays for a GetWindowTextW, as the
    // program's command does.
    windowText(edit_);
    if (!SetWindowTextW(edit_, templateText.c_str())) {
        return -1;
    }
    return nowMs() - start;
}

double BaselineEdit::save(const std::wstring& path) {
    // The untimed delete lets CREATE_NEW succeed; the delete after the clock stops leaves no file
    // behind.
    DeleteFileW(path.c_str());
    double start = nowMs();
    std::string bytes = toAnsi(windowText(edit_));
    OwnedFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                nullptr));
    DWORD written = 0;
    // A write that reports fewer bytes than asked counts as a failure, like a failed call.
    bool ok = file &&
              WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file.get());
    // Closing happens before the clock stops, so the close is part of Save's time.
    file.reset();
    double elapsed = nowMs() - start;
    DeleteFileW(path.c_str());
    return ok ? elapsed : -1;
}

double BaselineEdit::idleClick() {
    HWND button = buttons_[nextButton_];
    // Toggles 0 and 1, so each click lands on the button that did not take the last one and focus
    // moves every time.
    nextButton_ = 1 - nextButton_;
    double start = nowMs();
    SendMessageW(button, BM_CLICK, 0, 0);
    return nowMs() - start;
}

double BaselineEdit::clear() {
    double start = nowMs();
    if (!SetWindowTextW(edit_, L"")) {
        return -1;
    }
    return nowMs() - start;
}

void BaselineEdit::reset() {
    SetWindowTextW(edit_, L"");
    pumpMessages();
}

int BaselineEdit::textLength() const { return GetWindowTextLengthW(edit_); }

}  // namespace kelvane::bench
