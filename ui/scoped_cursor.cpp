#include "ui/scoped_cursor.h"

namespace kelvane {

// System cursors are shared: LoadCursorW gives the same handle every time, to be released never.
ScopedCursor::ScopedCursor(LPCWSTR systemCursor)
    : previous_(SetCursor(LoadCursorW(nullptr, systemCursor))) {}

ScopedCursor::~ScopedCursor() {
    SetCursor(previous_ ? previous_ : LoadCursorW(nullptr, IDC_ARROW));
}

}  // namespace kelvane
