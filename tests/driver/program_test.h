// What the end-to-end tests begin with: a copy of kelvane.exe in a folder of its own, started
// and ready for the user (see ReadyWindow), its window and controls found; ended after the
// test. HostsFileTest, for tests that change the prefix's real hosts file, brings the file
// back as it was.
#pragma once

#include "driver.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane::e2e {

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override { startProgram(); }
    void TearDown() override { program_.end(); }

    // Starts a copy (another, once the one before has ended) and waits until it is ready; a
    // fatal failure says what was not so.
    void startProgram();

    // Clicks Save, answers its message with OK and gives the message's text; nothing when no
    // message came within timeoutMs.
    std::optional<std::wstring> saveAndAnswer(DWORD timeoutMs = kSmallCommandMs);

    ProgramFolder folder_;
    Program program_;
    HWND window_ = nullptr;
    MainWindowControls controls_{};
};

class HostsFileTest : public ProgramTest {
protected:
    // Puts these bytes into the hosts file, as another program would.
    void putHostsFile(const std::string& bytes) { ASSERT_TRUE(writeFile(hostsPath_, bytes)); }

    // Made before the program starts and ended after it (ProgramTest's TearDown ends the
    // program): the file comes back when no copy of the program can write it any more.
    KeptHostsFile kept_;
    const std::wstring hostsPath_ = kept_.path();
};

}  // namespace kelvane::e2e
