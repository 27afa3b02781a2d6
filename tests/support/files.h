// Files and folders as the tests make and check them, with plain calls of the platform's own,
// so that what the program or the store did is seen apart from their code.
#pragma once

#include "base/path_parts.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvane::test {

// The whole file; nothing when it cannot be opened or read. Others may go on reading and
// writing it meanwhile.
std::optional<std::string> readFile(const std::wstring& path);
// Makes the file hold exactly these bytes, whatever attributes it had; false when it could not.
bool writeFile(const std::wstring& path, std::string_view bytes);

bool fileExists(const std::wstring& path);
// Size in bytes; -1 when there is no such file.
long long fileSize(const std::wstring& path);
// When the file was last written (FILETIME's count); nothing when there is no such file. A
// file written again, or replaced by a rename, shows another time.
std::optional<unsigned long long> lastWritten(const std::wstring& path);
bool makeFolder(const std::wstring& path);
// Removes the file, or the folder with everything in it, read-only or not; true when nothing
// is left at the path.
bool removeTree(const std::wstring& path);

// The names in a folder, sorted, without "." and "..".
std::vector<std::wstring> listFolder(const std::wstring& folder);
// The names in a folder that start with prefix, sorted.
std::vector<std::wstring> filesStartingWith(const std::wstring& folder, std::wstring_view prefix);

// The folder part of a path: all before its last backslash.
using kelvane::folderOf;
// The folder of this test program.
std::wstring thisProgramsFolder();

// A name no other run on this machine uses at the same time: prefix, this process's id and a
// count.
std::wstring uniqueName(std::wstring_view prefix);

// A new, empty folder of its own under the temporary folder, removed with everything in it
// when this goes (after waiting a moment for a program that has just ended to let go of its
// files). path() is empty when it could not be made.
class TempFolder {
public:
    explicit TempFolder(std::wstring_view name = L"kelvane-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    bool made() const { return !path_.empty(); }
    const std::wstring& path() const { return path_; }
    // A name in the folder.
    std::wstring operator/(std::wstring_view name) const;

private:
    std::wstring path_;
};

}  // namespace kelvane::test
