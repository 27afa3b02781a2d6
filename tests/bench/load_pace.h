// How Read's load spends its time, in this process: the program's own window and message loop
// Read each file, put at the hosts path, in slices at a pace, beside one replacement of the
// whole text on a box made as the program's large box; with what the slices, the pauses between
// them, the box's painting and its codec took, and the longest wait for an answer.
#pragma once

#include <string>
#include <vector>

namespace kelvane::bench {

// Loads each file's text with one replacement and by Read at each slice time (in ms), in turns,
// repeats times, and prints a table of the best of each; 0 when the box took every text whole.
int runLoadPaces(const std::vector<std::wstring>& files, const std::vector<double>& sliceMs, int repeats);

}  // namespace kelvane::bench
