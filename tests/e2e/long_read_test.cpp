// Read of a long list: the window answers while the box fills, input then reaches nothing, and a
// close ends the program at once.
#include "command_fixture.h"

#include "tests/support/answer_watch.h"
#include "tests/support/hosts_lines.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>

namespace kelvane::e2e {
namespace {

// About 4 MB of entries, as the block lists people keep, in ASCII: the box holds one character
// for each byte, so its length says how much of the list it holds.
const std::string& fourMegabyteList() {
    static const std::string list =
        hostsLines(4 * 1024 * 1024, "0.0.0.0\tads%07d.example.com\r\n", "# block list\r\n");
    return list;
}

// The test's margin for the longest wait for an answer during a Read; the benchmark holds the
// real figure.
constexpr double kLongestWaitMs = 1000;

// Whether a shortcut menu of the process shows: the edit control's offers Paste and Delete.
bool menuShown(DWORD processId) {
    HWND menu = nullptr;
    while ((menu = FindWindowExW(nullptr, menu, L"#32768", nullptr)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(menu, &owner);
        if (owner == processId && IsWindowVisible(menu)) return true;
    }
    return false;
}

// The pointer's helpers come with it: the wait cursor shows throughout the load.
class LongReadTest : public PointerTest {
protected:
    void SetUp() override {
        PointerTest::SetUp();
        if (HasFatalFailure()) return;
        putHostsFile(list_);
        written_ = lastWritten(hostsPath_);
    }

    // Clicks Read and waits until the box holds part of the list: the load is under way, and
    // the window answers between its slices. The part's length; nothing when no part showed.
    // keepFocus: the click reaches the window as its notification alone, and the keyboard focus
    // stays where it was, as a click on the button would not leave it.
    std::optional<int> readUntilUnderWay(bool keepFocus = false) {
        const std::optional<int> before = textLength(c_.hostBox, kLongListCommandMs);
        const bool clicked =
            keepFocus ? PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(c_.read), BN_CLICKED),
                                     reinterpret_cast<LPARAM>(c_.read)) != 0
                      : click(c_.read);
        if (!clicked) return std::nullopt;
        std::optional<int> part;
        const bool underWay = waitUntil([&] {
            part = textLength(c_.hostBox, kLongListCommandMs);
            return !part || (*part > 0 && part != before);
        }, kLongListCommandMs, 1);
        if (!underWay || !part || *part >= full()) return std::nullopt;
        return part;
    }

    // Between two slices the window answers a question, then takes all that was queued before
    // it: once it answers with more of the list, what came before was handled while the box
    // filled.
    void expectHandledWhileTheBoxFills(const char* what) {
        const std::optional<int> asked = textLength(c_.hostBox, kLongListCommandMs);
        ASSERT_TRUE(asked) << what;
        std::optional<int> later;
        ASSERT_TRUE(waitUntil([&] {
            later = textLength(c_.hostBox, kLongListCommandMs);
            return !later || *later != *asked || menuShown(program_.id());
        }, kLongListCommandMs)) << what;
        ASSERT_FALSE(menuShown(program_.id())) << what << ": the box's shortcut menu came up";
        ASSERT_TRUE(later) << what;
        ASSERT_GT(*later, *asked) << what << ": the box lost what it held";
        ASSERT_LT(*later, full()) << what << ": the box filled before the program took it";
    }

    // Waits until the box holds the whole list, or more, or a message shows, and the program has
    // handled what came before; true when it holds exactly the list.
    bool waitForTheWholeList() {
        std::optional<int> length;
        waitUntil([&] {
            length = textLength(c_.hostBox, kLongListCommandMs);
            return !length || *length >= full() || !dialogsOwnedBy(window_).empty();
        }, kLongListCommandMs);
        return length == full() && waitUntilDrawn(window_, kLongListCommandMs);
    }

    // What one replacement with the list leaves: all of it, the caret before the first
    // character, the first line at the top, nothing to undo, not modified.
    void expectTheWholeListAsOneReplacementLeavesIt(const char* what) {
        EXPECT_EQ(std::optional<int>(full()), textLength(c_.hostBox, kLongListCommandMs)) << what;
        DWORD start = 99, end = 99;
        sent(c_.hostBox, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(0u, start) << what << ": selection start";
        EXPECT_EQ(0u, end) << what << ": selection end";
        EXPECT_EQ(0, sent(c_.hostBox, EM_GETFIRSTVISIBLELINE)) << what << ": first visible line";
        EXPECT_EQ(0, sent(c_.hostBox, EM_CANUNDO)) << what << ": undo";
        EXPECT_EQ(0, sent(c_.hostBox, EM_GETMODIFY)) << what << ": modified flag";
    }

    void expectTheFileUntouched(const char* what) {
        EXPECT_TRUE(readFile(hostsPath_) == list_) << what << ": the hosts file changed";
        EXPECT_EQ(written_, lastWritten(hostsPath_)) << what << ": the hosts file was written";
    }

    int full() const { return static_cast<int>(list_.size()); }

    const std::string& list_ = fourMegabyteList();
    std::optional<unsigned long long> written_;
};

TEST_F(LongReadTest, AnswersThroughoutAndEndsAsOneReplacementWould) {
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));
    AnswerWatch watch(window_);
    ASSERT_TRUE(readWhole(list_)) << "Read did not end";
    const double longest = watch.stop();
    std::printf("Read of a 4 MB list: the longest wait for an answer was %.0f ms\n", longest);
    EXPECT_GE(longest, 0) << "the window stopped answering";
    EXPECT_LT(longest, kLongestWaitMs) << "expected an answer within " << kLongestWaitMs
                                       << " ms throughout, waited " << longest << " ms once";
    expectTheWholeListAsOneReplacementLeavesIt("after Read");
    EXPECT_TRUE(dialogsOwnedBy(window_).empty());
    // Saved, the box gives back the list byte for byte.
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_TRUE(readFile(hostsPath_) == list_) << "Save did not write the list";
}

// Keys typed into the box, clicks into it, a real click on Save, the box's shortcut menu asked
// for, clicks posted to Save and Read, all while the box fills: none of it acts on the
// half-filled box, the pointer stays the wait cursor, and the file is never written with part
// of the list. Then the same key and click do act, so that they are known to reach the program.
TEST_F(LongReadTest, InputDuringTheLoadReachesNothing) {
    ASSERT_NO_FATAL_FAILURE(learnTheNormalPointers());
    ASSERT_EQ(c_.hostBox, focusOf(window_));
    const std::optional<int> part = readUntilUnderWay(true);
    ASSERT_TRUE(part) << "the box did not begin to fill";
    const HCURSOR busy = programCursor();
    EXPECT_NE(arrow_, busy) << "no wait cursor while the box fills";
    EXPECT_NE(beam_, busy) << "no wait cursor while the box fills";
    ASSERT_EQ(c_.hostBox, focusOf(window_)) << "the keys would not go to the box";

    ASSERT_TRUE(typeText(window_, L"x"));
    ASSERT_TRUE(pressKey(window_, Key{VK_RETURN}));
    ASSERT_TRUE(clickWithMouse(c_.hostBox));
    ASSERT_TRUE(typeText(window_, L"y"));
    ASSERT_TRUE(clickWithMouse(c_.save));
    // Last, so that no click closes the menu it would bring up; the pointer stays on the box.
    ASSERT_TRUE(clickWithMouse(c_.hostBox, MouseButton::right));
    ASSERT_NO_FATAL_FAILURE(expectHandledWhileTheBoxFills("keys and the mouse"));
    EXPECT_EQ(busy, programCursor()) << "the pointer over the box is not the wait cursor";
    // Posted messages come before input: these go on their own.
    ASSERT_TRUE(click(c_.save));
    ASSERT_TRUE(click(c_.read));
    ASSERT_NO_FATAL_FAILURE(expectHandledWhileTheBoxFills("clicks posted to Save and Read"));

    ASSERT_TRUE(waitForTheWholeList()) << "Read did not end";
    expectTheWholeListAsOneReplacementLeavesIt("after input during Read");
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "a command ran during Read";
    expectTheFileUntouched("after input during Read");

    // The same key and click, now that no command runs. The clicks posted to the buttons took
    // the focus from the box, as clicks do; the mouse gives it back.
    ASSERT_TRUE(clickWithMouse(c_.hostBox));
    ASSERT_TRUE(typeText(window_, L"x"));
    EXPECT_TRUE(waitUntil([&] { return textLength(c_.hostBox, kAnswerMs) == full() + 1; },
                          kWindowStateMs))
        << "a typed key does not reach the box";
    ASSERT_TRUE(clickWithMouse(c_.save));
    HWND message = waitForDialog(window_, kLongListCommandMs);
    ASSERT_NE(nullptr, message) << "a click with the mouse does not reach Save";
    EXPECT_EQ(std::wstring(kSavedMessage), readMessageBox(message).text);
    ASSERT_TRUE(answerDialog(message, IDOK));
    EXPECT_EQ(static_cast<long long>(full()) + 1, fileSize(hostsPath_));
}

struct LoadClosing {
    const char* how;
    bool (*close)(HWND window, POINT closeButton);
};

const LoadClosing kLoadClosings[] = {
    {"Esc", [](HWND w, POINT) { return pressKey(w, Key{VK_ESCAPE}); }},
    {"Alt+F4", [](HWND w, POINT) { return pressKey(w, Key{VK_F4, false, false, true}); }},
    {"a click on the Close button", [](HWND w, POINT button) { return clickWithMouse(w, button); }},
    // As Task Manager's End task asks a window to close.
    {"WM_CLOSE from another program", [](HWND w, POINT) { return PostMessageW(w, WM_CLOSE, 0, 0) != 0; }},
};

void PrintTo(const LoadClosing& c, std::ostream* out) { *out << c.how; }

class ClosingDuringALongReadTest : public LongReadTest,
                                   public ::testing::WithParamInterface<LoadClosing> {};

// Edits made before the Read ask nothing either: Read replaces them.
TEST_P(ClosingDuringALongReadTest, EndsTheProgramWithStatusZeroAndLeavesTheFile) {
    const LoadClosing& lc = GetParam();
    const std::optional<POINT> closeButton = closeButtonPoint(window_);
    ASSERT_TRUE(closeButton) << "no Close button in the title bar";
    ASSERT_TRUE(editAsAUser(c_.hostBox, L"unsaved edits", kAnswerMs));
    ASSERT_TRUE(readUntilUnderWay()) << "the box did not begin to fill";
    ASSERT_TRUE(lc.close(window_, *closeButton)) << lc.how;
    // At once, not once the box has filled.
    const std::optional<DWORD> status = program_.waitForExit(kEndAfterCloseMs);
    ASSERT_TRUE(status.has_value()) << "still running after " << lc.how;
    EXPECT_EQ(0u, *status) << lc.how;
    expectTheFileUntouched(lc.how);
}

INSTANTIATE_TEST_SUITE_P(Each, ClosingDuringALongReadTest, ::testing::ValuesIn(kLoadClosings),
                         [](const auto& info) { return test::caseName(info.param.how); });

}  // namespace
}  // namespace kelvane::e2e
