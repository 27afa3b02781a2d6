#include "program_test.h"

namespace kelvane::e2e {

void ProgramTest::startProgram() {
    ASSERT_TRUE(folder_.ok()) << "no program folder with a copy of kelvane.exe";
    ASSERT_TRUE(program_.start(folder_.exePath())) << "cannot start " << narrow(folder_.exePath());
    const ReadyWindow ready = program_.waitUntilReady();
    ASSERT_TRUE(ready.ready()) << "after start-up: " << ready.problem;
    window_ = ready.window;
    controls_ = ready.controls;
}

}  // namespace kelvane::e2e
