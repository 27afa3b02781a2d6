// kelvane_journal_seeds FOLDER: writes into FOLDER journals as a Save writes them (the header
// and the old bytes), one file each, for the journal fuzz run to start from. Each must parse
// back to what it was made of: a writer and a parser that disagree end the program with 1.
#include "hosts/file_fingerprint.h"
#include "hosts/journal_format.h"

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

namespace {

using kelvane::ByteString;
using kelvane::Path;

// One journal to make: file is its name in FOLDER, name the file name the journal records,
// oldBytes the bytes kept after the header, newBytes what the Save was writing, and finished
// whether the journal's state is overwritten with kJournalFinished before it is parsed.
struct Seed {
    const char* file;
    Path name;
    ByteString oldBytes;
    ByteString newBytes;
    bool finished;
};

ByteString blockList(int lines) {
    ByteString text = "# block list\n";
    for (int i = 0; i < lines; ++i) text += "0.0.0.0 ads" + std::to_string(i) + ".example\n";
    return text;
}

bool writeFile(const std::string& path, const ByteString& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // The stream is checked after close, so a failed open, write or final flush all count as
    // failure; trunc keeps a longer file from an earlier run from leaving a tail.
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        // Wrong usage exits with 2, apart from the 1 that means a journal or a write failed.
        return 2;
    }
    using namespace std::string_literals;
    const ByteString hosts = "127.0.0.1\tlocalhost\r\n::1\tlocalhost\r\n";
    // The "s" suffix keeps the embedded zero bytes that a plain C string would end at; "1\0" "6\0"
    // is split so that "\0" is not read together with the digit as the octal escape "\01".
    const Seed seeds[] = {
        {"hosts", L"hosts", hosts, hosts + "0.0.0.0 ads.example\r\n", false},
        {"no-old-bytes", L"hosts", "", "# new\r\n", false},
        {"same-bytes", L"hosts", hosts, hosts, true},
        {"zero-bytes", L"hosts", "\xFF\xFE#\0 \0u\0t\0f\0-\0" "1\0" "6\0\r\0\n\0"s, "", false},
        {"non-ascii-name", L"hosts.\u4E3B\u673A\u00E9", "# \xE4\xB8\xBB\xE6\x9C\xBA\n", hosts, false},
        {"long-name", Path(260, L'h'), hosts, "", false},
        {"block-list-shrinks", L"hosts", blockList(400), blockList(10), false},
        {"block-list-grows", L"hosts", blockList(10), blockList(400), true},
    };
    // Every seed records this same identity, and parsing must return it unchanged.
    const kelvane::FileIdentity identity{0x1234ABCD, 0x0001000000000042u};
    for (const Seed& seed : seeds) {
        const kelvane::FileFingerprint oldFile = kelvane::fingerprintOf(seed.oldBytes);
        const kelvane::FileFingerprint newFile = kelvane::fingerprintOf(seed.newBytes);
        // The header is computed from the name, the identity and both byte strings, and the old
        // bytes follow it.
        ByteString journal = kelvane::journalHeader(seed.name, identity, seed.oldBytes, seed.newBytes) + seed.oldBytes;
        if (seed.finished) {
            journal.replace(kelvane::kJournalStateOffset, sizeof kelvane::kJournalFinished, kelvane::kJournalFinished,
                            sizeof kelvane::kJournalFinished);
        }
        const std::optional<kelvane::SaveJournal> parsed = kelvane::parseJournal(journal);
        // Each recorded field must round-trip, and judgeFile must find that the new bytes mean the
        // Save completed.
        if (!parsed || parsed->name != seed.name || parsed->identity != identity || parsed->finished != seed.finished ||
            parsed->oldFile != oldFile || parsed->newFile != newFile || parsed->oldBytes != seed.oldBytes ||
            kelvane::judgeFile(seed.newBytes, *parsed) != kelvane::JournalFinding::holdsNew) {
            std::fprintf(stderr, "journal seeds: the journal '%s' does not parse back to what it was made of\n",
                         seed.file);
            return 1;
        }
        // A seed is written only after it parses back; seeds written before a failing one stay in
        // the folder.
        const std::string path = std::string(argv[1]) + "/" + seed.file;
        if (!writeFile(path, journal)) {
            std::fprintf(stderr, "journal seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
