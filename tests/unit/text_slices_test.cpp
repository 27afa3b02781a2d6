// Where a load's slices end and how long the sizer makes them, with times given by the test.
#include "ui/text_slices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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
    // The slice that takes ms on this control holding nothing.
    double lengthTaking(double ms) const { return (ms - fixedMs) / msPerThousand * 1000; }
};

// Lets the sizer size `slices` slices of the control; the time the last one took, and the
// longest.
struct Slices {
    double lastMs = 0;
    double longestMs = 0;
};
Slices size(SliceSizer& sizer, const SimulatedControl& control, int slices) {
    Slices result;
    for (int slice = 0; slice < slices; ++slice) {
        const std::size_t length = sizer.nextLength();
        result.lastMs = control.took(length);
        result.longestMs = std::max(result.longestMs, result.lastMs);
        sizer.sliceTook(length, result.lastMs);
    }
    return result;
}

// A whole load of `characters` by the sizer: how much longer than the characters alone it
// took, its longest slice, its shortest but the last, and the last but one.
struct Load {
    double ratio = 0;
    double longestMs = 0;
    std::size_t shortest = 0;
    std::size_t lastButOne = 0;
};
Load load(const SimulatedControl& control, std::size_t characters) {
    const SlicePacing pacing;
    SliceSizer sizer(pacing);
    Load result;
    result.shortest = characters;
    double totalMs = 0;
    for (std::size_t held = 0; held < characters;) {
        const std::size_t length = std::min(sizer.nextLength(), characters - held);
        const double ms = control.took(length, held);
        sizer.sliceTook(length, ms);
        totalMs += ms;
        result.longestMs = std::max(result.longestMs, ms);
        held += length;
        if (held < characters) {
            result.shortest = std::min(result.shortest, length);
            result.lastButOne = length;
        }
    }
    result.ratio = totalMs / (control.msPerThousand * static_cast<double>(characters) / 1000);
    return result;
}

TEST(SliceSizer, SlicesTakeTheirTimeASlowMachineShortOnesAQuickOneLongOnes) {
    const SlicePacing pacing;
    const struct {
        const char* what;
        SimulatedControl control;
    } cases[] = {
        {"Wine, code page 936", {5, 1.05}},
        {"a machine ten times quicker", {0.5, 0.105}},
        {"a machine twice as slow", {10, 2.1}},
    };
    for (const auto& c : cases) {
        SliceSizer sizer(pacing);
        EXPECT_EQ(pacing.firstSliceLength, sizer.nextLength()) << c.what;
        EXPECT_NEAR(pacing.sliceMs, size(sizer, c.control, 12).lastMs, pacing.sliceMs * 0.05) << c.what;
        const double length = c.control.lengthTaking(pacing.sliceMs);
        EXPECT_NEAR(length, static_cast<double>(sizer.nextLength()), length * 0.05) << c.what;
    }
}

// One slice held up, or one the counter saw take no time: the slices after it take their time
// again within a few, none of them is a long one, and the next is no short one.
TEST(SliceSizer, OneOddSliceMakesNoLongOne) {
    const SlicePacing pacing;
    const SimulatedControl wine{5, 1.05};
    const struct {
        const char* what;
        double tookMs;  // the odd slice's time, of the settled length
        double longestAfterMs;
    } cases[] = {
        {"another program held the machine up for half a second", pacing.sliceMs + 500, pacing.sliceMs * 1.05},
        {"a slice quicker than the counter can tell", 0, pacing.sliceMs * 2.05},
        {"a slice three times as quick as the others", pacing.sliceMs / 3, pacing.sliceMs * 2.05},
    };
    for (const auto& c : cases) {
        SliceSizer sizer(pacing);
        size(sizer, wine, 12);
        const std::size_t settled = sizer.nextLength();
        sizer.sliceTook(settled, c.tookMs);
        EXPECT_GE(sizer.nextLength(), settled / 2) << c.what;
        const Slices after = size(sizer, wine, 5);
        EXPECT_LE(after.longestMs, c.longestAfterMs) << c.what;
        EXPECT_NEAR(pacing.sliceMs, after.lastMs, pacing.sliceMs * 0.05) << c.what;
    }
}

TEST(SliceSizer, FollowsAMachineThatSlowsDownForGood) {
    const SlicePacing pacing;
    SliceSizer sizer(pacing);
    const SimulatedControl quick{5, 1.05};
    size(sizer, quick, 12);
    const std::size_t settled = sizer.nextLength();

    // Three times slower: the first such slice takes three times as long, each after it at
    // most half as long as the one before, until they take their time again.
    const SimulatedControl slow{15, 3.15};
    const Slices first = size(sizer, slow, 1);
    EXPECT_GT(first.lastMs, pacing.sliceMs * 2.5);
    const Slices next = size(sizer, slow, 1);
    EXPECT_LE(next.lastMs, first.lastMs / 2 + slow.fixedMs);
    EXPECT_NEAR(pacing.sliceMs, size(sizer, slow, 6).lastMs, pacing.sliceMs * 0.05);
    const double length = slow.lengthTaking(pacing.sliceMs);
    EXPECT_NEAR(length, static_cast<double>(sizer.nextLength()), length * 0.05);
    EXPECT_LT(sizer.nextLength(), settled / 2);
}

// Wine's control finds the break opportunities of its whole text again after each change in
// which a line wraps: a cost of each slice that grows with the text. The slices get shorter,
// each taking its time; where that cost alone is more than a slice's time, they keep to half
// the first slice, instead of shrinking to a line each that pays it all the same.
TEST(SliceSizer, SlicesKeepTheirTimeAsEachChangeCostsMore) {
    const SlicePacing pacing;
    const double shortest = static_cast<double>(pacing.firstSliceLength / 2);
    const struct {
        const char* what;
        SimulatedControl control;
        std::size_t characters;
        double mostRatio;
        double longestMs;
        double lastButOne;  // the length of the slice before the last, about
    } cases[] = {
        {"5 M characters of lines that do not wrap", {3, 1.05, 1}, 5u << 20, 1.07, pacing.sliceMs * 1.05,
         SimulatedControl{3 + 5.2, 1.05}.lengthTaking(pacing.sliceMs)},
        {"4 M characters of a list that wraps", {3, 2.3, 10}, 4u << 20, 1.3, pacing.sliceMs * 1.05,
         SimulatedControl{3 + 42, 2.3}.lengthTaking(pacing.sliceMs)},
        {"a list whose every change costs more than a slice's time once it is long", {3, 2.3, 60}, 4u << 20, 3.5,
         SimulatedControl{3, 2.3, 60}.took(pacing.firstSliceLength / 2, 4u << 20), shortest},
    };
    for (const auto& c : cases) {
        const Load loaded = load(c.control, c.characters);
        EXPECT_LE(loaded.ratio, c.mostRatio) << c.what;
        EXPECT_LE(loaded.longestMs, c.longestMs) << c.what;
        EXPECT_GE(static_cast<double>(loaded.shortest), shortest) << c.what;
        EXPECT_NEAR(c.lastButOne, static_cast<double>(loaded.lastButOne), c.lastButOne * 0.1) << c.what;
    }
}

// A load of a text of lines of every length, a line longer than several slices among them,
// through sliceEnd and the sizer: every cut right after a line feed, the text whole.
TEST(SliceSizer, CutsStayAfterALineFeed) {
    std::wstring text;
    for (int i = 0; text.size() < (2u << 20); ++i) {
        text += L"0.0.0.0 ads" + std::to_wstring(i) + L".example.com" + std::wstring(i % 97, L'x');
        text += i % 3 == 0 ? L"\n" : L"\r\n";
        if (i == 20000) text += std::wstring(300 * 1024, L'w') + L"\r\n";
    }
    text += L"no line end";
    const SimulatedControl wine{5, 1.05};
    const SlicePacing pacing;
    SliceSizer sizer(pacing);
    std::vector<std::size_t> cuts;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = sliceEnd(text, at, sizer.nextLength());
        ASSERT_GT(end, at);
        sizer.sliceTook(end - at, wine.took(end - at, at));
        at = end;
        if (at < text.size()) cuts.push_back(at);
    }
    ASSERT_GT(cuts.size(), 10u);
    for (std::size_t cut : cuts) {
        ASSERT_EQ(L'\n', text[cut - 1]) << "a cut at " << cut << " of " << text.size();
    }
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
