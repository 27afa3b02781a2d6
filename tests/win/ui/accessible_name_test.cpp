// A box's accessible name, read in this process as a screen reader reads it from another one:
// through WM_GETOBJECT and the platform's Active Accessibility.
#include "ui/text_box.h"
#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"

#include "tests/support/text.h"

#include "accessible_reader.h"

#include <gtest/gtest.h>

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <memory>
#include <string>

namespace kelvane {
namespace {

using e2e::childSelf;
using test::hresultText;

// The name mixes non-Latin and Latin characters, so any step that narrowed or re-encoded the text
// would show as a mismatch.
constexpr wchar_t kName[] = L"测试 address";

std::wstring taken(BSTR text) { return e2e::takeText(text).value_or(L"<none>"); }

// Asks the platform for a window's client-area object, as a reader would. The HRESULT is not
// checked, so callers judge success by whether the holder is empty.
OwnedCom<IAccessible> clientObject(HWND window) {
    OwnedCom<IAccessible> object;
    AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                               object.putVoid());
    return object;
}

std::wstring nameOf(IAccessible& object) {
    BSTR name = nullptr;
    object.get_accName(childSelf(), &name);
    return taken(name);
}

class AccessibleNameTest : public ::testing::Test {
protected:
    // Runs once for the suite: it initialises OLE on this thread and makes the one parent window
    // that every test's box is placed in. The result of OleInitialize is kept so that SetUp can
    // fail each test with its text and teardown uninitialises only after a success.
    static void SetUpTestSuite() {
        gOle = OleInitialize(nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvaneAccessibleNameTest";
        RegisterClassW(&wc);
        gParent = CreateWindowExW(0, wc.lpszClassName, L"accessible name test",
                                  WS_OVERLAPPED | WS_CAPTION | WS_CLIPCHILDREN, 20, 20, 300, 200,
                                  nullptr, nullptr, wc.hInstance, nullptr);
    }
    static void TearDownTestSuite() {
        DestroyWindow(gParent);
        if (SUCCEEDED(gOle)) OleUninitialize();
    }

    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(gOle)) << hresultText(gOle);
        ASSERT_NE(nullptr, gParent);
        box_ = makeTextBox(gParent, kAddressBoxDescription, rowOf(kAddressBoxId).rect,
                           L"127.0.0.1", 1, WS_TABSTOP, kName);
        ASSERT_NE(nullptr, box_);
        ShowWindow(boxWindow(*box_), SW_SHOWNA);
    }

    // Whether the box hands out an object of its own, which is how the name reaches readers
    // where the platform takes no annotation (Wine).
    bool wrapped() const { return boxNaming(*box_).way == NamingWay::wrapper; }

    static HRESULT gOle;
    static HWND gParent;
    std::unique_ptr<TextBox> box_;
};

// Stays E_FAIL until SetUpTestSuite runs, so a test that finds OLE not started fails in SetUp.
HRESULT AccessibleNameTest::gOle = E_FAIL;
HWND AccessibleNameTest::gParent = nullptr;

TEST_F(AccessibleNameTest, TheBoxHasItsNameAndThePlatformsRoleValueAndPlace) {
    const BoxNaming& naming = boxNaming(*box_);
    ASSERT_NE(NamingWay::none, naming.way);
    // The box wraps only when the platform refused the annotation, so in that case the
    // annotation's HRESULT must be a failure. It is printed so the run records which one.
    if (naming.way == NamingWay::wrapper) {
        EXPECT_TRUE(FAILED(naming.annotation)) << hresultText(naming.annotation);
        std::printf("annotation refused with %s: the box answers WM_GETOBJECT\n",
                    hresultText(naming.annotation).c_str());
    }
    HWND window = boxWindow(*box_);
    OwnedCom<IAccessible> object = clientObject(window);
    ASSERT_TRUE(object);
    // Read through the platform's own object, so the name has gone the way a reader in another
    // process would get it.
    EXPECT_EQ(std::wstring(kName), nameOf(*object.get()));
    EXPECT_EQ(S_OK, naming.wrapper) << hresultText(naming.wrapper);

    VARIANT role;
    VariantInit(&role);
    // The role arrives as a VT_I4 VARIANT. The box must report the platform's text role, so
    // wrapping it leaves the role unchanged.
    ASSERT_EQ(S_OK, object->get_accRole(childSelf(), &role));
    EXPECT_EQ(VT_I4, role.vt);
    EXPECT_EQ(ROLE_SYSTEM_TEXT, role.lVal);
    BSTR value = nullptr;
    ASSERT_EQ(S_OK, object->get_accValue(childSelf(), &value));
    EXPECT_EQ(L"127.0.0.1", taken(value));

    RECT client{};
    GetClientRect(window, &client);
    // accLocation reports screen coordinates with a width and height, so the client rectangle is
    // mapped to the screen. Passing the RECT as two POINTs maps both of its corners.
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    LONG left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(S_OK, object->accLocation(&left, &top, &width, &height, childSelf()));
    EXPECT_EQ(client.left, left);
    EXPECT_EQ(client.top, top);
    EXPECT_EQ(client.right - client.left, width);
    EXPECT_EQ(client.bottom - client.top, height);

    HWND found = nullptr;
    // The object must lead back to the box's own window and not to the parent or to a wrapper.
    EXPECT_EQ(S_OK, WindowFromAccessibleObject(object.get(), &found));
    EXPECT_EQ(window, found);
}

TEST_F(AccessibleNameTest, ABoxWithoutANameIsLeftToThePlatform) {
    std::unique_ptr<TextBox> unnamed = makeTextBox(
        gParent, kNameBoxDescription, rowOf(kNameBoxId).rect, L"x", 2, 0, nullptr);
    ASSERT_NE(nullptr, unnamed);
    EXPECT_EQ(NamingWay::none, boxNaming(*unnamed).way);
    OwnedCom<IAccessible> object = clientObject(boxWindow(*unnamed));
    ASSERT_TRUE(object);
    EXPECT_EQ(L"<none>", nameOf(*object.get()));
}

// The object id arrives in the low 32 bits of lParam; on 64-bit Windows a negative id may come
// sign-extended or not.
TEST_F(AccessibleNameTest, OneObjectPerBoxForItsClientAreaAloneHoweverTheIdArrives) {
    if (!wrapped()) GTEST_SKIP() << "the platform took the name by annotation";
    HWND window = boxWindow(*box_);
    // The same id given both ways: through LONG it is sign-extended into LPARAM, and through DWORD
    // the upper half stays zero.
    const LPARAM idForms[] = {
        static_cast<LPARAM>(static_cast<LONG>(OBJID_CLIENT)),
        static_cast<LPARAM>(static_cast<DWORD>(OBJID_CLIENT)),
    };
    OwnedCom<IUnknown> first;
    for (LPARAM id : idForms) {
        // A positive LRESULT means the box answered WM_GETOBJECT itself; ObjectFromLresult turns
        // that result into the interface.
        const LRESULT handed = SendMessageW(window, WM_GETOBJECT, 0, id);
        ASSERT_GT(handed, 0) << "lParam " << std::hex << static_cast<unsigned long long>(id);
        OwnedCom<IAccessible> object;
        ASSERT_EQ(S_OK, ObjectFromLresult(handed, IID_IAccessible, 0, object.putVoid()));
        EXPECT_EQ(std::wstring(kName), nameOf(*object.get()));
        OwnedCom<IUnknown> identity;
        // COM identity is compared through IUnknown, so two different interface pointers to one
        // object still compare equal.
        ASSERT_EQ(S_OK, object->QueryInterface(IID_IUnknown, identity.putVoid()));
        if (!first) {
            first = std::move(identity);
        } else {
            EXPECT_EQ(first.get(), identity.get()) << "a second object for the same box";
        }
    }
    for (LONG other : {static_cast<LONG>(OBJID_WINDOW), static_cast<LONG>(OBJID_VSCROLL),
                       static_cast<LONG>(OBJID_CARET)}) {
        // For any other object id the box returns 0, which leaves the window frame, scroll bar and
        // caret to the platform.
        EXPECT_EQ(0, SendMessageW(window, WM_GETOBJECT, 0, static_cast<LPARAM>(other)))
            << "object id " << other;
    }
}

// The references an object has, as a reader's AddRef and Release report them: the box's
// object is the reader's own in this process, not a proxy.
ULONG referencesOf(IUnknown& object) {
    object.AddRef();
    // Release returns the count after it, which equals the count before the AddRef, so the count
    // is read without being changed.
    return object.Release();
}

// What a screen reader's questions cost the program, counted: after a thousand questions, each
// object released before the next, the box still has its one object with the references it had
// before; once the box is gone, the reader's own reference is the only one left.
TEST_F(AccessibleNameTest, QuestionsAndReleasesLeaveTheBoxsOneObjectWithTheReferencesItHad) {
    if (!wrapped()) GTEST_SKIP() << "the platform took the name by annotation";
    constexpr int kQuestions = 1000;
    HWND window = boxWindow(*box_);
    OwnedCom<IAccessible> held = clientObject(window);
    ASSERT_TRUE(held);
    // The count taken while `held` keeps the object alive, before any questions are asked.
    const ULONG before = referencesOf(*held.get());
    for (int i = 0; i < kQuestions; ++i) {
        // Each pass's holder is released when the loop body ends, before the next question is
        // asked.
        OwnedCom<IAccessible> object = clientObject(window);
        ASSERT_EQ(held.get(), object.get()) << "question " << i << " got another object";
        ASSERT_EQ(std::wstring(kName), nameOf(*object.get())) << "question " << i;
    }
    EXPECT_EQ(before, referencesOf(*held.get()))
        << "references to the box's object after " << kQuestions << " questions and releases";

    box_.reset();
    // After the box is destroyed, only `held`'s reference may remain, so the box must have given
    // up every reference it had.
    EXPECT_EQ(1u, referencesOf(*held.get())) << "the program still holds the object of a box that is gone";
}

TEST_F(AccessibleNameTest, TheObjectOfABoxThatIsGoneAnswersNoMore) {
    if (!wrapped()) GTEST_SKIP() << "the platform took the name by annotation";
    OwnedCom<IAccessible> object = clientObject(boxWindow(*box_));
    ASSERT_TRUE(object);
    ASSERT_EQ(std::wstring(kName), nameOf(*object.get()));
    box_.reset();

    BSTR name = nullptr;
    // A detached object fails with CO_E_OBJNOTCONNECTED and leaves the name null rather than
    // giving stale text.
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accName(childSelf(), &name));
    EXPECT_EQ(nullptr, name);
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, object->get_accRole(childSelf(), &role));
    HWND window = reinterpret_cast<HWND>(1);
    EXPECT_EQ(CO_E_OBJNOTCONNECTED, WindowFromAccessibleObject(object.get(), &window));
}

}  // namespace
}  // namespace kelvane
