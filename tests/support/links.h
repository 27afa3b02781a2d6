// Names of files: whether two lead to the same file, how many names a file has, and a plain
// file where a link stood.
#pragma once

#include <windows.h>

#include <string>

namespace kelvane::test {

// Both paths lead to one and the same file (its volume and file index), through any links.
bool sameFile(const std::wstring& a, const std::wstring& b);
// The link count of the file at `path` (its hard links); 0 when it cannot be opened.
DWORD namesOf(const std::wstring& path);
// Makes the name `path` an empty plain file again, replacing a link there rather than following
// it: a rename replaces the name itself. (Wine 8's DeleteFileW on a Unix symbolic link deletes
// the file it names and leaves the link.)
bool replaceWithPlainFile(const std::wstring& path);

}  // namespace kelvane::test
