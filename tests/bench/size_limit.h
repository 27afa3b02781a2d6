// How large a hosts file the real program can Read and then Save: each file in turn at the
// hosts path, a fresh copy of the program, Read, then Save, each to its end, its message or
// the program's end.
#pragma once

#include <string>
#include <vector>

namespace kelvane::bench {

// Prints one line per file; 0 when every file could be tried.
int runSizeLimit(const std::wstring& exe, const std::vector<std::wstring>& files);

}  // namespace kelvane::bench
