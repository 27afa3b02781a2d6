/*
 * Cuts a long text into slices for an edit control. SliceSizer starts at the configured first
 * length, and each sliceTook rescales it from the time the last slice took. sliceEnd then moves a
 * wanted length to just after a line feed, so slices end on whole lines.
 */
#include "ui/text_slices.h"

#include <algorithm>

namespace kelvane {

SliceSizer::SliceSizer(const SlicePacing& pacing)
    : sliceMs_(pacing.sliceMs),
      next_(std::max<std::size_t>(pacing.firstSliceLength, 1)),
      shortest_(std::max<std::size_t>(pacing.firstSliceLength / 2, 1)) {}

void SliceSizer::sliceTook(std::size_t length, double ms) {
    if (sliceMs_ <= 0) return;
    const double last = static_cast<double>(std::max<std::size_t>(length, 1));
    // A slice quicker than the counter can tell grows as much as any may.
    const double scaled = ms > 0 ? last * sliceMs_ / ms : 2 * last;
    // The next length is the last one times sliceMs over the time it took. For example, 1000
    // characters in 240 ms with sliceMs 120 gives 500, inside the 500 to 2000 clamp, and it is
    // then raised to shortest_ if that is larger.
    next_ = std::max(static_cast<std::size_t>(std::clamp(scaled, last / 2, 2 * last)), shortest_);
}

std::size_t sliceEnd(std::wstring_view text, std::size_t from, std::size_t wanted) {
    if (from >= text.size()) return text.size();
    const std::size_t limit = from + std::max<std::size_t>(wanted, 1);
    if (limit >= text.size()) return text.size();
    const std::size_t last = text.rfind(L'\n', limit - 1);
    if (last != std::wstring_view::npos && last >= from) return last + 1;
    const std::size_t next = text.find(L'\n', limit);
    return next == std::wstring_view::npos ? text.size() : next + 1;
}

}  // namespace kelvane
