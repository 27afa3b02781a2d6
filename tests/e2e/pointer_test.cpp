// The pointer while a command works: the wait cursor during a long Read, the arrow for the
// messages, a normal pointer after. The fixture is PointerTest (command_fixture.h).
#include "command_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane::e2e {
namespace {

TEST_F(PointerTest, WaitCursorWhileALongReadRunsAndTheNormalPointerAfterItAndForSavesMessage) {
    putHostsFile(longList());
    learnTheNormalPointers();
    ASSERT_TRUE(clickForWaitCursor(c_.read)) << "no wait cursor while Read ran";
    // The window answers while the box fills: Read has ended once the box holds the list.
    const int listLength = static_cast<int>(longList().size());
    ASSERT_TRUE(waitUntil([&] { return textLength(c_.hostBox, kLongListCommandMs) == listLength; }, kLongListCommandMs));
    expectNormalPointerAfter("Read");

    HWND box = clickForMessage(c_.save);
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(arrow_, programCursor()) << "Save's message is to be answered with the arrow";
    ASSERT_TRUE(answerDialog(box, IDOK));
    expectNormalPointerAfter("Save");
}

TEST_F(PointerTest, ReadsWarningIsAnsweredWithTheArrow) {
    putHostsFile(longList() + std::string("\0tail", 5));
    learnTheNormalPointers();
    ASSERT_TRUE(clickForWaitCursor(c_.read)) << "no wait cursor while Read ran";
    HWND warning = waitForDialog(window_, kLongListCommandMs);
    ASSERT_NE(nullptr, warning);
    EXPECT_EQ(arrow_, programCursor()) << "the warning is to be answered with the arrow";
    ASSERT_TRUE(answerDialog(warning, IDOK));
    expectNormalPointerAfter("Read");
}

}  // namespace
}  // namespace kelvane::e2e
