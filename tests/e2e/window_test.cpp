// The main window seen from outside: a real kelvane.exe per test, in a folder of its own.
#include "program_test.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::e2e {
namespace {

// The tests inherit the running program's main window as window_, its controls as controls_ and
// its process as program_; expectFocusAfter is the step the keyboard tests below share.
class WindowTest : public ProgramTest {
protected:
    // Presses the key and waits until the focus is on expected.
    void expectFocusAfter(Key key, HWND expected, const char* what) {
        ASSERT_TRUE(pressKey(window_, key));
        // The other process handles the key some time after pressKey returns, so the focus is
        // polled for up to kFocusMovesMs. EXPECT_EQ reports the value eventually hands back, so a
        // failure names the window the focus ended on.
        EXPECT_EQ(expected, eventually([&] { return focusOf(window_); }, expected, kFocusMovesMs)) << what;
    }
};

// Checks the title, the outer size including the frame, that the window has no owner and no menu
// bar, and its window, extended and class styles.
TEST_F(WindowTest, HasItsTitleSizeAndStyles) {
    EXPECT_EQ(std::wstring(kMainWindowTitle), windowText(window_));
    const RECT outer = outerRect(window_);
    EXPECT_EQ(kMainWindowWidth, outer.right - outer.left);
    EXPECT_EQ(kMainWindowHeight, outer.bottom - outer.top);
    EXPECT_EQ(nullptr, GetWindow(window_, GW_OWNER));
    EXPECT_EQ(nullptr, GetMenu(window_));

    // Cast to DWORD so that the values compare with the unsigned style constants without a
    // signed/unsigned mismatch.
    EXPECT_EQ(kMainWindowStyle, static_cast<DWORD>(style(window_)));
    EXPECT_EQ(kMainWindowExStyle, static_cast<DWORD>(exStyle(window_)));
    EXPECT_EQ(kMainWindowClassStyle, static_cast<DWORD>(GetClassLongW(window_, GCL_STYLE)));
    // The class brush and cursor cannot be checked from here: for another process's window Wine
    // answers 0 whatever they are.
}

// One screen size and the top-left corner the window must take on it; the window's size is the
// same in every case.
struct Centring {
    int screenWidth;
    int screenHeight;
    POINT topLeft;  // (screen - window) / 2, truncated toward zero
};

// A parameterised suite outside ProgramTest: each case starts its own kelvane.exe on a desktop of
// the case's size, because where the window lands depends on the screen it starts on.
class CentringTest : public ::testing::TestWithParam<Centring> {};

TEST_P(CentringTest, PutsTheWindowInTheMiddleOfTheScreen) {
    const Centring& c = GetParam();
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    ProgramOnOwnDesktop own(folder.exePath(), c.screenWidth, c.screenHeight);
    HWND window = own.waitForWindow();
    ASSERT_NE(nullptr, window) << "no window on a " << c.screenWidth << "x" << c.screenHeight << " desktop";
    const RECT outer = outerRect(window);
    // On the 499x400 screen the window is larger than the screen, so the corner is negative.
    // Integer division truncates toward zero, so an odd negative difference such as -31 gives -15,
    // not -16.
    EXPECT_EQ(c.topLeft.x, outer.left) << "screen " << c.screenWidth << "x" << c.screenHeight;
    EXPECT_EQ(c.topLeft.y, outer.top) << "screen " << c.screenWidth << "x" << c.screenHeight;
    // The size must not change even where the window does not fit on the screen.
    EXPECT_EQ(kMainWindowWidth, outer.right - outer.left);
    EXPECT_EQ(kMainWindowHeight, outer.bottom - outer.top);
}

INSTANTIATE_TEST_SUITE_P(Screens, CentringTest,
                         ::testing::Values(Centring{1366, 768, {418, 135}},
                                           Centring{499, 400, {-15, -49}}));

// The callback for EnumChildWindows: the LPARAM carries the address of the counter, and returning
// TRUE keeps the enumeration going to the last window.
BOOL CALLBACK countChild(HWND, LPARAM count) {
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

TEST_F(WindowTest, HasElevenControlsWithTheirRectanglesStylesAndTexts) {
    int children = 0;
    // EnumChildWindows visits grandchildren as well as direct children, so the 11 counts every
    // window below the main window.
    EnumChildWindows(window_, countChild, reinterpret_cast<LPARAM>(&children));
    EXPECT_EQ(11, children);
    // Each expected control is found by its class at its exact rectangle. It must then be the same
    // window the fixture holds in controls_, with the expected ID, styles and text.
    for (const ExpectedControl& expected : kExpectedControls) {
        SCOPED_TRACE(expected.name);
        HWND control = findChild(window_, expected.className, expected.rect);
        ASSERT_NE(nullptr, control) << "no " << expected.name << " at its rectangle";
        EXPECT_EQ(control, controls_.*expected.control);
        EXPECT_EQ(expected.id, GetDlgCtrlID(control));
        EXPECT_EQ(expected.style, static_cast<DWORD>(style(control)));
        EXPECT_EQ(expected.exStyle, static_cast<DWORD>(exStyle(control)));
        const std::wstring text = isTextBox(expected) ? boxText(control) : windowText(control);
        EXPECT_EQ(std::wstring(expected.text), text);
    }
}

// The control's client rectangle in the coordinates of the main window's client area.
RECT clientInMain(HWND control, HWND main) {
    RECT rect = {};
    GetClientRect(control, &rect);
    // With a count of 2, MapWindowPoints treats the RECT as its top-left and bottom-right POINTs
    // and converts both from the control's client coordinates.
    MapWindowPoints(control, main, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Clearly darker than the button face and the white boxes: the strokes of a caption or text.
bool isDark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 160; }

// Reads the window's pixels off the screen. A fixed point inside 编辑框_Host must be mint, and a
// point near the bottom left must be the button face colour. The two one-line boxes must hold
// their line in the middle on white, and the other controls must show dark strokes.
TEST_F(WindowTest, ShowsItsColoursAndEveryCaption) {
    const COLORREF mint = RGB(159, 255, 234);
    const COLORREF white = RGB(255, 255, 255);
    // The window comes to the front first: the pixels are read off the screen, so a window over it
    // would be read instead.
    ASSERT_TRUE(bringToFront(window_));
    ASSERT_TRUE(waitUntilDrawn(window_)) << "the window did not finish painting";
    RECT client = {};
    GetClientRect(window_, &client);
    // Mapped to screen coordinates, where nullptr stands for the screen, because screenPixels
    // takes a screen rectangle. at() still takes client coordinates, since the pixels start at the
    // client's top-left corner.
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const int width = client.right - client.left;
    std::vector<COLORREF> pixels;
    // The pixels come row by row, width pixels to a row: at(215, 250) is element 250 * width +
    // 215.
    auto at = [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; };
    // Wait for the painting to reach the screen as well.
    waitUntil([&] {
        // The pixels are captured again on each poll. The checks below read the last capture,
        // whether or not the mint ever appeared.
        pixels = screenPixels(client);
        return at(215, 250) == mint;
    }, kPaintingShownMs);
    EXPECT_EQ(mint, at(215, 250)) << std::hex << "inside 编辑框_Host";
    // GetSysColor is asked in the test process, so the background must match the button face
    // colour as this process sees it.
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), at(5, 470)) << std::hex << "the window's background";

    for (HWND box : {controls_.addressBox, controls_.nameBox}) {
        // outer is the box's rectangle in the main window and line is its client area in the same
        // coordinates, so the two compare directly.
        const RECT outer = rectInParent(box);
        const RECT line = clientInMain(box, window_);
        SCOPED_TRACE(box == controls_.addressBox ? expectedControl(&MainWindowControls::addressBox).name
                                                 : expectedControl(&MainWindowControls::nameBox).name);
        // One line of text in the vertical middle, the bands above and below it in white.
        EXPECT_GT(line.top - outer.top, 2);
        EXPECT_LE(std::abs((line.top - outer.top) - (outer.bottom - line.bottom)), 1)
            << "line " << line.top << ".." << line.bottom << " in " << outer.top << ".." << outer.bottom;
        // Two pixels are left out at each side. Because bottom is exclusive, outer.bottom - 3 is
        // the third row from the bottom: with top 100 and bottom 124, the rows checked are 102 and
        // 121. ASSERT stops at the first wrong pixel.
        for (int x = outer.left + 2; x < outer.right - 2; ++x) {
            ASSERT_EQ(white, at(x, outer.top + 2)) << std::hex << "band above the line, x " << std::dec << x;
            ASSERT_EQ(white, at(x, outer.bottom - 3)) << std::hex << "band below the line, x " << std::dec << x;
        }
        // A point four pixels in from the right edge, at the middle of the line, must also be
        // white.
        EXPECT_EQ(white, at(outer.right - 4, (line.top + line.bottom) / 2));
        int dark = 0;
        // Counts the dark pixels over the whole line. More than 20 means something was drawn on
        // the white.
        for (int y = line.top; y < line.bottom; ++y) {
            for (int x = line.left; x < line.right; ++x) dark += isDark(at(x, y));
        }
        EXPECT_GT(dark, 20) << "no text drawn";
    }

    // The text boxes were checked above. Every other control must have more than 10 dark pixels
    // inside its rectangle shrunk by 4 on each side, so pixels near its edges do not count.
    for (const ExpectedControl& expected : kExpectedControls) {
        if (isTextBox(expected)) continue;
        int dark = 0;
        for (int y = expected.rect.top + 4; y < expected.rect.bottom - 4; ++y) {
            for (int x = expected.rect.left + 4; x < expected.rect.right - 4; ++x) dark += isDark(at(x, y));
        }
        // Under code page 1252 Wine's fonts have no Chinese glyphs and draw boxes: strokes too.
        EXPECT_GT(dark, 10) << "no caption drawn on " << expected.name;
    }
}

// The 11 controls in the order Tab must visit them, starting from 编辑框_Host, which holds the focus
// at start-up.
TEST_F(WindowTest, TabAndShiftTabRunThroughTheFocusSequenceAndWrap) {
    using C = MainWindowControls;
    HWND C::*const sequence[] = {
        &C::hostBox, &C::read, &C::save, &C::clear, &C::backup, &C::addressBox,
        &C::nameBox, &C::add, &C::donate, &C::getHost, &C::initialize,
    };
    const size_t n = std::size(sequence);
    ASSERT_EQ(controls_.hostBox, focusOf(window_)) << "the focus after start-up";
    // i runs from 1 to n, and i % n turns the last step into index 0. With n = 11, the eleventh
    // Tab must take the focus from the last entry back to 编辑框_Host.
    for (size_t i = 1; i <= n; ++i) {
        HWND C::*control = sequence[i % n];
        expectFocusAfter(Key{VK_TAB}, controls_.*control, expectedControl(control).name);
    }
    // i-- > 0 runs i from n - 1 down to 0. So Shift+Tab from 编辑框_Host first wraps to the last
    // entry and ends back on 编辑框_Host.
    for (size_t i = n; i-- > 0;) {
        expectFocusAfter(Key{VK_TAB, true}, controls_.*sequence[i], expectedControl(sequence[i]).name);
    }
    // Had 编辑框_Host taken a Tab as text instead of moving the focus, it would no longer be empty.
    EXPECT_EQ(L"", boxText(controls_.hostBox)) << "Tab typed into 编辑框_Host";
}

TEST_F(WindowTest, HiddenAndDisabledControlsAreLeftOutOfTheSequence) {
    const MainWindowControls& c = controls_;
    expectFocusAfter(Key{VK_TAB}, c.read, "钮_读取");
    // From here on, 钮_保存 is disabled and 钮_清空 is hidden; both stand between 钮_读取 and 钮_备份 in the
    // sequence.
    EnableWindow(c.save, FALSE);
    ShowWindow(c.clear, SW_HIDE);
    expectFocusAfter(Key{VK_TAB}, c.backup, "钮_备份, past the disabled 钮_保存 and the hidden 钮_清空");
    expectFocusAfter(Key{VK_TAB, true}, c.read, "钮_读取, back past both");

    // Activation skips a disabled 编辑框_Host too.
    EnableWindow(c.hostBox, FALSE);
    // With 钮_读取 disabled as well, and 钮_保存 and 钮_清空 still out of the sequence, the first enabled,
    // visible tab stop is 钮_备份.
    EnableWindow(c.read, FALSE);
    // A window of the test process's own. It only takes the activation away, so that bringing the
    // main window back makes it choose its focus again.
    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(bringToFront(other));
    ASSERT_TRUE(bringToFront(window_));
    EXPECT_EQ(c.backup, eventually([&] { return focusOf(window_); }, c.backup, kFocusMovesMs))
        << "expected the first enabled, visible tab stop 钮_备份";
    DestroyWindow(other);
}

TEST_F(WindowTest, EnterBreaksTheLineInTheLargeBoxOnly) {
    const MainWindowControls& c = controls_;
    // After "ab" and Left, the caret stands between a and b, so Enter must split them into
    // "a\r\nb".
    ASSERT_TRUE(typeText(window_, L"ab"));
    ASSERT_TRUE(pressKey(window_, Key{VK_LEFT}));
    ASSERT_TRUE(pressKey(window_, Key{VK_RETURN}));
    // Tab after each key: once the focus has moved, the key before it has been handled.
    expectFocusAfter(Key{VK_TAB}, c.read, "钮_读取");
    EXPECT_EQ(L"a\r\nb", boxText(c.hostBox));

    // Four Tabs from 钮_读取 lead through 钮_保存, 钮_清空 and 钮_备份 to 编辑框_添加IP. Each Tab must land before
    // the next is pressed.
    for (HWND next : {c.save, c.clear, c.backup, c.addressBox}) {
        expectFocusAfter(Key{VK_TAB}, next, "on the way to 编辑框_添加IP");
    }
    ASSERT_EQ(c.addressBox, focusOf(window_));
    // Enter is pressed in each one-line box, and the Tab after it shows it was handled. The texts
    // checked below show that Enter added no line.
    ASSERT_TRUE(pressKey(window_, Key{VK_RETURN}));
    expectFocusAfter(Key{VK_TAB}, c.nameBox, "编辑框_添加域名");
    ASSERT_TRUE(pressKey(window_, Key{VK_RETURN}));
    expectFocusAfter(Key{VK_TAB}, c.add, "钮_添加");
    EXPECT_EQ(L"127.0.0.1", boxText(c.addressBox));
    EXPECT_EQ(L"www.***.com", boxText(c.nameBox));
    // The Enters pressed in the other boxes left the large box unchanged.
    EXPECT_EQ(L"a\r\nb", boxText(c.hostBox));
}

TEST_F(WindowTest, FocusComesBackToItsControlAfterAnotherWindowWasActive) {
    expectFocusAfter(Key{VK_TAB}, controls_.read, "钮_读取");
    expectFocusAfter(Key{VK_TAB}, controls_.save, "钮_保存");

    HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, other);
    ASSERT_TRUE(bringToFront(other));
    // Waits until the program has no active window, so that the return below is a real
    // reactivation and not a no-op.
    EXPECT_TRUE(waitUntil([&] { return activeOf(window_) == nullptr; }, kFocusMovesMs))
        << "the window stayed active";
    ASSERT_TRUE(bringToFront(window_));
    // 钮_保存 had the focus when the window lost the activation, and it must get the focus back, not
    // 编辑框_Host, where the focus starts.
    EXPECT_EQ(controls_.save, eventually([&] { return focusOf(window_); }, controls_.save, kFocusMovesMs))
        << "expected 钮_保存 to have the focus again";
    DestroyWindow(other);
}

TEST_F(WindowTest, KeepsItsSizeAndLayoutThroughMinimiseAndRestore) {
    expectFocusAfter(Key{VK_TAB}, controls_.read, "钮_读取");
    const RECT before = outerRect(window_);
    // A double click on the title bar maximises only a window with a Maximize button.
    PostMessageW(window_, WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELPARAM(before.left + 100, before.top + 8));
    ASSERT_TRUE(PostMessageW(window_, WM_SYSCOMMAND, SC_MINIMIZE, 0));
    // IsIconic returns nonzero rather than exactly TRUE, hence the comparisons with 0.
    ASSERT_TRUE(waitUntil([&] { return IsIconic(window_) != 0; }, kWindowStateMs)) << "not minimised";
    ASSERT_TRUE(PostMessageW(window_, WM_SYSCOMMAND, SC_RESTORE, 0));
    ASSERT_TRUE(waitUntil([&] { return !IsIconic(window_); }, kWindowStateMs)) << "not restored";
    // The restored window may still stand at its minimised place for a moment.
    RECT after = {};
    // The wait's own result is not checked; the EXPECT below reports the last rectangle seen.
    waitUntil([&] {
        after = outerRect(window_);
        return EqualRect(&before, &after) != FALSE;
    }, kWindowPlacedMs);
    EXPECT_TRUE(EqualRect(&before, &after)) << "moved or resized to " << after.left << ","
                                            << after.top << " " << after.right - after.left << "x"
                                            << after.bottom - after.top;
    // Every control in kExpectedControls must still stand at its expected rectangle.
    for (const ExpectedControl& expected : kExpectedControls) {
        const RECT now = rectInParent(controls_.*expected.control);
        EXPECT_TRUE(EqualRect(&expected.rect, &now)) << expected.name << " moved";
    }
    // 钮_读取 had the focus before the minimise and must have it again after the restore.
    ASSERT_TRUE(bringToFront(window_));
    EXPECT_EQ(controls_.read, eventually([&] { return focusOf(window_); }, controls_.read, kFocusMovesMs))
        << "expected 钮_读取 to have the focus again";
}

// A mouse click runs each button's command: 初始化 fills 编辑框_Host with text that begins with '#', and
// 清空 empties the box again.
TEST_F(WindowTest, AClickRunsItsButtonsCommand) {
    ASSERT_TRUE(click(controls_.initialize));
    // rfind(L"#", 0) == 0 only tests whether the text starts with '#': a search backward from
    // position 0 can match nowhere else.
    EXPECT_TRUE(waitUntil([&] { return boxText(controls_.hostBox).rfind(L"#", 0) == 0; }, kSmallCommandMs))
        << "初始化 did not fill 编辑框_Host, which holds \"" << boxText(controls_.hostBox).size()
        << "\" characters";
    ASSERT_TRUE(click(controls_.clear));
    EXPECT_TRUE(waitUntil([&] { return boxText(controls_.hostBox).empty(); }, kSmallCommandMs))
        << "清空 did not empty 编辑框_Host";
}

// Enter on the focused 钮_初始化 must do nothing, and Space must run its command.
TEST_F(WindowTest, SpaceClicksTheFocusedButtonAndEnterDoesNot) {
    const MainWindowControls& c = controls_;
    // From 编辑框_Host, Shift+Tab wraps to 钮_初始化, the last tab stop.
    expectFocusAfter(Key{VK_TAB, true}, c.initialize, "钮_初始化");
    ASSERT_TRUE(pressKey(window_, Key{VK_RETURN}));
    // The Tab forward wraps to 编辑框_Host. That the focus moved shows the Enter before it was
    // handled, so an empty box here means Enter ran nothing.
    expectFocusAfter(Key{VK_TAB}, c.hostBox, "编辑框_Host");
    EXPECT_EQ(L"", boxText(c.hostBox)) << "Enter on 钮_初始化 ran its command";
    expectFocusAfter(Key{VK_TAB, true}, c.initialize, "钮_初始化");
    ASSERT_TRUE(pressKey(window_, Key{VK_SPACE}));
    EXPECT_TRUE(waitUntil([&] { return !boxText(c.hostBox).empty(); }, kSmallCommandMs))
        << "the space bar on 钮_初始化 did not run its command";
}

// Every way a user or another program asks the window to close. A key closes with the focus
// where it is: in 编辑框_Host, or on 钮_读取 with onAButton.
struct Closing {
    const char* how;
    // Returns false when the request could not be made, as when no point on the Close button is
    // found.
    bool (*close)(HWND window);
    // With true, ClosingTest::SetUp moves the focus to 钮_读取 before the test starts.
    bool onAButton;
    bool byKey;  // a key asked, and a key answers the question: Esc; otherwise its 取消
};

// Six ways in all: three by key, with byKey set, and three by menu, mouse or message. The two Esc
// cases differ only in where the focus is.
const Closing kClosings[] = {
    {"Esc in 编辑框_Host", [](HWND w) { return pressKey(w, Key{VK_ESCAPE}); }, false, true},
    {"Esc on a button", [](HWND w) { return pressKey(w, Key{VK_ESCAPE}); }, true, true},
    {"Alt+F4", [](HWND w) { return pressKey(w, Key{VK_F4, false, false, true}); }, false, true},
    {"the window menu's Close", [](HWND w) { return closeByTitleBar(w); }, false, false},
    {"a click on the Close button",
     [](HWND w) {
         // closeButtonPoint gives nothing when it finds no Close button, and then the request
         // fails instead of clicking elsewhere.
         const std::optional<POINT> button = closeButtonPoint(w);
         return button && clickWithMouse(w, *button);
     },
     false, false},
    // As the taskbar and Task Manager's End task ask a window to close.
    {"WM_CLOSE from another program", [](HWND w) { return PostMessageW(w, WM_CLOSE, 0, 0) != 0; },
     false, false},
};

// GoogleTest finds this by argument-dependent lookup and prints a case by its how, instead of as a
// dump of the struct's bytes.
void PrintTo(const Closing& c, std::ostream* out) { *out << c.how; }

class ClosingTest : public WindowTest, public ::testing::WithParamInterface<Closing> {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so this check must
        // come before controls_ is used.
        if (HasFatalFailure() || !GetParam().onAButton) return;
        expectFocusAfter(Key{VK_TAB}, controls_.read, "钮_读取");
    }

    // The large box's selection: its start and end, the caret at the end.
    std::pair<DWORD, DWORD> selection() {
        // EM_GETSEL writes the start and the end through the two pointers. If the call fails or
        // times out after kAnswerMs, both stay 0.
        DWORD start = 0, end = 0;
        SendMessageTimeoutW(controls_.hostBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end), SMTO_NORMAL, kAnswerMs, nullptr);
        return {start, end};
    }
};

// Typing and deleting it again leaves nothing unsaved.
TEST_P(ClosingTest, WithNothingUnsavedEndsTheProgramAtOnceWithStatusZero) {
    const Closing& c = GetParam();
    ASSERT_TRUE(editAsAUser(controls_.hostBox, L"", kAnswerMs));
    // The edit control's own modified flag is set even so. A program that judged unsaved edits by
    // that flag alone would ask a question here, and the test would fail.
    ASSERT_NE(0, SendMessageW(controls_.hostBox, EM_GETMODIFY, 0, 0)) << "nothing was typed";
    ASSERT_TRUE(c.close(window_)) << c.how;
    // waitForExit gives no value if the program is still running after kEndAfterCloseMs; otherwise
    // it gives the exit code.
    const std::optional<DWORD> status = program_.waitForExit(kEndAfterCloseMs);
    ASSERT_TRUE(status.has_value()) << "still running after " << c.how;
    EXPECT_EQ(0u, *status) << c.how;
    EXPECT_TRUE(dialogsOwnedBy(window_).empty());
}

// With edits, every way asks the one question, and a second request while it is up asks
// nothing more; Cancel, or Esc on the question, gives the box back as it was.
TEST_P(ClosingTest, WithUnsavedEditsAsksFirstAndCancelGivesTheBoxBack) {
    const Closing& c = GetParam();
    // The text, the selection and the focus after the edit are kept, so the test can check that
    // Cancel gives all three back.
    ASSERT_TRUE(editAsAUser(controls_.hostBox, L"127.0.0.1\tunsaved.example", kAnswerMs));
    const std::wstring text = boxText(controls_.hostBox);
    const std::pair<DWORD, DWORD> selected = selection();
    // The selection must not be empty; otherwise the check that it is kept could pass without
    // anything being kept.
    ASSERT_NE(selected.first, selected.second) << "no selection to keep";
    const HWND focus = focusOf(window_);

    ASSERT_TRUE(c.close(window_)) << c.how;
    HWND question = waitForDialog(window_);
    ASSERT_NE(nullptr, question) << "no question after " << c.how;
    const MessageBoxContent content = readMessageBox(question);
    EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
    EXPECT_EQ(narrow(kUnsavedEditsQuestion), narrow(content.text));
    EXPECT_EQ(IDI_WARNING, messageBoxIcon(question));
    // Yes the default: the one default push button.
    for (int button : {IDYES, IDNO, IDCANCEL}) {
        HWND control = GetDlgItem(question, button);
        ASSERT_NE(nullptr, control) << "no button " << button;
        const LONG type = style(control) & BS_TYPEMASK;
        EXPECT_EQ(button == IDYES ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, type) << "button " << button;
    }
    // The question disables its owner while it is up; that is what makes it modal to the main
    // window.
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the question must be modal";

    DWORD_PTR ignored = 0;
    // A second request while the question is up. It is sent with a timeout, so a window that
    // stopped answering fails the assertion instead of hanging the test; afterwards the main
    // window must still own only the one question.
    ASSERT_TRUE(SendMessageTimeoutW(window_, WM_CLOSE, 0, 0, SMTO_NORMAL, kAnswerMs, &ignored));
    EXPECT_EQ(std::vector<HWND>{question}, dialogsOwnedBy(window_)) << "a second request to close";

    // The keyed ways are answered with Esc on the question, and the others with its 取消 button.
    if (c.byKey) {
        ASSERT_TRUE(pressKey(question, Key{VK_ESCAPE}));
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(question); }, kDialogMs)) << "Esc left the question";
    } else {
        ASSERT_TRUE(answerDialog(question, IDCANCEL));
    }
    // The main window is enabled again only once the question has gone, so this wait orders the
    // checks below after the answer.
    ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    EXPECT_TRUE(program_.running()) << c.how;
    EXPECT_EQ(narrow(text), narrow(boxText(controls_.hostBox))) << c.how;
    EXPECT_EQ(selected, selection()) << c.how;
    // The focus must return to where it was before the request: 编辑框_Host, or 钮_读取 in the onAButton
    // cases.
    EXPECT_EQ(focus, eventually([&] { return focusOf(window_); }, focus, kFocusMovesMs))
        << c.how << ": expected the focus back on " << describeWindow(focus, window_, controls_);
}

// Each case is named from its how through test::caseName, since GoogleTest names take only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Each, ClosingTest, ::testing::ValuesIn(kClosings),
                         [](const auto& info) { return test::caseName(info.param.how); });

// The session's end as Windows asks it, through Wine's own wineboot on a desktop of the
// program's own (on the seat's desktop, every window there would be asked and end with it).
struct SessionEnd {
    const char* what;
    const wchar_t* edits;  // nullptr: nothing unsaved
};

// Like CentringTest, this is not a ProgramTest: each case starts the program on a 1366x768 desktop
// of its own, so the session's end reaches no window but the program's.
class SessionEndTest : public ::testing::TestWithParam<SessionEnd> {};

TEST_P(SessionEndTest, EndsWithNothingUnsavedAndIsRefusedWithUnsavedEdits) {
    if (!underWine()) GTEST_SKIP() << "the session's end is Wine's wineboot here";
    const SessionEnd& se = GetParam();
    ProgramFolder folder;
    ASSERT_TRUE(folder.ok());
    ProgramOnOwnDesktop own(folder.exePath(), 1366, 768);
    HWND window = own.waitForWindow();
    ASSERT_NE(nullptr, window) << "no window on a desktop of its own";
    const MainWindowControls controls = findControls(window);
    ASSERT_EQ(nullptr, missingControl(controls)) << missingControl(controls);
    // In the case with edits, the text is set into 编辑框_Host before the session's end is asked.
    if (se.edits) {
        ASSERT_TRUE(setEditText(controls.hostBox, se.edits));
    }

    Process wineboot;
    // wineboot runs on the program's own desktop, so only the windows there are asked to end.
    ASSERT_TRUE(wineboot.startCommandLine(L"wineboot.exe --end-session", L"", own.desktop()));
    const std::optional<DWORD> ended = wineboot.waitForExit(kRunToEndMs);
    ASSERT_TRUE(ended.has_value()) << se.what << ": wineboot did not end";
    // With nothing unsaved, wineboot exits with 0 and the program ends with status 0 too.
    if (!se.edits) {
        EXPECT_EQ(0u, *ended) << se.what << ": expected the session to end";
        EXPECT_EQ(std::optional<DWORD>(0), own.program().waitForExit(kEndAfterCloseMs)) << se.what;
        return;
    }
    // With unsaved edits, wineboot exits with 1, and the program keeps running with its text and
    // no question shown.
    EXPECT_EQ(1u, *ended) << se.what << ": expected the program to hold the session up";
    EXPECT_TRUE(own.program().running()) << se.what;
    EXPECT_EQ(narrow(se.edits), narrow(boxText(controls.hostBox))) << se.what;
    EXPECT_TRUE(dialogsOwnedBy(window).empty()) << se.what << ": a question at the session's end";
}

INSTANTIATE_TEST_SUITE_P(Each, SessionEndTest,
                         ::testing::Values(SessionEnd{"nothing unsaved", nullptr},
                                           SessionEnd{"unsaved edits", L"127.0.0.1\tunsaved.example"}),
                         [](const auto& info) { return test::caseName(info.param.what); });

// A second copy, started from a second folder of its own, must get its own window and leave the
// first running. Esc on the second copy, which has nothing unsaved, ends only that copy, with
// status 0.
TEST_F(WindowTest, TwoCopiesRunSideBySide) {
    ProgramFolder secondFolder;
    ASSERT_TRUE(secondFolder.ok());
    Program second;
    ASSERT_TRUE(second.start(secondFolder.exePath()));
    const ReadyWindow ready = second.waitUntilReady();
    ASSERT_TRUE(ready.ready()) << "the second copy after start-up: " << ready.problem;
    HWND secondWindow = ready.window;
    EXPECT_NE(window_, secondWindow);
    EXPECT_TRUE(program_.running());

    ASSERT_TRUE(pressKey(secondWindow, Key{VK_ESCAPE}));
    EXPECT_EQ(std::optional<DWORD>(0), second.waitForExit(kEndAfterCloseMs));
    EXPECT_TRUE(program_.running()) << "closing the second copy ended the first";
    EXPECT_TRUE(IsWindowVisible(window_));
}

}  // namespace
}  // namespace kelvane::e2e
