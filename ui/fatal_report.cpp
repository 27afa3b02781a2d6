#include "ui/fatal_report.h"

#include "ui/messages.h"

#include "win32/owned_handles.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>

namespace kelvane {
namespace {

// Enough for a message box; the thread asks for no more than this of an address space that may
// be all but used up.
constexpr SIZE_T kReportStack = 256u << 10;

// The thread that is reporting; 0 while none is.
std::atomic<DWORD> reportingThread{0};

DWORD WINAPI showReport(void* text) {
    // No owner: the window may be in any state. The box may not appear when memory is gone;
    // the process ends all the same.
    MessageBoxW(nullptr, static_cast<const wchar_t*>(text), messages::kCaption,
                MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    return 0;
}

[[noreturn]] void reportAndEnd() noexcept {
    // One report. A fault on the reporting thread itself (the report failing in turn) ends the
    // process at once; one on another thread waits for the report to end it.
    DWORD none = 0;
    if (!reportingThread.compare_exchange_strong(none, GetCurrentThreadId())) {
        if (none == GetCurrentThreadId()) std::_Exit(kFatalExitCode);
        for (;;) Sleep(INFINITE);
    }
    const wchar_t* text = messages::kInternalFaultReport;
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            text = messages::kOutOfMemoryReport;
        } catch (...) {
        }
    }
    // The box runs its own message loop, which would hand this thread's messages to our windows,
    // whose state the fault may have left broken: it is shown from a thread that has no window,
    // while this one waits and takes no message.
    const OwnedHandle thread(CreateThread(nullptr, kReportStack, showReport,
                                          const_cast<wchar_t*>(text),
                                          STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    if (thread) WaitForSingleObject(thread.get(), INFINITE);
    std::_Exit(kFatalExitCode);
}

}  // namespace

void installFatalReport() noexcept {
    std::set_terminate(reportAndEnd);
}

}  // namespace kelvane
