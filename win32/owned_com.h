// Owners of what COM and automation calls hand out: one counted reference to an object,
// released exactly once; a BSTR, freed with SysFreeString; a VARIANT, cleared with VariantClear.
#pragma once

#include "base/unique_handle.h"

#include <windows.h>
#include <oleauto.h>
#include <unknwn.h>

#include <string_view>

namespace kelvane {

template <typename Interface>
void releaseReference(Interface* object) {
    object->Release();
}

template <typename Interface>
class OwnedCom : public Owned<Interface*, &releaseReference<Interface>> {
public:
    // Takes over a reference the caller already holds (an out-parameter, a new object).
    static OwnedCom adopt(Interface* object) {
        OwnedCom ref;
        ref.reset(object);
        return ref;
    }

    // Another counted reference to the same object; empty for an empty one.
    OwnedCom share() const {
        if (this->get()) this->get()->AddRef();
        return adopt(this->get());
    }

    Interface* operator->() const { return this->get(); }

    // put() for the calls that fill a void**.
    void** putVoid() { return reinterpret_cast<void**>(this->put()); }
};

using OwnedBstr = Owned<BSTR, &SysFreeString>;

// A new BSTR holding text; empty when there was no memory for it.
inline OwnedBstr makeBstr(std::wstring_view text) {
    return OwnedBstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

class OwnedVariant {
public:
    OwnedVariant() { VariantInit(&value_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    ~OwnedVariant() { VariantClear(&value_); }

    // VT_I4.
    void setNumber(LONG number) {
        VariantClear(&value_);
        V_VT(&value_) = VT_I4;
        V_I4(&value_) = number;
    }

    // VT_BSTR; false, and VT_EMPTY, when there was no memory for the string.
    bool setText(std::wstring_view text) {
        VariantClear(&value_);
        OwnedBstr string = makeBstr(text);
        if (!string) return false;
        V_VT(&value_) = VT_BSTR;
        V_BSTR(&value_) = string.release();
        return true;
    }

    VARIANT* get() { return &value_; }
    // For the calls that take a VARIANT by value: the caller keeps what it holds.
    const VARIANT& value() const { return value_; }

private:
    VARIANT value_;
};

}  // namespace kelvane
