// Where a load's slices end and how long the sizer makes them, with times given by the test.
#include "ui/text_slices.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

TEST(SliceEnd, EndsJustAfterALineFeed) {
    const std::wstring text = L"ab\r\ncd\r\n\r\nefghij\nk";
    const struct {
        std::size_t from;
        std::size_t wanted;
        std::size_t end;
    } cases[] = {
        {0, 6, 4},     // the last line feed within the slice
        {0, 4, 4},     // a line feed as the slice's last character
        {0, 3, 4},     // none within: the first after it, never between CR and LF
        {0, 9, 8},     // a slice of more lines
        {0, 10, 10},   // ... whose last line feed is its last character
        {4, 1, 8},     // from inside the text
        {10, 2, 17},   // a line longer than the slice
        {17, 1, 18},   // the last line has no line feed: the text's end
        {0, 100, 18},  // more than the text
        {18, 5, 18},   // from the end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.end, sliceEnd(text, c.from, c.wanted)) << "from " << c.from << ", wanting " << c.wanted;
    }
}

// A control that takes fixedMs for each slice and then msPerThousand for each thousand of its
// characters.
struct SimulatedControl {
    double fixedMs;
    double msPerThousand;
    double took(std::size_t length) const {
        return fixedMs + msPerThousand * static_cast<double>(length) / 1000;
    }
};

// Lets the sizer size `slices` slices of the control; the time the last one took.
double lastSliceMs(SliceSizer& sizer, const SimulatedControl& control, int slices) {
    double ms = 0;
    for (int slice = 0; slice < slices; ++slice) {
        const std::size_t length = sizer.nextLength();
        ms = control.took(length);
        sizer.sliceTook(length, ms);
    }
    return ms;
}

TEST(SliceSizer, SlicesSettleAtTheirTimeOnAnyMachine) {
    const SlicePacing pacing;
    const struct {
        const char* what;
        SimulatedControl control;
    } cases[] = {
        {"this machine under Wine", {5, 1.6}},
        {"a machine ten times quicker", {0.5, 0.16}},
        {"a machine five times slower", {25, 8}},
    };
    for (const auto& c : cases) {
        SliceSizer sizer(pacing);
        // The first slice is measured, then each is at most twice the one before.
        EXPECT_EQ(pacing.firstSliceLength, sizer.nextLength()) << c.what;
        EXPECT_NEAR(pacing.sliceMs, lastSliceMs(sizer, c.control, 12), pacing.sliceMs * 0.05) << c.what;
    }
}

TEST(SliceSizer, FollowsAMachineThatSlowsDownAndShrugsOffOneDelay) {
    const SlicePacing pacing;
    SliceSizer sizer(pacing);
    const SimulatedControl quick{5, 1.6};
    lastSliceMs(sizer, quick, 12);
    const std::size_t settled = sizer.nextLength();

    // Another program holds the machine up once: the next slice is at least half as long, and
    // a few slices later they take their time again.
    sizer.sliceTook(settled, quick.took(settled) + 500);
    EXPECT_GE(sizer.nextLength(), settled / 2);
    EXPECT_LE(sizer.nextLength(), settled);
    EXPECT_NEAR(pacing.sliceMs, lastSliceMs(sizer, quick, 4), pacing.sliceMs * 0.05);

    // The machine becomes four times slower for good: the slices get shorter, and within a
    // few take their time again.
    const SimulatedControl slow{20, 6.4};
    EXPECT_LT(lastSliceMs(sizer, slow, 1), pacing.sliceMs * 4);
    EXPECT_NEAR(pacing.sliceMs, lastSliceMs(sizer, slow, 4), pacing.sliceMs * 0.05);
    EXPECT_LT(sizer.nextLength(), settled / 3);
}

TEST(SliceSizer, WithoutATimeEverySliceHasTheFirstLength) {
    SlicePacing pacing;
    pacing.sliceMs = 0;
    pacing.firstSliceLength = 7;
    SliceSizer sizer(pacing);
    for (double ms : {1.0, 500.0, 0.0}) {
        sizer.sliceTook(7, ms);
        EXPECT_EQ(7u, sizer.nextLength());
    }
}

}  // namespace
}  // namespace kelvane
