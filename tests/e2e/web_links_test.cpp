// Get Host and Donate seen from outside: their pages opened by the desktop's shell, and where it
// cannot be reached, nothing started and the address given on the clipboard.
#include "command_fixture.h"

#include "recorded_browser.h"
#include "unreachable_shell.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

// The program holds the administrator's token, and a browser it started would hold it too: the
// browser is started by the desktop's shell, explorer.exe, with the user's rights. The
// recorder, the shell's handler of http addresses meanwhile, logs who started it. (Under Wine
// every program has full rights, so the parent alone shows the difference; on Windows a
// browser chosen by the user is not the handler of that registry value.)
class WebLinkTest : public CommandTest {
protected:
    void SetUp() override {
        if (!underWine()) GTEST_SKIP() << "the handler of http addresses is Wine's registry value";
        browser_.emplace();
        ASSERT_EQ("", browser_->problem());
        CommandTest::SetUp();
    }

    void TearDown() override {
        CommandTest::TearDown();
        browser_.reset();
    }

    std::optional<RecordedBrowser> browser_;
};

// The two buttons that open the maker's pages, and the address each opens.
const struct WebLinkClick {
    const char* button;
    HWND MainWindowControls::*control;
    const wchar_t* address;
} kWebLinkClicks[] = {
    {"Get Host", &MainWindowControls::getHost, L"http://kelvane.example/?host"},
    {"Donate", &MainWindowControls::donate, L"http://kelvane.example/?donate"},
};

TEST_F(WebLinkTest, GetHostAndDonateOpenTheirPagesThroughTheDesktopShell) {
    for (size_t i = 0; i < std::size(kWebLinkClicks); ++i) {
        const WebLinkClick& click = kWebLinkClicks[i];
        ASSERT_TRUE(clickAndFinish(c_.*click.control, kInstantCommandMs))
            << click.button << " waited for something";
        const std::vector<BrowserStart> starts = browser_->waitForStarts(i + 1, kSmallCommandMs);
        ASSERT_EQ(i + 1, starts.size()) << "after " << click.button << ": "
                                        << describeStarts(starts);
        EXPECT_EQ(narrow(click.address), narrow(starts[i].address)) << click.button;
        EXPECT_EQ("explorer.exe", narrow(lower(starts[i].parent)))
            << click.button << ": the browser was not started by the desktop's shell";
    }

    // Still answering, and nothing of its own shown.
    ASSERT_TRUE(setEditText(c_.hostBox, L"still here", kIdleAnswerMs));
    EXPECT_EQ(L"still here", boxText(c_.hostBox));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty());
}

// Where the desktop's shell cannot be reached, the program starts nothing itself: it gives the
// address, on the clipboard too, for the user to open.
class UnreachableShellTest : public WebLinkTest {
protected:
    void SetUp() override {
        WebLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        shell_.emplace();
        ASSERT_EQ("", shell_->problem());
    }

    void TearDown() override {
        shell_.reset();
        WebLinkTest::TearDown();
    }

    std::optional<UnreachableShell> shell_;
};

TEST_F(UnreachableShellTest, GetHostAndDonateStartNothingAndGiveTheAddressOnTheClipboard) {
    for (const WebLinkClick& click : kWebLinkClicks) {
        ASSERT_TRUE(emptyClipboard());
        HWND message = clickForMessage(c_.*click.control);
        ASSERT_NE(nullptr, message) << click.button << ": no message";
        const MessageBoxContent content = readMessageBox(message);
        EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
        EXPECT_EQ(narrow(kOpenAddressCopiedMessage + std::wstring(click.address)), narrow(content.text))
            << click.button;
        EXPECT_EQ(IDI_INFORMATION, messageBoxIcon(message)) << click.button;
        EXPECT_EQ(std::optional<std::wstring>(click.address), clipboardText()) << click.button;
        ASSERT_TRUE(answerDialog(message, IDOK));
    }
    // A browser started from the program would have come by now.
    const std::vector<BrowserStart> starts = browser_->waitForStarts(1, kInstantCommandMs);
    EXPECT_TRUE(starts.empty()) << "a browser was started: " << describeStarts(starts);
}

}  // namespace
}  // namespace kelvane::e2e
