// Other programs the tests start: started, waited for, ended. A process still running when its
// owner goes is ended by handle, so that no test leaves one behind.
#pragma once

#include "tests/support/owned.h"
#include "tests/support/waits.h"

#include <windows.h>

#include <optional>
#include <string>

namespace kelvane::test {

class Process {
public:
    Process() = default;
    Process(Process&& other) noexcept;
    Process& operator=(Process&& other) noexcept;
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    ~Process();  // ends a process still running

    // Starts "exe" arguments; in workingFolder, or where this process works for an empty one.
    bool start(const std::wstring& exe, const std::wstring& arguments = L"",
               const std::wstring& workingFolder = L"");
    // Starts a whole command line, as the shell would run it (an uninstall entry's, say); on
    // the named desktop of this process's window station, or on this process's for an empty one.
    bool startCommandLine(std::wstring commandLine, const std::wstring& workingFolder = L"",
                          std::wstring desktop = L"");
    // Takes over a process started by somebody else.
    bool adopt(DWORD processId);

    // The exit code once the process has ended; nothing on timeout.
    std::optional<DWORD> waitForExit(DWORD timeoutMs = kProcessEndsMs) const;
    bool running() const;
    // Ends the process if it still runs (TerminateProcess) and waits until it has.
    void end();
    // Lets the process run on alone: forgets it without ending it.
    void detach();

    DWORD id() const { return id_; }
    HANDLE handle() const { return process_.get(); }

private:
    OwnedHandle process_;
    DWORD id_ = 0;
};

// Runs a command line to its end: its exit code, or nothing when it could not start or did not
// end in time (then it is ended).
std::optional<DWORD> runToEnd(const std::wstring& commandLine, DWORD timeoutMs);

}  // namespace kelvane::test
