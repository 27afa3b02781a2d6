// The owners the tests use: the program's own (win32/), and the few only tests need, named by
// the same scheme.
#pragma once

#include "base/unique_handle.h"
#include "win32/owned_gdi.h"
#include "win32/owned_handles.h"

#include <windows.h>

namespace kelvane::test {

using kelvane::OwnedFileHandle;
using kelvane::OwnedHandle;
using kelvane::OwnedLocal;
using kelvane::OwnedMemoryDc;
using kelvane::OwnedModule;
using kelvane::OwnedRegistryKey;
using kelvane::OwnedSearch;

inline int releaseScreenDc(HDC dc) { return ReleaseDC(nullptr, dc); }

using OwnedDesktop = Owned<HDESK, &CloseDesktop>;
// GDI objects of the tests' own (bitmaps, brushes, fonts), the screen's device context.
using OwnedGdiObject = Owned<HGDIOBJ, &DeleteObject>;
using OwnedScreenDc = Owned<HDC, &releaseScreenDc>;

}  // namespace kelvane::test
