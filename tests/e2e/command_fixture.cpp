/*
 * Shared helpers for the command tests: the golden template, read once, a send with a timeout, and
 * the long list.
 */
#include "command_fixture.h"

#include "tests/support/hosts_lines.h"

namespace kelvane::e2e {

const std::string& goldenTemplate() {
    // A missing copy gives a placeholder text, so comparisons with it fail with a readable
    // message.
    static const std::string golden =
        readFile(buildPathOnWindows(KELVANE_GOLDEN_DIR "/hosts_template")).value_or("<no golden copy>");
    return golden;
}

LRESULT sent(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    // Gives -1 on a failure or a timeout.
    if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kLongListCommandMs, &result)) {
        return -1;
    }
    return static_cast<LRESULT>(result);
}

std::string longList() {
    return hostsLines(1024 * 1024, "0.0.0.0\tads%d.example.com\r\n", "# block list\r\n");
}

}  // namespace kelvane::e2e
