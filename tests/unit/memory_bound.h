// Running out of memory on purpose: while a MemoryBound lives, this test program's operator new
// refuses every block larger than its bound with std::bad_alloc, as an allocation would in a
// 32-bit process whose address space is spent.
#pragma once

#include <cstddef>

namespace kelvane::test {

class MemoryBound {
public:
    explicit MemoryBound(std::size_t largestBlock);
    ~MemoryBound();
    MemoryBound(const MemoryBound&) = delete;
    MemoryBound& operator=(const MemoryBound&) = delete;
};

}  // namespace kelvane::test
