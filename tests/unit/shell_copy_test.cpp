#include "fake_platform.h"

#include "hosts/hosts_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace std::string_literals;
using fake::FakePlatform;

std::vector<bool> enabledNow(const FakePlatform& platform) {
    std::vector<bool> enabled;
    for (const fake::Window& window : platform.windows) enabled.push_back(window.enabled);
    return enabled;
}

TEST(ShellCopy, AnEmptySourceGivesZeroAndTouchesNothing) {
    FakePlatform platform;
    platform.windows = {fake::Window{}};
    platform.active = platform.foreground = FakePlatform::windowHandle(0);
    EXPECT_EQ(0, shellCopy(L"D:\\Host_Bak", Path()));
    EXPECT_EQ(0, platform.shellCalls);
    EXPECT_EQ(std::vector<bool>{true}, enabledNow(platform));
    EXPECT_EQ(FakePlatform::windowHandle(0), platform.active);
    EXPECT_EQ(FakePlatform::windowHandle(0), platform.foreground);
}

TEST(ShellCopy, HandsTheShellDoubleZeroTerminatedLists) {
    FakePlatform platform;
    EXPECT_EQ(1, shellCopy(L"D:\\\u4E2D\\Host_Bak", L"C:\\a"));
    EXPECT_EQ(1, platform.shellCalls);
    EXPECT_EQ(L"C:\\a\0\0"s, platform.shellSources);
    EXPECT_EQ(L"D:\\\u4E2D\\Host_Bak\0\0"s, platform.shellDestinations);
}

// While the shell's dialogs run, clicks on the program's windows must do nothing; afterwards
// each window is as it was, and the program is back in front of the shell's dialog.
TEST(ShellCopy, DisablesTopLevelWindowsWhileTheShellRunsAndRestoresThem) {
    FakePlatform platform;
    const auto window = FakePlatform::windowHandle;
    platform.windows = {
        fake::Window{},                       // 1: the main window
        fake::Window{true, window(0), true},  // 2: has a parent, left alone
        fake::Window{false, nullptr, true},   // 3: no longer a window, left alone
        fake::Window{true, nullptr, false},   // 4: already disabled, and stays so
    };
    platform.active = window(0);
    platform.foreground = window(3);
    EXPECT_EQ(1, shellCopy(L"D:\\Host_Bak", L"C:\\hosts"));
    EXPECT_EQ((std::vector<bool>{false, true, true, false}), platform.enabledDuringShell);
    EXPECT_EQ((std::vector<bool>{true, true, true, false}), enabledNow(platform));
    EXPECT_EQ(window(3), platform.foreground);
    EXPECT_EQ(window(0), platform.active);
}

TEST(ShellCopy, WindowsThatAreGoneOrNoneAreNotRestoredToTheFront) {
    FakePlatform platform;
    platform.windows = {fake::Window{false, nullptr, true}};
    platform.active = FakePlatform::windowHandle(0);  // not a window any more
    platform.foreground = nullptr;
    EXPECT_EQ(1, shellCopy(L"D:\\Host_Bak", L"C:\\hosts"));
    EXPECT_EQ(std::vector<bool>{true}, platform.enabledDuringShell);
    EXPECT_EQ(std::vector<bool>{true}, enabledNow(platform));
    EXPECT_EQ(FakePlatform::shellDialog(), platform.foreground);
    EXPECT_EQ(FakePlatform::shellDialog(), platform.active);
}

TEST(ShellCopy, OneOnlyWhenTheShellFinishedWithNothingAborted) {
    struct Case {
        ShellCopyOutcome outcome;
        int expected;
    };
    const Case cases[] = {
        {{0, false}, 1},
        {{0, true}, 0},       // the user declined part of it
        {{1223, true}, 0},    // cancelled at the replace question
        {{0x402, false}, 0},  // the source is missing
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        platform.windows = {fake::Window{}};
        platform.shellOutcome = c.outcome;
        EXPECT_EQ(c.expected, shellCopy(L"D:\\Host_Bak", L"C:\\hosts"))
            << "status " << c.outcome.status << ", aborted " << c.outcome.aborted;
        EXPECT_TRUE(platform.windows[0].enabled) << "status " << c.outcome.status;
    }
}

}  // namespace
}  // namespace kelvane
