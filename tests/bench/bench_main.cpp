// kelvane_bench [--repeats N] <kelvane.exe> <hosts-like file>... [--list <file>]
//   Times Read, Add, Save, Initialize and Clear of the real program on each file, beside the
//   bare edit control doing the same work in this process, Read of the real-world-shaped list
//   given with --list, and the peak memory of a Read of the last hosts-like file. During each
//   Read another thread keeps asking each side's window for an answer: the longest wait is how
//   long the user would find the window not answering. The files are put, in turn, at the real
//   hosts path of this Wine prefix or Windows system.
//   Then Read's load in this process, at the program's pace and at slices twice as long, of
//   the last hosts-like file and the list (see load_pace.h).
// kelvane_bench --load-paces <slice ms>[,<slice ms>...] <file>...
//   Read's load alone, at the paces given, one run of each.
// kelvane_bench --size-limit <kelvane.exe> <hosts-like file>...
//   Whether a fresh copy of the program can Read and then Save each file (see size_limit.h).
// kelvane_bench --save-steps <hosts-like file> [repeats]
//   Where a Save's time goes, step by step (save_steps.h).
// kelvane_bench --baseline-memory <file> <result file>
//   The bare control's memory for a Read of the file, in a fresh process: the first mode starts
//   this one.
#include "baseline_edit.h"
#include "bench_table.h"
#include "edit_control.h"
#include "load_pace.h"
#include "process_memory.h"
#include "save_steps.h"
#include "size_limit.h"
#include "timed_program.h"
#include "ui/box_text_codec.h"
#include "ui/text_slices.h"

#include "tests/support/answer_watch.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace kelvane::bench {
namespace {

using e2e::boxLength;
using e2e::hostsFilePath;
using e2e::kSavedMessage;
using e2e::MemorySample;
using e2e::peakPagefileGrowth;
using e2e::peakWorkingSetGrowth;
using e2e::sampleMemory;
using test::AnswerWatch;
using test::fileSize;
using test::folderOf;
using test::OwnedFileHandle;
using test::pumpMessages;
using test::readFile;
using test::thisProgramsFolder;
using test::toAnsi;

// Read may take the bare control's one replacement and a little more, and the window is to
// answer within a quarter of a second throughout a Read of 5 MB.
constexpr double kReadAim = 1.15;
constexpr double kLongestWaitAimMs = 250;

struct Texts {
    std::wstring entry;         // what Add appends: CR LF, address, TAB, name
    std::wstring templateText;  // what Initialize sets
};

void fail(const std::wstring& message) {
    std::fprintf(stderr, "kelvane_bench: %ls\n", message.c_str());
}

double best(double current, double sample) {
    if (sample < 0 || current < 0) {
        return -1;
    }
    return current == 0 ? sample : std::min(current, sample);
}

// Characters the box holds once the file is read: the file's bytes as the program's boxes
// carry them in the ANSI code page.
// A file beside the hosts file, for the baseline's own writes.
std::wstring besideHostsFile(const wchar_t* name) {
    return folderOf(hostsFilePath()) + L"\\" + name;
}

bool learnTexts(TimedProgram& kelvane, Texts& texts) {
    texts.entry = L"\r\n" + kelvane.addressText() + L"\t" + kelvane.nameText();
    if (kelvane.clear() < 0 || kelvane.initialize(-1) < 0) {
        return false;
    }
    texts.templateText = kelvane.hostText();
    return !texts.templateText.empty() && kelvane.clear() >= 0;
}

bool measureKelvaneRead(const std::wstring& exe, const std::wstring& file, int expectedLength, Texts& texts,
                        MemoryResult& memory) {
    std::wstring error;
    std::unique_ptr<TimedProgram> kelvane = TimedProgram::start(exe, error);
    if (!kelvane) {
        fail(error);
        return false;
    }
    if (!learnTexts(*kelvane, texts)) {
        fail(L"Clear or Initialize did not change the large box");
        return false;
    }
    if (!CopyFileW(file.c_str(), hostsFilePath().c_str(), FALSE)) {
        fail(L"cannot put the file at " + hostsFilePath());
        return false;
    }
    kelvane->settle();
    MemorySample before = sampleMemory(kelvane->process());
    if (kelvane->read(expectedLength) < 0) {
        fail(L"Read did not fill the box with the file");
        return false;
    }
    MemorySample after = sampleMemory(kelvane->process());
    memory.kelvaneGrowth = peakWorkingSetGrowth(before, after);
    memory.kelvanePrivate = peakPagefileGrowth(before, after);
    return true;
}

bool measureBaselineRead(const std::wstring& file, MemoryResult& memory) {
    std::wstring self = thisProgramsFolder() + L"\\kelvane_bench.exe";
    std::wstring result = thisProgramsFolder() + L"\\kelvane_bench_memory.txt";
    DeleteFileW(result.c_str());
    test::Process process;
    if (!process.start(self, L"--baseline-memory \"" + file + L"\" \"" + result + L"\"")) {
        fail(L"cannot start the baseline process");
        return false;
    }
    if (!process.waitForExit(kMegabytesMs)) {
        fail(L"the baseline process did not end");
        return false;
    }
    std::optional<std::string> text = readFile(result);
    DeleteFileW(result.c_str());
    double handed = 0;
    if (!text || std::sscanf(text->c_str(), "%lf %lf %lf", &memory.baselineGrowth, &memory.baselinePrivate,
                             &handed) != 3) {
        fail(L"the baseline process gave no result");
        return false;
    }
    memory.controlGrowth = memory.baselineGrowth - handed;
    return true;
}

int runBaselineMemory(const std::wstring& file, const std::wstring& resultPath) {
    std::unique_ptr<BaselineEdit> edit = BaselineEdit::create(0, 0);
    if (!edit) {
        return 1;
    }
    MemorySample before = sampleMemory(GetCurrentProcess());
    if (edit->read(file) < 0) {
        return 1;
    }
    MemorySample after = sampleMemory(GetCurrentProcess());
    // The caller's UTF-16 copy of the text is alive while the control takes its own.
    double handed = 2.0 * (edit->textLength() + 1);
    char line[128];
    int length = std::snprintf(line, sizeof line, "%.0f %.0f %.0f\n", peakWorkingSetGrowth(before, after),
                               peakPagefileGrowth(before, after), handed);
    OwnedFileHandle out(CreateFileW(resultPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                             nullptr));
    DWORD written = 0;
    return out && WriteFile(out.get(), line, static_cast<DWORD>(length), &written, nullptr) ? 0 : 1;
}

struct CommandTimes {
    double kelvane = 0;
    double baseline = 0;
    // Read only: the longest wait for an answer from each side's window in any run; -1 once a
    // window stopped answering.
    double kelvaneWait = 0;
    double baselineWait = 0;
};

// Runs one side's step while another thread keeps asking its window for an answer, and keeps
// the longest wait in longestWait. Gives the step's result.
template <typename Step>
double watched(HWND window, double& longestWait, Step step) {
    AnswerWatch watch(window);
    double ms = step();
    double wait = watch.stop();
    longestWait = wait < 0 || longestWait < 0 ? -1 : std::max(longestWait, wait);
    return ms;
}

struct SizeTimes {
    CommandTimes read, add, save, initialize, clear;
    double idleClick = 0;      // Clear of the template: what a click costs the program by itself
    double platformClick = 0;  // a click on a bare button that runs nothing
};

// Runs both sides of one command back to back, so that the load of the machine at the moment
// weighs on both alike; the side that goes first alternates from run to run.
template <typename Baseline, typename Kelvane>
void measurePair(CommandTimes& times, bool kelvaneFirst, Baseline baselineSide, Kelvane kelvaneSide) {
    for (int side = 0; side < 2; ++side) {
        if ((side == 0) == kelvaneFirst) {
            times.kelvane = best(times.kelvane, kelvaneSide());
        } else {
            times.baseline = best(times.baseline, baselineSide());
            pumpMessages();
        }
    }
}

// One run of the five commands on both sides; false when the program went wrong. Add, Save,
// Initialize and Clear find the file in the box, as Read left it.
bool runOnce(TimedProgram& kelvane, BaselineEdit& baseline, const std::wstring& file, long long fileBytes,
             int fileLength, const Texts& texts, bool kelvaneFirst, SizeTimes& times) {
    baseline.reset();
    if (!CopyFileW(file.c_str(), hostsFilePath().c_str(), FALSE) || kelvane.clear() < 0) {
        fail(L"cannot put the file at the hosts path, or Clear did not empty the box");
        return false;
    }
    // Clear of the small template: about all that a click costs the program by itself.
    int templateLength = static_cast<int>(texts.templateText.size());
    kelvane.settle();
    if (kelvane.initialize(templateLength) < 0) {
        fail(L"Initialize did not set the template");
        return false;
    }
    kelvane.settle();
    times.idleClick = best(times.idleClick, kelvane.clear());
    kelvane.settle();
    for (int click = 0; click < 3; ++click) {
        times.platformClick = best(times.platformClick, baseline.idleClick());
        pumpMessages();
    }

    // Each side's step is timed alone; settling and pumping come after the clock stops.
    auto settled = [&kelvane](double ms) {
        kelvane.settle();
        return ms;
    };
    int added = fileLength + static_cast<int>(texts.entry.size());
    SaveOutcome saved;
    measurePair(
        times.read, kelvaneFirst,
        [&] { return watched(baseline.window(), times.read.baselineWait, [&] { return baseline.read(file); }); },
        [&] {
            return settled(watched(kelvane.window(), times.read.kelvaneWait, [&] { return kelvane.read(fileLength); }));
        });
    measurePair(times.add, kelvaneFirst, [&] { return baseline.add(texts.entry); },
                [&] { return settled(kelvane.add(added)); });
    measurePair(times.save, kelvaneFirst, [&] { return baseline.save(besideHostsFile(L"kelvane-bench-baseline")); },
                [&] {
                    saved = kelvane.save();
                    return settled(saved.ms);
                });
    measurePair(times.initialize, kelvaneFirst, [&] { return baseline.initialize(texts.templateText); },
                [&] { return settled(kelvane.initialize(templateLength)); });
    long long savedBytes = fileBytes + static_cast<long long>(toAnsi(texts.entry).size());
    if (saved.ms < 0 || saved.message != kSavedMessage || fileSize(hostsFilePath()) != savedBytes) {
        fail(L"Save did not write the box's text (message: \"" + saved.message + L"\")");
        return false;
    }
    int initialized = baseline.textLength();
    // Clear of a full box: the box takes the file again, untimed (Save wrote it with the entry).
    if (baseline.read(hostsFilePath()) < 0 || settled(kelvane.read(added)) < 0) {
        fail(L"Read before Clear did not fill the box");
        return false;
    }
    pumpMessages();
    measurePair(times.clear, kelvaneFirst, [&] { return baseline.clear(); },
                [&] { return settled(kelvane.clear()); });

    if (times.read.kelvane < 0 || times.add.kelvane < 0 || times.initialize.kelvane < 0 || times.clear.kelvane < 0 ||
        times.idleClick < 0) {
        fail(L"Read, Add, Initialize or Clear did not give the box the expected length");
        return false;
    }
    if (times.read.baseline < 0 || times.add.baseline < 0 || times.save.baseline < 0 ||
        times.initialize.baseline < 0 || times.clear.baseline < 0 || initialized != templateLength ||
        baseline.textLength() != 0) {
        fail(L"the baseline edit control failed");
        return false;
    }
    return true;
}

// Read of the real-world-shaped list, on both sides, repeats times.
bool measureListRead(TimedProgram& kelvane, BaselineEdit& baseline, const std::wstring& file, int length,
                     int repeats, CommandTimes& times) {
    if (!CopyFileW(file.c_str(), hostsFilePath().c_str(), FALSE)) {
        fail(L"cannot put the list at the hosts path");
        return false;
    }
    for (int run = 0; run < repeats; ++run) {
        baseline.reset();
        if (kelvane.clear() < 0) {
            fail(L"Clear did not empty the box");
            return false;
        }
        kelvane.settle();
        measurePair(
            times, run % 2 == 1,
            [&] { return watched(baseline.window(), times.baselineWait, [&] { return baseline.read(file); }); },
            [&] {
                double ms = watched(kelvane.window(), times.kelvaneWait, [&] { return kelvane.read(length); });
                kelvane.settle();
                return ms;
            });
    }
    if (times.kelvane < 0 || times.baseline < 0) {
        fail(L"Read of the list did not fill the box with it");
        return false;
    }
    return true;
}

// Which edit control each side uses: the program's box and the bare one must be the same.
void printEditControls(const TimedProgram& kelvane, const BaselineEdit& baseline) {
    std::wstring program = registeredClassName(kelvane.hostBox());
    std::wstring bare = registeredClassName(baseline.edit());
    std::printf("Edit control: kelvane.exe %ls (class %ls); baseline %ls (class %ls)%s\n",
                editControlModule(program).c_str(), program.c_str(), editControlModule(bare).c_str(), bare.c_str(),
                !program.empty() && program == bare ? ", the same" : ": NOT THE SAME, the ratios compare two controls");
}

int runBenchmark(const std::wstring& exe, const std::vector<std::wstring>& files, const std::wstring& list,
                 int repeats) {
    const char* wine = test::wineVersion();
    std::printf("Kelvane benchmark: %s%s, ANSI code page %u\n", wine ? "Wine " : "Windows",
                wine ? wine : "", GetACP());

    std::vector<long long> sizes;
    std::vector<int> lengths;
    for (const std::wstring& file : files) {
        std::optional<std::string> bytes = readFile(file);
        if (!bytes || bytes->find('\0') != std::string::npos) {
            fail(L"cannot read " + file + L", or it holds a zero byte");
            return 1;
        }
        sizes.push_back(static_cast<long long>(bytes->size()));
        lengths.push_back(boxLength(*bytes));
    }
    std::optional<std::string> listBytes;
    if (!list.empty()) {
        listBytes = readFile(list);
        if (!listBytes || listBytes->find('\0') != std::string::npos) {
            fail(L"cannot read " + list + L", or it holds a zero byte");
            return 1;
        }
    }

    Texts texts;
    MemoryResult memory{};
    memory.fileBytes = sizes.back();
    if (!measureKelvaneRead(exe, files.back(), lengths.back(), texts, memory) ||
        !measureBaselineRead(files.back(), memory)) {
        return 1;
    }

    std::unique_ptr<BaselineEdit> baseline = BaselineEdit::create(0, 0);
    std::wstring error;
    std::unique_ptr<TimedProgram> kelvane = TimedProgram::start(exe, error);
    if (!baseline || !kelvane) {
        fail(baseline ? error : L"cannot make the baseline window");
        return 1;
    }
    printEditControls(*kelvane, *baseline);
    std::vector<Timing> timings;
    double idleClick = 0;
    double platformClick = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SizeTimes times;
        for (int run = 0; run < repeats; ++run) {
            if (!runOnce(*kelvane, *baseline, files[i], sizes[i], lengths[i], texts, run % 2 == 1, times)) {
                return 1;
            }
        }
        // The aims hold from 1 MB up (Save's and Read's longest wait from 5 MB): below that, the
        // fixed costs of a click and of a safe Save outweigh the text.
        bool aimed = sizes[i] >= 1000 * 1024;
        bool largeAimed = sizes[i] >= 5000 * 1024;
        timings.push_back({sizes[i], false, "Read", times.read.kelvane, times.read.baseline, aimed ? kReadAim : 0,
                           true, times.read.kelvaneWait, times.read.baselineWait,
                           largeAimed ? kLongestWaitAimMs : 0});
        timings.push_back({sizes[i], false, "Add", times.add.kelvane, times.add.baseline, aimed ? 0.05 : 0});
        timings.push_back({sizes[i], false, "Save", times.save.kelvane, times.save.baseline, largeAimed ? 1.50 : 0});
        timings.push_back(
            {sizes[i], false, "Initialize", times.initialize.kelvane, times.initialize.baseline, aimed ? 1.10 : 0});
        timings.push_back({sizes[i], false, "Clear", times.clear.kelvane, times.clear.baseline, aimed ? 1.10 : 0});
        idleClick = best(idleClick, times.idleClick);
        platformClick = best(platformClick, times.platformClick);
    }
    if (listBytes) {
        CommandTimes listRead;
        if (!measureListRead(*kelvane, *baseline, list, boxLength(*listBytes), repeats, listRead)) {
            return 1;
        }
        timings.push_back({static_cast<long long>(listBytes->size()), true, "Read", listRead.kelvane,
                           listRead.baseline, kReadAim, true, listRead.kelvaneWait, listRead.baselineWait, 0});
    }
    printTimings(timings, repeats);
    printLongestWaits(timings);
    std::printf("Fixed costs: a click on a bare button that runs nothing %.1f ms; Clear of the template in the "
                "program %.1f ms.\n",
                platformClick, idleClick);
    printGrowth(timings);
    printMemory(memory, wine != nullptr);
    std::fflush(stdout);
    std::vector<std::wstring> loaded = {files.back()};
    if (!list.empty()) loaded.push_back(list);
    const double sliceMs = SlicePacing().sliceMs;
    return runLoadPaces(loaded, {sliceMs, 2 * sliceMs}, repeats);
}

// "100,200" as its numbers; empty when any is not a positive number.
std::vector<double> numbers(const wchar_t* text) {
    std::vector<double> values;
    for (const wchar_t* at = text;;) {
        wchar_t* end = nullptr;
        const double value = std::wcstod(at, &end);
        if (end == at || value <= 0) return {};
        values.push_back(value);
        if (*end == L'\0') return values;
        if (*end != L',') return {};
        at = end + 1;
    }
}

}  // namespace
}  // namespace kelvane::bench

int wmain(int argc, wchar_t** argv) {
    using namespace kelvane::bench;
    if (argc == 4 && std::wcscmp(argv[1], L"--baseline-memory") == 0) {
        return runBaselineMemory(argv[2], argv[3]);
    }
    if ((argc == 3 || argc == 4) && std::wcscmp(argv[1], L"--save-steps") == 0) {
        return runSaveSteps(argv[2], argc == 4 ? std::max(1, _wtoi(argv[3])) : 5);
    }
    if (argc > 3 && std::wcscmp(argv[1], L"--load-paces") == 0) {
        const std::vector<double> paces = numbers(argv[2]);
        if (!paces.empty()) return runLoadPaces(std::vector<std::wstring>(argv + 3, argv + argc), paces, 1);
    }
    if (argc > 3 && std::wcscmp(argv[1], L"--size-limit") == 0) {
        return runSizeLimit(argv[2], std::vector<std::wstring>(argv + 3, argv + argc));
    }
    int first = 1;
    int last = argc;
    int repeats = 3;
    std::wstring list;
    if (argc > 2 && std::wcscmp(argv[1], L"--repeats") == 0) {
        repeats = std::max(1, _wtoi(argv[2]));
        first = 3;
    }
    if (last - first > 2 && std::wcscmp(argv[last - 2], L"--list") == 0) {
        list = argv[last - 1];
        last -= 2;
    }
    if (last - first < 2) {
        std::fprintf(stderr, "usage: kelvane_bench [--repeats N] <kelvane.exe> <hosts-like file>... [--list <file>]\n");
        return 2;
    }
    std::vector<std::wstring> files(argv + first + 1, argv + last);
    return runBenchmark(argv[first], files, list, repeats);
}
