#include "ui/box_accessible.h"

#include <new>
#include <utility>

namespace kelvane {
namespace {

bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

}  // namespace

ComRef<BoxAccessible> BoxAccessible::make(HWND box, const wchar_t* name,
                                          ComRef<IAccessible> standard) {
    // Out of memory is fatal to the program everywhere else too; nothing is thrown.
    return ComRef<BoxAccessible>::adopt(new (std::nothrow)
                                            BoxAccessible(box, name, std::move(standard)));
}

BoxAccessible::BoxAccessible(HWND box, const wchar_t* name, ComRef<IAccessible> standard)
    : box_(box), name_(name), standard_(std::move(standard)) {}

void BoxAccessible::detach() { standard_.reset(); }

template <typename Question>
HRESULT BoxAccessible::ask(Question question) {
    if (!standard_) return CO_E_OBJNOTCONNECTED;
    return question(*standard_.get());
}

// ---- IUnknown

HRESULT BoxAccessible::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
        *object = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow)) {
        *object = static_cast<IOleWindow*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
}

ULONG BoxAccessible::AddRef() {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG BoxAccessible::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// ---- IDispatch

HRESULT BoxAccessible::GetTypeInfoCount(UINT* count) {
    return ask([&](IAccessible& s) { return s.GetTypeInfoCount(count); });
}

HRESULT BoxAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) {
    return ask([&](IAccessible& s) { return s.GetTypeInfo(index, locale, info); });
}

HRESULT BoxAccessible::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                     DISPID* ids) {
    return ask([&](IAccessible& s) { return s.GetIDsOfNames(iid, names, count, locale, ids); });
}

HRESULT BoxAccessible::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                              DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                              UINT* badArgument) {
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return ask([&](IAccessible& s) {
        ComRef<ITypeInfo> info;
        const HRESULT got = s.GetTypeInfo(0, locale, info.put());
        if (FAILED(got)) return got;
        // The call lands on this object's own methods, get_accName among them.
        return info->Invoke(static_cast<IAccessible*>(this), id, flags, parameters, result,
                            exception, badArgument);
    });
}

// ---- IAccessible

HRESULT BoxAccessible::get_accName(VARIANT child, BSTR* name) {
    return ask([&](IAccessible& s) {
        if (!isSelf(child)) return s.get_accName(child, name);
        if (!name) return E_POINTER;
        *name = SysAllocString(name_);
        return *name ? S_OK : E_OUTOFMEMORY;
    });
}

HRESULT BoxAccessible::get_accParent(IDispatch** parent) {
    return ask([&](IAccessible& s) { return s.get_accParent(parent); });
}

HRESULT BoxAccessible::get_accChildCount(LONG* count) {
    return ask([&](IAccessible& s) { return s.get_accChildCount(count); });
}

HRESULT BoxAccessible::get_accChild(VARIANT child, IDispatch** object) {
    return ask([&](IAccessible& s) { return s.get_accChild(child, object); });
}

HRESULT BoxAccessible::get_accValue(VARIANT child, BSTR* value) {
    return ask([&](IAccessible& s) { return s.get_accValue(child, value); });
}

HRESULT BoxAccessible::get_accDescription(VARIANT child, BSTR* description) {
    return ask([&](IAccessible& s) { return s.get_accDescription(child, description); });
}

HRESULT BoxAccessible::get_accRole(VARIANT child, VARIANT* role) {
    return ask([&](IAccessible& s) { return s.get_accRole(child, role); });
}

HRESULT BoxAccessible::get_accState(VARIANT child, VARIANT* state) {
    return ask([&](IAccessible& s) { return s.get_accState(child, state); });
}

HRESULT BoxAccessible::get_accHelp(VARIANT child, BSTR* help) {
    return ask([&](IAccessible& s) { return s.get_accHelp(child, help); });
}

HRESULT BoxAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) {
    return ask([&](IAccessible& s) { return s.get_accHelpTopic(file, child, topic); });
}

HRESULT BoxAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) {
    return ask([&](IAccessible& s) { return s.get_accKeyboardShortcut(child, shortcut); });
}

HRESULT BoxAccessible::get_accFocus(VARIANT* focused) {
    return ask([&](IAccessible& s) { return s.get_accFocus(focused); });
}

HRESULT BoxAccessible::get_accSelection(VARIANT* selected) {
    return ask([&](IAccessible& s) { return s.get_accSelection(selected); });
}

HRESULT BoxAccessible::get_accDefaultAction(VARIANT child, BSTR* action) {
    return ask([&](IAccessible& s) { return s.get_accDefaultAction(child, action); });
}

HRESULT BoxAccessible::accSelect(LONG how, VARIANT child) {
    return ask([&](IAccessible& s) { return s.accSelect(how, child); });
}

HRESULT BoxAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                   VARIANT child) {
    return ask([&](IAccessible& s) { return s.accLocation(left, top, width, height, child); });
}

HRESULT BoxAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) {
    return ask([&](IAccessible& s) { return s.accNavigate(direction, start, end); });
}

HRESULT BoxAccessible::accHitTest(LONG x, LONG y, VARIANT* found) {
    return ask([&](IAccessible& s) { return s.accHitTest(x, y, found); });
}

HRESULT BoxAccessible::accDoDefaultAction(VARIANT child) {
    return ask([&](IAccessible& s) { return s.accDoDefaultAction(child); });
}

HRESULT BoxAccessible::put_accName(VARIANT child, BSTR name) {
    return ask([&](IAccessible& s) { return s.put_accName(child, name); });
}

HRESULT BoxAccessible::put_accValue(VARIANT child, BSTR value) {
    return ask([&](IAccessible& s) { return s.put_accValue(child, value); });
}

// ---- IOleWindow

HRESULT BoxAccessible::GetWindow(HWND* window) {
    if (!window) return E_POINTER;
    *window = standard_ ? box_ : nullptr;
    return standard_ ? S_OK : CO_E_OBJNOTCONNECTED;
}

HRESULT BoxAccessible::ContextSensitiveHelp(BOOL) { return E_NOTIMPL; }

}  // namespace kelvane
