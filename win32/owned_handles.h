// Owners of the kernel's handles and blocks that the program and its tests get from the system,
// each the one handle owner (hosts/unique_handle.h) named by its type, the call that gives it
// back and the value that holds nothing.
#pragma once

#include "base/unique_handle.h"

#include <windows.h>

namespace kelvane {

// What CreateFileW, FindFirstFileW and CreateToolhelp32Snapshot answer when they give nothing.
inline HANDLE invalidHandleValue() {
    return INVALID_HANDLE_VALUE;
}

// Processes, threads, events: null holds nothing.
using OwnedHandle = Owned<HANDLE, &CloseHandle>;
// Open files and folders, snapshots of the processes: INVALID_HANDLE_VALUE holds nothing.
using OwnedFileHandle = Owned<HANDLE, &CloseHandle, &invalidHandleValue>;
// A search of a folder.
using OwnedSearch = Owned<HANDLE, &FindClose, &invalidHandleValue>;
// What the system allocates for its caller with LocalAlloc: a security descriptor, its text.
template <typename Pointer>
using OwnedLocal = Owned<Pointer, &LocalFree>;
using OwnedModule = Owned<HMODULE, &FreeLibrary>;
// An open key of the registry.
using OwnedRegistryKey = Owned<HKEY, &RegCloseKey>;
// A block of GlobalAlloc's, until the clipboard takes it over.
using OwnedGlobal = Owned<HGLOBAL, &GlobalFree>;

}  // namespace kelvane
