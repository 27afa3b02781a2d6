/*
 * Writes and reads the log that the browser recorder keeps. appendBrowserStart turns one start
 * into a UTF-8 line of address, tab, parent and line feed, and appends it. readBrowserStarts
 * splits the log back at line feeds and at each line's first tab. describeStarts lays the result
 * out for failure messages. The file is opened with all three sharing flags, so a test can read
 * the log while a recorder appends to it.
 */
#include "browser_start_log.h"

#include "tests/support/files.h"
#include "tests/support/owned.h"
#include "tests/support/text.h"

#include <windows.h>

#include <optional>

namespace kelvane::e2e {

using test::narrow;
using test::widen;

// Gives true only when the file opened, WriteFile succeeded and every byte of the line went out;
// OPEN_ALWAYS makes the log on the first start, and FILE_APPEND_DATA puts each line at its end.
bool appendBrowserStart(const std::wstring& log, const BrowserStart& start) {
    const std::string line = narrow(start.address) + "\t" + narrow(start.parent) + "\n";
    // One write of the whole line, so that a reader never takes half a line for a whole one.
    const test::OwnedFileHandle file(CreateFileW(log.c_str(), FILE_APPEND_DATA,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    return file &&
           WriteFile(file.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
           written == line.size();
}

std::vector<BrowserStart> readBrowserStarts(const std::wstring& log) {
    std::vector<BrowserStart> starts;
    const std::optional<std::string> bytes = test::readFile(log);
    if (!bytes) return starts;
    size_t begin = 0;
    // Only lines that end in a line feed are taken, so a line still being written is left out:
    // "a\tb\nc" gives one start, {a, b}.
    for (size_t end = bytes->find('\n'); end != std::string::npos;
         begin = end + 1, end = bytes->find('\n', begin)) {
        const std::string line = bytes->substr(begin, end - begin);
        const size_t tab = line.find('\t');
        // A line without a tab becomes an address with an empty parent.
        if (tab == std::string::npos) {
            starts.push_back({widen(line), L""});
        } else {
            // The split is at the first tab, so any later tab stays in the parent.
            starts.push_back({widen(line.substr(0, tab)), widen(line.substr(tab + 1))});
        }
    }
    return starts;
}

std::string describeStarts(const std::vector<BrowserStart>& starts) {
    // A placeholder, so that a failure message never ends blank.
    if (starts.empty()) return "no start";
    std::string text;
    for (const BrowserStart& start : starts) {
        text += narrow(start.address) + " <- " + narrow(start.parent) + "\n";
    }
    return text;
}

}  // namespace kelvane::e2e
