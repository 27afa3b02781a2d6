// The commands in a real window of this process: the three boxes as the main window makes them,
// a window of the test's own to own their messages, and a hosts file in a system folder of the
// test's own, through the platform table, whose single calls a test may change.
#pragma once

#include "ui/commands.h"
#include "ui/text_box.h"

#include "driver.h"
#include "hosts/platform.h"
#include "tests/support/files.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvane::test {

// Answers the next `count` message boxes owned by the window, one after another, from another
// thread, since the command shows them on this one; what they showed, once the command has
// returned (a caption left empty where none came).
class MessageAnswerer {
public:
    explicit MessageAnswerer(HWND owner, int count = 1);
    ~MessageAnswerer();
    const e2e::MessageBoxContent& content(int which = 0);
    LPCWSTR icon(int which = 0);

private:
    void join();

    std::vector<e2e::MessageBoxContent> contents_;
    std::vector<LPCWSTR> icons_;
    std::thread thread_;
};

class CommandWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The native calls but the system folder, and the resolver's folder in it, with what
    // `change` makes of them.
    void usePlatform(void (*change)(PlatformCalls&) = nullptr);

    CommandTarget target();
    // Runs the command to its end: a Read whose text goes into the large box in slices is
    // driven here slice after slice, as the window's messages drive it, and then finished.
    void run(Command command);
    std::string hostBytes();
    // Runs the command and answers its message with OK; what the message showed, caption empty
    // when there was none.
    e2e::MessageBoxContent runAnswering(Command command, LPCWSTR* icon = nullptr);

    TempFolder system_{L"kelvane-commands"};
    std::wstring systemPath_ = system_.path();
    std::optional<ScopedPlatformCalls> platform_;
    Path hosts_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<TextBox>> boxes_;
    CommandState state_;
};

}  // namespace kelvane::test
