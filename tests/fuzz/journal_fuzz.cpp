// libFuzzer's target for parseJournal, the reading of a journal that a Save cut short left on
// disk, whose bytes may be anything. What holds for every input, whatever the format's fields:
// the parse returns, reads nothing outside the bytes, gives the same answer for the same bytes
// wherever they lie, points the old bytes into them, and takes no journal cut short as whole;
// no bytes are both a whole journal and one cut short before its file, and a whole journal cut
// anywhere in its old bytes is one cut short before its file.
#include "hosts/journal_format.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

namespace {

using kelvane::SaveJournal;

// The bytes in a block of their own, exactly as long: a read past either end is the
// AddressSanitizer's to report.
class OwnCopy {
public:
    explicit OwnCopy(std::string_view bytes) : block_(new char[bytes.size()]), size_(bytes.size()) {
        if (size_ > 0) std::memcpy(block_.get(), bytes.data(), size_);
    }
    std::string_view view() const { return {block_.get(), size_}; }

private:
    std::unique_ptr<char[]> block_;
    std::size_t size_;
};

[[noreturn]] void fail(const char* what, std::size_t inputSize) {
    std::fprintf(stderr, "journal fuzz: %s (input of %zu bytes)\n", what, inputSize);
    std::abort();
}

// Addresses as numbers: the old bytes may point anywhere, and pointers into two different
// blocks cannot be compared or subtracted.
std::uintptr_t address(std::string_view bytes) { return reinterpret_cast<std::uintptr_t>(bytes.data()); }

// Where the old bytes begin in the bytes they were parsed from.
std::uintptr_t offsetIn(std::string_view bytes, const SaveJournal& journal) {
    return address(journal.oldBytes) - address(bytes);
}

bool within(std::string_view bytes, std::string_view part) {
    const std::uintptr_t begin = address(bytes);
    const std::uintptr_t at = address(part);
    return at >= begin && at - begin <= bytes.size() && part.size() <= bytes.size() - (at - begin);
}

bool sameJournal(std::string_view aBytes, const SaveJournal& a, std::string_view bBytes, const SaveJournal& b) {
    return a.name == b.name && a.identity == b.identity && a.finished == b.finished && a.oldFile == b.oldFile &&
           a.newFile == b.newFile && a.newPages == b.newPages && a.newUpToOldEnd == b.newUpToOldEnd &&
           a.oldBytes.size() == b.oldBytes.size() && offsetIn(aBytes, a) == offsetIn(bBytes, b);
}

bool parsesAsWhole(std::string_view bytes) {
    const OwnCopy copy(bytes);
    return kelvane::parseJournal(copy.view()).has_value();
}

bool cutShortBeforeItsFile(std::string_view bytes) {
    const OwnCopy copy(bytes);
    return kelvane::journalCutShortBeforeItsFile(copy.view());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::optional<SaveJournal> journal = kelvane::parseJournal(input);

    const std::optional<SaveJournal> again = kelvane::parseJournal(input);
    if (journal.has_value() != again.has_value() || (journal && !sameJournal(input, *journal, input, *again))) {
        fail("the same bytes parsed twice gave two answers", size);
    }
    const OwnCopy copy(input);
    const std::optional<SaveJournal> elsewhere = kelvane::parseJournal(copy.view());
    if (journal.has_value() != elsewhere.has_value() ||
        (journal && !sameJournal(input, *journal, copy.view(), *elsewhere))) {
        fail("the same bytes at another address gave another answer", size);
    }
    const bool cutShort = cutShortBeforeItsFile(input);
    if (cutShort != kelvane::journalCutShortBeforeItsFile(input)) fail("the same bytes gave two answers to cut short", size);
    if (journal && cutShort) fail("a whole journal was taken for one cut short", size);
    if (!journal) return 0;

    if (!within(input, journal->oldBytes)) fail("the old bytes lie outside the input", size);
    const auto newSize = static_cast<std::uint64_t>(journal->newFile.size);
    if (journal->newFile.size < 0 ||
        journal->newPages.size() != newSize / kelvane::kJournalPage + (newSize % kelvane::kJournalPage != 0)) {
        fail("the new bytes' pages do not cover them", size);
    }
    if (journal->oldFile.size < 0 || static_cast<std::uint64_t>(journal->oldFile.size) != journal->oldBytes.size()) {
        fail("the old file's size is not that of the old bytes", size);
    }
    // A Save cut short while it wrote the journal leaves its beginning: taken as whole, it
    // would put a truncated old file back. Cut at the last byte, in the middle, and where the
    // old bytes begin.
    const std::size_t oldBegins = static_cast<std::size_t>(offsetIn(input, *journal));
    for (const std::size_t cut : {size - 1, size / 2, oldBegins}) {
        if (cut >= size) continue;
        if (parsesAsWhole(input.substr(0, cut))) fail("a journal cut short parsed as whole", size);
        if (cut >= oldBegins && !cutShortBeforeItsFile(input.substr(0, cut))) {
            fail("a journal cut short in its old bytes was not taken for one", size);
        }
    }
    return 0;
}
