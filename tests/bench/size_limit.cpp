/*
 * For each given file, copies it over the hosts path, starts a fresh copy of the program, clicks
 * Read and then, if Read ended cleanly, Save, and prints one line per file with each step's time
 * and outcome. finish watches for a command's end and answers any message box with OK. describe
 * turns that outcome into text. The growth in private bytes across the Read is printed before
 * Save. The run returns 1 at once when a file cannot be placed or the program does not start or
 * get ready.
 */
#include "size_limit.h"

#include "driver.h"
#include "process_memory.h"

#include "tests/support/stopwatch.h"

#include <cstdio>
#include <optional>
#include <string>

namespace kelvane::bench {

namespace {

using test::nowMs;

// A Read of hundreds of megabytes lays out millions of lines in Wine's edit control.
constexpr DWORD kHugeCommandMs = 3600000;

struct Step {
    double ms = -1;
    std::wstring message;  // the message box the step ended with, if any
    bool ended = false;    // the program ended (its fatal report was answered)
    bool timedOut = false;
};

// Waits until the program answers again with the box's length changed, shows a message box,
// or ends; answers a message box with OK.
Step finish(e2e::Program& program, HWND window, HWND box, int before, double start) {
    Step step;
    HWND dialog = nullptr;
    HWND report = nullptr;
    // The checks run in this order: the program's exit, a box made for the main window, a dialog
    // of the process (its fatal report), and only then the box's length. textLength gives up after
    // 100 ms, so a program still busy in its command yields no length and polling goes on every 50
    // ms.
    const bool done = test::waitUntil([&] {
        if (!program.running()) return true;
        dialog = e2e::dialogMadeFor(window);
        if (dialog) return true;
        report = e2e::waitForProcessDialog(program.id(), 0);
        if (report) return true;
        const std::optional<int> length = e2e::textLength(box, 100);
        // Any length other than before ends the step. For example, a Read into an empty box, with
        // before 0, ends once the box holds any text.
        return length && *length != before;
    }, kHugeCommandMs, 50);
    step.ms = nowMs() - start;
    step.timedOut = !done;
    if (HWND shown = dialog ? dialog : report) {
        // A box can exist before its text is in place, so its text is waited for before it is
        // taken.
        test::waitUntil([&] { return !e2e::messageBoxText(shown).empty(); }, test::kDialogMs);
        step.message = e2e::messageBoxText(shown);
        e2e::answerDialog(shown, IDOK, test::kDialogMs);
    }
    // ended is set only after a report or a stop, and only if the process has actually exited
    // within kProcessEndsMs.
    if (report || !program.running()) step.ended = !program.waitForExit(test::kProcessEndsMs) ? false : true;
    return step;
}

std::string describe(const Step& step) {
    char line[64];
    // For example, ms 12345 is printed as "12.3 s".
    std::snprintf(line, sizeof line, "%.1f s", step.ms / 1000);
    std::string text = line;
    // A timed-out step reports only its time, even if a message was seen.
    if (step.timedOut) return text + ", no end in sight";
    if (!step.message.empty()) text += ", message \"" + e2e::narrow(step.message) + "\"";
    if (step.ended) text += ", the program ENDED";
    return text;
}

}  // namespace

int runSizeLimit(const std::wstring& exe, const std::vector<std::wstring>& files) {
    std::printf("Read, then Save, of each file by a fresh copy of the program\n");
    for (const std::wstring& file : files) {
        const long long size = test::fileSize(file);
        if (size < 0 || !CopyFileW(file.c_str(), e2e::hostsFilePath().c_str(), FALSE)) {
            std::fprintf(stderr, "kelvane_bench: cannot put %ls at the hosts path\n", file.c_str());
            return 1;
        }
        e2e::Program program;
        if (!program.start(exe)) return 1;
        const e2e::ReadyWindow ready = program.waitUntilReady(test::kFirstStartMs);
        if (!ready.ready()) return 1;
        const e2e::MemorySample before = e2e::sampleMemory(program.handle());
        double start = nowMs();
        e2e::click(ready.controls.read);
        const Step read = finish(program, ready.window, ready.controls.hostBox, 0, start);
        std::string saveText = "not tried";
        // Save runs only while the program is still running and Read ended on a length change,
        // with no message and no timeout; otherwise the line says "not tried".
        if (program.running() && read.message.empty() && !read.timedOut) {
            const e2e::MemorySample afterRead = e2e::sampleMemory(program.handle());
            std::printf("  after Read: private bytes %+.0f MB\n", (afterRead.pagefile - before.pagefile) / 1e6);
            // This length is the before against which Save's end is judged; a missing length
            // counts as 0.
            const std::optional<int> length = e2e::textLength(ready.controls.hostBox, kHugeCommandMs);
            start = nowMs();
            e2e::click(ready.controls.save);
            saveText = describe(finish(program, ready.window, ready.controls.hostBox, length.value_or(0), start));
        }
        // The size is shown in units of 2^20 bytes: 209715200 bytes prints as 200.0 MB.
        std::printf("%8.1f MB: Read %s; Save %s\n", static_cast<double>(size) / (1 << 20),
                    describe(read).c_str(), saveText.c_str());
        std::fflush(stdout);
        program.end();
    }
    return 0;
}

}  // namespace kelvane::bench
