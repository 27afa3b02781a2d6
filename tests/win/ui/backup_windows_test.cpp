// The program's windows while Backup's copy runs, in real windows of this process. The shell's
// copy is a stand-in, through the platform table, that looks at the windows and then does what
// the shell's dialogs do: a window of its own comes up, takes the foreground and goes again,
// while every window of the program is disabled.
#include "command_window.h"

#include "base/unique_handle.h"
#include "tests/support/waits.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace kelvane::e2e;
using OwnedWindow = Owned<HWND, &DestroyWindow>;

HWND makeWindow(const wchar_t* title, DWORD style, HWND owner = nullptr) {
    return CreateWindowExW(0, L"STATIC", title, style, 40, 40, 240, 120, owner, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// What the stand-in for the shell's copy is to do, and what it saw.
struct ShellStandIn {
    std::vector<HWND> watched;
    ShellCopyOutcome outcome;
    HWND goesMeanwhile = nullptr;  // a window that is destroyed while the copy runs
    int calls = 0;
    std::vector<bool> enabledWhileCopying;  // of each watched window
    HWND frontWhileCopying = nullptr;
};

ShellStandIn* gShell = nullptr;

ShellCopyOutcome copyAsTheShell(const std::wstring&, const std::wstring&) {
    ShellStandIn& shell = *gShell;
    ++shell.calls;
    for (HWND window : shell.watched) shell.enabledWhileCopying.push_back(IsWindowEnabled(window) != FALSE);
    {
        const OwnedWindow dialog(makeWindow(L"the shell's question", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        SetForegroundWindow(dialog.get());
        SetActiveWindow(dialog.get());
        test::pumpMessages();
        shell.frontWhileCopying = GetForegroundWindow() == dialog.get() ? dialog.get() : nullptr;
    }
    if (shell.goesMeanwhile) DestroyWindow(shell.goesMeanwhile);
    test::pumpMessages();
    return shell.outcome;
}

class BackupWindowsTest : public test::CommandWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(CommandWindowTest::SetUp());
        gShell = &shell_;
        usePlatform([](PlatformCalls& calls) { calls.shellFileCopy = copyAsTheShell; });
    }
    void TearDown() override {
        gShell = nullptr;
        CommandWindowTest::TearDown();
    }

    std::vector<bool> enabledNow() const {
        std::vector<bool> enabled;
        for (HWND window : shell_.watched) enabled.push_back(IsWindowEnabled(window) != FALSE);
        return enabled;
    }

    ShellStandIn shell_;
};

// Whatever the copy comes to, the program's top-level windows cannot be clicked while it runs
// and are as they were afterwards; a window owned by another, or one not shown, is left alone.
TEST_F(BackupWindowsTest, DisablesTheTopLevelWindowsWhileTheShellCopiesAndGivesBackTheirState) {
    const OwnedWindow owned(makeWindow(L"owned", WS_POPUP | WS_VISIBLE, window_));
    const OwnedWindow hidden(makeWindow(L"hidden", WS_OVERLAPPEDWINDOW));
    const OwnedWindow disabled(makeWindow(L"disabled", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_DISABLED));
    ASSERT_TRUE(owned && hidden && disabled);
    shell_.watched = {window_, owned.get(), hidden.get(), disabled.get()};
    const std::vector<bool> before = {true, true, true, false};
    ASSERT_EQ(before, enabledNow());

    struct Case {
        const char* what;
        ShellCopyOutcome outcome;
    };
    for (const Case& c : {Case{"copied", {0, false}}, Case{"cancelled at the replace question", {1223, true}},
                          Case{"the source missing", {0x402, false}}}) {
        shell_.outcome = c.outcome;
        shell_.calls = 0;
        shell_.enabledWhileCopying.clear();
        runCommand(Command::backup, target());
        ASSERT_EQ(1, shell_.calls) << c.what;
        EXPECT_EQ((std::vector<bool>{false, true, true, false}), shell_.enabledWhileCopying) << c.what;
        EXPECT_EQ(before, enabledNow()) << c.what;
    }
}

// The shell's dialog takes the foreground; once it is gone, the window that was active and in
// the foreground before the click is so again, where it still is a window.
TEST_F(BackupWindowsTest, TheWindowInFrontBeforeIsInFrontAgain) {
    const OwnedWindow other(makeWindow(L"another window of the program", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    ASSERT_TRUE(other);
    shell_.watched = {window_, other.get()};
    for (HWND front : {window_, other.get()}) {
        ASSERT_TRUE(bringToFront(front));
        shell_.frontWhileCopying = nullptr;
        runCommand(Command::backup, target());
        ASSERT_NE(nullptr, shell_.frontWhileCopying) << "the shell's dialog never had the foreground";
        EXPECT_EQ(front, GetForegroundWindow()) << "expected " << front << " in the foreground, got "
                                                << GetForegroundWindow();
        EXPECT_EQ(front, GetActiveWindow()) << "expected " << front << " active, got " << GetActiveWindow();
    }

    // Gone while the shell copied: the others get their state back all the same.
    HWND gone = makeWindow(L"a window that goes", WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    ASSERT_TRUE(bringToFront(gone));
    shell_.goesMeanwhile = gone;
    runCommand(Command::backup, target());
    ASSERT_FALSE(IsWindow(gone));
    EXPECT_EQ((std::vector<bool>{true, true}), enabledNow());
}

}  // namespace
}  // namespace kelvane
