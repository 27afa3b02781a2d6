// Owners of GDI objects and device contexts, and an object selected into a device context for a
// scope.
#pragma once

#include "base/unique_handle.h"

#include <windows.h>

namespace kelvane {

using OwnedIcon = Owned<HICON, &DestroyIcon>;
// For GDI objects of our own (brushes, fonts, bitmaps); never for a stock object.
using OwnedBrush = Owned<HBRUSH, &DeleteObject>;
using OwnedFont = Owned<HFONT, &DeleteObject>;
using OwnedBitmap = Owned<HBITMAP, &DeleteObject>;
// A device context of our own, from CreateCompatibleDC.
using OwnedMemoryDc = Owned<HDC, &DeleteDC>;

// The device context of a window, from GetDC (client area) or GetWindowDC (whole window), or of
// the screen (no window), released when it goes out of scope.
class OwnedWindowDc {
public:
    enum class Area { client, whole };
    explicit OwnedWindowDc(HWND window, Area area = Area::client)
        : window_(window), dc_(area == Area::whole ? GetWindowDC(window) : GetDC(window)) {}
    OwnedWindowDc(const OwnedWindowDc&) = delete;
    OwnedWindowDc& operator=(const OwnedWindowDc&) = delete;
    ~OwnedWindowDc() {
        if (dc_) ReleaseDC(window_, dc_);
    }
    HDC get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

// An object selected into a device context for the length of a scope.
class ScopedSelection {
public:
    ScopedSelection(HDC dc, HGDIOBJ object) : dc_(dc), previous_(SelectObject(dc, object)) {}
    ScopedSelection(const ScopedSelection&) = delete;
    ScopedSelection& operator=(const ScopedSelection&) = delete;
    ~ScopedSelection() {
        if (previous_ && previous_ != HGDI_ERROR) SelectObject(dc_, previous_);
    }

private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace kelvane
