// Milliseconds on the performance counter, comparable between processes of one machine: for
// the benchmark's times, and for the moments a test picks (a kill in the middle of a Save).
#pragma once

#include "win32/milliseconds.h"

namespace kelvane::test {

inline double nowMs() { return millisecondsNow(); }

}  // namespace kelvane::test
