// What a screen reader reads from the real kelvane.exe: each control's Active Accessibility
// object, asked from this second process as Narrator or NVDA ask it.
#include "accessible_reader.h"
#include "program_test.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

namespace kelvane::e2e {
namespace {

class AccessibilityTest : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(com_.result())) << "COM: " << hresultText(com_.result());
        ProgramTest::SetUp();
    }

    // Closes the window as Esc or the Close button do, and expects the program to end at once
    // with status 0; with unsaved edits in the large box, once its question is answered No.
    void expectCleanClose(bool unsavedEdits = false) {
        ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
        if (unsavedEdits) {
            HWND question = waitForDialog(window_);
            ASSERT_NE(nullptr, question) << "no question about the large box's edits";
            ASSERT_TRUE(answerDialog(question, IDNO));
        }
        const std::optional<DWORD> status = program_.waitForExit(kEndAfterCloseMs);
        ASSERT_TRUE(status.has_value()) << "still running " << kEndAfterCloseMs << " ms after WM_CLOSE";
        EXPECT_EQ(0u, *status);
    }

    ComApartment com_;
};

std::string shownValue(const AccessibleReading& reading) {
    return reading.value ? "\"" + narrow(*reading.value) + "\"" : std::string("<no value>");
}

TEST_F(AccessibilityTest, EachBoxIsReadWithItsNameItsRoleAndItsText) {
    for (const ExpectedControl& expected : kExpectedControls) {
        if (!isTextBox(expected)) continue;
        SCOPED_TRACE(expected.name);
        HWND box = controls_.*expected.control;
        const AccessibleReading first = readAccessible(box);
        ASSERT_EQ(S_OK, first.found) << "AccessibleObjectFromWindow: " << hresultText(first.found);
        EXPECT_EQ(S_OK, first.nameResult) << hresultText(first.nameResult);
        EXPECT_EQ(narrow(expectedAccessibleName(expected)), shownName(first));
        EXPECT_EQ(std::optional<long>(ROLE_SYSTEM_TEXT), first.role)
            << "get_accRole: " << hresultText(first.roleResult);
        EXPECT_EQ("\"" + narrow(expected.text) + "\"", shownValue(first));

        // The value is the box's text as it is now, whoever changed it.
        const std::wstring typed = L"新 text\tof " + widen(expected.name);
        ASSERT_TRUE(setEditText(box, typed));
        const AccessibleReading after = readAccessible(box);
        EXPECT_EQ("\"" + narrow(typed) + "\"", shownValue(after));
        EXPECT_EQ(narrow(expectedAccessibleName(expected)), shownName(after));
    }
    expectCleanClose(true);
}

TEST_F(AccessibilityTest, EachButtonIsReadWithItsCaptionAsItsName) {
    for (const ExpectedControl& expected : kExpectedControls) {
        if (isTextBox(expected)) continue;
        SCOPED_TRACE(expected.name);
        const AccessibleReading reading = readAccessible(controls_.*expected.control);
        ASSERT_EQ(S_OK, reading.found) << "AccessibleObjectFromWindow: " << hresultText(reading.found);
        EXPECT_EQ(narrow(expectedAccessibleName(expected)), shownName(reading));
    }
    expectCleanClose();
}

// A screen reader holds the object of the focused control and finds the object anew as the
// focus moves. What its questions cost the program is counted where the box's object can be
// seen, in this process's own test of the box's name (tests/win/ui); here every question from
// another process gets the name, and the window closes at once while the object is held.
constexpr int kQuestions = 100;

TEST_F(AccessibilityTest, EveryQuestionGetsTheNameAndTheWindowClosesAtOnceWhileTheObjectIsHeld) {
    HWND box = controls_.addressBox;
    const std::string name =
        narrow(expectedAccessibleName(expectedControl(&MainWindowControls::addressBox)));
    const HeldAccessible held(box);
    ASSERT_EQ(S_OK, held.found()) << hresultText(held.found());
    for (int i = 0; i < kQuestions; ++i) {
        ASSERT_EQ(name, shownName(readAccessible(box))) << "question " << i + 1;
    }
    expectCleanClose();
}

TEST_F(AccessibilityTest, ABoxThatIsGoneIsCutOffFromItsReadersWhileTheProgramRunsOn) {
    HWND box = controls_.nameBox;
    if (!handsOutItsOwnObject(box)) {
        GTEST_SKIP() << "the platform holds the name: the program has no object to cut off";
    }
    const HeldAccessible held(box);
    ASSERT_EQ(S_OK, held.found()) << hresultText(held.found());
    const std::string name = narrow(expectedAccessibleName(expectedControl(&MainWindowControls::nameBox)));
    ASSERT_EQ(name, shownText(held.name()));

    // The default procedure destroys a child control that is asked to close: the one way to
    // take a single box away from outside.
    DWORD_PTR ignored = 0;
    ASSERT_TRUE(SendMessageTimeoutW(box, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kAnswerMs, &ignored));
    ASSERT_FALSE(IsWindow(box));

    // CO_E_OBJNOTCONNECTED is the answer of the box's object itself once it has let go of the
    // box: a question that gets it went through a connection that should have been cut.
    const TextAnswer after = held.name();
    EXPECT_TRUE(FAILED(after.result))
        << "got " << hresultText(after.result) << " and the name " << shownText(after);
    EXPECT_NE(CO_E_OBJNOTCONNECTED, after.result) << "the connection was not cut";
    std::printf("the name of a box that is gone: %s\n", hresultText(after.result).c_str());

    EXPECT_TRUE(program_.running());
    const std::string other = narrow(expectedAccessibleName(expectedControl(&MainWindowControls::addressBox)));
    EXPECT_EQ(other, shownName(readAccessible(controls_.addressBox)));
    expectCleanClose();
}

}  // namespace
}  // namespace kelvane::e2e
