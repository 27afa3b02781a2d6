/*
 * Identifies files through the platform's by-handle file information: two paths name one file when
 * their volume serial number and file index match, and the same query gives a file's hard-link
 * count. A name is made a plain empty file by renaming a fresh file over it, which replaces the
 * name itself.
 */
#include "tests/support/links.h"

#include "tests/support/files.h"
#include "tests/support/owned.h"

#include <optional>

namespace kelvane::test {

namespace {

// What the platform tells of the file at `path`; nothing when it cannot be opened.
std::optional<BY_HANDLE_FILE_INFORMATION> fileInformation(const std::wstring& path) {
    // An access mask of 0 asks for no read or write rights, only enough to query information, and
    // the full share mode lets the open succeed while others hold the file.
    const OwnedFileHandle file(CreateFileW(path.c_str(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!file || !GetFileInformationByHandle(file.get(), &info)) return std::nullopt;
    return info;
}

}  // namespace

bool sameFile(const std::wstring& a, const std::wstring& b) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> first = fileInformation(a);
    const std::optional<BY_HANDLE_FILE_INFORMATION> second = fileInformation(b);
    return first && second && first->dwVolumeSerialNumber == second->dwVolumeSerialNumber &&
           first->nFileIndexHigh == second->nFileIndexHigh &&
           first->nFileIndexLow == second->nFileIndexLow;
}

DWORD namesOf(const std::wstring& path) {
    const std::optional<BY_HANDLE_FILE_INFORMATION> info = fileInformation(path);
    return info ? info->nNumberOfLinks : 0;
}

bool replaceWithPlainFile(const std::wstring& path) {
    // The fresh file is made beside the target so the rename stays in one folder; when the rename
    // fails it is deleted, so nothing extra is left.
    const std::wstring fresh = path + L".kelvane-plain";
    if (!writeFile(fresh, "")) return false;
    if (MoveFileExW(fresh.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileW(fresh.c_str());
    return false;
}

}  // namespace kelvane::test
