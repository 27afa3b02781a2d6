// The owners of the window's icons and GDI objects.
#pragma once

#include "hosts/unique_handle.h"

#include <windows.h>

namespace kelvane {

struct IconTraits {
    using Handle = HICON;
    static HICON invalid() { return nullptr; }
    static void dispose(HICON icon) { DestroyIcon(icon); }
};

// For GDI objects of our own (brushes, fonts); never for a stock object.
template <typename Object>
struct GdiObjectTraits {
    using Handle = Object;
    static Object invalid() { return nullptr; }
    static void dispose(Object object) { DeleteObject(object); }
};

using UniqueIcon = UniqueHandle<IconTraits>;
using OwnedBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using OwnedFont = UniqueHandle<GdiObjectTraits<HFONT>>;

}  // namespace kelvane
