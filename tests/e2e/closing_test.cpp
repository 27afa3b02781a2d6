// Closing with edits that the hosts file does not hold: asked only then, Yes saves as Save does,
// No ends without writing.
#include "command_fixture.h"

#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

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

}  // namespace
}  // namespace kelvane::e2e
