// How a long text goes into an edit control in slices: where a slice may end, and how long the
// next one should be so that each takes about the same time of the control's work.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane {

// The pace of a load. The defaults suit Wine (code page 936, the CJK font, lines of hosts
// entries), where the edit control is slowest: its layout of the lines is nearly all of a load.
struct SlicePacing {
    // Texts up to this length go in with one replacement, which takes about as long as one
    // slice and one pause: slicing them would only add to the load.
    std::size_t wholeUpTo = 128 * 1024;
    // The first slice, before anything has been measured: about 50 ms of the control's work.
    std::size_t firstSliceLength = 32 * 1024;
    // What each slice should take, the window answering between two.
    double sliceMs = 100;
    // Besides its characters a slice costs the control a fixed time that grows with the text
    // (Wine's control finds the break opportunities of its whole text again after a change in
    // which a line wraps). Where that is more than this share of sliceMs, slices take longer,
    // so that it is this share of theirs, up to longestSliceMs: no longer, so that the window
    // never goes a quarter of a second without answering.
    double fixedCostShare = 0.25;
    double longestSliceMs = 200;
    // How often the window paints while the box fills: painting a box scrolled to the end of a
    // long text costs the control a walk over its lines, so the box shows its first line.
    double repaintMs = 500;
};

// Sizes slices by time: each as long as the control's rate on the last slices makes the
// slice's time, so that a slow or busy machine gets shorter slices as the load goes on. The
// rate is the last slice's or the middle one of the last three, whichever is lower, and a
// slice is at most twice the one before and at least half: one quick slice does not make a
// long one, nor one that another program held up many short ones. The slice's time is sliceMs,
// or longer where a slice's fixed cost is more than fixedCostShare of it: what a slice took
// beyond its characters at the quickest rate of the load, the middle one of the last three (a
// machine that slows down for good looks the same, and gets slices of up to longestSliceMs).
// With sliceMs 0 every slice is firstSliceLength long (for tests that place the cuts).
class SliceSizer {
public:
    explicit SliceSizer(const SlicePacing& pacing);
    std::size_t nextLength() const { return next_; }
    void sliceTook(std::size_t length, double ms);

private:
    static constexpr std::size_t kKept = 3;
    const SlicePacing& pacing_;
    std::size_t next_;
    double rates_[kKept] = {};       // characters per millisecond of the last slices
    double fixedCosts_[kKept] = {};  // what they took beyond their characters, in ms
    double quickestRate_ = 0;
    std::size_t count_ = 0;
};

// Where a slice that starts at `from` and wants about `wanted` characters ends: just after the
// last line feed it holds, or, with none, after the first one that follows; the text's end when
// there is none. A cut after a line feed never falls between CR and LF, inside a surrogate pair
// or on an escaped byte of the box's codec, which are single units other than LF.
std::size_t sliceEnd(std::wstring_view text, std::size_t from, std::size_t wanted);

}  // namespace kelvane
