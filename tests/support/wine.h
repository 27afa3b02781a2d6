// Where the tests run: under Wine, whose files are Unix files behind drive letters, or on
// Windows. What only Wine lets a test do says so, and is refused elsewhere.
#pragma once

#include <string>
#include <string_view>

namespace kelvane::test {

// Wine's version ("8.0"), as its ntdll names it; null on Windows, whose ntdll has no such
// export.
const char* wineVersion();
// Whether this process runs under Wine.
bool underWine();

// A path the build gives (a Unix path when the build ran on Linux) as this process reaches it:
// under Wine through drive Z:, with backslashes.
std::wstring buildPathOnWindows(std::string_view buildPath);

// Under Wine only: makes `link` a Unix symbolic link to `target` (both Windows paths) with the
// Linux ln, replacing whatever was at `link`, and waits until the platform follows it. Windows
// itself makes such links only with a privilege (mklink), and Wine 8's CreateSymbolicLinkW
// makes nothing: false there, and when the link did not come.
bool makeUnixSymlink(const std::wstring& link, const std::wstring& target);

// Under Wine only: the Unix path behind a Windows path; empty elsewhere or when there is none.
std::string unixPathOf(const std::wstring& path);

// Under Wine only: starts the Unix program (an absolute path) with these arguments, without
// waiting for it: Wine gives no handle to wait on, so the caller waits for what it does.
bool startUnixProgram(const char* program, const std::wstring& arguments);

}  // namespace kelvane::test
