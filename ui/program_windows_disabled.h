// The program kept out of reach while another's dialogs run their own message loops (the
// shell's copy), so that a click on one of its windows does nothing meanwhile.
#pragma once

#include <windows.h>

#include <vector>

namespace kelvane {

// For as long as it lives, the program's visible top-level windows that have no parent are
// disabled. Then each gets back the enabled state it had, in the order they were found; the
// window that was in the foreground is brought back there, and last the one that was active is
// made active again, each only where it is still a window. The list is had whole before the
// first window is disabled: nothing it does after that allocates.
class ProgramWindowsDisabled {
public:
    ProgramWindowsDisabled();
    ProgramWindowsDisabled(const ProgramWindowsDisabled&) = delete;
    ProgramWindowsDisabled& operator=(const ProgramWindowsDisabled&) = delete;
    ~ProgramWindowsDisabled();

private:
    struct SavedWindow {
        HWND window;
        bool enabled;
    };

    HWND active_;
    HWND foreground_;
    std::vector<SavedWindow> saved_;
};

}  // namespace kelvane
