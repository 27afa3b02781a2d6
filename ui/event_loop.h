// The program's message loops: the main window sees each key before it is dispatched.
#pragma once

#include "main_window.h"

namespace kelvane {

// Runs until WM_QUIT and returns its exit code.
int runEventLoop(MainWindow& window);

// Handles what waits for the window's thread now, between two slices of a long load, and
// returns: what the system and other programs send, input (what the window refuses while
// loading goes nowhere), posted messages, and with paint set painting and timers too. False
// once the window is gone or the program is to end; WM_QUIT is left for runEventLoop.
bool handleMessagesWhileLoading(MainWindow& window, bool paint);

}  // namespace kelvane
