// The owners of every handle and block the tests get from the platform: the program's one
// handle owner (hosts/unique_handle.h), with one traits type for all of them that names the
// handle's type, the call that gives it back, and the value that means none (a failed
// CreateFileW answers INVALID_HANDLE_VALUE, a failed CreateEventW null).
#pragma once

#include "hosts/unique_handle.h"

#include <windows.h>

namespace kelvane::test {

enum class NoHandle { null, invalidValue };

template <typename HandleType, auto giveBack, NoHandle none>
struct HandleTraits {
    using Handle = HandleType;
    static Handle invalid() {
        if constexpr (none == NoHandle::null) {
            return nullptr;
        } else {
            return INVALID_HANDLE_VALUE;
        }
    }
    static void dispose(Handle held) { giveBack(held); }
};

template <typename Handle, auto giveBack, NoHandle none = NoHandle::null>
using Owned = UniqueHandle<HandleTraits<Handle, giveBack, none>>;

inline int releaseScreenDc(HDC dc) { return ReleaseDC(nullptr, dc); }

// Processes, threads, events.
using OwnedHandle = Owned<HANDLE, &CloseHandle>;
// CreateFileW's files, snapshots of the processes.
using OwnedFile = Owned<HANDLE, &CloseHandle, NoHandle::invalidValue>;
using OwnedSearch = Owned<HANDLE, &FindClose, NoHandle::invalidValue>;
// What the platform allocates for its caller with LocalAlloc (a security descriptor, its text).
template <typename Pointer>
using OwnedLocal = Owned<Pointer, &LocalFree>;
using OwnedModule = Owned<HMODULE, &FreeLibrary>;
using OwnedDesktop = Owned<HDESK, &CloseDesktop>;
// GDI objects of our own (bitmaps, brushes, fonts), memory device contexts, the screen's.
using OwnedGdiObject = Owned<HGDIOBJ, &DeleteObject>;
using OwnedMemoryDc = Owned<HDC, &DeleteDC>;
using OwnedScreenDc = Owned<HDC, &releaseScreenDc>;

}  // namespace kelvane::test
