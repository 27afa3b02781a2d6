// Texts in the tests: conversions between the encodings the tests meet, and the forms of bytes
// and results that failure messages show. One name for each meaning.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvane::test {

// UTF-8, as the tests' messages and gtest's are written, to UTF-16 and back.
std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view text);

// This process's ANSI code page to UTF-16 and back, as the A functions convert.
std::wstring fromAnsi(std::string_view bytes);
std::string toAnsi(std::wstring_view text);

// Lower case, for names the platform compares without case (classes, paths, DLLs). The narrow
// form is for ASCII names.
std::wstring lower(std::wstring_view text);
std::string lower(std::string_view text);

// Bytes as a failure message shows them: printable ASCII as it is, every other byte (and the
// backslash) as \xNN, so that two texts that differ look different; nothing (a file that is
// not there) as "<no file>".
std::string printable(const std::optional<std::string>& bytes);

// "0x80004001".
std::string hresultText(HRESULT result);

// A name for a case of a parameterised test, made of the letters and digits of the words that
// describe it, as GoogleTest takes names.
std::string caseName(std::string_view what);

}  // namespace kelvane::test
