/*
 * Reads a control's accessible name, role and value from another process through the IAccessible
 * object that the accessibility runtime hands out for its client area. HeldAccessible holds that
 * object for its lifetime and keeps the HRESULT of getting it. Each query returns that HRESULT
 * unchanged when no object was got. readAccessible fills one AccessibleReading and stops after the
 * lookup if the lookup failed. ComApartment pairs COM's start on a thread with its end, and
 * shownName and shownText make the optional texts printable.
 */
#include "accessible_reader.h"

#include "driver.h"

#include <ole2.h>

namespace kelvane::e2e {

VARIANT childSelf() {
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// Takes ownership of the BSTR and frees it. A null BSTR gives nullopt, which is kept apart from an
// empty text; the length comes from SysStringLen, so embedded nulls survive.
std::optional<std::wstring> takeText(BSTR text) {
    if (!text) return std::nullopt;
    std::wstring result(text, SysStringLen(text));
    SysFreeString(text);
    return result;
}

ComApartment::ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

ComApartment::~ComApartment() {
    // Only a successful start, including S_FALSE, is balanced; a failed CoInitializeEx must not be
    // undone.
    if (SUCCEEDED(result_)) CoUninitialize();
}

HeldAccessible::HeldAccessible(HWND control)
    : found_(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT),
                                        IID_IAccessible, reinterpret_cast<void**>(&object_))) {
    // A success without a pointer becomes E_POINTER, so found() fails whenever object_ is null.
    if (SUCCEEDED(found_) && !object_) found_ = E_POINTER;
}

HeldAccessible::~HeldAccessible() {
    if (object_) object_->Release();
}

TextAnswer HeldAccessible::name() const {
    if (!object_) return {found_, std::nullopt};
    BSTR name = nullptr;
    const HRESULT result = object_->get_accName(childSelf(), &name);
    return {result, takeText(name)};
}

TextAnswer HeldAccessible::value() const {
    if (!object_) return {found_, std::nullopt};
    BSTR value = nullptr;
    const HRESULT result = object_->get_accValue(childSelf(), &value);
    return {result, takeText(value)};
}

HRESULT HeldAccessible::role(long& role) const {
    if (!object_) return found_;
    VARIANT answer;
    VariantInit(&answer);
    HRESULT result = object_->get_accRole(childSelf(), &answer);
    // A role that is not a VT_I4 number is reported as DISP_E_TYPEMISMATCH and leaves role
    // untouched. VariantClear frees whatever the answer held.
    if (SUCCEEDED(result) && answer.vt != VT_I4) result = DISP_E_TYPEMISMATCH;
    if (SUCCEEDED(result)) role = answer.lVal;
    VariantClear(&answer);
    return result;
}

AccessibleReading readAccessible(HWND control) {
    const HeldAccessible held(control);
    AccessibleReading reading;
    reading.found = held.found();
    // On failure every other field keeps its default.
    if (FAILED(reading.found)) return reading;
    const TextAnswer name = held.name();
    reading.nameResult = name.result;
    reading.name = name.text;
    long role = 0;
    reading.roleResult = held.role(role);
    if (SUCCEEDED(reading.roleResult)) reading.role = role;
    const TextAnswer value = held.value();
    reading.valueResult = value.result;
    reading.value = value.text;
    return reading;
}

bool handsOutItsOwnObject(HWND control) {
    DWORD_PTR handed = 0;
    // True only when the control answers WM_GETOBJECT for its client area with a positive result,
    // that is, it supplies its own object. A timeout, a hung window or a zero answer gives false.
    if (!SendMessageTimeoutW(control, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT),
                             SMTO_ABORTIFHUNG, kAnswerMs, &handed) ||
        static_cast<LRESULT>(handed) <= 0) {
        return false;
    }
    IUnknown* object = nullptr;
    // Turning the result into an object claims it, and the object is released at once, since only
    // the fact that one was handed out matters.
    if (SUCCEEDED(ObjectFromLresult(static_cast<LRESULT>(handed), IID_IAccessible, 0,
                                    reinterpret_cast<void**>(&object))) &&
        object) {
        object->Release();
    }
    return true;
}

std::string shownName(const AccessibleReading& reading) {
    return reading.name ? narrow(*reading.name) : std::string("<no name>");
}

std::string shownText(const TextAnswer& answer) {
    return answer.text ? narrow(*answer.text) : std::string("<none>");
}

}  // namespace kelvane::e2e
