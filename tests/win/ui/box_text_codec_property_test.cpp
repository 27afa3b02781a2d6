// The box codec's promise, encodeBoxText(decodeBoxText(b, cp), cp) == b, for every string of
// one and two bytes and for random strings, in each code page with tables here: the program's
// 936 and 1252, the other double-byte pages 932, 949 and 950, and UTF-8. The random strings are
// made mostly of the bytes that start, continue and break characters; their seed is printed,
// and KELVANE_CODEC_SEED replays another.
#include "ui/box_text_codec.h"

#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {
namespace {

using test::printable;

constexpr char kSeedVariable[] = "KELVANE_CODEC_SEED";
constexpr std::uint32_t kDefaultSeed = 20250614;

constexpr int kRandomStringsPerCodePage = 10000;
constexpr std::size_t kLongestRandomString = 48;
// Enough to see a pattern; a broken codec would otherwise print thousands.
constexpr int kFailuresShown = 10;

// The seed of this run: KELVANE_CODEC_SEED when set (decimal or 0x...), else the default;
// nothing when the variable holds no number.
std::optional<std::uint32_t> runSeed() {
    const char* text = std::getenv(kSeedVariable);
    if (!text || !*text) return kDefaultSeed;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 0);
    if (*end != '\0' || value > UINT32_MAX) return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

struct ByteRange {
    int first;
    int last;
};

struct CodePageBytes {
    UINT codePage;
    // The bytes that continue a character: the span of a double-byte page's trail bytes,
    // UTF-8's continuation bytes, 1252's upper half.
    ByteRange trails;
    // UTF-8's lead bytes, which GetCPInfo does not name; the double-byte pages' come from it.
    std::vector<ByteRange> leadsBeyondCpInfo;
};

const CodePageBytes kCodePages[] = {
    {936, {0x40, 0xFE}, {}},
    {1252, {0x80, 0xFF}, {}},
    {932, {0x40, 0xFC}, {}},
    {949, {0x41, 0xFE}, {}},
    {950, {0x40, 0xFE}, {}},
    {65001, {0x80, 0xBF}, {{0xC2, 0xF4}}},
};

// GetCPInfo's lead byte ranges and those the table adds; nothing when the code page has no
// tables here, and every conversion would fail alike.
std::optional<std::vector<ByteRange>> leadBytes(const CodePageBytes& page) {
    CPINFO info{};
    if (!GetCPInfo(page.codePage, &info)) return std::nullopt;
    std::vector<ByteRange> leads = page.leadsBeyondCpInfo;
    for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
        leads.push_back({info.LeadByte[i], info.LeadByte[i + 1]});
    }
    return leads;
}

// Random byte strings, the same for the same seed and code page with any compiler: the
// engine's output is used directly, not through the library's distributions.
class ByteStrings {
public:
    ByteStrings(std::uint32_t seed, const CodePageBytes& page, std::vector<ByteRange> leads)
        : page_(page), leads_(std::move(leads)) {
        std::seed_seq sequence{seed, static_cast<std::uint32_t>(page.codePage)};
        engine_.seed(sequence);
    }

    std::string next() {
        std::string bytes(below(kLongestRandomString + 1), '\0');
        for (char& byte : bytes) byte = static_cast<char>(nextByte());
        return bytes;
    }

private:
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(engine_() % bound); }

    int in(ByteRange range) {
        const auto count = static_cast<std::size_t>(range.last - range.first + 1);
        return range.first + static_cast<int>(below(count));
    }

    // Out of 100: a lead byte 25, a trail byte 25, zero, CR and LF 5 each, printable ASCII 15,
    // any byte 20. A page without lead bytes takes trail bytes instead.
    int nextByte() {
        const std::size_t roll = below(100);
        if (roll < 25 && !leads_.empty()) return in(leads_[below(leads_.size())]);
        if (roll < 50) return in(page_.trails);
        if (roll < 55) return 0;
        if (roll < 60) return '\r';
        if (roll < 65) return '\n';
        if (roll < 80) return in({0x20, 0x7E});
        return in({0x00, 0xFF});
    }

    const CodePageBytes& page_;
    std::vector<ByteRange> leads_;
    std::mt19937 engine_;
};

class CodecProperty : public ::testing::TestWithParam<CodePageBytes> {
protected:
    void SetUp() override {
        const std::optional<std::uint32_t> seed = runSeed();
        ASSERT_TRUE(seed) << kSeedVariable << " holds no number";
        seed_ = *seed;
        std::printf("box codec seed %lu (set %s to replay another)\n",
                    static_cast<unsigned long>(seed_), kSeedVariable);
        const std::optional<std::vector<ByteRange>> leads = leadBytes(GetParam());
        ASSERT_TRUE(leads) << "code page " << GetParam().codePage << " has no tables here";
        leads_ = *leads;
    }

    // Decodes and encodes bytes; a failure names the code page, the seed and both strings.
    void expectRoundTrip(const std::string& bytes) {
        if (failures_ >= kFailuresShown) return;
        const UINT cp = GetParam().codePage;
        const std::string back = encodeBoxText(decodeBoxText(bytes, cp), cp);
        if (back == bytes) return;
        ++failures_;
        ADD_FAILURE() << "code page " << cp << ", seed " << seed_ << ": expected "
                      << printable(bytes) << ", got " << printable(back);
    }

    std::uint32_t seed_ = 0;
    std::vector<ByteRange> leads_;
    int failures_ = 0;
};

TEST_P(CodecProperty, EveryStringOfOneOrTwoBytesRoundTrips) {
    for (int a = 0; a < 256; ++a) {
        expectRoundTrip(std::string(1, static_cast<char>(a)));
        for (int b = 0; b < 256; ++b) {
            expectRoundTrip(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
}

TEST_P(CodecProperty, RandomStringsOfLeadTrailAndLineBytesRoundTrip) {
    // The double-byte pages' weighting stands on their lead bytes.
    if (GetParam().codePage != 1252) {
        EXPECT_FALSE(leads_.empty());
    }
    ByteStrings strings(seed_, GetParam(), leads_);
    for (int i = 0; i < kRandomStringsPerCodePage; ++i) expectRoundTrip(strings.next());
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodecProperty, ::testing::ValuesIn(kCodePages),
                         [](const ::testing::TestParamInfo<CodePageBytes>& info) {
                             return "cp" + std::to_string(info.param.codePage);
                         });

}  // namespace
}  // namespace kelvane
