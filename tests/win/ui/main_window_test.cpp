// The program's window in this process, run by the program's own loop: Read of a list goes into
// the large box slice by slice, the window taking its messages in between.
#include "ui/event_loop.h"
#include "ui/main_window.h"
#include "ui/window_description.h"

#include "command_window.h"

#include "tests/support/files.h"
#include "tests/support/hosts_lines.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::lastWritten;
using test::readFile;
using test::writeFile;

// Slices of a fixed length each, painting due between any two.
SlicePacing fixedSlices() {
    SlicePacing pacing;
    pacing.firstSliceLength = 16 * 1024;
    pacing.sliceMs = 0;
    pacing.repaintMs = 0;
    return pacing;
}

// ASCII: the box holds one character for each byte.
const std::string& list() {
    static const std::string text = test::hostsLines(256 * 1024, "0.0.0.0\tads%07d.example.com\r\n");
    return text;
}

void CALLBACK endTheLoop(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

void CALLBACK endTheLoopLate(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(1);
}

HWND buttonOf(HWND window, Command command) {
    for (const ControlDescription& control : kMainWindowControls) {
        if (control.command == command) return GetDlgItem(window, control.id);
    }
    return nullptr;
}

// What the window's procedure is handed while it runs, seen by a subclass of the test's own:
// the slices of the load, the clicks and slices that came while another of its messages was
// being handled, which only a message loop run from inside a handler would bring, and the
// slices that came with the large box still to be painted after the one before. Once
// `atSlice` slices are in, `act` runs. The program's loop ends once the wait cursor has gone
// after a slice (Read has ended), or at the latest after 20 s (status 1), which also ends a
// message box a command shows.
class LoadWatch {
public:
    LoadWatch(HWND window, int atSlice, std::function<void()> act)
        : window_(window), box_(GetDlgItem(window, kHostBoxId)), atSlice_(atSlice), act_(std::move(act)) {
        installed_ = SetWindowSubclass(window_, watch, kId, reinterpret_cast<DWORD_PTR>(this)) != FALSE;
        timer_ = SetTimer(nullptr, 0, 20 * 1000, endTheLoopLate);
    }
    ~LoadWatch() {
        KillTimer(nullptr, timer_);
        if (installed_ && IsWindow(window_)) RemoveWindowSubclass(window_, watch, kId);
    }
    LoadWatch(const LoadWatch&) = delete;
    LoadWatch& operator=(const LoadWatch&) = delete;

    bool installed() const { return installed_; }
    int slices() const { return slices_; }
    int nested() const { return nested_; }
    int unpainted() const { return unpainted_; }
    // The slices that were in when each click reached the window.
    const std::vector<int>& clicks() const { return clicks_; }

private:
    static constexpr UINT_PTR kId = 0x10AD;

    static LRESULT CALLBACK watch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                  DWORD_PTR self) noexcept {
        return reinterpret_cast<LoadWatch*>(self)->handle(window, message, wParam, lParam);
    }

    LRESULT handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        const bool slice = message == MainWindow::kNextSliceMessage;
        const bool click = message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
        if ((slice || click) && depth_ > 0) ++nested_;
        if (click) clicks_.push_back(slices_);
        if (slice && slices_ > 0 && GetUpdateRect(box_, nullptr, FALSE)) ++unpainted_;
        ++depth_;
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        --depth_;
        if (slice) {
            ++slices_;
            if (slices_ == atSlice_ && act_) act_();
            if (GetCursor() != LoadCursorW(nullptr, IDC_WAIT)) PostQuitMessage(0);
        }
        return result;
    }

    HWND window_;
    HWND box_;
    const int atSlice_;
    std::function<void()> act_;
    bool installed_ = false;
    UINT_PTR timer_ = 0;
    int slices_ = 0;
    int depth_ = 0;
    int nested_ = 0;
    int unpainted_ = 0;
    std::vector<int> clicks_;
};

class MainWindowLoad : public test::CommandWindowTest {
protected:
    void SetUp() override {
        test::CommandWindowTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(writeFile(hosts_, list()));
        written_ = lastWritten(hosts_);
        windowUnderTest_ = MainWindow::build(GetModuleHandleW(nullptr), fixedSlices());
        ASSERT_NE(nullptr, windowUnderTest_);
        main_ = windowUnderTest_->window();
        box_ = GetDlgItem(main_, kHostBoxId);
        ASSERT_NE(nullptr, box_);
    }

    void TearDown() override {
        windowUnderTest_.reset();
        test::pumpMessages();  // the WM_QUIT the window posts as it goes
        test::CommandWindowTest::TearDown();
    }

    // Clicks Read and runs the program's loop until it ends.
    int readInTheLoop() {
        PostMessageW(buttonOf(main_, Command::read), BM_CLICK, 0, 0);
        return runEventLoop(*windowUnderTest_);
    }

    std::wstring boxText() {
        std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(box_)) + 1, L'\0');
        text.resize(static_cast<std::size_t>(GetWindowTextW(box_, &text[0], static_cast<int>(text.size()))));
        return text;
    }

    void expectTheFileUntouched(const char* what) {
        EXPECT_TRUE(readFile(hosts_) == list()) << what << ": the hosts file changed";
        EXPECT_EQ(written_, lastWritten(hosts_)) << what << ": the hosts file was written";
    }

    std::unique_ptr<MainWindow> windowUnderTest_;
    HWND main_ = nullptr;
    HWND box_ = nullptr;
    std::optional<unsigned long long> written_;
};

const std::wstring kList(list().begin(), list().end());

// Clicks on Save and Read and keys for the box, posted while the box fills: the window takes
// them between two slices, in turn with the load and never inside it, and none acts; the box
// ends with the whole list, and Save never wrote part of it. Then the same key reaches the box.
TEST_F(MainWindowLoad, ClicksAndKeysPostedWhileTheBoxFillsAreTakenInTurnAndRefused) {
    const int atSlice = 2;
    const HWND save = buttonOf(main_, Command::save);
    const HWND read = buttonOf(main_, Command::read);
    LoadWatch watch(main_, atSlice, [&] {
        PostMessageW(save, BM_CLICK, 0, 0);
        PostMessageW(read, BM_CLICK, 0, 0);
        PostMessageW(box_, WM_KEYDOWN, 'X', 0x002D0001);
        PostMessageW(box_, WM_CHAR, L'x', 0x002D0001);
        PostMessageW(box_, WM_KEYUP, 'X', 0xC02D0001);
        PostMessageW(box_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(40, 40));
        PostMessageW(box_, WM_LBUTTONUP, 0, MAKELPARAM(40, 40));
    });
    ASSERT_TRUE(watch.installed());
    ASSERT_EQ(0, readInTheLoop()) << "the load did not end";

    EXPECT_GT(watch.slices(), atSlice + 1) << "too few slices to post anything in between";
    EXPECT_EQ(0, watch.nested()) << "a click or a slice came inside another message of the window";
    EXPECT_EQ(0, watch.unpainted()) << "slices came before the box was painted, with painting due";
    // Read's own click came before any slice, the two posted ones right after the slices before.
    EXPECT_EQ((std::vector<int>{0, atSlice, atSlice}), watch.clicks());
    EXPECT_TRUE(boxText() == kList) << "expected the " << kList.size() << " characters of the list, got "
                                    << boxText().size();
    expectTheFileUntouched("after clicks posted during Read");

    // The same key, now that no load runs; the program's loop ends once it is taken.
    PostMessageW(box_, WM_CHAR, L'x', 0x002D0001);
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, endTheLoop);
    runEventLoop(*windowUnderTest_);
    KillTimer(nullptr, timer);
    EXPECT_TRUE(boxText() == L"x" + kList) << "a posted key does not reach the box";
}

// A request to close while the box fills ends the window at once: no slice after it, and the
// program's loop returns with status 0.
TEST_F(MainWindowLoad, AClosePostedWhileTheBoxFillsEndsTheWindowBeforeTheNextSlice) {
    const int atSlice = 2;
    LoadWatch watch(main_, atSlice, [&] { PostMessageW(main_, WM_CLOSE, 0, 0); });
    ASSERT_TRUE(watch.installed());
    EXPECT_EQ(0, readInTheLoop());
    EXPECT_EQ(nullptr, windowUnderTest_->window()) << "the window stayed";
    EXPECT_EQ(atSlice, watch.slices()) << "the load went on after the close";
    expectTheFileUntouched("after a close during Read");
}

}  // namespace
}  // namespace kelvane
