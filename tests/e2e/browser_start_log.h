// The log of the browser recorder (browser_recorder.cpp), the stand-in for a browser that the
// web link tests make the shell's handler of http addresses: a line for each time it was
// started, in UTF-8, with the address it was given and the file name of the process that
// started it, split by a tab.
#pragma once

#include <string>
#include <vector>

namespace kelvane::e2e {

struct BrowserStart {
    std::wstring address;
    std::wstring parent;  // the starting process's file name, as Toolhelp gives it
};

// Appends one line; false when the log could not be written.
bool appendBrowserStart(const std::wstring& log, const BrowserStart& start);

// Every whole line so far, in order; none when there is no log.
std::vector<BrowserStart> readBrowserStarts(const std::wstring& log);

// "address <- parent" lines, for failure messages.
std::string describeStarts(const std::vector<BrowserStart>& starts);

}  // namespace kelvane::e2e
