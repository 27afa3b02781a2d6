// The owners of every handle and block the tests get from the platform: the program's one
// handle owner (hosts/unique_handle.h), named by the handle's type, the call that gives it back
// and the value that means none. Those the program uses too are its own (hosts/win32_owners.h).
#pragma once

#include "hosts/unique_handle.h"
#include "hosts/win32_owners.h"

#include <windows.h>

namespace kelvane::test {

using kelvane::OwnedFile;
using kelvane::OwnedHandle;
using kelvane::OwnedLocal;
using kelvane::OwnedModule;
using kelvane::OwnedSearch;

inline int releaseScreenDc(HDC dc) { return ReleaseDC(nullptr, dc); }

using OwnedDesktop = Owned<HDESK, &CloseDesktop>;
// GDI objects of our own (bitmaps, brushes, fonts), memory device contexts, the screen's.
using OwnedGdiObject = Owned<HGDIOBJ, &DeleteObject>;
using OwnedMemoryDc = Owned<HDC, &DeleteDC>;
using OwnedScreenDc = Owned<HDC, &releaseScreenDc>;

}  // namespace kelvane::test
