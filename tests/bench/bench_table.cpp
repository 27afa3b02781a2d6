/*
 * Formats benchmark results as fixed-width text tables on standard output: timing rows with their
 * ratio to the baseline and whether an aim was met, the longest waits for an answer, how each
 * command's time grows between the two largest files of entries, and the memory a Read costs. A
 * negative time stands for a failed run throughout; the local helpers print it as "failed" and
 * keep it out of ratios. sizeLabel names each row's file in every table, and the functions share
 * no state, so they can be called in any order.
 */
#include "bench_table.h"

#include <cstdio>

namespace kelvane::bench {

namespace {

// Mebibyte divisor for the MB columns; sizeLabel's KB branch divides by 1024 alone.
const double kMiB = 1024.0 * 1024.0;

// Negative values mean a failed run. Below 100 ms one decimal is kept, from 100 none: 12.34 prints
// 12.3, 123.4 prints 123.
std::string milliseconds(double ms) {
    if (ms < 0) {
        return "failed";
    }
    char text[32];
    std::snprintf(text, sizeof text, ms < 100 ? "%.1f" : "%.0f", ms);
    return text;
}

// Gives -1 when the program's run failed or the baseline's time is not positive, so there is never
// a division by zero; 30 against 60 gives 0.5.
double ratioOf(const Timing& timing) {
    return timing.kelvaneMs >= 0 && timing.baselineMs > 0 ? timing.kelvaneMs / timing.baselineMs : -1;
}

}  // namespace

std::string sizeLabel(long long bytes) {
    char text[32];
    // Sizes under 1000 KiB (1,024,000 bytes) print as whole KB and larger ones as MB with one
    // decimal, so a label never reads 1000 KB or more: 512000 bytes gives 500 KB, 2097152 gives
    // 2.0 MB.
    if (bytes < 1000 * 1024) {
        std::snprintf(text, sizeof text, "%.0f KB", bytes / 1024.0);
    } else {
        std::snprintf(text, sizeof text, "%.1f MB", bytes / kMiB);
    }
    return text;
}

void printTimings(const std::vector<Timing>& timings, int repeats) {
    std::printf("Best of %d runs each, milliseconds from the click to the command's end.\n", repeats);
    std::printf("%-11s %-11s %11s %12s %7s  %s\n", "file", "command", "kelvane ms", "baseline ms", "ratio", "aim");
    for (const Timing& timing : timings) {
        double ratio = ratioOf(timing);
        char ratioText[16] = "-";
        // A ratio under 0.1 keeps three decimals so that it does not round to 0.00: 0.0456 prints
        // 0.046.
        if (ratio >= 0) {
            std::snprintf(ratioText, sizeof ratioText, ratio < 0.1 ? "%.3f" : "%.2f", ratio);
        }
        char aimText[32] = "-";
        // Rows with aim 0 show a dash; otherwise a failed run reads failed, and a ratio equal to
        // the aim still counts as met.
        if (timing.aim > 0) {
            std::snprintf(aimText, sizeof aimText, "<= %.2f %s", timing.aim,
                          ratio < 0 ? "failed" : ratio <= timing.aim ? "met" : "MISSED");
        }
        // The list file gets " list" after its size, so it stays apart from a file of entries of
        // the same size.
        std::printf("%-11s %-11s %11s %12s %7s  %s\n",
                    (sizeLabel(timing.fileBytes) + (timing.list ? " list" : "")).c_str(),
                    timing.command.c_str(), milliseconds(timing.kelvaneMs).c_str(),
                    milliseconds(timing.baselineMs).c_str(), ratioText, aimText);
    }
}

void printLongestWaits(const std::vector<Timing>& timings) {
    std::printf("Longest wait for an answer while the command ran (WM_NULL from another thread, every "
                "run), milliseconds:\n");
    std::printf("%-11s %-11s %11s %12s  %s\n", "file", "command", "kelvane ms", "baseline ms", "aim");
    for (const Timing& timing : timings) {
        // Rows that were not watched keep their default waits of -1 and are left out.
        if (!timing.watched) {
            continue;
        }
        char aimText[32] = "-";
        if (timing.waitAim > 0) {
            std::snprintf(aimText, sizeof aimText, "<= %.0f %s", timing.waitAim,
                          timing.kelvaneWaitMs < 0                 ? "failed"
                          : timing.kelvaneWaitMs <= timing.waitAim ? "met"
                                                                   : "MISSED");
        }
        std::printf("%-11s %-11s %11s %12s  %s\n",
                    (sizeLabel(timing.fileBytes) + (timing.list ? " list" : "")).c_str(),
                    timing.command.c_str(), milliseconds(timing.kelvaneWaitMs).c_str(),
                    milliseconds(timing.baselineWaitMs).c_str(), aimText);
    }
}

void printGrowth(const std::vector<Timing>& timings) {
    long long largest = 0;
    long long second = 0;
    // Finds the two largest distinct sizes among the files of entries, skipping the list file.
    // Rows repeat a size once per command, and a size equal to largest leaves second alone: sizes
    // 100, 200, 200 give largest 200 and second 100.
    for (const Timing& timing : timings) {
        if (timing.list) {
            continue;
        }
        if (timing.fileBytes > largest) {
            second = largest;
            largest = timing.fileBytes;
        } else if (timing.fileBytes > second && timing.fileBytes < largest) {
            second = timing.fileBytes;
        }
    }
    // With fewer than two distinct sizes there is nothing to compare, and no line is printed at
    // all.
    if (second == 0) {
        return;
    }
    std::printf("Growth from %s to %s (file x%.2f):", sizeLabel(second).c_str(), sizeLabel(largest).c_str(),
                static_cast<double>(largest) / second);
    for (const Timing& big : timings) {
        if (big.fileBytes != largest || big.list) {
            continue;
        }
        for (const Timing& small : timings) {
            // Pairs each command of the largest file with the same command on the second-largest;
            // pairs where the smaller run failed or took zero are skipped, so both divisors are
            // positive.
            if (small.fileBytes == second && !small.list && small.command == big.command && small.kelvaneMs > 0 &&
                small.baselineMs > 0) {
                std::printf(" %s x%.2f (baseline x%.2f);", big.command.c_str(), big.kelvaneMs / small.kelvaneMs,
                            big.baselineMs / small.baselineMs);
            }
        }
    }
    std::printf("\n");
}

void printMemory(const MemoryResult& memory, bool underWine) {
    // What the program needs beyond the bare control's own growth, as a multiple of the file size:
    // 20 MB beyond on a 5 MB file gives 4.00, which still meets the aim of 4.
    double beyond = memory.kelvaneGrowth - memory.controlGrowth;
    double multiple = beyond / static_cast<double>(memory.fileBytes);
    std::printf("Peak memory of a %s Read (peak working set over the level before it):\n",
                sizeLabel(memory.fileBytes).c_str());
    std::printf("  kelvane.exe +%.1f MB; bare control +%.1f MB (its process +%.1f MB, less the UTF-16 text it "
                "was handed)\n",
                memory.kelvaneGrowth / kMiB, memory.controlGrowth / kMiB, memory.baselineGrowth / kMiB);
    std::printf("  beyond the control's own: %.1f MB = %.2f x the file (aim <= 4: %s)\n", beyond / kMiB, multiple,
                multiple <= 4 ? "met" : "MISSED");
    std::printf("  private bytes %s: kelvane.exe +%.1f MB, bare +%.1f MB\n",
                underWine ? "kept after the Read (Wine's PeakPagefileUsage is no peak)"
                          : "at the peak (PeakPagefileUsage)",
                memory.kelvanePrivate / kMiB, memory.baselinePrivate / kMiB);
}

}  // namespace kelvane::bench
