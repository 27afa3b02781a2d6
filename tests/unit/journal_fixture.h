// What the tests of the journal share: the hosts folder of the fake platform, old and new bytes
// of which no two pages are alike, journals made by the store's own writer, and the files that
// settling names after the bytes they hold.
#pragma once

#include "fake_platform.h"

#include "hosts/file_fingerprint.h"
#include "hosts/journal_format.h"
#include "hosts/save_journal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelvane::fixture {

using namespace std::string_literals;

inline const Path kFolder = L"C:\\windows\\system32\\\\drivers\\etc";
inline const Path kHosts = kFolder + L"\\hosts";
inline const Path kJournal = kFolder + L"\\" + kSaveJournalName;
inline const Path kOtherName = L"D:\\backup\\hosts";
inline const Path kLinked = L"D:\\synced\\hosts";

// Bytes of which no two pages are alike, so that a page in the wrong place shows.
inline ByteString pages(std::size_t size, char seed) {
    ByteString bytes;
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>(seed + (i / kJournalPage) * 7 + (i % 251)));
    }
    return bytes;
}

// The old file, three pages and a part, with a zero byte; a new one shorter, and one longer.
inline const ByteString kOld = pages(3 * kJournalPage + 123, 'o') + "\0end"s;
inline const ByteString kNew = pages(2 * kJournalPage + 77, 'n');
inline const ByteString kLonger = pages(5 * kJournalPage + 11, 'l');
// What a Save in place cut short in its write leaves: the first new page over the old ones.
inline const ByteString kTorn = kNew.substr(0, kJournalPage) + kOld.substr(kJournalPage);

// A file's bytes as a failure message shows them: by the name of the test's own, or by size
// and hash.
inline std::string shown(const std::optional<ByteString>& bytes) {
    if (!bytes) return "no file";
    const std::pair<const ByteString*, const char*> known[] = {{&kOld, "the old bytes"},
                                                               {&kNew, "the new bytes"},
                                                               {&kLonger, "the longer new bytes"},
                                                               {&kTorn, "the torn bytes"}};
    for (const auto& [candidate, name] : known) {
        if (*bytes == *candidate) return name;
    }
    if (bytes->size() < 80) return "\"" + *bytes + "\"";
    return std::to_string(bytes->size()) + " bytes of hash " + std::to_string(contentHash(*bytes));
}

inline std::string shown(const ByteString& bytes) {
    return shown(std::optional<ByteString>(bytes));
}

inline FileIdentity identityOf(const fake::FakePlatform& platform, const Path& entry) {
    return {1, platform.files.at(entry).id};
}

inline ByteString journalOf(const ByteString& oldBytes, const ByteString& newBytes, const FileIdentity& identity,
                            const Path& name = L"hosts") {
    return journalHeader(name, identity, oldBytes, newBytes) + oldBytes;
}

inline ByteString finished(ByteString journal) {
    journal.replace(kJournalStateOffset, sizeof kJournalFinished, kJournalFinished, sizeof kJournalFinished);
    return journal;
}

inline void putHosts(fake::FakePlatform& p, const ByteString& bytes) {
    p.addFolder(kFolder);
    p.addFile(kHosts, bytes);
}

inline void putJournal(fake::FakePlatform& p, const ByteString& bytes) {
    p.addFile(kJournal, bytes);
}

// A journal for the hosts file as it stands now, cut short between kOld and newBytes.
inline void putJournalOfHosts(fake::FakePlatform& p, const ByteString& newBytes = kNew) {
    putJournal(p, journalOf(kOld, newBytes, identityOf(p, kHosts)));
}

// Where settling keeps old bytes aside, and where it sets aside a journal it cannot read: beside
// the hosts file, named after it and the hash of the bytes, in 16 lowercase hexadecimal digits.
inline Path namedByHash(const ByteString& bytes, const wchar_t* infix, const wchar_t* suffix) {
    std::uint64_t hash = contentHash(bytes);
    Path digits(16, L'0');
    for (int at = 15; at >= 0; --at, hash >>= 4) digits[at] = L"0123456789abcdef"[hash % 16];
    return kHosts + infix + digits + suffix;
}

inline Path keptAsideAt(const ByteString& oldBytes) {
    return namedByHash(oldBytes, L".kelvane-kept-", L".txt");
}

inline Path setAsideAt(const ByteString& journal) {
    return namedByHash(journal, L".kelvane-journal-", L".kept");
}

}  // namespace kelvane::fixture
