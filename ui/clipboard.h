// Text put on the clipboard for the user to paste elsewhere.
#pragma once

#include <windows.h>

#include <string_view>

namespace kelvane {

// Replaces what the clipboard holds with text (CF_UNICODETEXT), the window its owner. False when
// the clipboard stayed as it was: another program holds it open, or there is no memory.
bool putOnClipboard(HWND owner, std::wstring_view text);

}  // namespace kelvane
