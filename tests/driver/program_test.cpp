/*
 * Starts the copied program, waits until it is ready and keeps its window and controls for the
 * test. saveAndAnswer then drives Save through its message box.
 */
#include "program_test.h"

namespace kelvane::e2e {

void ProgramTest::startProgram() {
    ASSERT_TRUE(folder_.ok()) << "no program folder with a copy of kelvane.exe";
    ASSERT_TRUE(program_.start(folder_.exePath())) << "cannot start " << narrow(folder_.exePath());
    const ReadyWindow ready = program_.waitUntilReady();
    ASSERT_TRUE(ready.ready()) << "after start-up: " << ready.problem;
    // The window and controls are set only after ready() holds.
    window_ = ready.window;
    controls_ = ready.controls;
}

std::optional<std::wstring> ProgramTest::saveAndAnswer(DWORD timeoutMs) {
    // A failed click or no dialog within timeoutMs both give nullopt.
    if (!click(controls_.save)) return std::nullopt;
    HWND box = waitForDialog(window_, timeoutMs);
    if (!box) return std::nullopt;
    const std::wstring text = readMessageBox(box).text;
    answerDialog(box, IDOK);
    return text;
}

}  // namespace kelvane::e2e
