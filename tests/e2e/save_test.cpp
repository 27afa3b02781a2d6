// Save seen from outside: the box's bytes written as they are, a Save refused, another program's
// change asked about first, and a hosts file that is a link or has a second name.
#include "command_fixture.h"

#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane::e2e {
namespace {

TEST_F(CommandTest, SaveWritesExactlyTheBoxBytesAndReportsSuccess) {
    const std::wstring text = L"# mine\r\n127.0.0.1\tlocalhost\r\n\r\n0.0.0.0 ads.example";
    ASSERT_TRUE(setEditText(c_.hostBox, text));
    HWND box = clickForMessage(c_.save);
    ASSERT_NE(nullptr, box) << "no message after Save";
    const MessageBoxContent content = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
    EXPECT_EQ(std::wstring(kSavedMessage), content.text);
    EXPECT_FALSE(content.hasIcon) << "the success message has no icon";
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the message must be modal";
    ASSERT_TRUE(answerDialog(box, IDOK));
    // No line end added, no byte-order mark, no conversion.
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(hostsPath_)));
}

TEST_F(CommandTest, SaveOfAnEmptyBoxWritesAnEmptyFile) {
    putHostsFile("127.0.0.1 old\r\n");
    ASSERT_TRUE(setEditText(c_.hostBox, L""));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_EQ(printable(std::string()), printable(readFile(hostsPath_)));
}

enum class Obstacle { readOnly, heldOpen };

class SaveRefusedTest : public CommandTest, public ::testing::WithParamInterface<Obstacle> {};

TEST_P(SaveRefusedTest, ReportsFailureAndKeepsTheFile) {
    const std::string before = "127.0.0.1 keep me\r\n";
    putHostsFile(before);
    std::optional<FileHold> hold;
    if (GetParam() == Obstacle::readOnly) {
        ASSERT_TRUE(SetFileAttributesW(hostsPath_.c_str(), FILE_ATTRIBUTE_READONLY));
    } else {
        // This test's own process is "another process" to the program.
        hold.emplace(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(hold->began());
    }
    ASSERT_TRUE(setEditText(c_.hostBox, L"0.0.0.0 replaced"));
    HWND box = clickForMessage(c_.save);
    hold.reset();
    ASSERT_NE(nullptr, box) << "no message after a refused Save";
    const MessageBoxContent content = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
    EXPECT_EQ(std::wstring(kNotSavedMessage), content.text);
    EXPECT_EQ(IDI_ERROR, messageBoxIcon(box));
    answerDialog(box, IDOK);
    SetFileAttributesW(hostsPath_.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(printable(before), printable(readFile(hostsPath_)));
}

INSTANTIATE_TEST_SUITE_P(Obstacles, SaveRefusedTest,
                         ::testing::Values(Obstacle::readOnly, Obstacle::heldOpen),
                         [](const auto& info) {
                             return info.param == Obstacle::readOnly ? "ReadOnly" : "HeldOpen";
                         });

struct RoundTrip {
    const char* what;
    std::string file;
};

class RoundTripTest : public CommandTest, public ::testing::WithParamInterface<RoundTrip> {};

// The file is written over meanwhile; the user, asked, saves all the same.
TEST_P(RoundTripTest, ReadThenSaveGivesBackTheSameBytes) {
    const RoundTrip& rt = GetParam();
    putHostsFile(rt.file);
    ASSERT_TRUE(clickAndFinish(c_.read));
    putHostsFile("overwritten meanwhile");
    HWND question = clickForMessage(c_.save);
    ASSERT_NE(nullptr, question) << rt.what;
    ASSERT_EQ(narrow(kChangedElsewhereQuestion), narrow(readMessageBox(question).text)) << rt.what;
    ASSERT_EQ(std::wstring(kSavedMessage), answerYes(question)) << rt.what;
    EXPECT_EQ(printable(rt.file), printable(readFile(hostsPath_))) << rt.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, RoundTripTest,
    ::testing::Values(
        RoundTrip{"UTF-8 with Chinese comments",
                  "# \xE6\x9C\xAC\xE6\x9C\xBA\xE5\x9F\x9F\xE5\x90\x8D\r\n"
                  "127.0.0.1 localhost # \xE4\xB8\xAD x\r\n::1 localhost"},
        RoundTrip{"GBK with Chinese comments",
                  "# \xB1\xBE\xBB\xFA\r\n127.0.0.1 localhost # \xD6\xD0\xCE\xC4\r\n"},
        RoundTrip{"bytes invalid in the code page",
                  "a\x80\x81\x8D\x8F\x90\x9D\xA0\xFE\xFF x\r\n\x81\r\n\xFF\x30 \x81"}));

// ---- Another program's change

// Another program (this test) changes the hosts file while the program is open. Save asks
// before it writes over the change, and only once it holds the file no longer.
class ChangedElsewhereTest : public CommandTest {
protected:
    const std::string kRead = "127.0.0.1\tlocalhost\r\n";
    const std::string kChanged = kRead + "0.0.0.0 added.by.another.example\r\n";
    const std::wstring kMine = L"# mine\r\n0.0.0.0 mine.example";

    void readThenChange() {
        putHostsFile(kRead);
        ASSERT_TRUE(clickAndFinish(c_.read));
        putHostsFile(kChanged);
        ASSERT_TRUE(setEditText(c_.hostBox, kMine));
    }

    // The question as the user meets it, while the file stays as the other program left it
    // and free for it to open.
    void expectQuestion(HWND box, const std::optional<std::string>& file,
                        const wchar_t* question = kChangedElsewhereQuestion) {
        ASSERT_NE(nullptr, box) << "no question, no message";
        const MessageBoxContent content = readMessageBox(box);
        EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
        EXPECT_EQ(narrow(question), narrow(content.text));
        EXPECT_EQ(IDI_WARNING, messageBoxIcon(box));
        EXPECT_NE(nullptr, GetDlgItem(box, IDYES));
        EXPECT_NE(nullptr, GetDlgItem(box, IDNO));
        EXPECT_EQ(nullptr, GetDlgItem(box, IDOK));
        EXPECT_EQ(BS_DEFPUSHBUTTON, style(GetDlgItem(box, IDNO)) & 0x0F) << "No must be the default";
        EXPECT_EQ(GetDlgItem(box, IDNO), focusOf(box)) << "No must have the focus";
        EXPECT_FALSE(IsWindowEnabled(window_)) << "the question must be modal";
        EXPECT_EQ(printable(file), printable(readFile(hostsPath_)));
        if (file) {
            FileHold other(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
            EXPECT_TRUE(other.began()) << "the program holds the file while it asks";
        }
    }

    // Answers No: nothing more is shown, and the file is as it was.
    void answerNo(HWND box, const std::string& file) {
        ASSERT_TRUE(answerDialog(box, IDNO));
        ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
        ASSERT_TRUE(waitUntilDrawn(window_));
        EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "No reported something";
        EXPECT_EQ(printable(file), printable(readFile(hostsPath_)));
    }

};

TEST_F(ChangedElsewhereTest, SaveAsksAndNoKeepsTheOtherProgramsChange) {
    readThenChange();
    HWND question = clickForMessage(c_.save);
    expectQuestion(question, kChanged);
    answerNo(question, kChanged);
    // Asked again at the next Save: the file still differs from what was read.
    question = clickForMessage(c_.save);
    expectQuestion(question, kChanged);
    answerNo(question, kChanged);
}

TEST_F(ChangedElsewhereTest, YesWritesTheBoxAndTheWindowsOwnSaveIsNotAskedAbout) {
    readThenChange();
    HWND question = clickForMessage(c_.save);
    expectQuestion(question, kChanged);
    ASSERT_EQ(std::wstring(kSavedMessage), answerYes(question));
    EXPECT_EQ(printable(ansiBytes(kMine)), printable(readFile(hostsPath_)));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << "asked after its own Save";
}

// A second change while the question is up is a change the user was not asked about.
TEST_F(ChangedElsewhereTest, AChangeWhileAskedIsAskedAboutAgain) {
    readThenChange();
    HWND question = clickForMessage(c_.save);
    expectQuestion(question, kChanged);
    const std::string again = kChanged + "0.0.0.0 again.example\r\n";
    putHostsFile(again);
    ASSERT_TRUE(answerDialog(question, IDYES));
    question = waitForDialog(window_, kSmallCommandMs);
    expectQuestion(question, again);
    EXPECT_EQ(std::wstring(kSavedMessage), answerYes(question));
    EXPECT_EQ(printable(ansiBytes(kMine)), printable(readFile(hostsPath_)));
}

TEST_F(ChangedElsewhereTest, NoQuestionWhenTheFileIsAsReadOrNothingWasReadOrReadAgain) {
    // Nothing read since the start.
    putHostsFile(kChanged);
    ASSERT_TRUE(setEditText(c_.hostBox, kMine));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << "nothing was read";
    // Read, nothing changed.
    putHostsFile(kRead);
    ASSERT_TRUE(clickAndFinish(c_.read));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << "the file as read";
    // A change, then a Read that saw it.
    putHostsFile(kChanged);
    ASSERT_TRUE(clickAndFinish(c_.read));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << "read again";
    EXPECT_EQ(printable(kChanged), printable(readFile(hostsPath_)));
}

TEST_F(ChangedElsewhereTest, RemovedOrCreatedSinceReadIsAChange) {
    putHostsFile(kRead);
    ASSERT_TRUE(clickAndFinish(c_.read));
    ASSERT_TRUE(DeleteFileW(hostsPath_.c_str()));
    HWND question = clickForMessage(c_.save);
    expectQuestion(question, std::nullopt);
    ASSERT_TRUE(answerDialog(question, IDNO));
    ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    EXPECT_FALSE(fileExists(hostsPath_)) << "No made a file";

    // Read of no file, then another program makes one.
    ASSERT_TRUE(clickAndFinish(c_.read));
    putHostsFile(kChanged);
    question = clickForMessage(c_.save);
    expectQuestion(question, kChanged);
    answerNo(question, kChanged);
}

// A Read that could not read the file showed nothing of it: whatever the file holds, Save asks,
// saying so.
TEST_F(ChangedElsewhereTest, AfterAReadThatCouldNotReadTheFileSaveAsks) {
    putHostsFile(kRead);
    {
        FileHold hold(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(hold.began());
        HWND warning = clickForMessage(c_.read);
        ASSERT_NE(nullptr, warning);
        ASSERT_TRUE(answerDialog(warning, IDOK));
        ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    }
    HWND question = clickForMessage(c_.save);
    expectQuestion(question, kRead, kUnreadFileQuestion);
    answerNo(question, kRead);
}

// ---- A hosts file that is a link

// The hosts path a symbolic link to a file in another folder (a synced or managed one), as
// `mklink` makes it on Windows. The test makes it from the Linux side, which Wine shows as the
// file it names.
class LinkedHostsTest : public CommandTest {
protected:
    void SetUp() override {
        if (!underWine()) {
            GTEST_SKIP() << "Windows makes symbolic links only with a privilege (mklink); the link "
                            "is made from the Linux side under Wine";
        }
        CommandTest::SetUp();
        if (HasFatalFailure()) return;
        realFolder_ = folder_.file(L"synced");
        realFile_ = realFolder_ + L"\\hosts";
        ASSERT_TRUE(CreateDirectoryW(realFolder_.c_str(), nullptr));
        ASSERT_TRUE(writeFile(realFile_, kLinkedOld));
        linked_ = makeUnixSymlink(hostsPath_, realFile_);
        ASSERT_TRUE(linked_) << "the hosts path did not become a link";
    }

    void TearDown() override {
        CommandTest::TearDown();
        // The link goes, not the file it names; the kept hosts file then comes back into it.
        if (linked_) {
            EXPECT_TRUE(replaceWithPlainFile(hostsPath_));
        }
    }

    const std::string kLinkedOld = "# kept elsewhere\r\n127.0.0.1\tlocalhost\r\n";
    std::wstring realFolder_;
    std::wstring realFile_;
    bool linked_ = false;
};

TEST_F(LinkedHostsTest, ReadShowsTheLinkedFile) {
    ASSERT_TRUE(clickAndFinish(c_.read));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty());
    EXPECT_EQ(printable(kLinkedOld), printable(boxBytes(c_.hostBox)));
}

TEST_F(LinkedHostsTest, SaveReplacesTheLinkedFileAndKeepsTheLink) {
    const std::wstring text = L"# edited through the link\r\n0.0.0.0 ads.example";
    ASSERT_TRUE(setEditText(c_.hostBox, text));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_TRUE(sameFile(hostsPath_, realFile_)) << "the hosts path is no longer a link to the file";
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(realFile_)));
    EXPECT_TRUE(filesStartingWith(realFolder_, kSaveTempPrefix).empty());
    EXPECT_TRUE(filesStartingWith(folderOf(hostsPath_), kSaveTempPrefix).empty());
}

// A hosts file with a second name (a hard link): a rename would give the hosts path a new file
// and leave the other name with the old bytes. Save writes the file over instead.
TEST_F(CommandTest, SaveOfAHostsFileWithTwoNamesChangesBoth) {
    putHostsFile("127.0.0.1 old\r\n# a longer old file than the new one\r\n");
    const std::wstring secondName = folder_.file(L"hosts-second-name");
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hostsPath_.c_str(), nullptr))
        << "error " << GetLastError();
    ASSERT_EQ(2u, namesOf(hostsPath_));
    const std::wstring text = L"0.0.0.0 both.example";
    ASSERT_TRUE(setEditText(c_.hostBox, text));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(hostsPath_)));
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(secondName)));
    EXPECT_EQ(2u, namesOf(hostsPath_)) << "the hosts file lost its second name";
    EXPECT_TRUE(sameFile(hostsPath_, secondName));
    EXPECT_TRUE(filesStartingWith(folderOf(hostsPath_), kSaveTempPrefix).empty());
}

}  // namespace
}  // namespace kelvane::e2e
