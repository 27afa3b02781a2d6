// MainWindow: the program's one top-level window with its eight buttons and three text boxes,
// built from the constant window description.
#pragma once

#include "commands.h"
#include "scoped_cursor.h"
#include "text_box.h"
#include "win32/owned_gdi.h"
#include "window_description.h"

#include <windows.h>

#include <array>
#include <memory>
#include <optional>

namespace kelvane {

class MainWindow {
public:
    // What the window posts itself for each next slice of a Read's load into the large box.
    static constexpr UINT kNextSliceMessage = WM_APP + 1;

    // Builds the window with its controls, centred on the primary screen, and shows it; a long
    // text goes into the large box at the given pace. nullptr when the window or any of its
    // controls cannot be created.
    static std::unique_ptr<MainWindow> build(HINSTANCE instance,
                                             const SlicePacing& pacing = SlicePacing());

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // nullptr once the window is destroyed.
    HWND window() const { return window_; }

    // Hands on a message taken from the thread's queue by the program's loop: while the large
    // box fills, input that would act on it goes nowhere; otherwise the window's key handling,
    // then the platform's translation and the window procedure of the message's window. Then,
    // with a slice of a load due and no input waiting, the slice is posted.
    void dispatch(MSG& message);

private:
    static constexpr int kControlCount = static_cast<int>(kMainWindowControls.size());
    static constexpr UINT_PTR kNextSliceTimer = 1;

    // Where the window is in its life: what it takes comes from this.
    enum class Stage {
        building,     // the controls are being made: a click runs nothing
        ready,        // a click runs its command, a close may ask about unsaved edits
        commandRuns,  // a command or the question on closing runs: no other starts, no close
        closed,       // the window is being destroyed, or is gone
    };
    // Where the next slice of a Read's load stands.
    enum class NextSlice {
        none,    // no load runs, or the window is putting a slice in
        due,     // posted by the program's loop once no input waits, or by the timer
        posted,  // waits in the queue as kNextSliceMessage
    };

    MainWindow(HINSTANCE instance, const SlicePacing& pacing)
        : instance_(instance), pacing_(pacing) {}

    // noexcept: an exception ends here in the fatal report (fatal_report.h), never unwinding
    // through the system's frames that called the procedure.
    static LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) noexcept;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool create();
    bool createControls();
    void setIcons();

    LRESULT onGetMinMaxInfo(MINMAXINFO* info);
    LRESULT onEraseBackground(HDC dc);
    LRESULT onControlColour(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT onSetCursor(WPARAM wParam, LPARAM lParam);
    LRESULT onCommand(WPARAM wParam, LPARAM lParam);
    LRESULT onNextSlice();
    LRESULT onTimer(WPARAM wParam, LPARAM lParam);
    LRESULT onActivate(WPARAM wParam, LPARAM lParam);
    LRESULT onSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT onClose();
    LRESULT onQueryEndSession();
    LRESULT onEndSession(WPARAM ending);
    LRESULT onDestroy();
    LRESULT onNcDestroy(WPARAM wParam, LPARAM lParam);

    int controlIndex(HWND control) const;  // -1 for anything not in the table
    bool canTakeFocus(int index) const;
    int firstTabStop() const;
    void moveFocus(int step);  // +1 next, -1 previous in the focus sequence
    CommandTarget commandTarget();
    // Runs the command unless another runs: commands never overlap. A Read whose text goes into
    // the large box in slices goes on with the window's messages (onNextSlice).
    void runAlone(Command command);
    // A command has ended: the next may run, and the window goes if the session has ended.
    void endCommand();
    // Whether a request to close may destroy the window now; asks about unsaved edits, and
    // saves them first when the user says so.
    bool mayClose();

    // Whether a Read's text goes into the large box: from the click to the last slice.
    bool boxFills() const { return read_.has_value(); }
    // The next slice is due; with paint set the box shows its first line, to be painted first.
    void sliceDue(bool paint);
    void postNextSlice();

    // The key handling before a message is dispatched; true when the key is consumed.
    bool preTranslateMessage(const MSG& message);
    // Whether the message is input that must not reach the window or its controls while the
    // large box fills: keys and clicks would act on a half-filled box. What closes the window
    // still passes: Esc, Alt+F4, the title bar and its buttons.
    bool refusesWhileLoading(const MSG& message) const;

    HINSTANCE instance_;
    const SlicePacing pacing_;
    HWND window_ = nullptr;
    Stage stage_ = Stage::building;
    bool sessionEnded_ = false;  // Windows ends the session: the window goes once no command runs
    std::optional<ReadTail> read_;  // what a Read whose text goes into the large box has left
    NextSlice nextSlice_ = NextSlice::none;
    bool paintDue_ = false;  // the box shows its first line: the window paints before the slice
    std::optional<ScopedCursor> busy_;  // the wait cursor while a command moves the box's text
    HWND rememberedFocus_ = nullptr;
    CommandState commandState_;
    std::array<HWND, kControlCount> controls_{};
    std::array<std::unique_ptr<TextBox>, kControlCount> boxes_;
    OwnedIcon bigIcon_;
    OwnedIcon smallIcon_;
};

}  // namespace kelvane
