/*
 * File helpers over the Win32 API for the tests: whole-file read and write, size and time lookups,
 * sorted folder listings and recursive removal. TempFolder makes a folder under the temporary
 * path, named by uniqueName, and on destruction keeps retrying removeTree until the files in it
 * are let go.
 */
#include "tests/support/files.h"

#include "tests/support/owned.h"
#include "tests/support/waits.h"

#include <windows.h>

#include <algorithm>

namespace kelvane::test {

std::optional<std::string> readFile(const std::wstring& path) {
    const OwnedFileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    // Sizes above 0x7FFFFFFF are refused, so each read length fits the DWORD that ReadFile takes.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > 0x7FFFFFFF) {
        return std::nullopt;
    }
    // One read of the size the file has, then on to the end, should it have grown.
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    size_t have = 0;
    for (;;) {
        // A full buffer grows by 64 KiB; a 10-byte file is read once, grows to 65546, reads 0
        // bytes and is cut back to 10.
        if (have == bytes.size()) bytes.resize(have + 65536);
        DWORD got = 0;
        if (!ReadFile(file.get(), &bytes[have], static_cast<DWORD>(bytes.size() - have), &got,
                      nullptr)) {
            return std::nullopt;
        }
        if (got == 0) break;
        have += got;
    }
    bytes.resize(have);
    return bytes;
}

bool writeFile(const std::wstring& path, std::string_view bytes) {
    // A hidden or system file refuses CREATE_ALWAYS with plain attributes.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    OwnedFileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return false;
    DWORD written = 0;
    const bool ok = bytes.empty() ||
                    (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                               &written, nullptr) &&
                     written == bytes.size());
    // The handle is released from its owner so that it is closed once, and the close is checked
    // because a write error can surface there.
    return CloseHandle(file.release()) && ok;
}

bool fileExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

long long fileSize(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    // Joins the two 32-bit halves; -1 tells a missing file from an empty one.
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::optional<unsigned long long> lastWritten(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    // The raw FILETIME value, in 100-nanosecond units, which is enough to compare two writes.
    return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

bool makeFolder(const std::wstring& path) {
    return CreateDirectoryW(path.c_str(), nullptr) != FALSE;
}

bool removeTree(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // A path that does not exist counts as removed.
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    // Clears read-only and similar attributes, which would otherwise block the deletion.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        // Children are removed first, since RemoveDirectoryW fails on a folder that is not empty.
        for (const std::wstring& name : listFolder(path)) removeTree(path + L"\\" + name);
        RemoveDirectoryW(path.c_str());
    } else {
        DeleteFileW(path.c_str());
    }
    // Success is judged only by whether the path is gone, not by the individual calls.
    return !fileExists(path);
}

namespace {

// The names FindFirstFileW gives for the pattern, without "." and "..", sorted.
std::vector<std::wstring> namesMatching(const std::wstring& pattern) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const OwnedSearch search(FindFirstFileW(pattern.c_str(), &found));
    if (!search) return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..") names.push_back(name);
    } while (FindNextFileW(search.get(), &found));
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

std::vector<std::wstring> listFolder(const std::wstring& folder) {
    return namesMatching(folder + L"\\*");
}

std::vector<std::wstring> filesStartingWith(const std::wstring& folder, std::wstring_view prefix) {
    return namesMatching(folder + L"\\" + std::wstring(prefix) + L"*");
}

std::wstring thisProgramsFolder() {
    // 32768 units covers the longest path Windows allows; the buffer is cut back to the length
    // returned.
    std::wstring name(32768, L'\0');
    name.resize(GetModuleFileNameW(nullptr, &name[0], static_cast<DWORD>(name.size())));
    return folderOf(name);
}

std::wstring uniqueName(std::wstring_view prefix) {
    // Shared by every thread; InterlockedIncrement gives each call its own number, as in
    // "name-1234-1".
    static LONG counter = 0;
    return std::wstring(prefix) + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(InterlockedIncrement(&counter));
}

TempFolder::TempFolder(std::wstring_view name) {
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A length above MAX_PATH means the buffer was too small; path_ then stays empty.
    if (length == 0 || length > MAX_PATH) return;
    const std::wstring root = folderOf(std::wstring(temp, length));
    // Process ids come round again, and a killed run leaves its folder behind.
    for (;;) {
        path_ = root + L"\\" + uniqueName(name);
        if (makeFolder(path_)) return;
        // Only a name clash tries again with the next number; any other error leaves path_ empty.
        if (GetLastError() != ERROR_ALREADY_EXISTS) {
            path_.clear();
            return;
        }
    }
}

TempFolder::~TempFolder() {
    if (path_.empty()) return;
    // Retries for up to kFilesLetGoMs, while other handles may still hold files in the folder.
    waitUntil([&] { return removeTree(path_); }, kFilesLetGoMs);
}

std::wstring TempFolder::operator/(std::wstring_view name) const {
    return path_ + L"\\" + std::wstring(name);
}

}  // namespace kelvane::test
