// Numbers as little-endian bytes, whatever the machine: the journal's fields and the hash's
// words. One load or store where the machine is little-endian, as every Windows is.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace kelvane {

inline bool machineIsLittleEndian() {
    const std::uint16_t one = 1;
    unsigned char first;
    std::memcpy(&first, &one, 1);
    return first == 1;
}

template <typename Word>
Word readLittleEndian(const unsigned char* p) {
    Word value;
    if (machineIsLittleEndian()) {
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    value = 0;
    for (int i = static_cast<int>(sizeof value) - 1; i >= 0; --i) {
        value = static_cast<Word>((value << 8) | p[i]);
    }
    return value;
}

template <typename Word>
void appendLittleEndian(std::string& out, Word value) {
    for (std::size_t i = 0; i < sizeof value; ++i) {
        out.push_back(static_cast<char>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFF));
    }
}

}  // namespace kelvane
