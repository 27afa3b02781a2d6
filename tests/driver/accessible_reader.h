// What Active Accessibility tells another process about a control, as a screen reader asks it:
// the object of the control's client area (AccessibleObjectFromWindow with OBJID_CLIENT), and
// its name, role and value.
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <optional>
#include <string>

namespace kelvane::e2e {

// The object itself rather than one of its children, as a question to it names it.
VARIANT childSelf();
// Takes over a BSTR an object answered with: its text, or nothing for NULL.
std::optional<std::wstring> takeText(BSTR text);

// COM for the calling thread (single-threaded apartment) for the length of a scope.
class ComApartment {
public:
    ComApartment();
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment();
    HRESULT result() const { return result_; }

private:
    HRESULT result_;
};

struct TextAnswer {
    HRESULT result = E_FAIL;
    std::optional<std::wstring> text;  // nothing for a NULL text
};

// The client object of a control, held by this process as a screen reader holds the object of
// the focused control, and released when this goes.
class HeldAccessible {
public:
    explicit HeldAccessible(HWND control);
    HeldAccessible(const HeldAccessible&) = delete;
    HeldAccessible& operator=(const HeldAccessible&) = delete;
    ~HeldAccessible();

    // The answer of AccessibleObjectFromWindow; the questions below fail without an object.
    HRESULT found() const { return found_; }
    TextAnswer name() const;
    TextAnswer value() const;
    // The role when it is a number (VT_I4), with the answer of get_accRole.
    HRESULT role(long& role) const;

private:
    IAccessible* object_ = nullptr;
    HRESULT found_;
};

struct AccessibleReading {
    HRESULT found = E_FAIL;  // AccessibleObjectFromWindow; nothing below is read without it
    HRESULT nameResult = E_FAIL;
    std::optional<std::wstring> name;  // nothing for a NULL name
    HRESULT roleResult = E_FAIL;
    std::optional<long> role;  // nothing unless the role is a number (VT_I4)
    HRESULT valueResult = E_FAIL;
    std::optional<std::wstring> value;  // nothing for a NULL value
};

// Reads the control's client object once; the object is released before this returns.
AccessibleReading readAccessible(HWND control);

// Whether the control's program answers WM_GETOBJECT for the client area with an object of its
// own, rather than leaving the object to the platform. The object it hands out is taken over
// and released.
bool handsOutItsOwnObject(HWND control);

// The name, or "<no name>", for messages.
std::string shownName(const AccessibleReading& reading);
std::string shownText(const TextAnswer& answer);

}  // namespace kelvane::e2e
