/*
 * Samples a process's working-set and pagefile counters and measures how far a command pushed each
 * peak above the level it started from. Take one sample before and one after, then compare them.
 */
#include "process_memory.h"

#include <psapi.h>

namespace kelvane::e2e {

MemorySample sampleMemory(HANDLE process) {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    MemorySample sample;
    // If the query fails, every field stays 0.
    if (GetProcessMemoryInfo(process, &counters, sizeof counters)) {
        sample.workingSet = static_cast<double>(counters.WorkingSetSize);
        sample.peakWorkingSet = static_cast<double>(counters.PeakWorkingSetSize);
        sample.pagefile = static_cast<double>(counters.PagefileUsage);
        sample.peakPagefile = static_cast<double>(counters.PeakPagefileUsage);
    }
    return sample;
}

static double growth(double levelBefore, double peakBefore, double peakAfter) {
    // With a level before of 10 MB, a peak before of 50 MB and a peak after of 60 MB, the growth
    // is 50 MB. If the peak after is still 50 MB, the growth is 0, so any rise that stayed under
    // the old peak goes unseen.
    return peakAfter > peakBefore ? peakAfter - levelBefore : 0.0;
}

double peakWorkingSetGrowth(const MemorySample& before, const MemorySample& after) {
    return growth(before.workingSet, before.peakWorkingSet, after.peakWorkingSet);
}

double peakPagefileGrowth(const MemorySample& before, const MemorySample& after) {
    return growth(before.pagefile, before.peakPagefile, after.peakPagefile);
}

}  // namespace kelvane::e2e
