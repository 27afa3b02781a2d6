// How a long text goes into an edit control in slices: where a slice may end, and how long the
// next one should be so that each takes about the same time of the control's work.
#pragma once

#include <cstddef>
#include <string_view>

namespace kelvane {

// The pace of a load. The defaults were measured under Wine (code page 936, the CJK font,
// lines of hosts entries), where the edit control is slowest: its own layout of the lines,
// about 1.6 ms per thousand characters, is nearly all the time a load takes.
struct SlicePacing {
    // Texts up to this length go in with one replacement: it takes about 200 ms (106 ms for
    // 64 K characters, 203 ms for 128 K), no longer than a slice and a pause between two,
    // so slicing would only add to it.
    std::size_t wholeUpTo = 128 * 1024;
    // The first slice, before anything has been measured: about 50 ms of the control's work.
    std::size_t firstSliceLength = 32 * 1024;
    // What each slice should take, the window answering between two. Besides its characters
    // a slice costs the control a few milliseconds (its walk over all its lines) while it is
    // not drawn (TextBox::setDrawn): slices of 100 ms made a load of 5 MB 1.02 to 1.04 times
    // one replacement, with the longest wait 150 ms.
    double sliceMs = 100;
    // Under Wine lines that wrap cost more: after every change in which one does, the control
    // finds the break opportunities of its whole text again, some 25 ms more for each million
    // characters of a list with Chinese comments, which made slices of 100 ms 1.6 to 1.9
    // times one replacement. Where that fixed cost is more than this share of sliceMs, slices
    // take longer, so that it is this share of theirs, up to longestSliceMs: 1.40 at 4 MB with
    // the longest wait 258 ms (1.38 and 292 ms with 250 ms, which let a busy machine's slices
    // of a 5 MB file grow past the 250 ms the window may go without answering).
    double fixedCostShare = 0.25;
    double longestSliceMs = 200;
    // How often the window paints while the box fills. Painting the box scrolled to the end of
    // a long text costs 28 ms at 5 MB (the control walks its lines from the first for each
    // line it draws); with its first line in view, a few.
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
