#include "ui/text_slices.h"

#include <algorithm>

namespace kelvane {
namespace {

// A slice never comes out shorter than this, however slow the machine: below it the fixed
// costs of a slice would be most of its time.
constexpr std::size_t kShortestSlice = 4 * 1024;

// The middle one of the first `known` (1 to 3) values, the lower of two.
double middleOf(const double (&values)[3], std::size_t known) {
    const double a = values[0];
    const double b = values[1];
    if (known == 1) return a;
    if (known == 2) return std::min(a, b);
    return std::max(std::min(a, b), std::min(std::max(a, b), values[2]));
}

}  // namespace

SliceSizer::SliceSizer(const SlicePacing& pacing)
    : pacing_(pacing), next_(std::max<std::size_t>(pacing.firstSliceLength, 1)) {}

void SliceSizer::sliceTook(std::size_t length, double ms) {
    if (pacing_.sliceMs <= 0) return;
    // Below a millisecond the counter's reading says little; such a slice was quick.
    ms = std::max(ms, 1.0);
    const double lastRate = static_cast<double>(length) / ms;
    quickestRate_ = std::max(quickestRate_, lastRate);
    const std::size_t slot = count_++ % kKept;
    rates_[slot] = lastRate;
    fixedCosts_[slot] = ms - static_cast<double>(length) / quickestRate_;
    const std::size_t known = std::min(count_, kKept);
    // One slice that went quicker than the others makes no long one, nor one slow one a long
    // slice time.
    const double rate = std::min(lastRate, middleOf(rates_, known));
    const double aimMs = std::clamp(middleOf(fixedCosts_, known) / pacing_.fixedCostShare, pacing_.sliceMs,
                                    std::max(pacing_.sliceMs, pacing_.longestSliceMs));
    const auto timed = static_cast<std::size_t>(rate * aimMs);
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
