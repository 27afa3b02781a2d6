// The shell's handler of http addresses (the default value of HKCR\http\shell\open\command)
// replaced, while this lives, by "<recorder>" "%1", where <recorder> is a copy of the browser
// recorder (browser_recorder.cpp) in a folder of its own: a test sees every http address the
// shell opens meanwhile, and which process started the browser for it. The handler comes back
// as it was. The handler is the whole prefix's (Wine's) or machine's: a test holds its seat's
// desktop lock while it replaces it.
#pragma once

#include "browser_start_log.h"

#include "tests/support/files.h"

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace kelvane::e2e {

class RecordedBrowser {
public:
    RecordedBrowser();
    ~RecordedBrowser();
    RecordedBrowser(const RecordedBrowser&) = delete;
    RecordedBrowser& operator=(const RecordedBrowser&) = delete;

    // Empty once the recorder is the handler; otherwise what stood in the way.
    const std::string& problem() const { return problem_; }

    // Every start of the recorder so far, in order.
    std::vector<BrowserStart> starts() const { return readBrowserStarts(log_); }
    // The starts once there are at least count of them, or at the deadline.
    std::vector<BrowserStart> waitForStarts(size_t count, DWORD timeoutMs) const;

private:
    // The handler's value as it was, and the first key of its path that was not there.
    struct Kept {
        std::optional<std::vector<BYTE>> data;  // nothing: no default value
        DWORD type = REG_SZ;
        std::optional<std::wstring> madeKey;
    };

    test::TempFolder folder_{L"kelvane-browser"};
    std::wstring log_;
    std::optional<Kept> kept_;  // nothing until the handler is replaced
    std::string problem_;
};

}  // namespace kelvane::e2e
