// kelvane_bench --save-steps <hosts-like file>: where a Save's time goes. The program's own store
// saves the file's bytes over the same bytes at the real hosts path, as a Save after a Read
// does, with every platform call timed and charged, with the store's own work since the call
// before it, to the step it belongs to; beside it, the bare write the benchmark's Save is held
// against (one WriteFile and FlushFileBuffers of the same bytes), and the time Save's message box
// takes to come up. Best of the repeats.
#pragma once

#include <string>

namespace kelvane::bench {

int runSaveSteps(const std::wstring& file, int repeats);

}  // namespace kelvane::bench
