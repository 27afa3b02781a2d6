// Running out of memory inside a window procedure: the program's own report, then the end,
// with nothing unwound through the system's frames.
#include "ui/fatal_report.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kelvane {
namespace {

constexpr wchar_t kOutOfMemory[] =
    L"内存不足，Kelvane 无法继续运行，必须退出。编辑框中未保存的修改已丢失。";

std::wstring helperPath() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.rfind(L'\\') + 1) + L"kelvane_fatal_report_helper.exe";
}

// A message box of the process, once it is shown; nullptr when none came before the deadline.
HWND waitForMessageBox(DWORD processId, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    do {
        HWND dialog = nullptr;
        while ((dialog = FindWindowExW(nullptr, dialog, L"#32770", nullptr)) != nullptr) {
            DWORD owner = 0;
            GetWindowThreadProcessId(dialog, &owner);
            if (owner == processId && IsWindowVisible(dialog)) return dialog;
        }
        Sleep(10);
    } while (GetTickCount64() < end);
    return nullptr;
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

TEST(FatalReport, OutOfMemoryInAWindowProcedureIsReportedAndEndsTheProgram) {
    std::wstring command = L"\"" + helperPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &startup, &process));
    CloseHandle(process.hThread);

    HWND box = waitForMessageBox(process.dwProcessId, 20000);
    if (!box) TerminateProcess(process.hProcess, 99);
    ASSERT_NE(nullptr, box) << "no report of the program's own";
    EXPECT_EQ(L"Kelvane", textOf(box));
    const HWND text = GetDlgItem(box, 0xFFFF);
    EXPECT_TRUE(text != nullptr && textOf(text) == kOutOfMemory) << "another text in the report";
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);

    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(process.hProcess, 20000));
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    EXPECT_EQ(static_cast<DWORD>(kFatalExitCode), code);
}

}  // namespace
}  // namespace kelvane
