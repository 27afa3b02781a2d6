// The pointer a piece of work shows while it runs.
#pragma once

#include <windows.h>

namespace kelvane {

// For as long as it lives, the thread's cursor is the given system cursor (IDC_WAIT,
// IDC_ARROW, ...); then the cursor from before comes back, or the arrow where there was none
// (a window the pointer has not crossed yet has none, and none would hide the pointer).
// Scopes nest: a message box inside a long command shows the arrow, and the command's wait
// cursor returns after it.
class ScopedCursor {
public:
    explicit ScopedCursor(LPCWSTR systemCursor);
    ScopedCursor(const ScopedCursor&) = delete;
    ScopedCursor& operator=(const ScopedCursor&) = delete;
    ~ScopedCursor();

private:
    HCURSOR previous_;
};

}  // namespace kelvane
