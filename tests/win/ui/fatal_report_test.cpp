// Running out of memory inside a window procedure: the program's own report, then the end,
// with nothing unwound through the system's frames. The report is read from outside, as the
// end-to-end tests read the program's messages.
#include "ui/fatal_report.h"

#include "driver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

class FatalReport : public ::testing::TestWithParam<const wchar_t*> {};

// One report, however many faults follow the first: a second one in the window's queue (the
// report takes no message of the window's), or on another thread (which waits for the report).
// The helper counts each fault it raises on a semaphore of the test's.
TEST_P(FatalReport, OutOfMemoryIsReportedOnceAndEndsTheProgram) {
    const std::wstring mode = GetParam();
    const std::wstring name = L"kelvane-fatal-report-" + std::to_wstring(GetCurrentProcessId());
    const OwnedHandle faults(CreateSemaphoreW(nullptr, 0, 8, (name + L".faults").c_str()));
    const OwnedHandle go(CreateEventW(nullptr, TRUE, FALSE, (name + L".go").c_str()));
    ASSERT_TRUE(faults && go);
    Process helper;
    ASSERT_TRUE(helper.start(thisProgramsFolder() + L"\\kelvane_fatal_report_helper.exe",
                             mode + L" " + name));

    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(faults.get(), kHelperReportMs)) << "no fault raised";
    const DWORD raised = GetTickCount();
    HWND box = waitForProcessDialog(helper.id(), kHelperReportMs);
    ASSERT_NE(nullptr, box) << "no report of the program's own";
    const DWORD reportShownMs = GetTickCount() - raised;
    const MessageBoxContent report = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), report.caption);
    EXPECT_TRUE(report.text == kOutOfMemoryReport) << "another text in the report";
    if (mode == L"two-threads") {
        ASSERT_TRUE(SetEvent(go.get()));
        ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(faults.get(), kHelperReportMs))
            << "no second fault raised";
        // A second report would come as the first did: it is given twice the time that took.
        EXPECT_FALSE(waitUntil([&] { return dialogsOfProcess(helper.id()).size() > 1; },
                               2 * reportShownMs + kPollMs))
            << "a second report";
    }
    EXPECT_EQ(1u, dialogsOfProcess(helper.id()).size()) << "a second report";
    EXPECT_TRUE(helper.running()) << "the program ended before its report was answered";
    answerDialog(box, IDOK);

    const std::optional<DWORD> code = helper.waitForExit(kHelperReportMs);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its report";
    EXPECT_EQ(static_cast<DWORD>(kFatalExitCode), *code);
    // Over the whole life of the report: a report that took the window's messages would have
    // raised the fault that waited in its queue.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(faults.get(), 0))
        << "a fault raised after the report";
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalReport, ::testing::Values(L"once", L"twice", L"two-threads"),
                         [](const auto& info) {
                             return std::string(info.index == 0   ? "One"
                                                : info.index == 1 ? "ASecondInTheWindowsQueue"
                                                                  : "ASecondOnAnotherThread");
                         });

}  // namespace
}  // namespace kelvane::e2e
