// Milliseconds on the performance counter, comparable between processes of one machine: for
// the benchmark's times, and for the moments a test picks (a kill in the middle of a Save).
#pragma once

#include <windows.h>

namespace kelvane::test {

inline double nowMs() {
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerMs;
}

}  // namespace kelvane::test
