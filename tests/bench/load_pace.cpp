#include "load_pace.h"

#include "ui/box_text_codec.h"
#include "ui/text_box.h"
#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"

#include "tests/support/answer_watch.h"
#include "tests/support/files.h"
#include "tests/support/stopwatch.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

namespace kelvane::bench {
namespace {

using test::AnswerWatch;
using test::nowMs;
using test::pumpMessages;

const wchar_t kWindowClass[] = L"KelvaneBenchLoadPace";
TextBox* gBox = nullptr;  // the box whose colours the window answers

LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if ((message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) && gBox &&
        reinterpret_cast<HWND>(lParam) == boxWindow(*gBox)) {
        return reinterpret_cast<LRESULT>(boxColours(*gBox, reinterpret_cast<HDC>(wParam)));
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The program's window as far as the large box goes: the window, and the box in its place.
class BoxWindow {
public:
    BoxWindow() {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = windowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassW(&windowClass);
        window_ = CreateWindowExW(0, kWindowClass, L"Kelvane bench load pace",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0,
                                  kMainWindowProperties.width, kMainWindowProperties.height,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        if (!window_) return;
        const ControlDescription& row = rowOf(kHostBoxId);
        box_ = makeTextBox(window_, *row.box, row.rect, L"", row.id, WS_TABSTOP, nullptr);
        if (!box_) return;
        gBox = box_.get();
        ShowWindow(boxWindow(*box_), SW_SHOWNA);
        ShowWindow(window_, SW_SHOWNA);
        pumpMessages();
    }
    BoxWindow(const BoxWindow&) = delete;
    BoxWindow& operator=(const BoxWindow&) = delete;
    ~BoxWindow() {
        gBox = nullptr;
        box_.reset();
        if (window_) DestroyWindow(window_);
        pumpMessages();
    }

    bool made() const { return box_ != nullptr; }
    HWND window() const { return window_; }
    TextBox& box() { return *box_; }

    // Empties the box and paints what that leaves, untimed.
    void empty() {
        setBoxText(*box_, "");
        pumpMessages();
    }

private:
    HWND window_ = nullptr;
    std::unique_ptr<TextBox> box_;
};

struct Load {
    double ms = -1;
    double waitMs = -1;  // the longest wait for an answer
    int slices = 1;
    double longestSliceMs = 0;
    double pausesMs = 0;
    int repaints = 0;
    double paintingMs = 0;  // of pausesMs, the pauses that painted
};

// One replacement of the whole text, as setBoxText makes it; ms -1 when the box did not take it.
Load loadWhole(BoxWindow& window, const std::string& text) {
    window.empty();
    Load load;
    AnswerWatch watch(window.window());
    const double start = nowMs();
    const bool taken = setBoxText(window.box(), text);
    load.ms = taken ? nowMs() - start : -1;
    load.waitMs = watch.stop();
    load.longestSliceMs = load.ms;
    return load;
}

// The load in slices of sliceMs, the window handling between two what the program's window
// handles there; ms -1 when the box did not take the text.
Load loadInSlices(BoxWindow& window, const std::string& text, double sliceMs) {
    window.empty();
    Load load;
    SlicePacing pacing;
    pacing.sliceMs = sliceMs;
    double sliceStart = 0;
    const BetweenSlices pause = [&](bool repaint) {
        const double start = nowMs();
        load.longestSliceMs = std::max(load.longestSliceMs, start - sliceStart);
        ++load.slices;
        const UINT which = repaint ? 0 : PM_QS_SENDMESSAGE | PM_QS_INPUT | PM_QS_POSTMESSAGE;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE | which)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        sliceStart = nowMs();
        load.pausesMs += sliceStart - start;
        if (repaint) {
            ++load.repaints;
            load.paintingMs += sliceStart - start;
        }
        return true;
    };
    AnswerWatch watch(window.window());
    const double start = nowMs();
    sliceStart = start;
    const BoxLoad result = window.box().loadText(text, pause, pacing);
    const double end = nowMs();
    load.waitMs = watch.stop();
    load.longestSliceMs = std::max(load.longestSliceMs, end - sliceStart);
    load.ms = result == BoxLoad::whole ? end - start : -1;
    return load;
}

void printLoad(const std::string& file, const char* how, const Load& load, const Load& whole) {
    std::printf("%-11s %-15s %8.0f %6.2f %7d %8.0f %8.0f %4d in %5.0f %8.0f\n", file.c_str(), how,
                load.ms, load.ms / whole.ms, load.slices, load.longestSliceMs, load.pausesMs,
                load.repaints, load.paintingMs, load.waitMs);
}

// The quicker of two runs of one load, with that run's slices and pauses, and the longest wait
// of both.
Load best(const Load& kept, const Load& run) {
    if (kept.ms < 0 || run.ms < 0) return kept.ms < 0 ? kept : run;
    Load quicker = run.ms < kept.ms ? run : kept;
    quicker.waitMs = kept.waitMs < 0 || run.waitMs < 0 ? -1 : std::max(kept.waitMs, run.waitMs);
    return quicker;
}

}  // namespace

int runLoadPaces(const std::vector<std::wstring>& files, const std::vector<double>& sliceMs, int repeats) {
    BoxWindow window;
    if (!window.made()) {
        std::fprintf(stderr, "kelvane_bench: cannot make the box's window\n");
        return 1;
    }
    std::printf("Read's load in this process, a box made as the program's large box, best of %d runs, "
                "milliseconds (x: times one\nreplacement; pauses: between the slices, with those that "
                "painted; wait: the longest for an answer in any run):\n",
                repeats);
    std::printf("%-11s %-15s %8s %6s %7s %8s %8s %13s %8s\n", "file", "load", "ms", "x", "slices",
                "longest", "pauses", "(painting)", "wait");
    for (const std::wstring& path : files) {
        const std::optional<std::string> text = test::readFile(path);
        if (!text) {
            std::fprintf(stderr, "kelvane_bench: cannot read %ls\n", path.c_str());
            return 1;
        }
        const std::string file = test::narrow(path.substr(path.find_last_of(L"\\/") + 1));
        double start = nowMs();
        const std::wstring decoded = decodeBoxText(*text);
        const double decodeMs = nowMs() - start;
        start = nowMs();
        const bool same = encodeBoxText(decoded) == *text;
        const double encodeMs = nowMs() - start;

        // In turns, so that the load of the machine at the moment weighs on all of them alike.
        Load whole;
        std::vector<Load> sliced(sliceMs.size());
        for (int run = 0; run < repeats; ++run) {
            whole = run == 0 ? loadWhole(window, *text) : best(whole, loadWhole(window, *text));
            for (std::size_t pace = 0; pace < sliceMs.size(); ++pace) {
                const Load load = loadInSlices(window, *text, sliceMs[pace]);
                sliced[pace] = run == 0 ? load : best(sliced[pace], load);
            }
        }
        if (whole.ms < 0 || !same) {
            std::fprintf(stderr, "kelvane_bench: the box did not take %ls whole\n", path.c_str());
            return 1;
        }
        printLoad(file, "one replacement", whole, whole);
        for (std::size_t pace = 0; pace < sliceMs.size(); ++pace) {
            if (sliced[pace].ms < 0) {
                std::fprintf(stderr, "kelvane_bench: the box did not take %ls in slices\n", path.c_str());
                return 1;
            }
            char how[32];
            std::snprintf(how, sizeof how, "slices of %.0f", sliceMs[pace]);
            printLoad(file, how, sliced[pace], whole);
        }
        std::printf("%-11s the box's codec: decode %.0f ms, encode %.0f ms\n", file.c_str(), decodeMs,
                    encodeMs);
        std::fflush(stdout);
    }
    return 0;
}

}  // namespace kelvane::bench
