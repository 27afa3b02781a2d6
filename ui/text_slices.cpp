#include "ui/text_slices.h"

#include <algorithm>

namespace kelvane {
namespace {

// A slice never comes out shorter than this, however slow the machine: below it the fixed
// costs of a slice would be most of its time.
constexpr std::size_t kShortestSlice = 4 * 1024;

}  // namespace

SliceSizer::SliceSizer(const SlicePacing& pacing)
    : pacing_(pacing), next_(std::max<std::size_t>(pacing.firstSliceLength, 1)) {}

void SliceSizer::sliceTook(std::size_t length, double ms) {
    if (pacing_.sliceMs <= 0) return;
    // Below a millisecond the counter's reading says little; such a slice was quick.
    const double lastRate = static_cast<double>(length) / std::max(ms, 1.0);
    rates_[count_++ % kRatesKept] = lastRate;
    // The middle one of the last three rates, the lower of two: one slice that went quicker
    // than the others makes no long one.
    double kept[kRatesKept];
    const std::size_t known = std::min(count_, kRatesKept);
    std::copy(rates_, rates_ + known, kept);
    std::sort(kept, kept + known);
    const double rate = std::min(lastRate, kept[(known - 1) / 2]);
    const auto timed = static_cast<std::size_t>(rate * pacing_.sliceMs);
    const std::size_t last = std::max(length, kShortestSlice);
    next_ = std::max(std::clamp(timed, last / 2, last * 2), kShortestSlice);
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
