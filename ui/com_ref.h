// One counted reference to a COM object, released exactly once.
#pragma once

#include <unknwn.h>

#include <utility>

namespace kelvane {

template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller already holds (an out-parameter, a new object).
    static ComRef adopt(Interface* object) {
        ComRef ref;
        ref.object_ = object;
        return ref;
    }
    ComRef(ComRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        if (this != &other) {
            reset();
            object_ = std::exchange(other.object_, nullptr);
        }
        return *this;
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    ~ComRef() { reset(); }

    Interface* get() const { return object_; }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // For an out-parameter: drops what is held and gives the place to fill.
    Interface** put() {
        reset();
        return &object_;
    }
    void** putVoid() { return reinterpret_cast<void**>(put()); }

    void reset() {
        if (object_) std::exchange(object_, nullptr)->Release();
    }

private:
    Interface* object_ = nullptr;
};

}  // namespace kelvane
