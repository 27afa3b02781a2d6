#include "load_pace.h"

#include "base/path_parts.h"
#include "driver.h"
#include "ui/box_text_codec.h"
#include "ui/event_loop.h"
#include "ui/main_window.h"
#include "ui/text_box.h"
#include "ui/window_description.h"

#include "tests/support/answer_watch.h"
#include "tests/support/files.h"
#include "tests/support/stopwatch.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"

#include <commctrl.h>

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
    double longestMs = 0;  // the longest the window spent on one message: the click or a slice
    double pausesMs = 0;   // between the click and the first slice, and between two slices
    int paints = 0;        // the box's, during the load
    double paintingMs = 0;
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
    load.longestMs = load.ms;
    return load;
}

// Read of the file at the hosts path by the program's window at its pace, timed from the
// window's side: subclasses of the bench's own see the click, each slice and each paint of the
// box. The program's loop runs from before the click until Read has ended (the wait cursor
// gone after a slice).
class TimedRead {
public:
    TimedRead(HWND window, std::size_t length)
        : window_(window), box_(GetDlgItem(window, kHostBoxId)), length_(length) {
        load_.slices = 0;
        gRead = this;
        SetWindowSubclass(window_, watchWindow, kId, reinterpret_cast<DWORD_PTR>(this));
        SetWindowSubclass(box_, watchBox, kId, reinterpret_cast<DWORD_PTR>(this));
    }
    ~TimedRead() {
        if (IsWindow(window_)) RemoveWindowSubclass(window_, watchWindow, kId);
        if (IsWindow(box_)) RemoveWindowSubclass(box_, watchBox, kId);
        gRead = nullptr;
    }
    TimedRead(const TimedRead&) = delete;
    TimedRead& operator=(const TimedRead&) = delete;

    // The click comes once the window has painted what its start left to paint: timers come
    // after painting.
    Load run(MainWindow& window) {
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, click);
        runEventLoop(window);
        KillTimer(nullptr, timer);
        if (!ended_ || GetWindowTextLengthW(box_) != static_cast<int>(length_)) load_.ms = -1;
        return load_;
    }

private:
    static constexpr UINT_PTR kId = 0xBE7C;
    static TimedRead* gRead;

    static void CALLBACK click(HWND, UINT, UINT_PTR timer, DWORD) {
        KillTimer(nullptr, timer);
        TimedRead& self = *gRead;
        self.watch_.emplace(self.window_);
        self.start_ = nowMs();
        self.lastEnd_ = self.start_;
        for (const ControlDescription& control : kMainWindowControls) {
            if (control.command == Command::read) {
                PostMessageW(GetDlgItem(self.window_, control.id), BM_CLICK, 0, 0);
            }
        }
    }

    static LRESULT CALLBACK watchWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                        UINT_PTR, DWORD_PTR self) noexcept {
        TimedRead& read = *reinterpret_cast<TimedRead*>(self);
        const bool slice = message == MainWindow::kNextSliceMessage;
        const bool click = message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED;
        if (!read.watch_ || read.ended_ || !(slice || click)) {
            return DefSubclassProc(window, message, wParam, lParam);
        }
        const double start = nowMs();
        if (slice) {
            read.load_.pausesMs += start - read.lastEnd_;
            ++read.load_.slices;
        }
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        read.lastEnd_ = nowMs();
        read.load_.longestMs = std::max(read.load_.longestMs, read.lastEnd_ - start);
        if (slice && GetCursor() != LoadCursorW(nullptr, IDC_WAIT)) read.end();
        return result;
    }

    static LRESULT CALLBACK watchBox(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR, DWORD_PTR self) noexcept {
        TimedRead& read = *reinterpret_cast<TimedRead*>(self);
        if (message != WM_PAINT || !read.watch_ || read.ended_) {
            return DefSubclassProc(window, message, wParam, lParam);
        }
        const double start = nowMs();
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        ++read.load_.paints;
        read.load_.paintingMs += nowMs() - start;
        return result;
    }

    void end() {
        ended_ = true;
        load_.ms = lastEnd_ - start_;
        load_.waitMs = watch_->stop();
        PostQuitMessage(0);
    }

    HWND window_;
    HWND box_;
    std::size_t length_;
    std::optional<AnswerWatch> watch_;
    bool ended_ = false;
    double start_ = 0;
    double lastEnd_ = 0;
    Load load_;
};

TimedRead* TimedRead::gRead = nullptr;

// Read by a window of the program's own, made for this one Read at a pace of sliceMs.
Load loadByRead(std::size_t length, double sliceMs) {
    SlicePacing pacing;
    pacing.sliceMs = sliceMs;
    std::unique_ptr<MainWindow> window = MainWindow::build(GetModuleHandleW(nullptr), pacing);
    if (!window) return Load();
    Load load;
    {
        TimedRead read(window->window(), length);
        load = read.run(*window);
    }
    window.reset();
    pumpMessages();  // the WM_QUIT of the window's end
    return load;
}

void printLoad(const std::string& file, const char* how, const Load& load, const Load& whole) {
    std::printf("%-11s %-15s %8.0f %6.2f %7d %8.0f %8.0f %4d in %5.0f %8.0f\n", file.c_str(), how,
                load.ms, load.ms / whole.ms, load.slices, load.longestMs, load.pausesMs,
                load.paints, load.paintingMs, load.waitMs);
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
    std::printf("Read's load in this process, by the program's window and loop from the click, beside one "
                "replacement on a box made\nas the program's large box, best of %d runs, milliseconds (x: "
                "times one replacement; longest: the click or a slice;\npauses: between them, with the "
                "box's paints; wait: the longest for an answer in any run):\n",
                repeats);
    std::printf("%-11s %-15s %8s %6s %7s %8s %8s %13s %8s\n", "file", "load", "ms", "x", "slices",
                "longest", "pauses", "(paints)", "wait");
    for (const std::wstring& path : files) {
        const std::optional<std::string> text = test::readFile(path);
        if (!text) {
            std::fprintf(stderr, "kelvane_bench: cannot read %ls\n", path.c_str());
            return 1;
        }
        const std::string file = test::narrow(leafOf(path));
        double start = nowMs();
        const std::wstring decoded = decodeBoxText(*text);
        const double decodeMs = nowMs() - start;
        start = nowMs();
        const bool same = encodeBoxText(decoded) == *text;
        const double encodeMs = nowMs() - start;

        if (!CopyFileW(path.c_str(), e2e::hostsFilePath().c_str(), FALSE)) {
            std::fprintf(stderr, "kelvane_bench: cannot put %ls at the hosts path\n", path.c_str());
            return 1;
        }
        // In turns, so that the load of the machine at the moment weighs on all of them alike.
        Load whole;
        std::vector<Load> sliced(sliceMs.size());
        for (int run = 0; run < repeats; ++run) {
            whole = run == 0 ? loadWhole(window, *text) : best(whole, loadWhole(window, *text));
            for (std::size_t pace = 0; pace < sliceMs.size(); ++pace) {
                const Load load = loadByRead(decoded.size(), sliceMs[pace]);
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
                std::fprintf(stderr, "kelvane_bench: Read did not put %ls in the box\n", path.c_str());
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
