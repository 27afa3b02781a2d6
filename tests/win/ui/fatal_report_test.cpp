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

// Long enough for the helper's second fault, 300 ms after its first, to show a second report.
constexpr DWORD kSecondFaultMs = 2000;

class FatalReport : public ::testing::TestWithParam<const wchar_t*> {};

// One report, however many faults follow the first: a second one in the window's queue (the
// report takes no message of the window's), or on another thread (which waits for the report).
TEST_P(FatalReport, OutOfMemoryIsReportedOnceAndEndsTheProgram) {
    Process helper;
    ASSERT_TRUE(helper.start(thisProgramsFolder() + L"\\kelvane_fatal_report_helper.exe", GetParam()));

    HWND box = waitForProcessDialog(helper.id(), kHelperReportMs);
    ASSERT_NE(nullptr, box) << "no report of the program's own";
    const MessageBoxContent report = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), report.caption);
    EXPECT_TRUE(report.text == kOutOfMemoryReport) << "another text in the report";
    // The second fault has had its moment (the helper's comes 300 ms after the first): still
    // one report. Nothing shows when it holds, so the moment is waited out.
    Sleep(kSecondFaultMs);
    EXPECT_EQ(1u, dialogsOfProcess(helper.id()).size()) << "a second report";
    EXPECT_TRUE(helper.running()) << "the program ended before its report was answered";
    answerDialog(box, IDOK);

    const std::optional<DWORD> code = helper.waitForExit(kHelperReportMs);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its report";
    EXPECT_EQ(static_cast<DWORD>(kFatalExitCode), *code);
}

INSTANTIATE_TEST_SUITE_P(Faults, FatalReport, ::testing::Values(L"", L"twice", L"two-threads"),
                         [](const auto& info) {
                             return std::string(info.index == 0   ? "One"
                                                : info.index == 1 ? "ASecondInTheWindowsQueue"
                                                                  : "ASecondOnAnotherThread");
                         });

}  // namespace
}  // namespace kelvane::e2e
