// MainWindow: the program's one top-level window with its eight buttons and three text boxes,
// built from the constant window description.
#pragma once

#include "commands.h"
#include "text_box.h"
#include "win32/owned_gdi.h"
#include "window_description.h"

#include <windows.h>

#include <array>
#include <memory>

namespace kelvane {

class MainWindow {
public:
    // Builds the window with its controls, centred on the primary screen, and shows it.
    // nullptr when the window or any of its controls cannot be created.
    static std::unique_ptr<MainWindow> build(HINSTANCE instance);

    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;
    ~MainWindow();

    // nullptr once the window is destroyed.
    HWND window() const { return window_; }

    // Hands on a message taken from the thread's queue: the window's key handling first, then
    // the platform's translation and the window procedure of the message's window.
    void dispatch(MSG& message);

private:
    static constexpr int kControlCount = static_cast<int>(kMainWindowControls.size());

    explicit MainWindow(HINSTANCE instance) : instance_(instance) {}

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
    // Runs the command unless another runs: commands never overlap.
    void runAlone(Command command);
    // Whether a request to close may destroy the window now; asks about unsaved edits, and
    // saves them first when the user says so.
    bool mayClose();

    // The key handling before a message is dispatched; true when the key is consumed.
    bool preTranslateMessage(const MSG& message);
    // Whether the message is input that must not reach the window or its controls while the
    // large box fills: keys and clicks would act on a half-filled box. What closes the window
    // still passes: Esc, Alt+F4, the title bar and its buttons.
    bool refusesWhileLoading(const MSG& message) const;
    // Handles what waits for the window's thread now, between two slices of a long load into
    // the large box: what the system and other programs send, input (what the window refuses
    // goes nowhere), posted messages, and with repaint set painting and timers too. False once
    // the window is gone or the program is to end; WM_QUIT is left for the program's loop.
    bool handleMessagesBetweenSlices(bool repaint);

    HINSTANCE instance_;
    HWND window_ = nullptr;
    bool eventsEnabled_ = false;  // clicks reach their commands only while this is set
    bool commandRunning_ = false;  // a command, or the question on closing, runs: no other starts
    bool sessionEnded_ = false;  // Windows ends the session: the window goes once no command runs
    bool loading_ = false;  // the window handles its messages between slices of a long load
    HWND rememberedFocus_ = nullptr;
    CommandState commandState_;
    std::array<HWND, kControlCount> controls_{};
    std::array<std::unique_ptr<TextBox>, kControlCount> boxes_;
    OwnedIcon bigIcon_;
    OwnedIcon smallIcon_;
};

}  // namespace kelvane
