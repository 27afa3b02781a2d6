// What a screen reader reads from the real kelvane.exe: each control's Active Accessibility
// object, asked from this second process as Narrator or NVDA ask it, and what asking costs the
// program.
#include "accessible_reader.h"
#include "process_memory.h"
#include "program_test.h"

#include "tests/support/stopwatch.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

class AccessibilityTest : public ProgramTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(com_.result())) << "COM: " << hresultText(com_.result());
        ProgramTest::SetUp();
    }

    // Closes the window as Esc or the Close button do, and expects the program to end at once
    // with status 0.
    void expectCleanClose() {
        ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
        const std::optional<DWORD> status = program_.waitForExit(kAtOnceMs);
        ASSERT_TRUE(status.has_value()) << "still running " << kAtOnceMs << " ms after WM_CLOSE";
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
    expectCleanClose();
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

struct QueryRun {
    double privateGrowth;  // bytes
    double workingSetGrowth;
    int unnamed;  // questions that did not get the expected name
    double msPerQuery;
};

// Asks the control's object and its name, role and value `count` times in a row, each object
// released before the next question, and measures what the program kept.
QueryRun askRepeatedly(HANDLE program, HWND control, const std::wstring& name, int count) {
    const MemorySample before = sampleMemory(program);
    const double start = nowMs();
    int unnamed = 0;
    for (int i = 0; i < count; ++i) {
        if (readAccessible(control).name != name) ++unnamed;
    }
    const double ms = (nowMs() - start) / count;
    const MemorySample after = sampleMemory(program);
    return {after.pagefile - before.pagefile, after.workingSet - before.workingSet, unnamed, ms};
}

// Each question finds the object anew, as a screen reader does when the focus moves. While
// this process holds no object of the program at all, Wine connects to the program anew for
// each question and the program keeps about 1 KB per question (3 KB for a second or two),
// for the platform's own object handed over in the same way just as for the box's: that is
// Wine's, not the program's. A screen reader holds the object of the focused control, and so
// does this test; then what the program keeps per question is its own. Over the first few
// thousand questions the program still grows by a step of about 1 MB now and then, once, in
// whichever run reaches it (seen in 1 run in 3 after 100 questions, hardly after 1000), where a
// leak grows in every run: a box object made anew for each question and never freed kept
// 1.1 KB per question. So a thousand questions first, then three runs of each, the smallest
// growth of each counts, and a quarter of that leak is the margin.
constexpr int kQueriesPerRun = 1000;
constexpr int kRuns = 3;
constexpr double kMarginBytes = 256 * 1024;

TEST_F(AccessibilityTest, AThousandQuestionsCostNoMoreThanForAButtonAndTheWindowStillClosesAtOnce) {
    HWND box = controls_.addressBox;
    HWND button = controls_.save;
    const std::wstring boxName = expectedAccessibleName(expectedControl(&MainWindowControls::addressBox));
    const std::wstring buttonName = expectedAccessibleName(expectedControl(&MainWindowControls::save));
    const HeldAccessible held(box);
    ASSERT_EQ(S_OK, held.found()) << hresultText(held.found());
    // What the first questions cost once (the library, the box's object, COM's channel, the
    // heap's first steps) is not what is measured.
    askRepeatedly(program_.handle(), box, boxName, kQueriesPerRun);
    askRepeatedly(program_.handle(), button, buttonName, 100);

    std::vector<QueryRun> boxRuns, buttonRuns;
    for (int run = 0; run < kRuns; ++run) {
        boxRuns.push_back(askRepeatedly(program_.handle(), box, boxName, kQueriesPerRun));
        buttonRuns.push_back(askRepeatedly(program_.handle(), button, buttonName, kQueriesPerRun));
    }
    auto least = [](const std::vector<QueryRun>& runs, double QueryRun::*field) {
        double smallest = runs.front().*field;
        for (const QueryRun& r : runs) smallest = std::min(smallest, r.*field);
        return smallest;
    };
    for (int run = 0; run < kRuns; ++run) {
        const QueryRun& b = boxRuns[run];
        const QueryRun& p = buttonRuns[run];
        std::printf("run %d of %d questions: 编辑框_添加IP private %+.0f KB, working set %+.0f KB, "
                    "%.2f ms each; 钮_保存 private %+.0f KB, working set %+.0f KB, %.2f ms each\n",
                    run + 1, kQueriesPerRun, b.privateGrowth / 1024, b.workingSetGrowth / 1024,
                    b.msPerQuery, p.privateGrowth / 1024, p.workingSetGrowth / 1024, p.msPerQuery);
        EXPECT_EQ(0, b.unnamed) << "questions of 编辑框_添加IP without its name, run " << run + 1;
        EXPECT_EQ(0, p.unnamed) << "questions of 钮_保存 without its name, run " << run + 1;
    }
    EXPECT_LE(least(boxRuns, &QueryRun::privateGrowth),
              least(buttonRuns, &QueryRun::privateGrowth) + kMarginBytes)
        << "private bytes kept per " << kQueriesPerRun << " questions of 编辑框_添加IP";
    EXPECT_LE(least(boxRuns, &QueryRun::workingSetGrowth),
              least(buttonRuns, &QueryRun::workingSetGrowth) + kMarginBytes)
        << "working set kept per " << kQueriesPerRun << " questions of 编辑框_添加IP";

    // The window closes while this process still holds the box's object.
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
    ASSERT_TRUE(SendMessageTimeoutW(box, WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, kWaitMs, &ignored));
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
