// The one owner of a handle of any kind: it gives its handle back exactly once, moves and is
// never copied. Its traits type, HandleTraits below, says what the handle is: its type, the call
// that gives it back (CloseHandle, Release...), and the value that holds nothing (nullptr, or a
// value of the platform's own such as INVALID_HANDLE_VALUE). Owned names an owner by the three.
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

// The value that holds nothing for most handles.
template <typename Handle>
Handle nullHandle() {
    return nullptr;
}

template <typename HandleType, auto giveBack, HandleType (*none)()>
struct HandleTraits {
    using Handle = HandleType;
    static Handle invalid() { return none(); }
    static void dispose(Handle held) { giveBack(held); }
};

template <typename Handle, auto giveBack, Handle (*none)() = &nullHandle<Handle>>
using Owned = UniqueHandle<HandleTraits<Handle, giveBack, none>>;

}  // namespace kelvane
