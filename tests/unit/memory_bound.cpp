#include "memory_bound.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// 0: no bound.
std::atomic<std::size_t> gLargestBlock{0};

void* allocate(std::size_t size) {
    const std::size_t bound = gLargestBlock.load();
    if (bound != 0 && size > bound) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

}  // namespace

// Every form of the replaceable operators that a block of this program may come from or go to,
// so that each block is had and given back by the same pair, malloc and free.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }

namespace kelvane::test {

MemoryBound::MemoryBound(std::size_t largestBlock) { gLargestBlock = largestBlock; }

MemoryBound::~MemoryBound() { gLargestBlock = 0; }

}  // namespace kelvane::test
