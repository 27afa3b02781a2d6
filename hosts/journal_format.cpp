#include "hosts/journal_format.h"

#include "hosts/little_endian.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace kelvane {

namespace {

constexpr char kMagic[16] = "KELVANE JOURNAL";
constexpr std::uint32_t kVersion = 2;
// Longer names no file system gives a file; a journal may hold one as long as a path, which
// then names no file of its folder.
constexpr std::size_t kLongestName = 255;

// Writes the fields one after another.
class JournalWriter {
public:
    void raw(std::string_view bytes) { out_.append(bytes.data(), bytes.size()); }
    void u32(std::uint32_t value) { appendLittleEndian(out_, value); }
    void u64(std::uint64_t value) { appendLittleEndian(out_, value); }
    ByteString& bytes() { return out_; }

private:
    ByteString out_;
};

// Reads the fields in the writer's order; once a field runs past the end, every later one is
// zero and ok() is false.
class JournalReader {
public:
    explicit JournalReader(std::string_view in) : in_(in) {}

    std::string_view raw(std::size_t size) {
        if (!ok_ || in_.size() - at_ < size) {
            ok_ = false;
            return {};
        }
        const std::string_view piece = in_.substr(at_, size);
        at_ += size;
        return piece;
    }
    std::uint32_t u32() { return number<std::uint32_t>(); }
    std::uint64_t u64() { return number<std::uint64_t>(); }
    bool ok() const { return ok_; }
    std::size_t at() const { return at_; }
    std::size_t left() const { return in_.size() - at_; }

private:
    template <typename Word>
    Word number() {
        const std::string_view piece = raw(sizeof(Word));
        return ok_ ? readLittleEndian<Word>(reinterpret_cast<const unsigned char*>(piece.data())) : 0;
    }

    std::string_view in_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

std::size_t pageCount(std::uint64_t length) {
    return static_cast<std::size_t>(length / kJournalPage + (length % kJournalPage != 0 ? 1 : 0));
}

// The hash of everything before it but the state.
std::uint64_t checkOf(std::string_view header) {
    ContentHash hash;
    hash.add(header.substr(0, kJournalStateOffset));
    hash.add(header.substr(kJournalStateOffset + sizeof kJournalInForce));
    return hash.value();
}

}  // namespace

ByteString journalHeader(const Path& name, const FileIdentity& identity, std::string_view oldBytes,
                         std::string_view newBytes) {
    const FileFingerprint oldFile = fingerprintOf(oldBytes);
    const FileFingerprint newFile = fingerprintOf(newBytes);
    JournalWriter out;
    out.raw(std::string_view(kMagic, sizeof kMagic));
    out.u32(kVersion);
    out.raw(std::string_view(kJournalInForce, sizeof kJournalInForce));
    out.u32(static_cast<std::uint32_t>(name.size()));
    out.u32(static_cast<std::uint32_t>(kJournalPage));
    out.u64(identity.volume);
    out.u64(identity.file);
    out.u64(static_cast<std::uint64_t>(oldFile.size));
    out.u64(oldFile.hash);
    out.u64(static_cast<std::uint64_t>(newFile.size));
    out.u64(newFile.hash);
    for (const wchar_t unit : name) appendLittleEndian(out.bytes(), static_cast<std::uint16_t>(unit));
    for (std::size_t at = 0; at < newBytes.size(); at += kJournalPage) {
        out.u64(contentHash(newBytes.substr(at, kJournalPage)));
    }
    const std::size_t oldEnd = oldBytes.size();
    const std::size_t pageStart = oldEnd / kJournalPage * kJournalPage;
    out.u64(oldEnd < newBytes.size() ? contentHash(newBytes.substr(pageStart, oldEnd - pageStart)) : 0);
    out.u64(checkOf(out.bytes()));
    return std::move(out.bytes());
}

namespace {

// A journal's header, read whole and checked, and where the old bytes begin.
struct JournalHeader {
    SaveJournal journal;  // all but the old bytes
    std::uint64_t oldSize = 0;
    std::uint64_t oldHash = 0;
    std::size_t end = 0;
};

std::optional<JournalHeader> readHeader(std::string_view bytes) {
    JournalReader in(bytes);
    JournalHeader header;
    SaveJournal& journal = header.journal;
    const std::string_view magic = in.raw(sizeof kMagic);
    const std::uint32_t version = in.u32();
    const std::string_view state = in.raw(sizeof kJournalInForce);
    const std::uint32_t nameUnits = in.u32();
    const std::uint32_t pageSize = in.u32();
    journal.identity.volume = in.u64();
    journal.identity.file = in.u64();
    header.oldSize = in.u64();
    header.oldHash = in.u64();
    const std::uint64_t newSize = in.u64();
    const std::uint64_t newHash = in.u64();
    if (!in.ok() || magic != std::string_view(kMagic, sizeof kMagic) || version != kVersion ||
        pageSize != kJournalPage || nameUnits == 0 || nameUnits > kLongestPath) {
        return std::nullopt;
    }
    // No check covers the state: only the mark of a finished Save is taken for one.
    journal.finished = state == std::string_view(kJournalFinished, sizeof kJournalFinished);

    const std::string_view name = in.raw(2 * std::size_t{nameUnits});
    for (std::size_t unit = 0; unit < name.size(); unit += 2) {
        journal.name.push_back(static_cast<wchar_t>(
            readLittleEndian<std::uint16_t>(reinterpret_cast<const unsigned char*>(name.data() + unit))));
    }
    // Each page's hash is in the journal: no more pages than its bytes hold.
    if (newSize / kJournalPage > in.left() / 8) return std::nullopt;
    if (newSize > std::numeric_limits<std::size_t>::max() - kJournalPage) return std::nullopt;
    journal.newPages.resize(pageCount(newSize));
    for (std::uint64_t& page : journal.newPages) page = in.u64();
    journal.newUpToOldEnd = in.u64();
    const std::size_t checked = in.at();
    const std::uint64_t check = in.u64();
    if (!in.ok() || check != checkOf(bytes.substr(0, checked))) return std::nullopt;
    journal.newFile = {FileFingerprint::State::bytes, static_cast<std::int64_t>(newSize), newHash};
    header.end = in.at();
    return header;
}

}  // namespace

std::optional<SaveJournal> parseJournal(std::string_view bytes) {
    std::optional<JournalHeader> header = readHeader(bytes);
    if (!header) return std::nullopt;
    SaveJournal& journal = header->journal;
    journal.oldBytes = bytes.substr(header->end);
    journal.oldFile = {FileFingerprint::State::bytes, static_cast<std::int64_t>(header->oldSize), header->oldHash};
    if (header->oldSize != journal.oldBytes.size() || fingerprintOf(journal.oldBytes) != journal.oldFile) {
        return std::nullopt;
    }
    return std::move(journal);
}

bool journalCutShortBeforeItsFile(std::string_view bytes) {
    if (bytes.empty()) return true;
    const std::optional<JournalHeader> header = readHeader(bytes);
    return header && bytes.size() - header->end < header->oldSize;
}

bool journalNameIsFor(const Path& journalName, const Path& leaf) {
    if (journalName.empty() || journalName.size() > kLongestName) return false;
    if (journalName == L"." || journalName == L"..") return false;
    for (const wchar_t unit : journalName) {
        if (unit == L'\0' || unit == L'\\' || unit == L'/' || unit == L':') return false;
    }
    return platformCalls().sameName(journalName, leaf);
}

JournalFinding judgeFile(std::string_view file, const SaveJournal& journal) {
    const std::string_view old = journal.oldBytes;
    const std::size_t oldSize = old.size();
    const auto newSize = static_cast<std::size_t>(journal.newFile.size);
    if (fingerprintOf(file) == journal.newFile) return JournalFinding::holdsNew;
    if (file == old) return JournalFinding::holdsOld;

    // A write of the new bytes from the start, then the end set: the file is as long as the new
    // bytes, or anything from the old length to the longer of the two (a write that grows the
    // file, cut short, leaves it as far as it got), and each page of it holds the old bytes
    // (zeros where the file grew) or the new ones. Putting the old bytes back leaves the same.
    const std::size_t size = file.size();
    if (size != newSize && (size < oldSize || size > std::max(oldSize, newSize))) {
        return JournalFinding::changedSince;
    }
    // The old bytes as the file of this size would hold them: zeros beyond them.
    const auto holdsOld = [&](std::size_t from, std::size_t to) {
        const std::size_t oldTo = std::min(to, std::max(from, oldSize));
        if (from < oldTo && file.substr(from, oldTo - from) != old.substr(from, oldTo - from)) return false;
        return std::all_of(file.begin() + static_cast<std::ptrdiff_t>(oldTo),
                           file.begin() + static_cast<std::ptrdiff_t>(to), [](char c) { return c == '\0'; });
    };
    for (std::size_t page = 0; page < journal.newPages.size(); ++page) {
        const std::size_t from = page * kJournalPage;
        if (from >= size) break;
        const std::size_t to = std::min(from + kJournalPage, newSize);
        const std::size_t there = std::min(to, size);
        if (holdsOld(from, there)) continue;
        const std::uint64_t hash = contentHash(file.substr(from, there - from));
        // A page cut at the file's end can only be the one that holds the old bytes' end, in a
        // file the write has not yet made longer.
        if (there == to ? hash == journal.newPages[page]
                        : there == oldSize && hash == journal.newUpToOldEnd) {
            continue;
        }
        return JournalFinding::changedSince;
    }
    // Beyond the new bytes, before the end was set: the old bytes.
    if (size > newSize && !holdsOld(newSize, size)) return JournalFinding::changedSince;
    return JournalFinding::cutShort;
}

}  // namespace kelvane
