// The fixture of the buttons' end-to-end tests: a real kelvane.exe per test works on the
// prefix's real hosts file, and the test checks that file byte for byte. With it, what the tests
// of more than one command share: the stock template, the long list and the pointer's fixture.
#pragma once

#include "program_test.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::e2e {

// The stock template's bytes, as Initialize puts them in the box: the tests' one golden copy.
const std::string& goldenTemplate();

// Long enough for a command on a list of a megabyte, under Wine on a loaded machine.
constexpr DWORD kLongListCommandMs = 120000;

class CommandTest : public HostsFileTest {
protected:
    // Clicks and waits until the command has returned; false when it did not return in time,
    // which is what a message box or dialog it left up looks like.
    bool clickAndFinish(HWND button, DWORD timeoutMs = kSmallCommandMs) {
        DWORD_PTR ignored = 0;
        return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
    }

    // Clicks Read and waits until the large box holds the text of `file`, the hosts file's
    // bytes: a text longer than Read's first slice goes into the box after the click has
    // returned, slice by slice, the window answering in between. Read has then ended, or shows
    // the message it ends with. False when that took longer than timeoutMs.
    bool readWhole(const std::string& file, DWORD timeoutMs = kLongListCommandMs) {
        if (!clickAndFinish(c_.read, timeoutMs)) return false;
        const int length = boxLength(file);
        return waitUntil([&] { return textLength(c_.hostBox, timeoutMs) == length; }, timeoutMs);
    }

    // Clicks and waits for the message box that the command shows.
    HWND clickForMessage(HWND button) {
        if (!click(button)) return nullptr;
        return waitForDialog(window_, kSmallCommandMs);
    }

    // Answers a question Yes and the message that follows OK, and gives that message's text.
    std::wstring answerYes(HWND question) {
        if (!answerDialog(question, IDYES)) return L"<not answered>";
        HWND next = waitForDialog(window_, kSmallCommandMs);
        if (!next) return L"<no message>";
        const std::wstring text = readMessageBox(next).text;
        answerDialog(next, IDOK);
        return text;
    }

    std::string boxBytes(HWND box) { return ansiBytes(boxText(box)); }

    const MainWindowControls& c_ = controls_;
};

// Sends the message and gives the window's answer; -1 when it did not answer within
// kLongListCommandMs.
LRESULT sent(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// About 1 MB of entries, so that the box has far more lines than it shows.
std::string longList();

// The program's cursors seen from outside. Under Wine every process loads the system cursors
// as handles of its own, which another process cannot read: the test learns the two handles the
// program shows between commands (the arrow over its buttons, the I-beam over its boxes) and
// tells the wait cursor by being neither of them. The pointer rests on the Read button, as after
// a click with the mouse; Wine may still hand the program a stale move over the large box now
// and then, so after a command either normal pointer is right, the wait cursor never.
class PointerTest : public CommandTest {
protected:
    // The cursor of the thread whose window is in the foreground.
    static HCURSOR programCursor() {
        CURSORINFO info{};
        info.cbSize = sizeof info;
        return GetCursorInfo(&info) ? info.hCursor : nullptr;
    }

    // The cursor the program sets for a control, as the system asks it when the pointer moves
    // onto it.
    static HCURSOR cursorSetFor(HWND control) {
        sent(control, WM_SETCURSOR, reinterpret_cast<WPARAM>(control),
             MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return programCursor();
    }

    void learnTheNormalPointers() {
        ASSERT_TRUE(bringToFront(window_));
        const RECT read = outerRect(c_.read);
        ASSERT_TRUE(SetCursorPos((read.left + read.right) / 2, (read.top + read.bottom) / 2));
        // A move of Wine's own between a question and the look spoils that look: ask again.
        ASSERT_TRUE(waitUntil([&] {
            arrow_ = cursorSetFor(c_.read);
            beam_ = cursorSetFor(c_.hostBox);
            return arrow_ != nullptr && beam_ != nullptr && arrow_ != beam_ &&
                   cursorSetFor(c_.read) == arrow_;
        }, kWindowStateMs)) << "no two cursors over a button and over the large box";
    }

    // Clicks and waits until the program shows a cursor other than its normal ones; true when
    // it did before the deadline.
    bool clickForWaitCursor(HWND button) {
        if (!click(button)) return false;
        return waitUntil([&] {
            busy_ = programCursor();
            return busy_ != nullptr && busy_ != arrow_ && busy_ != beam_;
        }, kLongListCommandMs, 1);
    }

    // Once the command has ended and the program has handled what came before, it shows one
    // of its normal pointers.
    void expectNormalPointerAfter(const char* what) {
        ASSERT_TRUE(waitUntilDrawn(window_, kLongListCommandMs));
        const HCURSOR now = programCursor();
        EXPECT_NE(busy_, now) << "the wait cursor stayed after " << what;
        EXPECT_TRUE(now == arrow_ || now == beam_)
            << "after " << what << ": expected the arrow (" << arrow_ << ") or the I-beam ("
            << beam_ << "), got " << now;
    }

    HCURSOR arrow_ = nullptr;
    HCURSOR beam_ = nullptr;
    HCURSOR busy_ = nullptr;
};

}  // namespace kelvane::e2e
