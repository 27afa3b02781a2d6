// The one owner of a handle of any kind: it gives its handle back exactly once, moves and is
// never copied. A traits type says what the handle is:
//   using Handle = ...;                // the handle's type
//   static Handle invalid();           // the value that holds nothing: nullptr, or a value of
//                                      // the platform's own such as INVALID_HANDLE_VALUE
//   static void dispose(Handle held);  // gives a held handle back: CloseHandle, Release...
#pragma once

#include <utility>

namespace kelvane {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    explicit UniqueHandle(Handle handle) : handle_(handle) {}
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Handle get() const { return handle_; }
    explicit operator bool() const { return handle_ != Traits::invalid(); }

    // Gives back what is held, and holds handle instead.
    void reset(Handle handle = Traits::invalid()) {
        const Handle held = std::exchange(handle_, handle);
        if (held != Traits::invalid()) Traits::dispose(held);
    }

    // Hands the handle over to the caller, who gives it back from now on.
    Handle release() { return std::exchange(handle_, Traits::invalid()); }

    // For an out-parameter: gives back what is held and gives the place to fill.
    Handle* put() {
        reset();
        return &handle_;
    }

private:
    Handle handle_ = Traits::invalid();
};

}  // namespace kelvane
