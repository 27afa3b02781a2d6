/*
 * Tests shellCopy against a FakePlatform that counts shell calls, captures the lists it was given,
 * and returns a preset outcome. Each test builds the fake before calling shellCopy and then reads
 * the results back from it.
 */
#include "fake_platform.h"

#include "hosts/hosts_store.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

using namespace std::string_literals;
using fake::FakePlatform;

TEST(ShellCopy, AnEmptySourceGivesZeroWithoutAskingTheShell) {
    FakePlatform platform;
    EXPECT_EQ(0, shellCopy(L"D:\\Host_Bak", Path()));
    EXPECT_EQ(0, platform.shellCalls);
}

TEST(ShellCopy, HandsTheShellDoubleZeroTerminatedLists) {
    FakePlatform platform;
    EXPECT_EQ(1, shellCopy(L"D:\\\u4E2D\\Host_Bak", L"C:\\a"));
    EXPECT_EQ(1, platform.shellCalls);
    // The s suffix makes a std::wstring that keeps its embedded nulls, so both terminating zeros
    // are compared.
    EXPECT_EQ(L"C:\\a\0\0"s, platform.shellSources);
    EXPECT_EQ(L"D:\\\u4E2D\\Host_Bak\0\0"s, platform.shellDestinations);
}

TEST(ShellCopy, OneOnlyWhenTheShellFinishedWithNothingAborted) {
    struct Case {
        ShellCopyOutcome outcome;
        int expected;
    };
    // Only a zero status with nothing aborted counts as success.
    const Case cases[] = {
        {{0, false}, 1},
        {{0, true}, 0},       // the user declined part of it
        {{1223, true}, 0},    // cancelled at the replace question
        {{0x402, false}, 0},  // the source is missing
    };
    for (const Case& c : cases) {
        // A fresh fake for each case keeps the call count and the outcome from carrying over.
        FakePlatform platform;
        platform.shellOutcome = c.outcome;
        EXPECT_EQ(c.expected, shellCopy(L"D:\\Host_Bak", L"C:\\hosts"))
            << "status " << c.outcome.status << ", aborted " << c.outcome.aborted;
    }
}

}  // namespace
}  // namespace kelvane
