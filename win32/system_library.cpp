#include "win32/system_library.h"

#include <cwchar>

namespace kelvane {

SystemFolder systemFolder() {
    // The call answers a buffer too small with the size it needs, terminator included; the
    // folder cannot change between the calls, but the answer is checked all the same.
    UINT size = GetSystemDirectoryW(nullptr, 0);
    for (int attempt = 0; size != 0 && attempt < 4; ++attempt) {
        Path folder(size, L'\0');
        const UINT length = GetSystemDirectoryW(&folder[0], size);
        if (length == 0) break;
        if (length < size) {
            folder.resize(length);
            return {folder, ERROR_SUCCESS};
        }
        size = length;
    }
    const DWORD error = GetLastError();
    return {Path(), error != ERROR_SUCCESS ? error : ERROR_INSUFFICIENT_BUFFER};
}

SystemLibrary loadSystemLibrary(const wchar_t* fileName) noexcept {
    // A buffer of its own, not a string: this runs where nothing may allocate (after a Save).
    // No Windows lies in a folder of MAX_PATH characters or more.
    wchar_t library[2 * MAX_PATH];
    const UINT length = GetSystemDirectoryW(library, MAX_PATH);
    if (length == 0) return {nullptr, GetLastError()};
    const std::size_t nameLength = std::wcslen(fileName);
    if (length >= MAX_PATH || nameLength + 2 > MAX_PATH) return {nullptr, ERROR_INSUFFICIENT_BUFFER};
    library[length] = L'\\';
    std::wmemcpy(library + length + 1, fileName, nameLength + 1);
    const HMODULE module = LoadLibraryExW(library, nullptr, 0);
    if (!module) return {nullptr, GetLastError()};
    return {module, ERROR_SUCCESS};
}

}  // namespace kelvane
