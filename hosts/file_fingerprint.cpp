/*
 * Computes the xxHash64 value that ContentHash promises, a piece at a time. add folds whole
 * 32-byte stripes into four lanes and holds any remainder in pending_. value merges the lanes,
 * hashes the pending bytes and mixes the result without changing any state, so more bytes can
 * still be added afterwards. The fingerprint helpers build FileFingerprint values from this hash
 * and compare them.
 */
#include "hosts/file_fingerprint.h"

#include "hosts/little_endian.h"

#include <cstring>

namespace kelvane {

namespace {

constexpr std::uint64_t kPrime1 = 0x9E3779B185EBCA87u;
constexpr std::uint64_t kPrime2 = 0xC2B2AE3D27D4EB4Fu;
constexpr std::uint64_t kPrime3 = 0x165667B19E3779F9u;
constexpr std::uint64_t kPrime4 = 0x85EBCA77C2B2AE63u;
constexpr std::uint64_t kPrime5 = 0x27D4EB2F165667C5u;

// Callers pass 1 to 31 bits, so neither shift ever reaches 64.
std::uint64_t rotateLeft(std::uint64_t value, int bits) {
    return (value << bits) | (value >> (64 - bits));
}

std::uint64_t read64(const unsigned char* p) {
    return readLittleEndian<std::uint64_t>(p);
}

std::uint64_t read32(const unsigned char* p) {
    return readLittleEndian<std::uint32_t>(p);
}

// One lane step for an 8-byte word; mergeLane and the tail loop in value reuse it with a zero
// lane.
std::uint64_t round(std::uint64_t lane, std::uint64_t input) {
    return rotateLeft(lane + input * kPrime2, 31) * kPrime1;
}

std::uint64_t mergeLane(std::uint64_t hash, std::uint64_t lane) {
    return (hash ^ round(0, lane)) * kPrime1 + kPrime4;
}

}  // namespace

// These are the seed-0 starting lanes; the last one wraps around to 2^64 minus kPrime1.
ContentHash::ContentHash()
    : lanes_{kPrime1 + kPrime2, kPrime2, 0, 0 - kPrime1}, pending_{} {}

void ContentHash::addStripe(const unsigned char* stripe) {
    for (int lane = 0; lane < 4; ++lane) lanes_[lane] = round(lanes_[lane], read64(stripe + 8 * lane));
}

// Tops up a part-filled stripe first, then hashes whole stripes straight from the input and keeps
// the rest. For example, with 20 bytes pending and 50 added, 12 complete the stripe, the next 32
// form a stripe, and 6 stay pending.
void ContentHash::add(std::string_view bytes) {
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t size = bytes.size();
    total_ += size;
    if (pendingSize_ > 0) {
        const std::size_t taken = size < 32 - pendingSize_ ? size : 32 - pendingSize_;
        std::memcpy(pending_ + pendingSize_, p, taken);
        pendingSize_ += taken;
        p += taken;
        size -= taken;
        if (pendingSize_ < 32) return;
        addStripe(pending_);
        pendingSize_ = 0;
    }
    for (; size >= 32; p += 32, size -= 32) addStripe(p);
    std::memcpy(pending_, p, size);
    pendingSize_ = size;
}

std::uint64_t ContentHash::value() const {
    std::uint64_t hash;
    // Under 32 bytes in all, no stripe was ever folded in, so the lanes are ignored and kPrime5
    // starts the hash.
    if (total_ >= 32) {
        hash = rotateLeft(lanes_[0], 1) + rotateLeft(lanes_[1], 7) + rotateLeft(lanes_[2], 12) +
               rotateLeft(lanes_[3], 18);
        for (const std::uint64_t lane : lanes_) hash = mergeLane(hash, lane);
    } else {
        hash = kPrime5;
    }
    hash += total_;
    const unsigned char* p = pending_;
    std::size_t size = pendingSize_;
    // The pending bytes go in 8, then 4, then 1 at a time, so 13 pending bytes take one step of
    // each.
    for (; size >= 8; p += 8, size -= 8) {
        hash = rotateLeft(hash ^ round(0, read64(p)), 27) * kPrime1 + kPrime4;
    }
    if (size >= 4) {
        hash = rotateLeft(hash ^ (read32(p) * kPrime1), 23) * kPrime2 + kPrime3;
        p += 4;
        size -= 4;
    }
    for (; size > 0; ++p, --size) hash = rotateLeft(hash ^ (*p * kPrime5), 11) * kPrime1;
    hash ^= hash >> 33;
    hash *= kPrime2;
    hash ^= hash >> 29;
    hash *= kPrime3;
    hash ^= hash >> 32;
    return hash;
}

std::uint64_t contentHash(std::string_view bytes) {
    ContentHash hash;
    hash.add(bytes);
    return hash.value();
}

// Only fingerprints of bytes compare size and hash; two missing or two unknown fingerprints are
// equal whatever their fields hold.
bool operator==(const FileFingerprint& a, const FileFingerprint& b) {
    if (a.state != b.state) return false;
    return a.state != FileFingerprint::State::bytes || (a.size == b.size && a.hash == b.hash);
}

bool operator!=(const FileFingerprint& a, const FileFingerprint& b) {
    return !(a == b);
}

bool knownToHoldTheSame(const FileFingerprint& known, const FileFingerprint& now) {
    return known.state != FileFingerprint::State::unknown && known == now;
}

FileFingerprint fingerprintOf(std::string_view bytes) {
    return {FileFingerprint::State::bytes, static_cast<std::int64_t>(bytes.size()), contentHash(bytes)};
}

FileFingerprint missingFile() {
    return {FileFingerprint::State::missing, 0, 0};
}

FileFingerprint unknownContent() {
    return {FileFingerprint::State::unknown, 0, 0};
}

}  // namespace kelvane
