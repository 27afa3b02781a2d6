// A journal as the program's previous format wrote it, version 1, which the program no longer
// reads: what an older Kelvane cut short beside the hosts file leaves. Every number
// little-endian:
//   16 bytes  "KELVANE JOURNAL" and a zero byte
//   4         the format's version, 1
//   4         n, the length of the file's name in UTF-16 units
//   8, 8      the old bytes' length and hash (xxHash64)
//   8, 8      the new bytes' length and hash
//   2 n       the file's name in its folder, UTF-16
//   8         the hash of everything above
//   the old bytes
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/little_endian.h"

#include <cstdint>
#include <string>

namespace kelvane::test {

inline std::string previousFormatJournal(const std::wstring& name, const std::string& oldBytes,
                                         const std::string& newBytes) {
    std::string journal("KELVANE JOURNAL", 16);
    appendLittleEndian(journal, std::uint32_t{1});
    appendLittleEndian(journal, static_cast<std::uint32_t>(name.size()));
    appendLittleEndian(journal, static_cast<std::uint64_t>(oldBytes.size()));
    appendLittleEndian(journal, contentHash(oldBytes));
    appendLittleEndian(journal, static_cast<std::uint64_t>(newBytes.size()));
    appendLittleEndian(journal, contentHash(newBytes));
    for (const wchar_t unit : name) appendLittleEndian(journal, static_cast<std::uint16_t>(unit));
    appendLittleEndian(journal, contentHash(journal));
    return journal + oldBytes;
}

}  // namespace kelvane::test
