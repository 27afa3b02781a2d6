// The program's one message loop: the main window sees each message before it is dispatched.
#pragma once

#include "main_window.h"

namespace kelvane {

// Runs until WM_QUIT and returns its exit code.
int runEventLoop(MainWindow& window);

// Whether keys or the mouse have put something in the thread's queue that the loop has not
// taken yet, whether or not anything has looked at it since.
bool inputWaits();

}  // namespace kelvane
