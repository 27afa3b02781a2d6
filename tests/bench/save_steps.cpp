/*
 * Times each step of the store's Save of a hosts file, beside a bare write of the same bytes and
 * the message box that follows a Save. timedCalls wraps the platform calls the store makes, so
 * that each call, once done, charges the time since the previous charge to one step in gSpent.
 * runSaveSteps keeps those calls in place through its runs, resets gSpent, gLastMs and gRenamed
 * before each Save, and keeps the step times of the quickest Save. gRenamed lets calls used by
 * several steps, such as opening or reading a file, count toward the read-back once the rename has
 * happened. The results print as a Markdown table.
 */
#include "save_steps.h"

#include "driver.h"
#include "hosts/hosts_store.h"
#include "hosts/platform.h"
#include "tests/support/files.h"
#include "tests/support/owned.h"
#include "tests/support/stopwatch.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

namespace kelvane::bench {
namespace {

using test::nowMs;

// The steps of a Save, in their order.
enum Step : std::size_t {
    settling,     // a journal of a cut-short Save looked for
    target,       // what the path leads to, and the old file held
    fingerprint,  // the old file read and hashed, to tell another program's change
    leftovers,    // temporary files a cut-short Save left, looked for
    newFile,      // the temporary file made, written and flushed
    security,     // the old file's attributes and security given to it
    rename,       // the rename that puts it in the old file's place
    readBack,     // the file read back through its path and compared
    resolver,     // the resolver's cache emptied
    // kSteps counts the steps and sizes gSpent, best and kStepNames, so a new step goes above it,
    // with its name at the same place in kStepNames.
    kSteps,
};

// One name per Step, in the same order; the table's rows print in this order.
constexpr const char* kStepNames[kSteps] = {
    "settling: a journal looked for",       "what the path leads to, the old file held",
    "the old file's fingerprint (read, hash)", "leftover temporary files looked for",
    "the new file made, written, flushed",  "attributes and security given to it",
    "the rename (written through)",         "the read-back (read, compare)",
    "the resolver's cache emptied",
};

// Time charged to each step during the current Save, in ms; zeroed before each run.
std::array<double, kSteps> gSpent;
// Set just before each Save, so the first call's charge also covers the store's work before that
// call.
double gLastMs;
// Set by the rename; from then on, opens, sizes, seeks, reads and closes count as the read-back.
bool gRenamed;

// Charges the time since the call before, this call included, to the step.
void charge(Step step) {
    // Time spent between calls goes to the step of the call that ends it: a read that returns at
    // 10 ms after a charge at 4 ms adds 6 ms to fingerprint.
    const double now = nowMs();
    gSpent[step] += now - gLastMs;
    gLastMs = now;
}

// A call that would be charged to before before the rename is charged to readBack after it.
Step beforeOrAfterRename(Step before) {
    return gRenamed ? readBack : before;
}

// Starts from the native calls and replaces each timed one with a lambda that makes the native
// call first and charges after it; the lambdas capture nothing and keep their state in the
// globals.
PlatformCalls timedCalls() {
    PlatformCalls calls = nativePlatformCalls();
    calls.fileAttributes = [](const Path& path, FileAttributes& attributes) {
        const FileStatus status = nativePlatformCalls().fileAttributes(path, attributes);
        charge(target);
        return status;
    };
    calls.openFile = [](const Path& path, FileOpen mode, FileHandle& file) {
        const FileStatus status = nativePlatformCalls().openFile(path, mode, file);
        // An open with readOwnName is the journal lookup and goes to settling; any other open goes
        // to target before the rename and to the read-back after it.
        charge(mode == FileOpen::readOwnName ? settling : beforeOrAfterRename(target));
        return status;
    };
    calls.openFileInfo = [](FileHandle file, OpenFileInfo& info) {
        const FileStatus status = nativePlatformCalls().openFileInfo(file, info);
        charge(target);
        return status;
    };
    calls.finalPath = [](FileHandle file, Path& path) {
        const FileStatus status = nativePlatformCalls().finalPath(file, path);
        charge(target);
        return status;
    };
    // Size, seek and read serve the fingerprint before the rename and the comparison after it.
    calls.fileSize = [](FileHandle file, std::int64_t& size) {
        const FileStatus status = nativePlatformCalls().fileSize(file, size);
        charge(beforeOrAfterRename(fingerprint));
        return status;
    };
    calls.setFilePosition = [](FileHandle file, std::int64_t position) {
        const FileStatus status = nativePlatformCalls().setFilePosition(file, position);
        charge(beforeOrAfterRename(fingerprint));
        return status;
    };
    calls.readFile = [](FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
        const FileStatus status = nativePlatformCalls().readFile(file, buffer, size, done);
        charge(beforeOrAfterRename(fingerprint));
        return status;
    };
    calls.listFiles = [](const Path& folder, const Path& prefix) {
        std::vector<Path> names = nativePlatformCalls().listFiles(folder, prefix);
        charge(leftovers);
        return names;
    };
    calls.fileSecurity = [](const Path& path, ByteString& descriptor) {
        const FileStatus status = nativePlatformCalls().fileSecurity(path, descriptor);
        charge(security);
        return status;
    };
    calls.createNewFile = [](const Path& path, FileHandle& file) {
        const FileStatus status = nativePlatformCalls().createNewFile(path, file);
        charge(newFile);
        return status;
    };
    calls.writeFile = [](FileHandle file, const void* data, std::uint32_t size, std::uint32_t& done) {
        const FileStatus status = nativePlatformCalls().writeFile(file, data, size, done);
        charge(newFile);
        return status;
    };
    calls.flushFile = [](FileHandle file) {
        const FileStatus status = nativePlatformCalls().flushFile(file);
        charge(newFile);
        return status;
    };
    calls.setFileAttributes = [](const Path& path, const FileAttributes& attributes) {
        const FileStatus status = nativePlatformCalls().setFileAttributes(path, attributes);
        charge(security);
        return status;
    };
    calls.setFileSecurity = [](const Path& path, const ByteString& descriptor, unsigned parts) {
        const FileStatus status = nativePlatformCalls().setFileSecurity(path, descriptor, parts);
        charge(security);
        return status;
    };
    // Any close before the rename, whichever file it ends, is charged to newFile; after the
    // rename, to the read-back.
    calls.closeFile = [](FileHandle file) {
        const FileStatus status = nativePlatformCalls().closeFile(file);
        charge(beforeOrAfterRename(newFile));
        return status;
    };
    calls.renameFile = [](const Path& from, const Path& to, bool replace) {
        const FileStatus status = nativePlatformCalls().renameFile(from, to, replace);
        charge(rename);
        // Set after the charge, so the rename's own time stays on rename; it is set whether or not
        // the rename succeeded.
        gRenamed = true;
        return status;
    };
    calls.flushResolverCache = []() {
        nativePlatformCalls().flushResolverCache();
        charge(resolver);
    };
    return calls;
}

// One WriteFile and FlushFileBuffers of the bytes into a file beside the hosts file, in ms.
double bareWrite(const std::string& bytes) {
    // The bare file sits in the hosts file's own folder, so both writes go to the same place.
    const std::wstring beside = test::folderOf(e2e::hostsFilePath()) + L"\\kelvane-bench-bare";
    const double start = nowMs();
    {
        const test::OwnedFileHandle file(CreateFileW(beside.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                                     FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD written = 0;
        if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
            !FlushFileBuffers(file.get())) {
            return -1;
        }
    }
    const double took = nowMs() - start;
    // Deleted after the timing, so each run creates the file anew.
    DeleteFileW(beside.c_str());
    return took;
}

// When the box was activated; -1 until the hook sees it, and reset by messageBoxMs before each
// call.
double gShownAtMs;

LRESULT CALLBACK answerOnActivation(int code, WPARAM wParam, LPARAM lParam) {
    // Only the first activation is recorded and answered; posting IDOK to the activated box closes
    // it, so MessageBoxW returns without anyone pressing a key.
    if (code == HCBT_ACTIVATE && gShownAtMs < 0) {
        gShownAtMs = nowMs();
        PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// How long Save's message box takes to come up, owned by a window of this thread as the
// program's is: from the call to the box's activation, where it is answered at once.
double messageBoxMs() {
    const HWND owner = CreateWindowExW(0, L"STATIC", L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200,
                                       100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    // The hook covers this thread alone, which is where MessageBoxW runs its own loop and
    // activates the box.
    const HHOOK hook = SetWindowsHookExW(WH_CBT, answerOnActivation, nullptr, GetCurrentThreadId());
    gShownAtMs = -1;
    const double start = nowMs();
    MessageBoxW(owner, e2e::kSavedMessage, e2e::kMessageCaption, MB_TASKMODAL);
    // If the hook never saw an activation, the result is -1.
    const double shown = gShownAtMs < 0 ? -1 : gShownAtMs - start;
    UnhookWindowsHookEx(hook);
    DestroyWindow(owner);
    return shown;
}

}  // namespace

int runSaveSteps(const std::wstring& file, int repeats) {
    const std::optional<std::string> bytes = test::readFile(file);
    const Path hosts = e2e::hostsFilePath();
    // Copies the source over the hosts path so each Save replaces the file's own bytes; a failed
    // read or copy ends with 1.
    if (!bytes || !CopyFileW(file.c_str(), hosts.c_str(), FALSE)) {
        std::fprintf(stderr, "kelvane_bench: cannot put %ls at the hosts path\n", file.c_str());
        return 1;
    }
    // The fingerprint of the bytes as just read, which the store is given to tell whether another
    // program changed the file since the Read.
    const FileFingerprint read = fingerprintOf(*bytes);
    // bareWrite and messageBoxMs call Win32 directly, not through these platform calls, so they
    // charge no step.
    const ScopedPlatformCalls timed(timedCalls());
    std::array<double, kSteps> best;
    best.fill(-1);
    double bestTotal = -1;
    double bestBare = -1;
    double bestBox = -1;
    for (int run = 0; run < repeats; ++run) {
        // Each run starts from zero steps, no rename and a fresh clock mark, so nothing carries
        // over from the run before.
        gSpent.fill(0);
        gRenamed = false;
        gLastMs = nowMs();
        const double start = gLastMs;
        const SaveOutcome saved = writeHostsFileBytes(hosts, *bytes, read);
        const double total = nowMs() - start;
        // A failed Save ends everything with its cause and 1; no step times are printed.
        if (!saved.status.ok()) {
            std::fprintf(stderr, "kelvane_bench: the store's Save failed (cause %d)\n",
                         static_cast<int>(saved.status.cause));
            return 1;
        }
        // Step times come from the quickest whole Save, not the quickest of each step, so the
        // steps add up to about bestTotal.
        if (bestTotal < 0 || total < bestTotal) {
            bestTotal = total;
            best = gSpent;
        }
        const double bare = bareWrite(*bytes);
        // A failed bare write (-1) replaces the best only while no run has succeeded: runs of -1,
        // 5, 4 leave 4, and 5 then -1 leaves 5.
        if (bestBare < 0 || (bare >= 0 && bare < bestBare)) bestBare = bare;
        const double box = messageBoxMs();
        if (bestBox < 0 || (box >= 0 && box < bestBox)) bestBox = box;
    }
    // The ratio prints as 0 when no bare write succeeded, rather than dividing by a time that is
    // not positive.
    std::printf("Save of %zu bytes by the program's store, after a Read (best of %d): %.1f ms; the bare write "
                "%.1f ms (%.2f x)\n",
                bytes->size(), repeats, bestTotal, bestBare, bestBare > 0 ? bestTotal / bestBare : 0.0);
    std::printf("| Step | ms |\n|---|---|\n");
    for (std::size_t step = 0; step < kSteps; ++step) {
        std::printf("| %s | %.2f |\n", kStepNames[step], best[step]);
    }
    // The message box row comes last, after the steps, since the box comes up after the Save.
    std::printf("| then the message box shown (the program's window its owner) | %.2f |\n", bestBox);
    std::fflush(stdout);
    return 0;
}

}  // namespace kelvane::bench
