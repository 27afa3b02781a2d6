// One counted reference to a COM object, released exactly once.
#pragma once

#include "hosts/unique_handle.h"

#include <unknwn.h>

namespace kelvane {

template <typename Interface>
void releaseReference(Interface* object) {
    object->Release();
}

template <typename Interface>
class ComRef : public Owned<Interface*, &releaseReference<Interface>> {
public:
    // Takes over a reference the caller already holds (an out-parameter, a new object).
    static ComRef adopt(Interface* object) {
        ComRef ref;
        ref.reset(object);
        return ref;
    }

    // Another counted reference to the same object; empty for an empty one.
    ComRef share() const {
        if (this->get()) this->get()->AddRef();
        return adopt(this->get());
    }

    Interface* operator->() const { return this->get(); }

    // put() for the calls that fill a void**.
    void** putVoid() { return reinterpret_cast<void**>(this->put()); }
};

}  // namespace kelvane
