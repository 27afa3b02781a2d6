/*
 * Wraps the platform's IAccessible for a text box so that the box's own name is answered here and
 * every other question passes through. Each method goes through ask, which works on a shared copy
 * of standard_ for one call. Once detach() has emptied standard_, ask answers CO_E_OBJNOTCONNECTED
 * and resets the [out] parameters it was given. IDispatch calls use the platform object's type
 * information but invoke this object, so the name answered here applies to late-bound callers too.
 * The object deletes itself when its own reference count, which starts at one for make's caller,
 * reaches zero.
 */
#include "ui/box_accessible.h"

#include <new>
#include <utility>

namespace kelvane {
namespace {

// True only for a VT_I4 child id equal to CHILDID_SELF; any other variant, including the same
// number in another type, is passed to the platform object.
bool isSelf(const VARIANT& child) {
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// What an [out] parameter holds after a question that failed: nothing, as COM asks, so that a
// client that frees it frees nothing.
template <typename Pointer>
void empty(Pointer** out) {
    // A null [out] pointer is skipped, and a detached call still answers CO_E_OBJNOTCONNECTED
    // rather than E_POINTER.
    if (out) *out = nullptr;
}
void empty(VARIANT* out) {
    // VariantInit sets VT_EMPTY without clearing anything, since an [out] VARIANT holds no value
    // of the caller's to free.
    if (out) VariantInit(out);
}
void empty(LONG* out) {
    if (out) *out = 0;
}
void empty(UINT* out) {
    if (out) *out = 0;
}

}  // namespace

// The new object starts with a count of one, which adopt takes over; if new fails, adopt is handed
// null.
OwnedCom<BoxAccessible> BoxAccessible::make(HWND box, const wchar_t* name,
                                          OwnedCom<IAccessible> standard) {
    // Out of memory is fatal to the program everywhere else too; nothing is thrown.
    return OwnedCom<BoxAccessible>::adopt(new (std::nothrow)
                                            BoxAccessible(box, name, std::move(standard)));
}

// standard_ takes over the caller's reference, so the wrapper holds the platform object until
// detach() or its own destruction.
BoxAccessible::BoxAccessible(HWND box, const wchar_t* name, OwnedCom<IAccessible> standard)
    : box_(box), name_(name), standard_(std::move(standard)) {}

// Drops only this object's reference; a call already inside ask keeps its shared copy until it
// returns.
void BoxAccessible::detach() noexcept { standard_.reset(); }

template <typename Question, typename... Outs>
HRESULT BoxAccessible::ask(Question question, Outs*... outs) noexcept {
    const OwnedCom<IAccessible> standard = standard_.share();
    // When detached, the fold expression calls the matching empty overload once for each [out]
    // pointer; accLocation, for instance, has all four LONG outputs set to 0.
    if (!standard) {
        (empty(outs), ...);
        return CO_E_OBJNOTCONNECTED;
    }
    // question receives the shared copy, never standard_, so a reset of the member during the call
    // cannot free what it uses.
    return question(*standard.get());
}

// ---- IUnknown

HRESULT BoxAccessible::QueryInterface(REFIID iid, void** object) noexcept {
    if (!object) return E_POINTER;
    // IUnknown and IDispatch both resolve to the IAccessible base, so the same pointer comes back
    // for each, as COM identity requires of IUnknown.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch) ||
        IsEqualIID(iid, IID_IAccessible)) {
        *object = static_cast<IAccessible*>(this);
    } else if (IsEqualIID(iid, IID_IOleWindow)) {
        *object = static_cast<IOleWindow*>(this);
    } else {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // Each successful answer carries its own reference, which the caller releases.
    AddRef();
    return S_OK;
}

ULONG BoxAccessible::AddRef() noexcept {
    return static_cast<ULONG>(InterlockedIncrement(&references_));
}

ULONG BoxAccessible::Release() noexcept {
    // The returned value is the local left, never the member, because after delete this the object
    // is gone.
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// ---- IDispatch

HRESULT BoxAccessible::GetTypeInfoCount(UINT* count) noexcept {
    return ask([&](IAccessible& s) { return s.GetTypeInfoCount(count); }, count);
}

HRESULT BoxAccessible::GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) noexcept {
    return ask([&](IAccessible& s) { return s.GetTypeInfo(index, locale, info); }, info);
}

HRESULT BoxAccessible::GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                     DISPID* ids) noexcept {
    const HRESULT result =
        ask([&](IAccessible& s) { return s.GetIDsOfNames(iid, names, count, locale, ids); });
    // ids is an array of count entries, not a single [out], so ask cannot empty it; when detached,
    // each entry is set to DISPID_UNKNOWN here instead.
    if (result == CO_E_OBJNOTCONNECTED && ids) {
        for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    }
    return result;
}

HRESULT BoxAccessible::Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                              DISPPARAMS* parameters, VARIANT* result, EXCEPINFO* exception,
                              UINT* badArgument) noexcept {
    // IDispatch::Invoke takes only IID_NULL as its reserved interface id.
    if (!IsEqualIID(iid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
    return ask(
        [&](IAccessible& s) {
            // info holds its own reference to the type information and releases it when the lambda
            // returns.
            OwnedCom<ITypeInfo> info;
            const HRESULT got = s.GetTypeInfo(0, locale, info.put());
            // A failure to get the type information is returned unchanged, with result emptied
            // only by a detached call.
            if (FAILED(got)) return got;
            // The call lands on this object's own methods, get_accName among them.
            return info->Invoke(static_cast<IAccessible*>(this), id, flags, parameters, result,
                                exception, badArgument);
        },
        result);
}

// ---- IAccessible

HRESULT BoxAccessible::get_accName(VARIANT child, BSTR* name) noexcept {
    return ask(
        [&](IAccessible& s) {
            // Only the self id gets the box's name; the names of children still come from the
            // platform object.
            if (!isSelf(child)) return s.get_accName(child, name);
            // A null name gets E_POINTER only while connected; when detached, ask answers first.
            if (!name) return E_POINTER;
            *name = SysAllocString(name_);
            // The caller frees the new BSTR; a null one from SysAllocString means there was no
            // memory.
            return *name ? S_OK : E_OUTOFMEMORY;
        },
        name);
}

HRESULT BoxAccessible::get_accParent(IDispatch** parent) noexcept {
    return ask([&](IAccessible& s) { return s.get_accParent(parent); }, parent);
}

HRESULT BoxAccessible::get_accChildCount(LONG* count) noexcept {
    return ask([&](IAccessible& s) { return s.get_accChildCount(count); }, count);
}

HRESULT BoxAccessible::get_accChild(VARIANT child, IDispatch** object) noexcept {
    return ask([&](IAccessible& s) { return s.get_accChild(child, object); }, object);
}

HRESULT BoxAccessible::get_accValue(VARIANT child, BSTR* value) noexcept {
    return ask([&](IAccessible& s) { return s.get_accValue(child, value); }, value);
}

HRESULT BoxAccessible::get_accDescription(VARIANT child, BSTR* description) noexcept {
    return ask([&](IAccessible& s) { return s.get_accDescription(child, description); },
               description);
}

HRESULT BoxAccessible::get_accRole(VARIANT child, VARIANT* role) noexcept {
    return ask([&](IAccessible& s) { return s.get_accRole(child, role); }, role);
}

HRESULT BoxAccessible::get_accState(VARIANT child, VARIANT* state) noexcept {
    return ask([&](IAccessible& s) { return s.get_accState(child, state); }, state);
}

HRESULT BoxAccessible::get_accHelp(VARIANT child, BSTR* help) noexcept {
    return ask([&](IAccessible& s) { return s.get_accHelp(child, help); }, help);
}

// Both file and topic are [out] parameters, so a detached call sets file to null and topic to 0.
HRESULT BoxAccessible::get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) noexcept {
    return ask([&](IAccessible& s) { return s.get_accHelpTopic(file, child, topic); }, file,
               topic);
}

HRESULT BoxAccessible::get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) noexcept {
    return ask([&](IAccessible& s) { return s.get_accKeyboardShortcut(child, shortcut); },
               shortcut);
}

HRESULT BoxAccessible::get_accFocus(VARIANT* focused) noexcept {
    return ask([&](IAccessible& s) { return s.get_accFocus(focused); }, focused);
}

HRESULT BoxAccessible::get_accSelection(VARIANT* selected) noexcept {
    return ask([&](IAccessible& s) { return s.get_accSelection(selected); }, selected);
}

HRESULT BoxAccessible::get_accDefaultAction(VARIANT child, BSTR* action) noexcept {
    return ask([&](IAccessible& s) { return s.get_accDefaultAction(child, action); }, action);
}

// No [out] parameter here, so a detached call only returns CO_E_OBJNOTCONNECTED.
HRESULT BoxAccessible::accSelect(LONG how, VARIANT child) noexcept {
    return ask([&](IAccessible& s) { return s.accSelect(how, child); });
}

HRESULT BoxAccessible::accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                   VARIANT child) noexcept {
    return ask([&](IAccessible& s) { return s.accLocation(left, top, width, height, child); },
               left, top, width, height);
}

HRESULT BoxAccessible::accNavigate(LONG direction, VARIANT start, VARIANT* end) noexcept {
    return ask([&](IAccessible& s) { return s.accNavigate(direction, start, end); }, end);
}

HRESULT BoxAccessible::accHitTest(LONG x, LONG y, VARIANT* found) noexcept {
    return ask([&](IAccessible& s) { return s.accHitTest(x, y, found); }, found);
}

HRESULT BoxAccessible::accDoDefaultAction(VARIANT child) noexcept {
    return ask([&](IAccessible& s) { return s.accDoDefaultAction(child); });
}

HRESULT BoxAccessible::put_accName(VARIANT child, BSTR name) noexcept {
    // Goes to the platform object unchanged; name_ is not touched, so get_accName keeps answering
    // it for the self id.
    return ask([&](IAccessible& s) { return s.put_accName(child, name); });
}

HRESULT BoxAccessible::put_accValue(VARIANT child, BSTR value) noexcept {
    return ask([&](IAccessible& s) { return s.put_accValue(child, value); });
}

// ---- IOleWindow

HRESULT BoxAccessible::GetWindow(HWND* window) noexcept {
    // Reads standard_ directly rather than through ask: once detached, the window is null and the
    // answer is CO_E_OBJNOTCONNECTED.
    if (!window) return E_POINTER;
    *window = standard_ ? box_ : nullptr;
    return standard_ ? S_OK : CO_E_OBJNOTCONNECTED;
}

// Context-sensitive help mode is not offered, and enter is ignored.
HRESULT BoxAccessible::ContextSensitiveHelp(BOOL) noexcept { return E_NOTIMPL; }

}  // namespace kelvane
