// The Active Accessibility object that a text box hands out for its client area where the
// platform takes no annotation: the platform's own object for the box, with the box's name
// added. Everything but the name (role, value, state, place, neighbours, actions) is the
// platform's answer, so the box reads as the edit control it is. Its methods are called by
// COM and by other processes' readers: they answer every failure with an HRESULT and never
// throw (noexcept: an exception ends in the fatal report).
#pragma once

#include "win32/owned_com.h"

#include <windows.h>
#include <ole2.h>
#include <oleacc.h>

namespace kelvane {

class BoxAccessible final : public IAccessible, public IOleWindow {
public:
    // A new object for the box that answers name for itself and hands every other question to
    // standard, the platform's object for the box's client area. name is constant data that
    // outlives the object.
    static OwnedCom<BoxAccessible> make(HWND box, const wchar_t* name, OwnedCom<IAccessible> standard);

    BoxAccessible(const BoxAccessible&) = delete;
    BoxAccessible& operator=(const BoxAccessible&) = delete;

    // Lets go of the platform's object when the box goes; from then on every question is
    // answered with CO_E_OBJNOTCONNECTED, whoever still holds the object.
    void detach() noexcept;

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) noexcept override;
    ULONG STDMETHODCALLTYPE AddRef() noexcept override;
    ULONG STDMETHODCALLTYPE Release() noexcept override;

    // IDispatch, through the platform object's type information, so that a late-bound
    // client reaches the name of this object too.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) noexcept override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                            DISPID* ids) noexcept override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                     DISPPARAMS* parameters, VARIANT* result,
                                     EXCEPINFO* exception, UINT* badArgument) noexcept override;

    // IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* count) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** object) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, LONG* topic) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* shortcut) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focused) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selected) noexcept override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) noexcept override;
    HRESULT STDMETHODCALLTYPE accSelect(LONG how, VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accLocation(LONG* left, LONG* top, LONG* width, LONG* height,
                                          VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE accNavigate(LONG direction, VARIANT start, VARIANT* end) noexcept override;
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* found) noexcept override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) noexcept override;
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) noexcept override;

    // IOleWindow: the box, for WindowFromAccessibleObject.
    HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) noexcept override;
    HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL enter) noexcept override;

private:
    BoxAccessible(HWND box, const wchar_t* name, OwnedCom<IAccessible> standard);
    ~BoxAccessible() = default;

    // Asks the platform's object, holding a reference of the call's own to it: the box can go,
    // and detach() let go of the object, while the question runs. Once detached, answers
    // CO_E_OBJNOTCONNECTED with the question's [out] parameters emptied.
    template <typename Question, typename... Outs>
    HRESULT ask(Question question, Outs*... outs) noexcept;

    LONG references_ = 1;
    HWND box_;
    const wchar_t* name_;
    OwnedCom<IAccessible> standard_;  // empty once detached
};

}  // namespace kelvane
