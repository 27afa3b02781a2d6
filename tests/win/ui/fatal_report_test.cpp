// Running out of memory inside a window procedure: the program's own report, then the end,
// with nothing unwound through the system's frames. The report is read from outside, as the
// end-to-end tests read the program's messages.
#include "ui/fatal_report.h"

#include "driver.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>

namespace kelvane::e2e {
namespace {

TEST(FatalReport, OutOfMemoryInAWindowProcedureIsReportedAndEndsTheProgram) {
    Process helper;
    ASSERT_TRUE(helper.start(thisProgramsFolder() + L"\\kelvane_fatal_report_helper.exe"));

    HWND box = waitForProcessDialog(helper.id(), kHelperReportMs);
    ASSERT_NE(nullptr, box) << "no report of the program's own";
    const MessageBoxContent report = readMessageBox(box);
    EXPECT_EQ(std::wstring(kMessageCaption), report.caption);
    EXPECT_TRUE(report.text == kOutOfMemoryReport) << "another text in the report";
    answerDialog(box, IDOK);

    const std::optional<DWORD> code = helper.waitForExit(kHelperReportMs);
    ASSERT_TRUE(code.has_value()) << "the program did not end after its report";
    EXPECT_EQ(static_cast<DWORD>(kFatalExitCode), *code);
}

}  // namespace
}  // namespace kelvane::e2e
