/*
 * Tests Owned with plain ints as handles: note is its disposer and -1 its invalid value. Each
 * handle given to note is recorded in disposed, so a test can check exactly which handles were
 * given back and in what order. The fixture clears that global record before each test.
 */
#include "base/unique_handle.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace kelvane {
namespace {

// Handles are numbers here, -1 holds nothing (as INVALID_HANDLE_VALUE), and every handle given
// back is noted in order.
std::vector<int> disposed;

void note(int handle) { disposed.push_back(handle); }
int minusOne() { return -1; }

using OwnedNumber = Owned<int, &note, &minusOne>;

class UniqueHandleTest : public ::testing::Test {
protected:
    // disposed outlives each test, so without this a test would see handles given back by earlier
    // tests.
    void SetUp() override { disposed.clear(); }
};

TEST_F(UniqueHandleTest, GivesItsHandleBackOnceWhenItGoes) {
    { const OwnedNumber owned(0); }  // 0 is a handle like any other; only -1 holds nothing
    EXPECT_EQ(std::vector<int>{0}, disposed);
}

TEST_F(UniqueHandleTest, TheInvalidValueHoldsNothing) {
    {
        OwnedNumber empty;
        EXPECT_FALSE(empty);
        EXPECT_EQ(-1, empty.get());
        const OwnedNumber invalid(-1);
        EXPECT_FALSE(invalid);
        EXPECT_TRUE(OwnedNumber(7));
    }
    // Only 7 is recorded: the default object and the one made from -1 never reach note.
    EXPECT_EQ(std::vector<int>{7}, disposed);
}

TEST_F(UniqueHandleTest, AMoveHandsTheHandleOn) {
    OwnedNumber first(1);
    OwnedNumber second(std::move(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(1, second.get());
    OwnedNumber third(3);
    third = std::move(second);
    // Move assignment gives back 3, the handle third held, before taking 1.
    EXPECT_EQ(std::vector<int>{3}, disposed) << "the handle moved over is given back";
    EXPECT_EQ(1, third.get());
    OwnedNumber& same = third;
    // Going through a reference lets the test move third onto itself.
    third = std::move(same);
    EXPECT_EQ(1, third.get()) << "a move onto itself keeps the handle";
    EXPECT_EQ(std::vector<int>{3}, disposed);
}

TEST_F(UniqueHandleTest, ResetReleaseAndPut) {
    OwnedNumber owned(1);
    owned.reset(2);
    EXPECT_EQ(std::vector<int>{1}, disposed);
    // release hands back 2 without calling note, so 2 never appears in disposed.
    EXPECT_EQ(2, owned.release());
    EXPECT_FALSE(owned);
    owned.reset(4);
    // put gives back the held 4, sets the slot to -1 and returns a pointer to it; writing 5
    // through it makes owned hold 5.
    int* place = owned.put();
    EXPECT_EQ((std::vector<int>{1, 4}), disposed) << "put gives back what was held";
    EXPECT_EQ(-1, *place);
    *place = 5;
    EXPECT_EQ(5, owned.get());
    owned.reset();
    EXPECT_EQ((std::vector<int>{1, 4, 5}), disposed);
}

}  // namespace
}  // namespace kelvane
