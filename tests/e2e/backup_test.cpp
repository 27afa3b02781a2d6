// Backup seen from outside: the hosts file copied beside the program by the shell, which asks
// before it replaces an old backup.
#include "command_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane::e2e {
namespace {

// Fixture for Backup, whose question comes from the shell and not from the main window.
class BackupTest : public CommandTest {
protected:
    // The path of the backup in the fixture's folder.
    std::wstring backupPath() { return folder_.file(kBackupName); }

    // Clicks Backup and waits for the shell's question, which has no owner.
    HWND clickForShellDialog() {
        if (!click(c_.backup)) return nullptr;
        // The dialog is looked up by the program's process id, because dialogsOwnedBy(window_)
        // would never list it.
        return waitForProcessDialog(program_.id(), kSmallCommandMs);
    }

    // After the shell's copy, the main window must be enabled again, in the foreground and active;
    // each check waits up to kWindowStateMs, because this happens only after the shell's dialog
    // has gone.
    void expectWindowRestored() {
        EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs))
            << "the window stays disabled after the copy";
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window_; }, kWindowStateMs))
            << "expected the main window in the foreground, got " << GetForegroundWindow();
        EXPECT_EQ(window_, activeOf(window_));
    }
};

TEST_F(BackupTest, CopiesTheHostsFileBesideTheProgram) {
    // Bytes beyond ASCII and no final line end, so that a copy that converted the text would show
    // up as a difference.
    const std::string hosts = "127.0.0.1 backed up\r\n\x81\xFF";
    putHostsFile(hosts);
    // With no old backup the shell asks nothing, so the click can return.
    ASSERT_FALSE(fileExists(backupPath()));
    ASSERT_TRUE(clickAndFinish(c_.backup));
    EXPECT_EQ(printable(hosts), printable(readFile(backupPath())));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "Backup shows no message of its own";
}

// what names the case in messages and in test names, button is the id pressed on the shell's
// question, and replaced tells whether the backup then holds the new hosts bytes.
struct ReplaceAnswer {
    const char* what;
    int button;
    bool replaced;
};

class BackupReplaceTest : public BackupTest, public ::testing::WithParamInterface<ReplaceAnswer> {};

TEST_P(BackupReplaceTest, AsksBeforeReplacingAnOldBackup) {
    const ReplaceAnswer& ra = GetParam();
    const std::string hosts = "127.0.0.1 new\r\n";
    const std::string old = "127.0.0.1 old backup\r\n";
    putHostsFile(hosts);
    ASSERT_TRUE(writeFile(backupPath(), old));
    // The window is brought to the front first, so that expectWindowRestored checks for a return
    // to the foreground.
    ASSERT_TRUE(bringToFront(window_));

    HWND question = clickForShellDialog();
    ASSERT_NE(nullptr, question) << "the shell did not ask before replacing Host_Bak";
    // Checked while the question is still up, before it is answered.
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the main window must be disabled during the copy";
    ASSERT_TRUE(answerDialog(question, ra.button)) << ra.what;

    // Yes leaves the new hosts bytes in the backup; No keeps the old ones.
    const std::string expected = ra.replaced ? hosts : old;
    EXPECT_EQ(printable(expected),
              printable(eventually([&] { return readFile(backupPath()); }, std::optional<std::string>(expected),
                                   kSmallCommandMs)))
        << ra.what;
    expectWindowRestored();
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "Backup shows no message of its own";
}

INSTANTIATE_TEST_SUITE_P(Answers, BackupReplaceTest,
                         ::testing::Values(ReplaceAnswer{"yes", IDYES, true},
                                           ReplaceAnswer{"no", IDNO, false}),
                         [](const auto& info) { return test::caseName(info.param.what); });

// With no hosts file, the shell has nothing to copy.
TEST_F(BackupTest, OfAMissingHostsFileMakesNoBackup) {
    ASSERT_TRUE(DeleteFileW(hostsPath_.c_str()));
    // Wine's shell fails at once without a dialog of its own; Windows shows its error first.
    if (!clickAndFinish(c_.backup, kInstantCommandMs)) {
        HWND error = waitForProcessDialog(program_.id());
        ASSERT_NE(nullptr, error) << "Backup neither returned nor showed the shell's error";
        // Posted, not sent, so the test does not block on the shell's dialog.
        PostMessageW(error, WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(fileExists(backupPath()));
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "Backup shows no message of its own";
}

}  // namespace
}  // namespace kelvane::e2e
