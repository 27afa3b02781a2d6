/*
 * Owns one process by handle, together with its id, whether it was started here or adopted.
 * Starting or adopting first ends any process already held, and so do destruction and
 * move-assignment, so at most one process is held at a time. A moved-from Process holds nothing
 * and has id 0. Waiting gives an exit code only once the handle is signalled, and runToEnd relies
 * on the destructor to end a command that overruns its timeout.
 */
#include "tests/support/process.h"

#include <utility>

namespace kelvane::test {

Process::Process(Process&& other) noexcept
    : process_(std::move(other.process_)), id_(std::exchange(other.id_, 0)) {}

Process& Process::operator=(Process&& other) noexcept {
    if (this != &other) {
        end();
        process_ = std::move(other.process_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

Process::~Process() { end(); }

bool Process::start(const std::wstring& exe, const std::wstring& arguments,
                    const std::wstring& workingFolder) {
    // The executable is quoted so that a path with spaces stays one token: C:\Program Files\a.exe
    // with /s becomes "C:\Program Files\a.exe" /s.
    std::wstring commandLine = L"\"" + exe + L"\"";
    if (!arguments.empty()) commandLine += L" " + arguments;
    return startCommandLine(std::move(commandLine), workingFolder);
}

bool Process::startCommandLine(std::wstring commandLine, const std::wstring& workingFolder,
                               std::wstring desktop) {
    end();
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!desktop.empty()) startup.lpDesktop = &desktop[0];
    PROCESS_INFORMATION info = {};
    // CreateProcessW may write into the command-line buffer, which is why the command line is
    // taken by value and passed as a mutable pointer.
    if (!CreateProcessW(nullptr, &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr,
                        workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup,
                        &info)) {
        return false;
    }
    // The thread handle is not used; owning it here closes it as soon as this returns.
    OwnedHandle thread(info.hThread);
    process_.reset(info.hProcess);
    id_ = info.dwProcessId;
    return true;
}

bool Process::adopt(DWORD processId) {
    end();
    process_.reset(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE | SYNCHRONIZE,
                               FALSE, processId));
    if (!process_) return false;
    id_ = processId;
    return true;
}

std::optional<DWORD> Process::waitForExit(DWORD timeoutMs) const {
    if (!process_ || WaitForSingleObject(process_.get(), timeoutMs) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process_.get(), &code)) return std::nullopt;
    return code;
}

bool Process::running() const {
    return process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT;
}

void Process::end() {
    if (!process_) return;
    // The process is terminated with exit code 1, then waited for up to kProcessEndsMs, so the
    // handle is closed only after the process has ended or that time has passed.
    if (running()) {
        TerminateProcess(process_.get(), 1);
        WaitForSingleObject(process_.get(), kProcessEndsMs);
    }
    process_.reset();
    id_ = 0;
}

void Process::detach() {
    process_.reset();
    id_ = 0;
}

std::optional<DWORD> runToEnd(const std::wstring& commandLine, DWORD timeoutMs) {
    Process process;
    if (!process.startCommandLine(commandLine)) return std::nullopt;
    return process.waitForExit(timeoutMs);  // ended by process's end otherwise
}

}  // namespace kelvane::test
