/*
 * Converts between UTF-8 or the ANSI code page and UTF-16 with the platform's two-pass conversion
 * calls, lowers case one character at a time, and formats bytes, HRESULTs and test-case names for
 * failure messages.
 */
#include "tests/support/text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cwctype>

namespace kelvane::test {

namespace {

std::wstring toWide(UINT codePage, std::string_view bytes) {
    const int size = static_cast<int>(bytes.size());
    // The first pass, with no buffer, returns the length needed. Empty input skips the call, and a
    // failed conversion also gives an empty text.
    const int n = size ? MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0) : 0;
    std::wstring text(n > 0 ? n : 0, L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), size, &text[0], n);
    return text;
}

std::string toBytes(UINT codePage, std::wstring_view text) {
    const int size = static_cast<int>(text.size());
    const int n = size ? WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr,
                                             nullptr)
                       : 0;
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], n, nullptr, nullptr);
    return bytes;
}

}  // namespace

std::wstring widen(std::string_view utf8) { return toWide(CP_UTF8, utf8); }
std::string narrow(std::wstring_view text) { return toBytes(CP_UTF8, text); }
std::wstring fromAnsi(std::string_view bytes) { return toWide(CP_ACP, bytes); }
std::string toAnsi(std::wstring_view text) { return toBytes(CP_ACP, text); }

std::wstring lower(std::wstring_view text) {
    std::wstring result(text);
    // Each UTF-16 unit is lowered on its own; a unit that towlower does not map stays as it is.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return result;
}

std::string lower(std::string_view text) {
    std::string result(text);
    // Each byte goes through unsigned char so that bytes above 0x7F reach tolower as valid
    // nonnegative values.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

std::string printable(const std::optional<std::string>& bytes) {
    if (!bytes) return "<no file>";
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : *bytes) {
        // Space through tilde stay as they are, except the backslash, which is escaped so that a
        // literal \x in the data cannot pass for an escape: a tab becomes \x09 and a backslash
        // becomes \x5c.
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out.push_back(static_cast<char>(c));
        } else {
            out += "\\x";
            // The high nibble comes first, then the low one, in lower-case hex: the byte 0xAB
            // gives \xab.
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 15]);
        }
    }
    return out;
}

std::string hresultText(HRESULT result) {
    char text[16];
    // The cast gives a negative HRESULT its unsigned bit pattern, padded to eight hex digits:
    // E_NOTIMPL prints as 0x80004001.
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

std::string caseName(std::string_view what) {
    std::string name;
    for (const char c : what) {
        // Only letters and digits are kept: "big file, CRLF" gives "bigfileCRLF".
        if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    }
    return name;
}

}  // namespace kelvane::test
