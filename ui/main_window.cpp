#include "main_window.h"

#include "event_loop.h"
#include "messages.h"

namespace kelvane {
namespace {

bool registerWindowClass(HINSTANCE instance, WNDPROC procedure) {
    const WindowProperties& p = kMainWindowProperties;
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.style = p.classStyle;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = nullptr;  // WM_ERASEBKGND paints the button face itself
    windowClass.lpszClassName = p.className;
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HFONT guiFont() {
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

}  // namespace

std::unique_ptr<MainWindow> MainWindow::build(HINSTANCE instance, const SlicePacing& pacing) {
    std::unique_ptr<MainWindow> self(new MainWindow(instance, pacing));
    if (!self->create()) return nullptr;
    return self;
}

MainWindow::~MainWindow() {
    stage_ = Stage::closed;
    if (window_) DestroyWindow(window_);
}

bool MainWindow::create() {
    const WindowProperties& p = kMainWindowProperties;
    if (!registerWindowClass(instance_, windowProcedure)) return false;

    // C++ division truncates toward zero, as the centring wants on screens smaller than the window.
    const int left = (GetSystemMetrics(SM_CXSCREEN) - p.width) / 2;
    const int top = (GetSystemMetrics(SM_CYSCREEN) - p.height) / 2;
    if (!CreateWindowExW(p.exStyle, p.className, p.title, p.style, left, top, p.width, p.height,
                         nullptr, nullptr, instance_, this)) {
        return false;
    }
    RECT outer = {};
    GetWindowRect(window_, &outer);
    if (outer.right - outer.left != p.width || outer.bottom - outer.top != p.height) {
        MoveWindow(window_, outer.left, outer.top, p.width, p.height, FALSE);
    }
    setIcons();
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(guiFont()), FALSE);
    if (!createControls()) return false;
    for (HWND control : controls_) ShowWindow(control, SW_SHOWNA);
    stage_ = Stage::ready;
    // Activation hands the focus on to the first tab stop (onSetFocus).
    ShowWindow(window_, SW_SHOW);
    return true;
}

void MainWindow::setIcons() {
    const WindowProperties& p = kMainWindowProperties;
    bigIcon_.reset(static_cast<HICON>(LoadImageW(instance_, p.iconName, IMAGE_ICON, p.bigIconSize,
                                                 p.bigIconSize, LR_DEFAULTCOLOR)));
    smallIcon_.reset(static_cast<HICON>(LoadImageW(instance_, p.iconName, IMAGE_ICON,
                                                   p.smallIconSize, p.smallIconSize,
                                                   LR_DEFAULTCOLOR)));
    if (bigIcon_) {
        SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_.get()));
    }
    if (smallIcon_) {
        SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
    }
}

bool MainWindow::createControls() {
    for (int i = 0; i < kControlCount; ++i) {
        const ControlDescription& c = kMainWindowControls[i];
        if (c.kind == ControlKind::textBox) {
            boxes_[i] = makeTextBox(window_, *c.box, c.rect, c.caption, c.id, WS_TABSTOP,
                                    c.accessibleName);
            if (!boxes_[i]) return false;
            controls_[i] = boxWindow(*boxes_[i]);
        } else {
            controls_[i] = CreateWindowExW(0, L"BUTTON", c.caption, kButtonStyle, c.rect.left,
                                           c.rect.top, c.rect.width, c.rect.height, window_,
                                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)),
                                           instance_, nullptr);
            if (!controls_[i]) return false;
            SendMessageW(controls_[i], WM_SETFONT, reinterpret_cast<WPARAM>(guiFont()), TRUE);
        }
    }
    return true;
}

LRESULT CALLBACK MainWindow::windowProcedure(HWND window, UINT message, WPARAM wParam,
                                             LPARAM lParam) noexcept {
    if (message == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    return self->handleMessage(message, wParam, lParam);
}

LRESULT MainWindow::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETMINMAXINFO: return onGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
    case WM_ERASEBKGND: return onEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: return onControlColour(message, wParam, lParam);
    case WM_SETCURSOR: return onSetCursor(wParam, lParam);
    case WM_COMMAND: return onCommand(wParam, lParam);
    case kNextSliceMessage: return onNextSlice();
    case WM_TIMER: return onTimer(wParam, lParam);
    case WM_ACTIVATE: return onActivate(wParam, lParam);
    case WM_SETFOCUS: return onSetFocus(wParam, lParam);
    case WM_CLOSE: return onClose();
    case WM_QUERYENDSESSION: return onQueryEndSession();
    case WM_ENDSESSION: return onEndSession(wParam);
    case WM_DESTROY: return onDestroy();
    case WM_NCDESTROY: return onNcDestroy(wParam, lParam);
    default: return DefWindowProcW(window_, message, wParam, lParam);
    }
}

// The platform caps a window's size at about the screen's; on a screen smaller than the window
// that cap would shrink it, and Wine applies it to MoveWindow as well as to creation.
LRESULT MainWindow::onGetMinMaxInfo(MINMAXINFO* info) {
    DefWindowProcW(window_, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(info));
    const WindowProperties& p = kMainWindowProperties;
    if (info->ptMaxTrackSize.x < p.width) info->ptMaxTrackSize.x = p.width;
    if (info->ptMaxTrackSize.y < p.height) info->ptMaxTrackSize.y = p.height;
    return 0;
}

LRESULT MainWindow::onEraseBackground(HDC dc) {
    RECT client = {};
    GetClientRect(window_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    return 1;
}

LRESULT MainWindow::onControlColour(UINT message, WPARAM wParam, LPARAM lParam) {
    const int index = controlIndex(reinterpret_cast<HWND>(lParam));
    if (index >= 0 && boxes_[index]) {
        return reinterpret_cast<LRESULT>(boxColours(*boxes_[index], reinterpret_cast<HDC>(wParam)));
    }
    return DefWindowProcW(window_, message, wParam, lParam);
}

// The controls' own pointers would come back with every move of the mouse while the window
// handles its messages between the slices of a long load: the wait cursor stays throughout.
LRESULT MainWindow::onSetCursor(WPARAM wParam, LPARAM lParam) {
    if (boxFills()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
    }
    return DefWindowProcW(window_, WM_SETCURSOR, wParam, lParam);
}

LRESULT MainWindow::onCommand(WPARAM wParam, LPARAM lParam) {
    const int index = controlIndex(reinterpret_cast<HWND>(lParam));
    if (HIWORD(wParam) == BN_CLICKED && index >= 0 &&
        kMainWindowControls[index].kind == ControlKind::button) {
        runAlone(kMainWindowControls[index].command);
    }
    return 0;
}

// A click that reaches the window while a command runs (a click posted while the large box
// fills, say, or while a message box is up) starts nothing.
void MainWindow::runAlone(Command command) {
    if (stage_ != Stage::ready) return;
    stage_ = Stage::commandRuns;
    if (movesTheHostText(command)) busy_.emplace(IDC_WAIT);
    std::optional<ReadTail> read = runCommand(command, commandTarget());
    if (!read) {
        endCommand();
        return;
    }
    read_ = std::move(read);
    sliceDue(false);
}

void MainWindow::endCommand() {
    busy_.reset();
    if (stage_ == Stage::commandRuns) stage_ = Stage::ready;
    if (sessionEnded_ && window_) DestroyWindow(window_);
}

LRESULT MainWindow::onNextSlice() {
    // Another program's message of the same number, or one that came before its turn.
    if (nextSlice_ != NextSlice::posted) return 0;
    nextSlice_ = NextSlice::none;
    const LoadStep step = continueBoxLoad(*boxes_[kHostBoxRow]);
    if (step.load == BoxLoad::underWay) {
        sliceDue(step.paint);
        return 0;
    }
    const ReadTail read = std::move(*read_);
    read_.reset();
    finishRead(commandTarget(), read, step.load);
    endCommand();
    return 0;
}

// The timer posts the slice where the program's loop does not run: the platform's own runs
// while the window is moved or its menu is open. It comes after input and painting.
LRESULT MainWindow::onTimer(WPARAM wParam, LPARAM lParam) {
    if (wParam != kNextSliceTimer) return DefWindowProcW(window_, WM_TIMER, wParam, lParam);
    if (nextSlice_ == NextSlice::due) {
        postNextSlice();
    } else {
        KillTimer(window_, kNextSliceTimer);
    }
    return 0;
}

void MainWindow::sliceDue(bool paint) {
    nextSlice_ = NextSlice::due;
    paintDue_ = paint;
    SetTimer(window_, kNextSliceTimer, USER_TIMER_MINIMUM, nullptr);
}

// Painting goes here, between two slices: in the queue it would come after the posted slice,
// every time.
void MainWindow::postNextSlice() {
    KillTimer(window_, kNextSliceTimer);
    if (paintDue_) RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    paintDue_ = false;
    nextSlice_ = NextSlice::posted;
    // A queue too full to take it: the timer tries again.
    if (!PostMessageW(window_, kNextSliceMessage, 0, 0)) sliceDue(false);
}

LRESULT MainWindow::onActivate(WPARAM wParam, LPARAM lParam) {
    if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(window_, focus)) rememberedFocus_ = focus;
    }
    // The default handling gives the window itself the focus, which onSetFocus hands on.
    return DefWindowProcW(window_, WM_ACTIVATE, wParam, lParam);
}

LRESULT MainWindow::onSetFocus(WPARAM wParam, LPARAM) {
    HWND remembered = rememberedFocus_;
    rememberedFocus_ = nullptr;
    // Without an activation in between (Wine restoring a minimised window, say), the focus
    // goes back to the control it was just taken from.
    if (!remembered) remembered = reinterpret_cast<HWND>(wParam);
    const int index = controlIndex(remembered);
    if (index >= 0 && IsWindow(remembered) && IsChild(window_, remembered) && canTakeFocus(index)) {
        SetFocus(remembered);
        return 0;
    }
    const int first = firstTabStop();
    if (first >= 0) SetFocus(controls_[first]);
    return 0;
}

// While the large box fills, the window closes at once: Read replaces whatever the box held.
LRESULT MainWindow::onClose() {
    if (boxFills() || mayClose()) DestroyWindow(window_);
    return 0;
}

// A request to close while a command runs (its message box or the shell's dialog is up, or the
// question below) is not taken: the window is disabled then, and only another program's
// WM_CLOSE gets here.
bool MainWindow::mayClose() {
    if (stage_ == Stage::building || stage_ == Stage::closed) return true;
    if (stage_ == Stage::commandRuns) return false;
    stage_ = Stage::commandRuns;
    const Closing closing = askBeforeClosing(commandTarget());
    if (stage_ == Stage::commandRuns) stage_ = Stage::ready;
    if (sessionEnded_ || closing == Closing::now) return true;
    if (closing == Closing::stay) return false;
    // The Save button's own run: its questions and messages, and the window closes only when
    // the file then holds the box's bytes.
    runAlone(Command::save);
    return window_ && !hasUnsavedEdits(commandTarget());
}

// With unsaved edits, logging off or shutting down is held up with the reason Windows shows
// beside the program, for the user to decide; while the box fills nothing typed can be lost.
LRESULT MainWindow::onQueryEndSession() {
    if (stage_ == Stage::building || stage_ == Stage::closed || boxFills() ||
        !hasUnsavedEdits(commandTarget())) {
        return TRUE;
    }
    ShutdownBlockReasonCreate(window_, messages::kUnsavedEditsBlockReason);
    return FALSE;
}

// The session ends (the user chose to end it anyway, or nothing was unsaved): the window goes
// without writing, but never from under a running command, a Read's load aside. The session
// goes on: the reason is taken back.
LRESULT MainWindow::onEndSession(WPARAM ending) {
    if (!ending) {
        ShutdownBlockReasonDestroy(window_);
        return 0;
    }
    sessionEnded_ = true;
    if (boxFills() || stage_ != Stage::commandRuns) DestroyWindow(window_);
    return 0;
}

// A Read's load ends with the window: what it had left to do goes.
LRESULT MainWindow::onDestroy() {
    stage_ = Stage::closed;
    read_.reset();
    nextSlice_ = NextSlice::none;
    busy_.reset();
    PostQuitMessage(0);
    return 0;
}

LRESULT MainWindow::onNcDestroy(WPARAM wParam, LPARAM lParam) {
    HWND window = window_;
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    window_ = nullptr;
    controls_.fill(nullptr);
    rememberedFocus_ = nullptr;
    return DefWindowProcW(window, WM_NCDESTROY, wParam, lParam);
}

bool MainWindow::preTranslateMessage(const MSG& message) {
    if (message.message != WM_KEYDOWN && message.message != WM_SYSKEYDOWN) return false;
    if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;

    const auto key = static_cast<UINT>(message.wParam);
    const bool ctrl = GetKeyState(VK_CONTROL) < 0;
    const bool shift = GetKeyState(VK_SHIFT) < 0;
    const bool alt = GetKeyState(VK_MENU) < 0;
    const int focused = controlIndex(GetFocus());
    if (focused >= 0 && boxes_[focused] && claimsKey(*boxes_[focused], key, ctrl, shift, alt)) {
        return false;
    }
    if (key == VK_TAB && !ctrl && !alt) {
        moveFocus(shift ? -1 : 1);
        return true;
    }
    if (key == VK_ESCAPE && !ctrl && !shift && !alt) {
        SendMessageW(window_, WM_CLOSE, 0, 0);
        return true;
    }
    return false;
}

bool MainWindow::refusesWhileLoading(const MSG& message) const {
    if (!window_ || (message.hwnd != window_ && !IsChild(window_, message.hwnd))) return false;
    const UINT kind = message.message;
    if (kind >= WM_KEYFIRST && kind <= WM_KEYLAST) {
        const bool alt = (HIWORD(message.lParam) & KF_ALTDOWN) != 0;
        // Esc goes to the key handling, which closes the window; Alt+F4 to the platform's.
        if (kind == WM_KEYDOWN && message.wParam == VK_ESCAPE) return false;
        if (kind == WM_SYSKEYDOWN && message.wParam == VK_F4 && alt) return false;
        return true;
    }
    // What an input method types.
    if ((kind >= WM_IME_STARTCOMPOSITION && kind <= WM_IME_KEYLAST) || kind == WM_IME_CHAR ||
        kind == WM_IME_KEYDOWN || kind == WM_IME_KEYUP) {
        return true;
    }
    if (kind >= WM_MOUSEFIRST && kind <= WM_MOUSELAST) return true;
    // The window's own frame keeps its title bar and buttons: moving, minimising, closing.
    if (kind >= WM_NCMOUSEMOVE && kind <= WM_NCXBUTTONDBLCLK) return message.hwnd != window_;
    return false;
}

int MainWindow::controlIndex(HWND control) const {
    if (!control) return -1;
    for (int i = 0; i < kControlCount; ++i) {
        if (controls_[i] == control) return i;
    }
    return -1;
}

bool MainWindow::canTakeFocus(int index) const {
    HWND control = controls_[index];
    return control && IsWindowVisible(control) && IsWindowEnabled(control) &&
           (GetWindowLongW(control, GWL_STYLE) & WS_TABSTOP);
}

// The focus sequence runs from the last row of the table to the first.
int MainWindow::firstTabStop() const {
    for (int i = kControlCount - 1; i >= 0; --i) {
        if (canTakeFocus(i)) return i;
    }
    return -1;
}

void MainWindow::moveFocus(int step) {
    const int from = controlIndex(GetFocus());
    if (from < 0) return;
    // A step forward in the sequence is a step back in the table.
    for (int k = 1; k <= kControlCount; ++k) {
        const int index = ((from - step * k) % kControlCount + kControlCount) % kControlCount;
        if (canTakeFocus(index)) {
            SetFocus(controls_[index]);
            return;
        }
    }
}

CommandTarget MainWindow::commandTarget() {
    return CommandTarget{window_, *boxes_[kHostBoxRow], *boxes_[kAddressBoxRow],
                         *boxes_[kNameBoxRow], commandState_, pacing_};
}

void MainWindow::dispatch(MSG& message) {
    const bool refused = boxFills() && refusesWhileLoading(message);
    if (!refused && !preTranslateMessage(message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    // Input goes first: a slice posted now would come before it in the queue.
    if (nextSlice_ == NextSlice::due && !inputWaits()) postNextSlice();
}

}  // namespace kelvane
