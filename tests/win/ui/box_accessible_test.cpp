// The box's accessible object around a platform object of the test's own, which counts its
// references and can take the box away in the middle of a question, as a box destroyed while a
// reader's question runs does.
#include "ui/box_accessible.h"

#include "tests/support/text.h"

#include "accessible_reader.h"

#include <gtest/gtest.h>

#include <functional>

namespace kelvane {
namespace {

using e2e::childSelf;
using test::hresultText;

// A name mixing Latin and non-Latin characters, which the box is given as it is wrapped.
constexpr wchar_t kName[] = L"IP 地址";

// Answers get_accValue with "value" and nothing else. It lives on the test's stack, and the
// test holds no reference to it: its last reference given back is noted, not deleted.
class PlatformObject final : public IAccessible {
public:
    // Runs while get_accValue is under way.
    std::function<void()> duringQuestion;
    // Counts up from 0; wrap's AddRef brings it to 1, the reference the box then holds.
    LONG references = 0;
    bool released = false;          // its last reference was given back
    bool releasedInQuestion = false;  // ...while one of its questions ran

    // Clears the out pointer before the check, so a refused interface leaves null. The three
    // interfaces it accepts all return the same IAccessible pointer with one added reference.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDispatch) &&
            !IsEqualIID(iid, IID_IAccessible)) {
            return E_NOINTERFACE;
        }
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references); }
    // Never deletes the object, since it lives on the stack. When the count reaches zero it
    // records the release, and whether it happened while get_accValue was running.
    ULONG STDMETHODCALLTYPE Release() override {
        if (--references == 0) {
            released = true;
            releasedInQuestion = releasedInQuestion || asking_;
        }
        return static_cast<ULONG>(references);
    }

    // asking_ is set around the callback, so a release caused by duringQuestion counts as one made
    // inside the question. The value is allocated afterwards and the caller frees it.
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override {
        asking_ = true;
        if (duringQuestion) duringQuestion();
        asking_ = false;
        *value = SysAllocString(L"value");
        return S_OK;
    }

    // All the other members give E_NOTIMPL; the tests ask this object only for its value.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*,
                                     EXCEPINFO*, UINT*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR*, VARIANT, LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accSelect(LONG, VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accLocation(LONG*, LONG*, LONG*, LONG*, VARIANT) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG, VARIANT, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG, LONG, VARIANT*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // True only while get_accValue runs its callback.
    bool asking_ = false;
};

// The box's object around platform, holding its one reference.
OwnedCom<BoxAccessible> wrap(PlatformObject& platform) {
    // AddRef first, then adopt, so the box takes over that one reference without adding another,
    // and the count stays at 1.
    platform.AddRef();
    return BoxAccessible::make(nullptr, kName, OwnedCom<IAccessible>::adopt(&platform));
}

TEST(BoxAccessible, ThePlatformsObjectOutlivesAQuestionDuringWhichTheBoxGoes) {
    PlatformObject platform;
    OwnedCom<BoxAccessible> object = wrap(platform);
    ASSERT_TRUE(object);
    BoxAccessible* const box = object.get();
    // The lambda holds a raw pointer; the box object stays alive through `object` while it
    // detaches itself in the middle of the question.
    platform.duringQuestion = [box] { box->detach(); };

    BSTR value = nullptr;
    EXPECT_EQ(S_OK, object->get_accValue(childSelf(), &value));
    EXPECT_EQ(L"value", e2e::takeText(value).value_or(L"<none>"));
    // Detaching in the middle of the question must not drop the platform object's last reference
    // until its get_accValue has returned. Afterwards, that reference must be gone.
    EXPECT_FALSE(platform.releasedInQuestion)
        << "the platform's object was let go of while its question ran";
    EXPECT_TRUE(platform.released) << "the platform's object is still held after the question";
}

// COM has a failed call leave its [out] parameters empty: a client may free what they hold.
TEST(BoxAccessible, OnceTheBoxIsGoneEveryQuestionFailsWithItsOutParametersEmpty) {
    PlatformObject platform;
    OwnedCom<BoxAccessible> object = wrap(platform);
    ASSERT_TRUE(object);
    // Detaching must give back the box's one reference at once, so `released` is already true.
    object->detach();
    EXPECT_TRUE(platform.released) << "the box's object still holds the platform's";

    // Every [out] parameter starts as something a failure must not leave there.
    BSTR const stale = reinterpret_cast<BSTR>(static_cast<INT_PTR>(1));
    // A VT_I4 holding 7, so any VARIANT a failed call leaves untouched does not read as VT_EMPTY.
    auto staleVariant = [] {
        VARIANT variant;
        VariantInit(&variant);
        variant.vt = VT_I4;
        variant.lVal = 7;
        return variant;
    };
    const VARIANT self = childSelf();

    // Each pointer starts as 1: not null, and never dereferenced. Any that is not reset to null
    // shows the failure left it in place.
    BSTR name = stale, value = stale, description = stale, help = stale, file = stale;
    BSTR shortcut = stale, action = stale;
    // Numbers start at 7, and each must come back as 0.
    LONG topic = 7, count = 7, left = 7, top = 7, width = 7, height = 7;
    UINT typeInfoCount = 7;
    VARIANT role = staleVariant(), state = staleVariant(), focus = staleVariant();
    VARIANT selection = staleVariant(), end = staleVariant(), hit = staleVariant();
    VARIANT result = staleVariant();
    auto* staleDispatch = reinterpret_cast<IDispatch*>(static_cast<INT_PTR>(1));
    IDispatch* parent = staleDispatch;
    IDispatch* child = staleDispatch;
    ITypeInfo* info = reinterpret_cast<ITypeInfo*>(static_cast<INT_PTR>(1));
    // GetIDsOfNames takes non-const strings, hence the casts; it does not write through them.
    LPOLESTR names[] = {const_cast<LPOLESTR>(L"accName"), const_cast<LPOLESTR>(L"accValue")};
    // Each id starts at 7 and must come back as DISPID_UNKNOWN.
    DISPID ids[] = {7, 7};
    DISPPARAMS none = {};
    HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(1));

    // Every call runs, in order, while the array is initialised, and each keeps its HRESULT beside
    // its name for the message.
    const struct {
        const char* what;
        HRESULT answer;
    } answers[] = {
        {"get_accName", object->get_accName(self, &name)},
        {"get_accValue", object->get_accValue(self, &value)},
        {"get_accDescription", object->get_accDescription(self, &description)},
        {"get_accHelp", object->get_accHelp(self, &help)},
        {"get_accHelpTopic", object->get_accHelpTopic(&file, self, &topic)},
        {"get_accKeyboardShortcut", object->get_accKeyboardShortcut(self, &shortcut)},
        {"get_accDefaultAction", object->get_accDefaultAction(self, &action)},
        {"get_accChildCount", object->get_accChildCount(&count)},
        {"get_accParent", object->get_accParent(&parent)},
        {"get_accChild", object->get_accChild(self, &child)},
        {"get_accRole", object->get_accRole(self, &role)},
        {"get_accState", object->get_accState(self, &state)},
        {"get_accFocus", object->get_accFocus(&focus)},
        {"get_accSelection", object->get_accSelection(&selection)},
        {"accLocation", object->accLocation(&left, &top, &width, &height, self)},
        {"accNavigate", object->accNavigate(NAVDIR_NEXT, self, &end)},
        {"accHitTest", object->accHitTest(1, 1, &hit)},
        {"GetTypeInfoCount", object->GetTypeInfoCount(&typeInfoCount)},
        {"GetTypeInfo", object->GetTypeInfo(0, 0, &info)},
        {"GetIDsOfNames", object->GetIDsOfNames(IID_NULL, names, 2, 0, ids)},
        {"Invoke", object->Invoke(DISPID_ACC_NAME, IID_NULL, 0, DISPATCH_PROPERTYGET, &none,
                                  &result, nullptr, nullptr)},
        {"accSelect", object->accSelect(SELFLAG_TAKEFOCUS, self)},
        {"accDoDefaultAction", object->accDoDefaultAction(self)},
        {"put_accValue", object->put_accValue(self, nullptr)},
        {"GetWindow", object->GetWindow(&window)},
    };
    for (const auto& a : answers) {
        // Compared as text, so a wrong HRESULT appears in the failure by its meaning and not as a
        // bare number.
        EXPECT_EQ(hresultText(CO_E_OBJNOTCONNECTED), hresultText(a.answer)) << a.what;
    }
    const struct {
        const char* what;
        const void* pointer;
    } pointers[] = {
        {"get_accName's name", name},          {"get_accValue's value", value},
        {"get_accDescription's text", description}, {"get_accHelp's text", help},
        {"get_accHelpTopic's file", file},     {"get_accKeyboardShortcut's text", shortcut},
        {"get_accDefaultAction's text", action}, {"get_accParent's parent", parent},
        {"get_accChild's child", child},       {"GetTypeInfo's information", info},
        {"GetWindow's window", window},
    };
    // Every out pointer must be null after its call has failed.
    for (const auto& p : pointers) EXPECT_EQ(nullptr, p.pointer) << p.what;
    const struct {
        const char* what;
        LONG number;
    } numbers[] = {
        {"get_accHelpTopic's topic", topic}, {"get_accChildCount's count", count},
        {"accLocation's left", left},        {"accLocation's top", top},
        {"accLocation's width", width},      {"accLocation's height", height},
        {"GetTypeInfoCount's count", static_cast<LONG>(typeInfoCount)},
    };
    // Every number a failed call could have written must be 0, including GetTypeInfoCount's count
    // widened to LONG.
    for (const auto& n : numbers) EXPECT_EQ(0, n.number) << n.what;
    // GetIDsOfNames must mark each of the two ids as unknown rather than keep the 7.
    for (DISPID id : ids) EXPECT_EQ(DISPID_UNKNOWN, id) << "GetIDsOfNames' ids";
    const struct {
        const char* what;
        VARTYPE type;
    } variants[] = {
        {"get_accRole's role", role.vt},     {"get_accState's state", state.vt},
        {"get_accFocus's answer", focus.vt}, {"get_accSelection's answer", selection.vt},
        {"accNavigate's end", end.vt},       {"accHitTest's answer", hit.vt},
        {"Invoke's result", result.vt},
    };
    // Every VARIANT out parameter must be left VT_EMPTY, not VT_I4 with the stale 7.
    for (const auto& v : variants) EXPECT_EQ(VT_EMPTY, v.type) << v.what;
}

}  // namespace
}  // namespace kelvane
