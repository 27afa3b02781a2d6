// Milliseconds on the performance counter, comparable between processes of one machine: for
// timing the program's own work (the slices of a long load) and the tests' and benchmark's.
#pragma once

#include <windows.h>

namespace kelvane {

inline double millisecondsNow() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

}  // namespace kelvane
