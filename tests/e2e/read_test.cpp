// Read seen from outside: the box shows the hosts file's bytes as they are; a zero byte, a file
// another program holds, and one too large to hold are each said.
#include "command_fixture.h"

#include "tests/support/owned.h"
#include "tests/support/stopwatch.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace kelvane::e2e {
namespace {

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

}  // namespace
}  // namespace kelvane::e2e
