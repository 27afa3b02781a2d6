// The Active Accessibility object that a text box hands out for its client area where the
// platform takes no annotation: the platform's own object for the box, with the box's name
// added. Everything but the name (role, value, state, place, neighbours, actions) is the
// platform's answer, so the box reads as the edit control it is.
#pragma once

#include "ui/com_ref.h"

#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

namespace kelvane {

class BoxAccessible final : public IAccessible, public IOleWindow {
public:
    // A new object for the box that answers name for itself and hands every other question to
    // standard, the platform's object for the box's client area. name is constant data that
    // outlives the object.
    static ComRef<BoxAccessible> make(HWND box, const wchar_t* name, ComRef<IAccessible> standard);

    BoxAccessible(const BoxAccessible&) = delete;
    BoxAccessible& operator=(const BoxAccessible&) = delete;

    // Lets go of the platform's object when the box goes; from then on every question is
    // answered with CO_E_OBJNOTCONNECTED, whoever still holds the object.
    void detach();

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch, through the platform object's type information, so that a late-bound
    // client reaches the name of this object too.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* badArgument) override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* found) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override;

    // IOleWindow: the box, for WindowFromAccessibleObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) override;

private:
    BoxAccessible(HWND box, const wchar_t* name, ComRef<IAccessible> standard);
    ~BoxAccessible() = default;

    // Asks the platform's object, or answers CO_E_OBJNOTCONNECTED once detached.
    template <typename Question>
    HRESULT ask(Question question);

    LONG references_ = 1;
    HWND box_;
    const wchar_t* name_;
    ComRef<IAccessible> standard_;  // empty once detached
};

}  // namespace kelvane
