#include "hosts/system_library.h"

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

SystemLibrary loadSystemLibrary(const wchar_t* fileName) {
    const SystemFolder folder = systemFolder();
    if (folder.path.empty()) return {nullptr, folder.error};
    const Path library = folder.path + L"\\" + fileName;
    const HMODULE module = LoadLibraryExW(library.c_str(), nullptr, 0);
    if (!module) return {nullptr, GetLastError()};
    return {module, ERROR_SUCCESS};
}

}  // namespace kelvane
