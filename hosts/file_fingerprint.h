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

// What a file held: no file, bytes (their count and hash), or content that could not be read.
struct FileFingerprint {
    enum class State { missing, bytes, unknown };
    State state = State::missing;
    std::int64_t size = 0;   // of the bytes
    std::uint64_t hash = 0;  // of the bytes
};

// The same fingerprint: two unknown contents are the same fingerprint, not the same bytes.
bool operator==(const FileFingerprint& a, const FileFingerprint& b);
bool operator!=(const FileFingerprint& a, const FileFingerprint& b);

// Whether a file known to hold `known` holds the same now: unknown content is known to hold
// nothing, so it never matches, not even unknown content.
bool knownToHoldTheSame(const FileFingerprint& known, const FileFingerprint& now);

// A file that holds these bytes.
FileFingerprint fingerprintOf(std::string_view bytes);
// No file at all.
FileFingerprint missingFile();
// What a Read that could not read the file knows of it: a Save after such a Read always finds
// the file changed.
FileFingerprint unknownContent();

}  // namespace kelvane
