// The eight buttons seen from outside: a real kelvane.exe per test works on the prefix's real
// hosts file, and the test checks that file byte for byte.
#include "program_test.h"

#include "hosts/journal_format.h"
#include "tests/previous_journal.h"
#include "tests/support/answer_watch.h"
#include "tests/support/hosts_lines.h"
#include "tests/support/owned.h"
#include "tests/support/registry_value.h"
#include "tests/support/stopwatch.h"
#include "tests/support/text.h"

#include "recorded_browser.h"
#include "unreachable_shell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

// A box's first text, as the program starts.
std::wstring firstText(HWND MainWindowControls::*box) { return expectedControl(box).text; }

// What Add appends to the large box with the small boxes as they start.
const std::wstring kFirstEntry = L"\r\n" + firstText(&MainWindowControls::addressBox) + L"\t" +
                                 firstText(&MainWindowControls::nameBox);

// The stock template's bytes, as Initialize puts them in the box: the tests' one golden copy.
const std::string& goldenTemplate() {
    static const std::string golden =
        readFile(buildPathOnWindows(KELVANE_GOLDEN_DIR "/hosts_template")).value_or("<no golden copy>");
    return golden;
}

class CommandTest : public HostsFileTest {
protected:
    // Clicks and waits until the command has returned; false when it did not return in time,
    // which is what a message box or dialog it left up looks like.
    bool clickAndFinish(HWND button, DWORD timeoutMs = kSmallCommandMs) {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
    }

    // Clicks and waits for the message box that the command shows.
    HWND clickForMessage(HWND button) {
        if (!click(button)) return nullptr;
        return waitForDialog(window_, kSmallCommandMs);
    }

    // Answers a question Yes and the message that follows OK, and gives that message's text.
    std::wstring answerYes(HWND question) {
        if (!answerDialog(question, IDYES)) return L"<not answered>";
        HWND next = waitForDialog(window_, kSmallCommandMs);
        if (!next) return L"<no message>";
        const std::wstring text = readMessageBox(next).text;
        answerDialog(next, IDOK);
        return text;
    }

    std::string boxBytes(HWND box) { return ansiBytes(boxText(box)); }

    const MainWindowControls& c_ = controls_;
};

// ---- Read

struct ReadCase {
    const char* what;
    std::string file;  // "" with missing: no hosts file at all
    bool missing;
    std::string expectedBox;
};

class ReadTest : public CommandTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ReadTest, ShowsTheFileBytesWithoutAMessage) {
    const ReadCase& rc = GetParam();
    if (rc.missing) {
        ASSERT_TRUE(DeleteFileW(hostsPath_.c_str()));
    } else {
        putHostsFile(rc.file);
    }
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));
    ASSERT_TRUE(clickAndFinish(c_.read)) << rc.what << ": Read did not return (a message box?)";
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << rc.what;
    EXPECT_EQ(printable(rc.expectedBox), printable(boxBytes(c_.hostBox))) << rc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReadTest,
    ::testing::Values(
        ReadCase{"plain", "127.0.0.1\tlocalhost\r\n# end", false, "127.0.0.1\tlocalhost\r\n# end"},
        ReadCase{"bare LF and no final line end", "a\nb\n\nc", false, "a\nb\n\nc"},
        ReadCase{"UTF-8 with a byte-order mark and Chinese",
                 "\xEF\xBB\xBF# \xE4\xB8\xAD\xE6\x96\x87 x\r\n", false,
                 "\xEF\xBB\xBF# \xE4\xB8\xAD\xE6\x96\x87 x\r\n"},
        ReadCase{"missing file", "", true, ""},
        ReadCase{"0-byte file", "", false, ""}));

TEST_F(CommandTest, ReadOfAFileWithAZeroByteShowsThePartBeforeItAndWarns) {
    putHostsFile(std::string("127.0.0.1 a\r\n\0tail after the zero", 34));
    HWND box = clickForMessage(c_.read);
    ASSERT_NE(nullptr, box) << "no warning after reading a file with a zero byte";
    const MessageBoxContent content = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
    EXPECT_EQ(std::wstring(kZeroByteWarning), content.text);
    EXPECT_EQ(IDI_WARNING, messageBoxIcon(box));
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the warning must be modal";
    EXPECT_EQ(L"127.0.0.1 a\r\n", boxText(c_.hostBox));
    ASSERT_TRUE(answerDialog(box, IDOK));
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));

    // Saving now keeps only the part that was shown.
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_EQ(printable(std::string("127.0.0.1 a\r\n")), printable(readFile(hostsPath_)));
}

TEST_F(CommandTest, ReadOfAFileThatStartsWithAZeroByteLeavesTheBoxEmptyAndWarns) {
    putHostsFile(std::string("\0\x31\0\x32", 4));  // "12" in UTF-16LE, as another tool might save it
    HWND box = clickForMessage(c_.read);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(std::wstring(kZeroByteWarning), readMessageBox(box).text);
    EXPECT_EQ(L"", boxText(c_.hostBox));
    answerDialog(box, IDOK);
}

// ---- Read while another program holds the hosts file

struct HoldCase {
    const char* what;
    DWORD access;
    DWORD share;
    DWORD holdMs;
};

class ReadHeldTest : public CommandTest, public ::testing::WithParamInterface<HoldCase> {};

// A scanner, a backup tool or a firewall holding the file at the moment of the click is waited
// out, and the box shows the whole file.
TEST_P(ReadHeldTest, ShowsTheWholeFileOnceTheHoldEnds) {
    const HoldCase& hc = GetParam();
    const std::string file = "127.0.0.1\tlocalhost\r\n0.0.0.0 held.example\r\n";
    putHostsFile(file);
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));
    FileHold hold(hostsPath_, hc.access, hc.share, hc.holdMs);
    ASSERT_TRUE(hold.began()) << hc.what;
    const double start = test::nowMs();
    ASSERT_TRUE(clickAndFinish(c_.read)) << hc.what << ": Read did not return (a message box?)";
    const double took = test::nowMs() - start;
    std::printf("Read under a hold of %s: returned after %.0f ms\n", hc.what, took);
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << hc.what;
    EXPECT_EQ(printable(file), printable(boxBytes(c_.hostBox))) << hc.what;
}

INSTANTIATE_TEST_SUITE_P(
    Holds, ReadHeldTest,
    ::testing::Values(HoldCase{"no sharing, 150 ms", GENERIC_READ | GENERIC_WRITE, 0, 150},
                      HoldCase{"no sharing, 400 ms", GENERIC_READ | GENERIC_WRITE, 0, 400},
                      HoldCase{"a writer sharing reading and writing, 400 ms", GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, 400}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Held for good: an empty box could pass for an empty hosts file, and a Save would then replace
// the file with nothing. Read says so instead, within the waits.
TEST_F(CommandTest, ReadOfAFileHeldForGoodWarnsAndLeavesTheFile) {
    const std::string file = "127.0.0.1\tlocalhost\r\n0.0.0.0 blocked.example\r\n";
    putHostsFile(file);
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));
    FileHold hold(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(hold.began());
    const double start = test::nowMs();
    ASSERT_TRUE(click(c_.read));
    HWND box = waitForDialog(window_, kSmallCommandMs);
    const double took = test::nowMs() - start;
    ASSERT_NE(nullptr, box) << "no warning after reading a file held for good";
    std::printf("Read of a file held for good: the warning came after %.0f ms\n", took);
    EXPECT_LT(took, kHeldFileAnswerMs)
        << "expected the warning within " << kHeldFileAnswerMs << " ms, got it after " << took << " ms";
    const MessageBoxContent content = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), content.caption);
    // The code of a sharing violation.
    EXPECT_EQ(narrow(readWarning(kHeldFileCause, ERROR_SHARING_VIOLATION)), narrow(content.text));
    EXPECT_EQ(IDI_WARNING, messageBoxIcon(box));
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the warning must be modal";
    EXPECT_EQ(L"", boxText(c_.hostBox)) << "the box must not look like the file";
    ASSERT_TRUE(answerDialog(box, IDOK));
    hold.release();
    EXPECT_EQ(printable(file), printable(readFile(hostsPath_)));
}

// A hosts file of 400 MB, as a broken updater might leave: beyond what the 32-bit program can
// hold, it is refused before it is read, and the program goes on.
TEST_F(CommandTest, ReadOfAFileTooLargeToHoldWarnsAndTheProgramGoesOn) {
    {
        OwnedFileHandle file(CreateFileW(hostsPath_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file);
        LARGE_INTEGER size;
        size.QuadPart = 400ll << 20;
        ASSERT_TRUE(SetFilePointerEx(file.get(), size, nullptr, FILE_BEGIN) && SetEndOfFile(file.get()));
    }
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));
    HWND box = clickForMessage(c_.read);
    ASSERT_NE(nullptr, box) << "no warning for a file of 400 MB";
    EXPECT_EQ(narrow(readWarning(kTooLargeCause, 0)), narrow(readMessageBox(box).text));
    ASSERT_TRUE(answerDialog(box, IDOK));
    EXPECT_TRUE(program_.running());
    ASSERT_TRUE(clickAndFinish(c_.initialize));
    EXPECT_EQ(goldenTemplate().size(), boxBytes(c_.hostBox).size()) << "the program no longer works";
}

// ---- Save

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

// ---- A journal found beside the hosts file

// Another hand puts files beside the hosts file, a journal of a Save in place among them, as the
// program writes one (the store's own writer makes it), or as its previous version wrote one.
// The program runs as administrator: what the journal names or holds must not make it write
// anywhere but where its own cut-short Save explains, nor remove the only copy of a file's old
// bytes; and whatever it leaves, it says so, with the path.
class FoundJournalTest : public CommandTest {
protected:
    void TearDown() override {
        CommandTest::TearDown();
        for (const std::wstring& path : {journal_, lmhosts_, victim_}) DeleteFileW(path.c_str());
        for (const std::wstring& name : filesStartingWith(folder_, L"hosts.kelvane-")) {
            DeleteFileW((folder_ + L"\\" + name).c_str());
        }
    }

    // Which file the path names, as the file system says.
    FileIdentity identityOf(const std::wstring& path) {
        FileIdentity identity;
        const test::OwnedFileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (file && GetFileInformationByHandle(file.get(), &info)) {
            identity.volume = info.dwVolumeSerialNumber;
            identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        }
        return identity;
    }

    void putJournal(const std::wstring& name, const FileIdentity& identity, const std::string& oldBytes,
                    const std::string& newBytes) {
        ASSERT_TRUE(writeFile(journal_, journalHeader(name, identity, oldBytes, newBytes) + oldBytes));
    }

    // Where the program keeps these bytes beside the hosts file: named after their hash.
    std::wstring namedByHash(const wchar_t* prefix, const std::string& bytes, const wchar_t* suffix) {
        std::uint64_t hash = contentHash(bytes);
        std::wstring digits(16, L'0');
        for (int at = 15; at >= 0; --at, hash >>= 4) digits[at] = L"0123456789abcdef"[hash % 16];
        return folder_ + L"\\" + prefix + digits + suffix;
    }

    // Every file of the hosts folder with its bytes.
    std::map<std::wstring, std::optional<std::string>> folderFiles() {
        std::map<std::wstring, std::optional<std::string>> files;
        for (const std::wstring& name : listFolder(folder_)) files[name] = readFile(folder_ + L"\\" + name);
        return files;
    }

    // Clicks the button and answers the message it shows, which must begin with `prefix`, bear
    // the icon and end with the full path of a file: that file, as the message names it.
    std::wstring pathToldBy(HWND button, std::wstring_view prefix, LPCWSTR icon, const std::string& what) {
        HWND message = clickForMessage(button);
        if (!message) {
            ADD_FAILURE() << what << ": no message";
            return L"";
        }
        const std::wstring text = readMessageBox(message).text;
        EXPECT_EQ(icon, messageBoxIcon(message)) << what;
        answerDialog(message, IDOK);
        EXPECT_EQ(narrow(prefix), narrow(text.substr(0, prefix.size()))) << what;
        const std::wstring path = text.substr(std::min(prefix.size(), text.size()));
        EXPECT_TRUE(path.size() > 3 && path[1] == L':' && path[2] == L'\\')
            << what << ": the message does not end with a full path: " << narrow(path);
        return path;
    }

    const std::wstring folder_ = folderOf(hostsPath_);
    const std::wstring journal_ = folder_ + L"\\" + kSaveJournalName;
    const std::wstring lmhosts_ = folder_ + L"\\lmhosts";
    const std::wstring victim_ = L"C:\\kelvane-victim.txt";
    const std::string old_ = "127.0.0.1\tthe file before the cut-short Save\r\n# and a second line\r\n";
    const std::string new_ = "0.0.0.0 what the Save wrote\r\n";
};

TEST_F(FoundJournalTest, ANameOfAnyOtherFileWritesNothingAndReadShowsTheHostsFileAndSaysSo) {
    const std::string hosts = "127.0.0.1 the hosts file as it is\r\n";
    const std::wstring names[] = {L"..\\..\\..\\..\\kelvane-victim.txt", L"../../../../kelvane-victim.txt",
                                  L"lmhosts", L"hosts:stream", L"C:\\kelvane-victim.txt"};
    for (const std::wstring& name : names) {
        const std::string what = "a journal naming " + test::narrow(name);
        putHostsFile(hosts);
        ASSERT_TRUE(writeFile(lmhosts_, "the lmhosts file"));
        ASSERT_TRUE(writeFile(victim_, "the victim's own bytes"));
        putJournal(name, identityOf(hostsPath_), "planted bytes", "anything");
        const std::wstring named = pathToldBy(c_.read, kJournalInTheWayAtReadMessage, IDI_WARNING, what);
        EXPECT_TRUE(sameFile(named, journal_)) << what << ": the message names " << narrow(named);
        EXPECT_EQ(hosts, boxBytes(c_.hostBox)) << what;
        EXPECT_EQ(std::optional<std::string>("the victim's own bytes"), readFile(victim_)) << what;
        EXPECT_EQ(std::optional<std::string>("the lmhosts file"), readFile(lmhosts_)) << what;
        EXPECT_EQ(std::optional<std::string>(hosts), readFile(hostsPath_)) << what;
        EXPECT_TRUE(fileExists(journal_)) << what << ": a journal that is not ours was removed";
        EXPECT_TRUE(filesStartingWith(folder_, L"hosts.kelvane-").empty()) << what;
    }
}

// A hosts file of two names is written over in place, under a journal by that name: a journal
// for another file there stops the Save, which says where it is and what to do.
TEST_F(FoundJournalTest, AJournalNamingAnotherFileFailsASaveInPlaceThatNamesItsPath) {
    const std::string hosts = "127.0.0.1 the hosts file as it is\r\n";
    putHostsFile(hosts);
    const std::wstring secondName = ProgramTest::folder_.file(L"hosts-second-name");
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hostsPath_.c_str(), nullptr)) << "error " << GetLastError();
    const std::string planted = journalHeader(L"lmhosts", identityOf(hostsPath_), "planted bytes", "anything") +
                                "planted bytes";
    ASSERT_TRUE(writeFile(journal_, planted));
    const std::wstring atRead = pathToldBy(c_.read, kJournalInTheWayAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(atRead, journal_)) << "Read names " << narrow(atRead);

    ASSERT_TRUE(setEditText(c_.hostBox, L"0.0.0.0 mine"));
    const std::wstring atSave = pathToldBy(c_.save, kJournalInTheWayAtSaveMessage, IDI_ERROR, "Save");
    EXPECT_TRUE(sameFile(atSave, journal_)) << "Save names " << narrow(atSave);
    EXPECT_EQ(std::optional<std::string>(hosts), readFile(hostsPath_));
    EXPECT_EQ(std::optional<std::string>(hosts), readFile(secondName));
    EXPECT_EQ(std::optional<std::string>(planted), readFile(journal_));
    EXPECT_TRUE(sameFile(hostsPath_, secondName));
}

// What a Save in place killed in its write leaves, the new bytes over the old ones and the end
// not yet set: Read puts the old bytes back and says so.
TEST_F(FoundJournalTest, ACutShortSaveIsUndoneByReadWhichSaysSo) {
    putHostsFile(old_);
    putJournal(L"hosts", identityOf(hostsPath_), old_, new_);
    putHostsFile(new_ + old_.substr(new_.size()));
    HWND message = clickForMessage(c_.read);
    ASSERT_NE(nullptr, message) << "Read said nothing";
    const std::wstring text = readMessageBox(message).text;
    EXPECT_EQ(IDI_INFORMATION, messageBoxIcon(message));
    answerDialog(message, IDOK);
    EXPECT_EQ(std::wstring(kRestoredAtReadMessage), text);
    EXPECT_EQ(std::optional<std::string>(old_), readFile(hostsPath_));
    EXPECT_EQ(old_, boxBytes(c_.hostBox));
    EXPECT_FALSE(fileExists(journal_));
    // The window knows what the file holds now: Save asks nothing.
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
}

// The file changed by another program after the cut: Read leaves it, keeps the old bytes in a
// file of their own and says where.
TEST_F(FoundJournalTest, AChangeAfterTheCutIsLeftAndTheOldBytesKeptAside) {
    putHostsFile(old_);
    putJournal(L"hosts", identityOf(hostsPath_), old_, new_);
    const std::string theirs = "127.0.0.1 written by another program after the cut\r\n";
    putHostsFile(theirs);
    const std::wstring keptAside = namedByHash(kKeptAsidePrefix, old_, kKeptAsideSuffix);
    const std::wstring named = pathToldBy(c_.read, kKeptAsideAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(named, keptAside)) << "the message names " << narrow(named);
    EXPECT_EQ(std::optional<std::string>(theirs), readFile(hostsPath_));
    EXPECT_EQ(theirs, boxBytes(c_.hostBox));
    EXPECT_EQ(std::optional<std::string>(old_), readFile(keptAside));
    EXPECT_FALSE(fileExists(journal_));
}

// ---- The folder Windows reads its hosts file from

// The system folder, of which the hosts file is drivers\\etc\\hosts.
const std::wstring kSystemFolder = folderOf(folderOf(folderOf(hostsFilePath())));

// Windows' resolver reads `hosts` in the folder that DataBasePath names, a value that Wine's
// registry carries too. Each test sets it in the prefix; it comes back as it was when the test
// ends, however it ends (the keeper is made before the program starts and ends after it).
class ResolverFolderTest : public CommandTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(value_.kept()) << "cannot read DataBasePath as it is";
        CommandTest::SetUp();
    }

    // Waits for each message in turn, checks it as a warning of the window's own and answers
    // it; then Read has returned without another.
    void expectMessages(const char* what, const std::vector<std::wstring>& messages) {
        for (const std::wstring& expected : messages) {
            HWND box = waitForDialog(window_, kSmallCommandMs);
            ASSERT_NE(nullptr, box) << what << ": expected the message " << narrow(expected);
            const MessageBoxContent content = readMessageBox(box);
            EXPECT_EQ(narrow(expected), narrow(content.text)) << what;
            EXPECT_EQ(std::wstring(kMessageCaption), content.caption) << what;
            EXPECT_EQ(IDI_WARNING, messageBoxIcon(box)) << what;
            EXPECT_FALSE(IsWindowEnabled(window_)) << what << ": the message must be modal";
            ASSERT_TRUE(answerDialog(box, IDOK)) << what;
        }
        ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs)) << what;
        ASSERT_TRUE(waitUntilDrawn(window_)) << what;
        EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << what << ": Read said more";
    }

    KeptRegistryValue value_{L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"DataBasePath"};
};

struct ResolverCase {
    const char* what;
    DWORD type;  // REG_SZ or REG_EXPAND_SZ; 0: no such value
    std::wstring value;
    // The folder Windows then reads, expanded, where it is not the hosts file's; empty where it is.
    std::wstring elsewhere;
    bool zeroByte;  // the hosts file holds one, which Read warns of too
};

void PrintTo(const ResolverCase& c, std::ostream* out) { *out << c.what; }

const ResolverCase kResolverCases[] = {
    {"the folder through SystemRoot in capitals with a trailing backslash", REG_EXPAND_SZ,
     L"%SystemRoot%\\System32\\DRIVERS\\ETC\\", L"", false},
    {"the folder in the long path form", REG_SZ, L"\\\\?\\" + kSystemFolder + L"\\drivers\\etc", L"", false},
    {"no value", 0, L"", L"", false},
    {"an empty value", REG_SZ, L"", L"", false},
    {"another folder", REG_SZ, folderOf(kSystemFolder), folderOf(kSystemFolder), false},
    {"another folder through SystemDrive, after the zero byte's warning", REG_EXPAND_SZ,
     L"%SystemDrive%\\kelvane-elsewhere\\etc", kSystemFolder.substr(0, 2) + L"\\kelvane-elsewhere\\etc", true},
};

class ResolverFolderCaseTest : public ResolverFolderTest, public ::testing::WithParamInterface<ResolverCase> {};

// The box shows the hosts file as ever; where Windows reads another folder, Read says so last,
// naming it. Save still writes the hosts file, and nothing else: not the registry, not there.
TEST_P(ResolverFolderCaseTest, ReadShowsTheHostsFileAndNamesAnotherFolderWindowsReads) {
    const ResolverCase& rc = GetParam();
    const std::string file = rc.zeroByte ? std::string("127.0.0.1 a\r\n\0tail", 18) : "127.0.0.1 a\r\n# end";
    putHostsFile(file);
    ASSERT_TRUE(rc.type ? value_.setText(rc.type, rc.value) : value_.remove()) << rc.what;
    const std::optional<std::wstring> set = value_.text();
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));

    std::vector<std::wstring> messages;
    if (rc.zeroByte) messages.push_back(kZeroByteWarning);
    if (!rc.elsewhere.empty()) messages.push_back(resolverFolderWarning(rc.elsewhere));
    ASSERT_TRUE(click(c_.read));
    expectMessages(rc.what, messages);
    EXPECT_EQ(printable(file.substr(0, file.find('\0'))), printable(boxBytes(c_.hostBox))) << rc.what;
    if (rc.elsewhere.empty()) return;

    const std::wstring there = rc.elsewhere + L"\\hosts";
    const std::optional<std::string> thereBefore = readFile(there);
    const std::wstring text = L"0.0.0.0 saved.example";
    ASSERT_TRUE(setEditText(c_.hostBox, text));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << rc.what;
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(hostsPath_))) << rc.what;
    EXPECT_EQ(printable(thereBefore), printable(readFile(there))) << rc.what << ": Save wrote there";
    EXPECT_TRUE(set == value_.text()) << rc.what << ": the registry's value changed";
}

INSTANTIATE_TEST_SUITE_P(Values, ResolverFolderCaseTest, ::testing::ValuesIn(kResolverCases),
                         [](const auto& info) { return test::caseName(info.param.what); });

// A Read that cannot read the file says so first: that is about the box.
TEST_F(ResolverFolderTest, AfterAReadThatCannotReadTheFileSaysWhereWindowsReads) {
    putHostsFile("127.0.0.1 held\r\n");
    ASSERT_TRUE(value_.setText(REG_SZ, folderOf(kSystemFolder)));
    FileHold hold(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(hold.began());
    ASSERT_TRUE(click(c_.read));
    expectMessages("a file held for good",
                   {readWarning(kHeldFileCause, ERROR_SHARING_VIOLATION), resolverFolderWarning(folderOf(kSystemFolder))});
}

// A journal as the previous version of the program wrote it, beside the file its Save tore:
// this program cannot read it, so it writes nothing, removes nothing, renames the journal to a
// name of its own and says that the file may be torn and where the journal is.
TEST_F(FoundJournalTest, AJournalOfThePreviousFormatBesideATornFileIsKeptAndSaid) {
    const std::string torn = new_ + old_.substr(new_.size());
    putHostsFile(torn);
    const std::string journal = test::previousFormatJournal(L"hosts", old_, new_);
    ASSERT_TRUE(writeFile(journal_, journal));
    std::map<std::wstring, std::optional<std::string>> expected = folderFiles();
    const std::wstring aside = namedByHash(kSetAsidePrefix, journal, kSetAsideSuffix);
    expected.erase(kSaveJournalName);
    expected[aside.substr(folder_.size() + 1)] = journal;

    const std::wstring named = pathToldBy(c_.read, kSetAsideAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(named, aside)) << "the message names " << narrow(named);
    EXPECT_EQ(torn, boxBytes(c_.hostBox));
    EXPECT_TRUE(expected == folderFiles()) << "a file was written or removed";
    EXPECT_EQ(std::optional<std::string>(torn), readFile(hostsPath_));
    EXPECT_EQ(std::optional<std::string>(journal), readFile(aside));
}

// ---- Initialize, Clear

TEST_F(CommandTest, InitializeThenSaveWritesTheTemplate) {
    ASSERT_TRUE(clickAndFinish(c_.initialize));
    EXPECT_EQ(printable(goldenTemplate()), printable(boxBytes(c_.hostBox)));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_EQ(printable(goldenTemplate()), printable(readFile(hostsPath_)));
}

TEST_F(CommandTest, ClearEmptiesTheBoxAndLeavesTheFile) {
    putHostsFile("127.0.0.1 stays\r\n");
    ASSERT_TRUE(setEditText(c_.hostBox, L"something"));
    ASSERT_TRUE(clickAndFinish(c_.clear));
    EXPECT_EQ(L"", boxText(c_.hostBox));
    EXPECT_EQ(printable(std::string("127.0.0.1 stays\r\n")), printable(readFile(hostsPath_)));
}

// ---- Add

struct AddCase {
    const char* what;
    const wchar_t* before;
    const wchar_t* address;  // nullptr: the box's first text
    const wchar_t* name;
    int clicks;
    std::wstring after;
};

class AddTest : public CommandTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddTest, AppendsOneEntryLinePerClick) {
    const AddCase& ac = GetParam();
    ASSERT_TRUE(setEditText(c_.hostBox, ac.before));
    if (ac.address) {
        ASSERT_TRUE(setEditText(c_.addressBox, ac.address));
    }
    if (ac.name) {
        ASSERT_TRUE(setEditText(c_.nameBox, ac.name));
    }
    const std::wstring address = boxText(c_.addressBox);
    const std::wstring name = boxText(c_.nameBox);
    for (int i = 0; i < ac.clicks; ++i) ASSERT_TRUE(clickAndFinish(c_.add)) << ac.what;
    EXPECT_EQ(ac.after, boxText(c_.hostBox)) << ac.what;
    EXPECT_EQ(address, boxText(c_.addressBox)) << ac.what << ": the address box changed";
    EXPECT_EQ(name, boxText(c_.nameBox)) << ac.what << ": the name box changed";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AddTest,
    ::testing::Values(
        AddCase{"first texts into an empty box", L"", nullptr, nullptr, 1, kFirstEntry},
        AddCase{"twice", L"", nullptr, nullptr, 2, kFirstEntry + kFirstEntry},
        AddCase{"after a line end", L"# top\r\n", nullptr, nullptr, 1, L"# top\r\n" + kFirstEntry},
        AddCase{"exactly as typed", L"x", L" 10.0.0.1 ", L"a b.example ", 1,
                L"x\r\n 10.0.0.1 \ta b.example "},
        AddCase{"empty boxes", L"x", L"", L"", 1, L"x\r\n\t"}));

// ---- Add on a long list

// What the user can tell of the large box from outside: selection, view, undo state, modified
// flag, line count, and its pixels, the scroll bar's among them (Wine gives no scroll bar
// position across processes).
struct BoxView {
    DWORD selStart = 99;
    DWORD selEnd = 99;
    LRESULT firstVisible = -1;
    LRESULT canUndo = -1;
    LRESULT modified = -1;
    LRESULT lineCount = -1;
    std::vector<COLORREF> pixels;
};

// Long enough for a command on a list of a megabyte, under Wine on a loaded machine.
constexpr DWORD kLongListCommandMs = 120000;

LRESULT sent(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kLongListCommandMs, &result)) {
        return -1;
    }
    return static_cast<LRESULT>(result);
}

// About 1 MB of entries, so that the box has far more lines than it shows.
std::string longList() {
    return hostsLines(1024 * 1024, "0.0.0.0\tads%d.example.com\r\n", "# block list\r\n");
}

// Where two captures of the large box differ, for the failure message.
std::string differingPixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    const long width = expectedControl(&MainWindowControls::hostBox).rect.right -
                       expectedControl(&MainWindowControls::hostBox).rect.left;
    if (a.size() != b.size() || width <= 0) return "captures of different sizes";
    long count = 0, left = width, top = LONG_MAX, right = -1, bottom = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const long x = static_cast<long>(i) % width, y = static_cast<long>(i) / width;
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return std::to_string(count) + " pixels in x " + std::to_string(left) + ".." +
           std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
}

struct LongAddCase {
    const char* what;
    bool list;            // the list first, or nothing
    std::string ending;   // the file's last bytes
    const wchar_t* address;  // nullptr: the box's first text
    const wchar_t* name;
};

void PrintTo(const LongAddCase& c, std::ostream* out) { *out << c.what; }

class AddToALongListTest : public CommandTest, public ::testing::WithParamInterface<LongAddCase> {
protected:
    BoxView view() {
        BoxView v;
        sent(c_.hostBox, EM_GETSEL, reinterpret_cast<WPARAM>(&v.selStart),
             reinterpret_cast<LPARAM>(&v.selEnd));
        v.firstVisible = sent(c_.hostBox, EM_GETFIRSTVISIBLELINE);
        v.canUndo = sent(c_.hostBox, EM_CANUNDO);
        v.modified = sent(c_.hostBox, EM_GETMODIFY);
        v.lineCount = sent(c_.hostBox, EM_GETLINECOUNT);
        // Drawn afresh, frame and scroll bar too: a frame still to be drawn shows in no update
        // region that could be waited for.
        if (bringToFront(window_) &&
            RedrawWindow(c_.hostBox, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME) &&
            waitUntilDrawn(window_, kLongListCommandMs)) {
            v.pixels = settledScreenPixels(outerRect(c_.hostBox));
        }
        return v;
    }

    // Saves, answers the message and gives the file's bytes.
    std::optional<std::string> saved() {
        if (!saveAndAnswer()) return std::nullopt;
        return readFile(hostsPath_);
    }
};

TEST_P(AddToALongListTest, LeavesTheBoxAsReadingTheWholeTextDoes) {
    const LongAddCase& lc = GetParam();
    const std::string before = (lc.list ? longList() : std::string()) + lc.ending;
    if (lc.address) {
        ASSERT_TRUE(setEditText(c_.addressBox, lc.address));
    }
    if (lc.name) {
        ASSERT_TRUE(setEditText(c_.nameBox, lc.name));
    }
    // The new line: CR LF, the address, TAB, the name, in the code page's bytes.
    const std::string after =
        before + "\r\n" + boxBytes(c_.addressBox) + "\t" + boxBytes(c_.nameBox);

    putHostsFile(before);
    ASSERT_TRUE(clickAndFinish(c_.read, kLongListCommandMs));
    ASSERT_TRUE(editAsAUser(c_.hostBox, L"", kLongListCommandMs));
    if (lc.list) {
        ASSERT_TRUE(sent(c_.hostBox, EM_CANUNDO)) << "nothing to undo before Add";
        ASSERT_TRUE(sent(c_.hostBox, EM_GETMODIFY)) << "the box is not modified before Add";
        ASSERT_GT(sent(c_.hostBox, EM_GETFIRSTVISIBLELINE), 0) << "the view is at the top";
    }
    ASSERT_TRUE(clickAndFinish(c_.add, kLongListCommandMs)) << lc.what;
    const BoxView added = view();
    const std::optional<std::string> addedBytes = saved();

    // The oracle: the same text put into the box whole, by Read of a file that holds it.
    putHostsFile(after);
    ASSERT_TRUE(editAsAUser(c_.hostBox, L"", kLongListCommandMs));
    ASSERT_TRUE(clickAndFinish(c_.read, kLongListCommandMs));
    const BoxView read = view();
    const std::optional<std::string> readBytes = saved();

    ASSERT_TRUE(addedBytes && readBytes) << lc.what << ": Save showed no message";
    EXPECT_TRUE(*readBytes == after) << lc.what << ": Read then Save changed the bytes";
    EXPECT_TRUE(*addedBytes == after)
        << lc.what << ": expected " << after.size() << " bytes ending in "
        << printable(after.substr(after.size() > 40 ? after.size() - 40 : 0)) << ", got "
        << addedBytes->size() << " ending in "
        << printable(addedBytes->substr(addedBytes->size() > 40 ? addedBytes->size() - 40 : 0));
    EXPECT_EQ(read.selStart, added.selStart) << lc.what << ": selection start";
    EXPECT_EQ(read.selEnd, added.selEnd) << lc.what << ": selection end";
    EXPECT_EQ(0u, added.selStart) << lc.what;
    EXPECT_EQ(read.firstVisible, added.firstVisible) << lc.what << ": first visible line";
    EXPECT_EQ(read.canUndo, added.canUndo) << lc.what << ": undo";
    EXPECT_EQ(read.modified, added.modified) << lc.what << ": modified flag";
    EXPECT_EQ(read.lineCount, added.lineCount) << lc.what << ": lines";
    EXPECT_FALSE(added.pixels.empty()) << lc.what << ": the box could not be seen";
    EXPECT_TRUE(read.pixels == added.pixels)
        << lc.what << ": the box looks different, " << differingPixels(read.pixels, added.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AddToALongListTest,
    ::testing::Values(
        LongAddCase{"a lone lead byte", true, "# \x81", nullptr, nullptr},
        LongAddCase{"a byte that does not decode alone", true, "\xff", nullptr, nullptr},
        LongAddCase{"CR alone", true, "\r", nullptr, nullptr},
        LongAddCase{"an empty box", false, "", nullptr, nullptr},
        LongAddCase{"an empty address and name", true, "", L"", L""},
        LongAddCase{"a Chinese name", true, "# \xd6\xd0\r\n", L"10.0.0.1", L"\u4e2d\u6587.example"}),
    [](const auto& info) { return test::caseName(info.param.what); });

// ---- The pointer while a command works

// The program's cursors seen from outside. Under Wine every process loads the system cursors
// as handles of its own, which another process cannot read: the test learns the two handles the
// program shows between commands (the arrow over its buttons, the I-beam over its boxes) and
// tells the wait cursor by being neither of them. The pointer rests on the Read button, as after
// a click with the mouse; Wine may still hand the program a stale move over the large box now
// and then, so after a command either normal pointer is right, the wait cursor never.
class PointerTest : public CommandTest {
protected:
    // The cursor of the thread whose window is in the foreground.
    static HCURSOR programCursor() {
        CURSORINFO info{};
        info.cbSize = sizeof info;
        return GetCursorInfo(&info) ? info.hCursor : nullptr;
    }

    // The cursor the program sets for a control, as the system asks it when the pointer moves
    // onto it.
    static HCURSOR cursorSetFor(HWND control) {
        sent(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return programCursor();
    }

    void learnTheNormalPointers() {
        ASSERT_TRUE(bringToFront(window_));
        const RECT read = outerRect(c_.read);
        ASSERT_TRUE(SetCursorPos((read.left + read.right) / 2, (read.top + read.bottom) / 2));
        // A move of Wine's own between a question and the look spoils that look: ask again.
        ASSERT_TRUE(waitUntil([&] {
            arrow_ = cursorSetFor(c_.read);
            beam_ = cursorSetFor(c_.hostBox);
            return arrow_ != nullptr && beam_ != nullptr && arrow_ != beam_ &&
                   cursorSetFor(c_.read) == arrow_;
        }, kWindowStateMs)) << "no two cursors over a button and over the large box";
    }

    // Clicks and waits until the program shows a cursor other than its normal ones; true when
    // it did before the deadline.
    bool clickForWaitCursor(HWND button) {
        if (!click(button)) return false;
        return waitUntil([&] {
            busy_ = programCursor();
            return busy_ != nullptr && busy_ != arrow_ && busy_ != beam_;
        }, kLongListCommandMs, 1);
    }

    // Once the command has ended and the program has handled what came before, it shows one
    // of its normal pointers.
    void expectNormalPointerAfter(const char* what) {
        ASSERT_TRUE(waitUntilDrawn(window_, kLongListCommandMs));
        const HCURSOR now = programCursor();
        EXPECT_NE(busy_, now) << "the wait cursor stayed after " << what;
        EXPECT_TRUE(now == arrow_ || now == beam_)
            << "after " << what << ": expected the arrow (" << arrow_ << ") or the I-beam ("
            << beam_ << "), got " << now;
    }

    HCURSOR arrow_ = nullptr;
    HCURSOR beam_ = nullptr;
    HCURSOR busy_ = nullptr;
};

TEST_F(PointerTest, WaitCursorWhileALongReadRunsAndTheNormalPointerAfterItAndForSavesMessage) {
    putHostsFile(longList());
    learnTheNormalPointers();
    ASSERT_TRUE(clickForWaitCursor(c_.read)) << "no wait cursor while Read ran";
    // The window answers while the box fills: Read has ended once the box holds the list.
    const int listLength = static_cast<int>(longList().size());
    ASSERT_TRUE(waitUntil([&] { return textLength(c_.hostBox, kLongListCommandMs) == listLength; }, kLongListCommandMs));
    expectNormalPointerAfter("Read");

    HWND box = clickForMessage(c_.save);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(arrow_, programCursor()) << "Save's message is to be answered with the arrow";
    ASSERT_TRUE(answerDialog(box, IDOK));
    expectNormalPointerAfter("Save");
}

TEST_F(PointerTest, ReadsWarningIsAnsweredWithTheArrow) {
    putHostsFile(longList() + std::string("\0tail", 5));
    learnTheNormalPointers();
    ASSERT_TRUE(clickForWaitCursor(c_.read)) << "no wait cursor while Read ran";
    HWND warning = waitForDialog(window_, kLongListCommandMs);
    ASSERT_NE(nullptr, warning);
    EXPECT_EQ(arrow_, programCursor()) << "the warning is to be answered with the arrow";
    ASSERT_TRUE(answerDialog(warning, IDOK));
    expectNormalPointerAfter("Read");
}

// ---- Read of a long list: the window answers while the box fills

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
    ASSERT_TRUE(clickAndFinish(c_.read, kLongListCommandMs)) << "Read did not return";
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

// ---- Closing with edits that the hosts file does not hold

// A hosts file whose bytes pass through the box in both code pages: bytes that do not decode in
// 936 and are letters in 1252, a bare line feed and a bare carriage return.
const std::string kFileToClose = "127.0.0.1\tlocalhost\r\n# \x81\xFF caf\xE9\nbare\r# end";
// Typed at the end of the box, where the key that starts a new line gives CR LF.
const std::wstring kTyped = L"\r0.0.0.0\ttyped.example";
const std::string kTypedBytes = "\r\n0.0.0.0\ttyped.example";

class ClosingTest : public CommandTest {
public:
    void SetUp() override {
        CommandTest::SetUp();
        if (HasFatalFailure()) return;
        putHostsFile(kFileToClose);
    }

    // What a user may have done before closing.
    void add() { ASSERT_TRUE(clickAndFinish(c_.add)); }
    void initialize() { ASSERT_TRUE(clickAndFinish(c_.initialize)); }
    void read() { ASSERT_TRUE(clickAndFinish(c_.read)); }
    void readThenClear() {
        read();
        ASSERT_TRUE(clickAndFinish(c_.clear));
    }
    void readThenType() {
        read();
        ASSERT_TRUE(editAsAUser(c_.hostBox, kTyped, kAnswerMs));
    }
    // A character typed in the middle and deleted again: the box modified, its text the same.
    void readThenTypeAndDelete() {
        read();
        ASSERT_TRUE(editAsAUser(c_.hostBox, L"", kAnswerMs));
        ASSERT_NE(0, sent(c_.hostBox, EM_GETMODIFY)) << "nothing was typed";
    }
    // The box shows the part before the zero byte.
    void readUpToAZeroByte() {
        putHostsFile(kFileToClose + std::string("\0tail", 5));
        HWND warning = clickForMessage(c_.read);
        ASSERT_NE(nullptr, warning);
        ASSERT_TRUE(answerDialog(warning, IDOK));
    }
    // The edits go with the Read that could not read the file: the box is left empty.
    void typeThenReadAFileHeldForGood() {
        ASSERT_TRUE(editAsAUser(c_.hostBox, kTyped, kAnswerMs));
        FileHold hold(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(hold.began());
        HWND warning = clickForMessage(c_.read);
        ASSERT_NE(nullptr, warning);
        ASSERT_TRUE(answerDialog(warning, IDOK));
    }
    void typeThenSave() {
        ASSERT_TRUE(editAsAUser(c_.hostBox, kTyped, kAnswerMs));
        ASSERT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    }

protected:
    // Answers the question on closing, once it shows, with the button of this id.
    void answerTheQuestion(int button, const char* what) {
        HWND question = waitForDialog(window_, kSmallCommandMs);
        ASSERT_NE(nullptr, question) << what << ": no question";
        ASSERT_EQ(narrow(kUnsavedEditsQuestion), narrow(readMessageBox(question).text)) << what;
        ASSERT_TRUE(answerDialog(question, button)) << what;
    }

    // Answers Save's question whether to write over another program's change.
    void answerSavesQuestion(int button) {
        HWND question = waitForDialog(window_, kSmallCommandMs);
        ASSERT_NE(nullptr, question) << "Save did not ask";
        ASSERT_EQ(narrow(kChangedElsewhereQuestion), narrow(readMessageBox(question).text));
        ASSERT_TRUE(answerDialog(question, button));
    }

    void expectTheEndWithStatusZero(const char* what) {
        const std::optional<DWORD> status = program_.waitForExit(kEndAfterCloseMs);
        ASSERT_TRUE(status.has_value())
            << "still running after " << what
            << (dialogsOwnedBy(window_).empty() ? "" : ", with a message box up");
        EXPECT_EQ(0u, *status) << what;
    }
};

struct BeforeClosing {
    const char* what;
    void (ClosingTest::*done)();
    bool asks;
};

void PrintTo(const BeforeClosing& b, std::ostream* out) { *out << b.what; }

class ClosingAfterTest : public ClosingTest, public ::testing::WithParamInterface<BeforeClosing> {};

// The Close button asks only when the box holds other bytes than its last Read or Save left;
// No then ends the program without writing, as closing with nothing unsaved does.
TEST_P(ClosingAfterTest, AsksOnlyWithUnsavedEditsAndEndsWithoutWriting) {
    const BeforeClosing& bc = GetParam();
    ASSERT_NO_FATAL_FAILURE((this->*bc.done)());
    const std::optional<std::string> file = readFile(hostsPath_);
    const std::optional<unsigned long long> written = lastWritten(hostsPath_);
    ASSERT_TRUE(closeByTitleBar(window_));
    if (bc.asks) {
        ASSERT_NO_FATAL_FAILURE(answerTheQuestion(IDNO, bc.what));
    }
    ASSERT_NO_FATAL_FAILURE(expectTheEndWithStatusZero(bc.what));
    EXPECT_EQ(printable(file), printable(readFile(hostsPath_))) << bc.what;
    EXPECT_EQ(written, lastWritten(hostsPath_)) << bc.what << ": the hosts file was written";
}

INSTANTIATE_TEST_SUITE_P(
    Each, ClosingAfterTest,
    ::testing::Values(BeforeClosing{"Add", &ClosingTest::add, true},
                      BeforeClosing{"Initialize", &ClosingTest::initialize, true},
                      BeforeClosing{"a Read, then Clear", &ClosingTest::readThenClear, true},
                      BeforeClosing{"a Read, then typing", &ClosingTest::readThenType, true},
                      BeforeClosing{"a Read", &ClosingTest::read, false},
                      BeforeClosing{"a Read, then typing and deleting it", &ClosingTest::readThenTypeAndDelete, false},
                      BeforeClosing{"a Read up to a zero byte", &ClosingTest::readUpToAZeroByte, false},
                      BeforeClosing{"typing, then a Read that could not read the file",
                                    &ClosingTest::typeThenReadAFileHeldForGood, false},
                      BeforeClosing{"typing, then Save", &ClosingTest::typeThenSave, false}),
    [](const auto& info) { return test::caseName(info.param.what); });

// Yes saves as the Save button does, its message included, and the program ends once the file
// holds the box.
TEST_F(ClosingTest, TheTaskbarsCloseThenYesSavesTheBoxAndEnds) {
    ASSERT_NO_FATAL_FAILURE(readThenType());
    ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
    ASSERT_NO_FATAL_FAILURE(answerTheQuestion(IDYES, "the taskbar's close"));
    HWND message = waitForDialog(window_, kSmallCommandMs);
    ASSERT_NE(nullptr, message) << "Save said nothing";
    EXPECT_EQ(narrow(kSavedMessage), narrow(readMessageBox(message).text));
    ASSERT_TRUE(answerDialog(message, IDOK));
    ASSERT_NO_FATAL_FAILURE(expectTheEndWithStatusZero("Yes"));
    EXPECT_EQ(printable(kFileToClose + kTypedBytes), printable(readFile(hostsPath_)));
}

// Save asks before it writes over another program's change: No there keeps the window and its
// box; Yes the next time saves, and the program ends.
TEST_F(ClosingTest, YesEndsTheProgramOnlyOnceTheFileHoldsTheBox) {
    ASSERT_NO_FATAL_FAILURE(readThenType());
    const std::string other = "127.0.0.1\tanother-program.example\r\n";
    putHostsFile(other);
    const std::wstring box = boxText(c_.hostBox);

    ASSERT_TRUE(closeByTitleBar(window_));
    ASSERT_NO_FATAL_FAILURE(answerTheQuestion(IDYES, "the first close"));
    ASSERT_NO_FATAL_FAILURE(answerSavesQuestion(IDNO));
    ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    ASSERT_TRUE(waitUntilDrawn(window_));
    EXPECT_TRUE(program_.running()) << "ended with the box not saved";
    EXPECT_TRUE(dialogsOwnedBy(window_).empty());
    EXPECT_EQ(narrow(box), narrow(boxText(c_.hostBox)));
    EXPECT_EQ(printable(other), printable(readFile(hostsPath_)));

    ASSERT_TRUE(closeByTitleBar(window_));
    ASSERT_NO_FATAL_FAILURE(answerTheQuestion(IDYES, "the second close"));
    ASSERT_NO_FATAL_FAILURE(answerSavesQuestion(IDYES));
    HWND message = waitForDialog(window_, kSmallCommandMs);
    ASSERT_NE(nullptr, message) << "Save said nothing";
    EXPECT_EQ(narrow(kSavedMessage), narrow(readMessageBox(message).text));
    ASSERT_TRUE(answerDialog(message, IDOK));
    ASSERT_NO_FATAL_FAILURE(expectTheEndWithStatusZero("Yes twice"));
    EXPECT_EQ(printable(kFileToClose + kTypedBytes), printable(readFile(hostsPath_)));
}

// The window is disabled while a command's message is up; another program's request to close
// then is not taken, not even once the message is answered.
TEST_F(ClosingTest, ACloseWhileSavesMessageIsUpIsNotTaken) {
    ASSERT_TRUE(editAsAUser(c_.hostBox, kTyped, kAnswerMs));
    HWND message = clickForMessage(c_.save);
    ASSERT_NE(nullptr, message);
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(window_, WM_CLOSE, 0, 0, SMTO_NORMAL, kAnswerMs, &ignored));
    EXPECT_EQ(std::vector<HWND>{message}, dialogsOwnedBy(window_));
    ASSERT_TRUE(answerDialog(message, IDOK));
    ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    ASSERT_TRUE(waitUntilDrawn(window_));
    EXPECT_TRUE(program_.running()) << "the close was taken after the message";

    // Saved: nothing is asked now.
    ASSERT_TRUE(closeByTitleBar(window_));
    ASSERT_NO_FATAL_FAILURE(expectTheEndWithStatusZero("closing after Save"));
    EXPECT_EQ(printable(kTypedBytes), printable(readFile(hostsPath_)));
}

// ---- Backup

class BackupTest : public CommandTest {
protected:
    std::wstring backupPath() { return folder_.file(kBackupName); }

    // Clicks Backup and waits for the shell's question, which has no owner.
    HWND clickForShellDialog() {
        if (!click(c_.backup)) return nullptr;
        return waitForProcessDialog(program_.id(), kSmallCommandMs);
    }

    void expectWindowRestored() {
        EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs))
            << "the window stays disabled after the copy";
        EXPECT_TRUE(waitUntil([&] { return GetForegroundWindow() == window_; }, kWindowStateMs))
            << "expected the main window in the foreground, got " << GetForegroundWindow();
        EXPECT_EQ(window_, activeOf(window_));
    }
};

TEST_F(BackupTest, CopiesTheHostsFileBesideTheProgram) {
    const std::string hosts = "127.0.0.1 backed up\r\n\x81\xFF";
    putHostsFile(hosts);
    ASSERT_FALSE(fileExists(backupPath()));
    ASSERT_TRUE(clickAndFinish(c_.backup));
    EXPECT_EQ(printable(hosts), printable(readFile(backupPath())));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "Backup shows no message of its own";
}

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
    ASSERT_TRUE(bringToFront(window_));

    HWND question = clickForShellDialog();
    ASSERT_NE(nullptr, question) << "the shell did not ask before replacing Host_Bak";
    EXPECT_FALSE(IsWindowEnabled(window_)) << "the main window must be disabled during the copy";
    ASSERT_TRUE(answerDialog(question, ra.button)) << ra.what;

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

TEST_F(BackupTest, OfAMissingHostsFileMakesNoBackup) {
    ASSERT_TRUE(DeleteFileW(hostsPath_.c_str()));
    // Wine's shell fails at once without a dialog of its own; Windows shows its error first.
    if (!clickAndFinish(c_.backup, kInstantCommandMs)) {
        HWND error = waitForProcessDialog(program_.id());
        ASSERT_NE(nullptr, error) << "Backup neither returned nor showed the shell's error";
        PostMessageW(error, WM_CLOSE, 0, 0);
    }
    EXPECT_FALSE(fileExists(backupPath()));
    EXPECT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs));
    EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << "Backup shows no message of its own";
}

// ---- Get Host, Donate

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

TEST_F(WebLinkTest, GetHostAndDonateOpenTheirPagesThroughTheDesktopShell) {
    const struct {
        const char* button;
        HWND MainWindowControls::*control;
        const wchar_t* address;
    } clicks[] = {
        {"Get Host", &MainWindowControls::getHost, L"http://kelvane.example/?host"},
        {"Donate", &MainWindowControls::donate, L"http://kelvane.example/?donate"},
    };
    for (size_t i = 0; i < std::size(clicks); ++i) {
        ASSERT_TRUE(clickAndFinish(c_.*clicks[i].control, kInstantCommandMs))
            << clicks[i].button << " waited for something";
        const std::vector<BrowserStart> starts = browser_->waitForStarts(i + 1, kSmallCommandMs);
        ASSERT_EQ(i + 1, starts.size()) << "after " << clicks[i].button << ": "
                                        << describeStarts(starts);
        EXPECT_EQ(narrow(clicks[i].address), narrow(starts[i].address)) << clicks[i].button;
        EXPECT_EQ("explorer.exe", narrow(lower(starts[i].parent)))
            << clicks[i].button << ": the browser was not started by the desktop's shell";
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
    const struct {
        const char* button;
        HWND MainWindowControls::*control;
        const wchar_t* address;
    } clicks[] = {
        {"Get Host", &MainWindowControls::getHost, L"http://kelvane.example/?host"},
        {"Donate", &MainWindowControls::donate, L"http://kelvane.example/?donate"},
    };
    for (const auto& click : clicks) {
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
