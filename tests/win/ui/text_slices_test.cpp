// Where a load's slices end and how long the sizer makes them, with times given by the test.
#include "ui/text_slices.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// A control that takes fixedMs for each slice, and fixedMsPerMillion more for each million
// characters it holds already, and then msPerThousand for each thousand of the slice's.
struct SimulatedControl {
    double fixedMs;
    double msPerThousand;
    double fixedMsPerMillion = 0;
    double took(std::size_t length, std::size_t holding = 0) const {
        return fixedMs + fixedMsPerMillion * static_cast<double>(holding) / 1e6 +
               msPerThousand * static_cast<double>(length) / 1000;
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

// A whole load of `characters` by the sizer: how much longer than the characters alone it
// took, and its longest slice.
struct Load {
    double ratio;
    double longestMs;
};
Load load(const SimulatedControl& control, std::size_t characters) {
    const SlicePacing pacing;
    SliceSizer sizer(pacing);
    Load result{0, 0};
    double totalMs = 0;
    for (std::size_t held = 0; held < characters;) {
        const std::size_t length = std::min(sizer.nextLength(), characters - held);
        const double ms = control.took(length, held);
        sizer.sliceTook(length, ms);
        totalMs += ms;
        result.longestMs = std::max(result.longestMs, ms);
        held += length;
    }
    result.ratio = totalMs / (control.msPerThousand * static_cast<double>(characters) / 1000);
    return result;
}

TEST(SliceSizer, SlicesSettleAtTheirTimeOnAnyMachine) {
    const SlicePacing pacing;
    const struct {
        const char* what;
        SimulatedControl control;
    } cases[] = {
        {"Wine, code page 936", {5, 1.6}},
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

// Wine's control finds the break opportunities of its whole text again after each change in
// which a line wraps: a fixed cost that grows with the text, some 25 ms for each million
// characters of a list with Chinese comments. Its slices grow until that cost is
// fixedCostShare of theirs, up to longestSliceMs; without it they stay at sliceMs.
TEST(SliceSizer, AControlWhoseChangesCostMoreAsItFillsGetsLongerSlices) {
    const SlicePacing pacing;
    const struct {
        const char* what;
        SimulatedControl control;
        std::size_t characters;
        double mostRatio;
        double longestMs;
    } cases[] = {
        {"5 M characters of lines that do not wrap", {3, 1.0, 1}, 5u << 20, 1.07, pacing.sliceMs * 1.1},
        {"4 M characters of a list that wraps", {3, 2.0, 25}, 4u << 20, 1.6,
         pacing.longestSliceMs * 1.1},
    };
    for (const auto& c : cases) {
        const Load loaded = load(c.control, c.characters);
        EXPECT_LE(loaded.ratio, c.mostRatio) << c.what;
        EXPECT_LE(loaded.longestMs, c.longestMs) << c.what;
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

    // The machine becomes four times slower for good: the slices get shorter. What each
    // takes beyond its characters at the earlier rate looks like a control's fixed cost, so
    // they take up to longestSliceMs, never more.
    const SimulatedControl slow{20, 6.4};
    EXPECT_LT(lastSliceMs(sizer, slow, 1), pacing.sliceMs * 4);
    EXPECT_NEAR(pacing.longestSliceMs, lastSliceMs(sizer, slow, 6), pacing.longestSliceMs * 0.05);
    EXPECT_LT(sizer.nextLength(), settled);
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
