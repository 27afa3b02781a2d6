// The owners of the window's icons and GDI objects.
#pragma once

#include "hosts/unique_handle.h"

#include <windows.h>

namespace kelvane {

using UniqueIcon = Owned<HICON, &DestroyIcon>;
// For GDI objects of our own (brushes, fonts); never for a stock object.
using OwnedBrush = Owned<HBRUSH, &DeleteObject>;
using OwnedFont = Owned<HFONT, &DeleteObject>;

}  // namespace kelvane
