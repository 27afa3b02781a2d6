// Owners of the values that automation calls (IDispatch interfaces) take: a BSTR, freed with
// SysFreeString, and a VARIANT, cleared with VariantClear, each given back exactly once.
#pragma once

#include "hosts/unique_handle.h"

#include <windows.h>
#include <oleauto.h>

#include <string_view>

namespace kelvane {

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
