// How a long text goes into an edit control in slices: where a slice may end, and how long the
// next one should be so that each takes about the same time of the control's work.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane {

// The pace of a load. The defaults suit Wine (code page 936, the CJK font, lines of hosts
// entries), where the edit control is slowest.
struct SlicePacing {
    // The first slice, before anything is measured: a text no longer goes in with one
    // replacement, which takes no longer than the slice would and needs no pause.
    std::size_t firstSliceLength = 48 * 1024;
    // What each slice should take: the window answers only between two, and a slice may come out
    // longer than it was meant to, or be followed by a paint, within the quarter of a second the
    // window may go without answering.
    double sliceMs = 120;
    // How often the window paints while the box fills: painting a box scrolled to the end of a
    // long text costs the control a walk over its lines, so the box shows its first line.
    double repaintMs = 500;
};

// Sizes slices by time: the next slice is the last one scaled by sliceMs over the time it took,
// and at least half, at most twice the last one, so that one slice another program held up
// makes no tiny ones, nor one quick slice a huge one. A control whose every slice costs a fixed
// time besides its characters gets slices whose whole time is sliceMs all the same. No slice is
// shorter than half the first: where that fixed time alone is more than sliceMs (Wine's control
// with a long text that wraps), slices of a line each would pay it for every line. With sliceMs
// 0 every slice is firstSliceLength long (for tests that place the cuts).
class SliceSizer {
public:
    explicit SliceSizer(const SlicePacing& pacing);
    std::size_t nextLength() const { return next_; }
    void sliceTook(std::size_t length, double ms);

private:
    double sliceMs_;
    std::size_t next_;
    std::size_t shortest_;
};

// Where a slice that starts at `from` and wants about `wanted` characters ends: just after the
// last line feed it holds, or, with none, after the first one that follows; the text's end when
// there is none. A cut after a line feed never falls between CR and LF, inside a surrogate pair
// or on an escaped byte of the box's codec, which are single units other than LF.
std::size_t sliceEnd(std::wstring_view text, std::size_t from, std::size_t wanted);

}  // namespace kelvane
