// What a file held, told apart cheaply: whether it was there, its size, and a 64-bit hash of
// its bytes. The store compares fingerprints to see another program's change, and checks its
// journal with the same hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kelvane {

// The 64-bit hash of xxHash64 (seed 0), fed in pieces of any size: the hash of all the pieces
// one after another, as if they were one.
class ContentHash {
public:
    ContentHash();
    void add(std::string_view bytes);
    std::uint64_t value() const;

private:
    void addStripe(const unsigned char* stripe);

    std::uint64_t lanes_[4];
    unsigned char pending_[32];
    std::size_t pendingSize_ = 0;
    std::uint64_t total_ = 0;
};

std::uint64_t contentHash(std::string_view bytes);

struct FileFingerprint {
    bool exists = false;
    std::int64_t size = 0;
    std::uint64_t hash = 0;
};

bool operator==(const FileFingerprint& a, const FileFingerprint& b);
bool operator!=(const FileFingerprint& a, const FileFingerprint& b);

// A file that holds these bytes.
FileFingerprint fingerprintOf(std::string_view bytes);
// No file at all.
FileFingerprint missingFile();
// What a Read that could not read the file knows of it: no file matches it, so a Save after
// such a Read always finds the file changed.
FileFingerprint unknownContent();
bool isUnknownContent(const FileFingerprint& fingerprint);

}  // namespace kelvane
