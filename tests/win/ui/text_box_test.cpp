// The three boxes in a real top-level window of this process, driven synchronously.
#include "ui/text_box.h"
#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"
#include "win32/owned_gdi.h"

#include "driver.h"

#include "tests/support/hosts_lines.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace kelvane {
namespace {

using test::hostsLines;
using test::printable;
using test::pumpMessages;
using test::toAnsi;

// One row of the table the tests work from: name only labels failure messages, while description,
// rect, firstText and id are what makeTextBox is given for that box.
struct BoxRow {
    const char* name;
    const TextBoxDescription* description;
    ControlRect rect;
    const wchar_t* firstText;
    int id;
};

// A box as the program's own window table places it.
BoxRow rowFor(const char* name, int id) {
    // Copies the description, rectangle, caption and id from the control row that rowOf returns
    // for id, so each box under test is built from the same table the program uses.
    const ControlDescription& row = rowOf(id);
    return {name, row.box, row.rect, row.caption, row.id};
}

// The order here must match the enum below, since kName, kAddress and kHost index both this array
// and gBoxes.
const BoxRow kRows[] = {
    rowFor("name box", kNameBoxId),
    rowFor("address box", kAddressBoxId),
    rowFor("host box", kHostBoxId),
};
// Indexes into kRows and gBoxes; a new box needs an entry in both, in the same place.
enum { kName, kAddress, kHost };

// One parent window for the whole suite, made in SetUpTestSuite and destroyed in
// TearDownTestSuite; every test reuses it.
HWND gWindow;
// The boxes live for the whole suite, so a test sees whatever text, scroll and undo state an
// earlier test left; each test sets the text it needs before checking anything. testWindowProc
// also reads this array.
std::unique_ptr<TextBox> gBoxes[3];

// Parent window procedure: the colour messages carry the control's window in lParam and its device
// context in wParam, so the matching box is found by comparing handles and its brush is returned;
// any other message, or a colour message from an unknown control, goes to DefWindowProcW.
LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLOREDIT || message == WM_CTLCOLORSTATIC) {
        for (auto& box : gBoxes) {
            // A slot can be empty while a box is still being made, since its control can ask for
            // colours before makeTextBox returns, so the null check is needed.
            if (box && boxWindow(*box) == reinterpret_cast<HWND>(lParam)) {
                // For these messages the platform takes the returned brush handle as the result,
                // and boxColours also sets the text and background colours on the context.
                return reinterpret_cast<LRESULT>(boxColours(*box, reinterpret_cast<HDC>(wParam)));
            }
        }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TextBoxTest : public ::testing::Test {
protected:
    // Runs once before the first test: registers the class, makes a window the size of the
    // program's main window, makes the three boxes with WS_TABSTOP, shows them and the window,
    // then pumps so the first painting is done before any test reads pixels.
    static void SetUpTestSuite() {
        WNDCLASSW wc{};
        wc.lpfnWndProc = testWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        // COLOR_BTNFACE + 1 is the Win32 way of naming a system colour as a class background
        // brush.
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = L"KelvaneTextBoxTest";
        RegisterClassW(&wc);
        gWindow = CreateWindowExW(0, wc.lpszClassName, L"text box test",
                                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 20,
                                  20, kMainWindowProperties.width, kMainWindowProperties.height,
                                  nullptr, nullptr, wc.hInstance, nullptr);
        // An ASSERT in this static function only leaves the function; the tests after it would
        // then run against a missing window.
        ASSERT_NE(nullptr, gWindow);
        for (int i = 0; i < 3; ++i) {
            gBoxes[i] = makeTextBox(gWindow, *kRows[i].description, kRows[i].rect,
                                    kRows[i].firstText, kRows[i].id, WS_TABSTOP, nullptr);
            ASSERT_NE(nullptr, gBoxes[i]) << kRows[i].name;
            // Boxes are made invisible (RectanglesAndFirstTexts checks this), so each is shown
            // here; SW_SHOWNA shows it without activating it.
            ShowWindow(boxWindow(*gBoxes[i]), SW_SHOWNA);
        }
        ShowWindow(gWindow, SW_SHOW);
        UpdateWindow(gWindow);
        pumpMessages();
    }
    // The parent is destroyed first, which takes the child controls with it, and only then are the
    // box objects released.
    static void TearDownTestSuite() {
        DestroyWindow(gWindow);
        for (auto& box : gBoxes) box.reset();
        pumpMessages();
    }

    // Both helpers dereference gBoxes, so they are valid only between suite setup and teardown.
    static TextBox& box(int i) { return *gBoxes[i]; }
    static HWND edit(int i) { return boxWindow(*gBoxes[i]); }

    // The buffer is one longer than the length so GetWindowTextW has room for its terminating
    // zero; resizing to the count it returns drops that zero.
    static std::wstring wideText(HWND window) {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(window, &text[0], static_cast<int>(text.size()))));
        return text;
    }
    // The same read through the A function, so the system converts the text in the ANSI code page;
    // tests use this as the reference for what the A function would give.
    static std::string ansiText(HWND window) {
        std::string text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
        text.resize(static_cast<size_t>(GetWindowTextA(window, &text[0], static_cast<int>(text.size()))));
        return text;
    }
    // Sends each UTF-16 unit as a WM_CHAR, synchronously, as if it had been typed, with no
    // key-down or key-up messages around it.
    static void typeChars(HWND window, const std::wstring& chars) {
        for (wchar_t c : chars) SendMessageW(window, WM_CHAR, c, 0);
    }
};

std::string hostsLike(size_t size) {
    return hostsLines(size, [](int i) {
        return "10." + std::to_string(i / 65536 % 256) + "." + std::to_string(i / 256 % 256) +
               "." + std::to_string(i % 256) + "\thost" + std::to_string(i) + ".example.com\r\n";
    });
}

// ---- made as described -------------------------------------------------------------------

TEST_F(TextBoxTest, StylesAfterTheBorderStep) {
    // Both single-line boxes expect this style: a plain WS_BORDER with no extended style, where
    // the host box uses WS_EX_STATICEDGE instead of WS_BORDER.
    const DWORD small = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER;
    const struct {
        int box;
        DWORD style;
        DWORD exStyle;
    } cases[] = {
        {kName, small, 0},
        {kAddress, small, 0},
        {kHost,
         WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
             WS_VSCROLL,
         WS_EX_STATICEDGE},
    };
    for (const auto& c : cases) {
        const HWND window = edit(c.box);
        // WS_VISIBLE is masked out because suite setup showed the boxes; the check is of the style
        // the box itself chose.
        EXPECT_EQ(c.style, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & ~WS_VISIBLE)
            << kRows[c.box].name;
        EXPECT_EQ(c.exStyle, static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)))
            << kRows[c.box].name;
        EXPECT_EQ(kRows[c.box].id, GetDlgCtrlID(window)) << kRows[c.box].name;
        // Sixteen characters are enough for "Edit"; a longer class name would be cut short and
        // fail the comparison.
        wchar_t className[16] = {};
        GetClassNameW(window, className, 16);
        EXPECT_STREQ(L"Edit", className) << kRows[c.box].name;
        // Handles are compared, so the box must use the stock font object itself, not a copy of
        // it.
        EXPECT_EQ(reinterpret_cast<LRESULT>(GetStockObject(DEFAULT_GUI_FONT)),
                  SendMessageW(window, WM_GETFONT, 0, 0))
            << kRows[c.box].name;
    }
}

TEST_F(TextBoxTest, RectanglesAndFirstTexts) {
    for (int i = 0; i < 3; ++i) {
        RECT rect{};
        GetWindowRect(edit(i), &rect);
        // The window rectangle is in screen coordinates; treating the RECT as two POINTs maps both
        // corners into the parent's client area, where the table's rectangles are given.
        MapWindowPoints(nullptr, gWindow, reinterpret_cast<POINT*>(&rect), 2);
        const ControlRect& want = kRows[i].rect;
        EXPECT_EQ(want.left, rect.left) << kRows[i].name;
        EXPECT_EQ(want.top, rect.top) << kRows[i].name;
        EXPECT_EQ(want.width, rect.right - rect.left) << kRows[i].name;
        EXPECT_EQ(want.height, rect.bottom - rect.top) << kRows[i].name;
    }
    // Fresh boxes, as each start of the program makes them.
    HWND parent = gWindow;
    // Made in a different order from the table and with ids 1 to 3 and no extra style, so they
    // stay hidden and cannot clash with the suite's boxes.
    auto address = makeTextBox(parent, kAddressBoxDescription, kRows[kAddress].rect,
                               kRows[kAddress].firstText, 1, 0, nullptr);
    auto name = makeTextBox(parent, kNameBoxDescription, kRows[kName].rect, kRows[kName].firstText,
                            2, 0, nullptr);
    auto host = makeTextBox(parent, kHostBoxDescription, kRows[kHost].rect, kRows[kHost].firstText,
                            3, 0, nullptr);
    // The caption comes back as its ANSI form, while the host box's first text reads back as
    // absent, not as an empty string.
    EXPECT_EQ(MaybeText(toAnsi(kRows[kAddress].firstText)), readBoxText(*address));
    EXPECT_EQ(MaybeText(toAnsi(kRows[kName].firstText)), readBoxText(*name));
    EXPECT_EQ(std::nullopt, readBoxText(*host));
    for (TextBox* b : {address.get(), name.get(), host.get()}) {
        // Preset to 1 so that a reply that leaves them unwritten cannot pass as a selection at the
        // start.
        DWORD start = 1, end = 1;
        SendMessageW(boxWindow(*b), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        EXPECT_EQ(0u, start);
        EXPECT_EQ(0u, end);
        EXPECT_FALSE(IsWindowVisible(boxWindow(*b))) << "a box is made invisible";
    }
    // Destroying a box takes its control with it.
    HWND hostWindow = boxWindow(*host);
    // Releasing the unique_ptr destroys the box, and with it the control; IsWindow then reports
    // the handle dead.
    host.reset();
    EXPECT_FALSE(IsWindow(hostWindow));
}

TEST_F(TextBoxTest, SmallBoxesCentreTheirLineAndTreatTheBandsAsBorder) {
    // h is the line height of the stock GUI font, measured on "W"; the braces release the font
    // selection and the context before the boxes are checked.
    int h = 0;
    {
        const OwnedWindowDc dc(gWindow);
        const ScopedSelection font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
        SIZE size{};
        GetTextExtentPoint32W(dc.get(), L"W", 1, &size);
        h = size.cy;
    }
    for (int i : {kName, kAddress}) {
        const HWND window = edit(i);
        RECT outer{}, client{};
        GetWindowRect(window, &outer);
        GetClientRect(window, &client);
        MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
        // Inside the one-pixel border the box is 22 pixels high.
        const int top = 1 + (22 - h) / 2;
        // Both rectangles are in screen coordinates here, because the client rectangle was mapped
        // from the box to the screen above.
        EXPECT_EQ(top, client.top - outer.top) << kRows[i].name;
        EXPECT_EQ(h, client.bottom - client.top) << kRows[i].name;
        EXPECT_EQ(1, client.left - outer.left) << kRows[i].name;
        EXPECT_EQ(1, outer.right - client.right) << kRows[i].name;

        // One column down the middle, probed at the rows next to each edge of the client area: the
        // bands above and below the line must report HTBORDER, so clicks there count as border and
        // not as text.
        const int x = (outer.left + outer.right) / 2;
        const struct {
            int y;
            LRESULT hit;
        } points[] = {
            {outer.top + 2, HTBORDER},       {client.top - 1, HTBORDER},
            {client.top, HTCLIENT},          {client.bottom - 1, HTCLIENT},
            {client.bottom, HTBORDER},       {outer.bottom - 2, HTBORDER},
        };
        for (const auto& p : points) {
            // WM_NCHITTEST takes screen coordinates, which is why outer and client were both kept
            // in screen space.
            EXPECT_EQ(p.hit, SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, p.y)))
                << kRows[i].name << " at y " << p.y - outer.top;
        }
    }
    // The host box has no bands: the middle of its client area is plain client area.
    RECT client{};
    GetClientRect(edit(kHost), &client);
    POINT middle{client.right / 2, client.bottom / 2};
    ClientToScreen(edit(kHost), &middle);
    EXPECT_EQ(HTCLIENT, SendMessageW(edit(kHost), WM_NCHITTEST, 0, MAKELPARAM(middle.x, middle.y)));
}

TEST_F(TextBoxTest, ColoursAnsweredForEachBox) {
    const struct {
        int box;
        COLORREF back;
    } cases[] = {{kName, RGB(255, 255, 255)}, {kAddress, RGB(255, 255, 255)}, {kHost, RGB(159, 255, 234)}};
    // A memory context needs no window, so the colours can be read back without painting anything.
    const OwnedMemoryDc memory(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(memory);
    const HDC dc = memory.get();
    for (const auto& c : cases) {
        // Distinct presets show that boxColours sets both colours itself and does not leave what
        // was already there.
        SetTextColor(dc, RGB(1, 2, 3));
        SetBkColor(dc, RGB(4, 5, 6));
        const HBRUSH brush = boxColours(box(c.box), dc);
        LOGBRUSH logBrush{};
        // GetObjectW returns how many bytes it wrote; a full LOGBRUSH shows the handle really is a
        // brush.
        ASSERT_EQ(static_cast<int>(sizeof logBrush), GetObjectW(brush, sizeof logBrush, &logBrush));
        EXPECT_EQ(static_cast<UINT>(BS_SOLID), logBrush.lbStyle) << kRows[c.box].name;
        EXPECT_EQ(c.back, logBrush.lbColor) << kRows[c.box].name;
        // Text is always drawn black, on the same colour as the brush, so the line and the bands
        // match.
        EXPECT_EQ(RGB(0, 0, 0), GetTextColor(dc)) << kRows[c.box].name;
        EXPECT_EQ(c.back, GetBkColor(dc)) << kRows[c.box].name;
    }
}

TEST_F(TextBoxTest, PaintedInTheBackgroundColourBandsIncluded) {
    // Gives the host box a line of text so the pixel checked below it lies in empty space past the
    // text.
    setBoxText(box(kHost), "127.0.0.1\tlocalhost");
    // Invalidates and erases the window, its frames and every child and paints them at once, so
    // the pixels read below are final.
    RedrawWindow(gWindow, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pumpMessages();
    const struct {
        int box;
        // The whole-window context has its origin at the box's outer corner, border included.
        int x, y;  // relative to the box's outer top-left corner
        COLORREF colour;
    } cases[] = {
        {kName, 60, 2, RGB(255, 255, 255)},      // band above the line
        {kAddress, 60, 21, RGB(255, 255, 255)},  // band below the line
        {kHost, 200, 300, RGB(159, 255, 234)},   // inside, below the text
    };
    for (const auto& c : cases) {
        const OwnedWindowDc dc(edit(c.box), OwnedWindowDc::Area::whole);
        EXPECT_EQ(c.colour, GetPixel(dc.get(), c.x, c.y)) << kRows[c.box].name << " at " << c.x << "," << c.y;
    }
    // The platform draws the flat border over the filled frame.
    const OwnedWindowDc dc(edit(kAddress), OwnedWindowDc::Area::whole);
    // Column 0 is the border itself, which must not be the fill colour.
    EXPECT_NE(RGB(255, 255, 255), GetPixel(dc.get(), 0, 10));
}

// claimsKey says whether the box takes a key for itself; only Enter with no modifier, and only in
// the editable multi-line box, is taken.
TEST_F(TextBoxTest, ClaimsOnlyPlainEnterInTheMultiLineBox) {
    const struct {
        int box;
        UINT key;
        bool ctrl, shift, alt;
        bool claimed;
    } cases[] = {
        {kHost, VK_RETURN, false, false, false, true},
        {kHost, VK_RETURN, true, false, false, false},
        {kHost, VK_RETURN, false, true, false, false},
        {kHost, VK_RETURN, false, false, true, false},
        {kHost, VK_TAB, false, false, false, false},
        {kHost, VK_ESCAPE, false, false, false, false},
        {kHost, 'A', false, false, false, false},
        {kAddress, VK_RETURN, false, false, false, false},
        {kName, VK_RETURN, false, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.claimed, claimsKey(box(c.box), c.key, c.ctrl, c.shift, c.alt))
            << kRows[c.box].name << " key " << c.key << " ctrl " << c.ctrl << " shift " << c.shift
            << " alt " << c.alt;
    }
    // A copy of the host description switched to read-only, so that only the input mode differs
    // from the host box.
    TextBoxDescription readOnly = kHostBoxDescription;
    readOnly.inputMode = InputMode::readOnly;
    auto readOnlyBox = makeTextBox(gWindow, readOnly, {0, 0, 50, 50}, L"", 9, 0, nullptr);
    EXPECT_FALSE(claimsKey(*readOnlyBox, VK_RETURN, false, false, false));
}

// ---- reading and replacing ----------------------------------------------------------------

TEST_F(TextBoxTest, EmptyAbsentAndShortTexts) {
    for (int i : {kHost, kAddress}) {
        // Setting "x" first makes each following change clear real text instead of leaving an
        // already empty box as it was.
        setBoxText(box(i), "x");
        // Absent text leaves the control empty and reads back as absent.
        setBoxText(box(i), MaybeText());
        EXPECT_EQ(0, GetWindowTextLengthW(edit(i))) << kRows[i].name << ": absent";
        EXPECT_EQ(std::nullopt, readBoxText(box(i))) << kRows[i].name;
        setBoxText(box(i), "x");
        // Empty text also leaves the control empty; only the length is checked here, not how it
        // reads back.
        setBoxText(box(i), "");
        EXPECT_EQ(0, GetWindowTextLengthW(edit(i))) << kRows[i].name << ": empty";
        setBoxText(box(i), " ");
        EXPECT_EQ(MaybeText(" "), readBoxText(box(i))) << kRows[i].name;
        // The explicit length of 12 keeps the zero byte and "after" in the view; the box keeps
        // only what comes before the zero byte.
        setBoxText(box(i), std::string_view("before\0after", 12));
        EXPECT_EQ(MaybeText("before"), readBoxText(box(i))) << kRows[i].name << ": zero byte";
    }
}

TEST_F(TextBoxTest, LineEndsAndTabsComeBackWhereTheyWere) {
    // 3000 characters without a break, so the multi-line box has to wrap it.
    std::string longLine(3000, 'w');
    const std::string texts[] = {
        "a\nb\nc\n",
        "127.0.0.1\tlocalhost\r\n::1\t\tlocalhost\r\n",
        "cr\ronly\r\r\nsoft\r\n\r\n",
        "wrapped " + longLine + "\r\nnext",
    };
    for (int i : {kHost, kAddress}) {
        for (const std::string& text : texts) {
            setBoxText(box(i), text);
            const MaybeText back = readBoxText(box(i));
            ASSERT_TRUE(back.has_value());
            // Comparing only the first 40 bytes in printable form gives a readable message; the
            // full comparison below prints sizes alone, so long texts are not dumped.
            EXPECT_EQ(printable(text.substr(0, 40)), printable(back->substr(0, 40))) << kRows[i].name;
            EXPECT_TRUE(*back == text) << kRows[i].name << ": expected " << text.size()
                                       << " bytes back, got " << back->size();
        }
    }
    // The long line wraps on the screen of the host box and still comes back as one line.
    EXPECT_GT(SendMessageW(edit(kHost), EM_GETLINECOUNT, 0, 0), 3);
}

// Every byte string without a zero byte comes back unchanged through the real control.
// 64-bit Wine 8 crashes in its text drawing (gdi32) on U+02DC SMALL TILDE, byte 0x98 of code
// page 1252, even in a bare edit control: there that byte cannot be shown at all.
bool platformCrashesOn(int byte) {
    // sizeof(void*) == 8 picks the 64-bit build; in any other setting every byte is tested.
    return test::underWine() && sizeof(void*) == 8 && GetACP() == 1252 && byte == 0x98;
}

TEST_F(TextBoxTest, EveryByteAndEveryPairComesBackExactly) {
    // Byte 0 is left out, since a zero byte ends the text.
    for (int b = 1; b < 256; ++b) {
        if (platformCrashesOn(b)) continue;
        const std::string bytes(1, static_cast<char>(b));
        setBoxText(box(kHost), bytes);
        // value_or("") turns an absent read into an empty one, so the failure still shows what
        // came back.
        EXPECT_EQ(printable(bytes), printable(readBoxText(box(kHost)).value_or(""))) << "byte " << b;
    }
    // Each pair followed by "x", 255 of them to a text: "x" always ends a character, so the
    // pairs meet the codec and the control exactly as they would one by one.
    for (int a = 1; a < 256; ++a) {
        if (platformCrashesOn(a)) continue;
        std::string bytes;
        for (int b = 1; b < 256; ++b) {
            // Up to 255 triplets of 3 bytes, so each text holds at most 765 bytes.
            if (!platformCrashesOn(b)) bytes += {static_cast<char>(a), static_cast<char>(b), 'x'};
        }
        setBoxText(box(kHost), bytes);
        const std::string back = readBoxText(box(kHost)).value_or("");
        if (back != bytes) {
            // Finds the first byte where the texts differ.
            size_t at = 0;
            while (at < back.size() && at < bytes.size() && back[at] == bytes[at]) ++at;
            // Rounds down to the start of the triplet: a difference at byte 7 gives at = 6, so the
            // six bytes shown are the failing triplet and the one after.
            at -= at % 3;
            ADD_FAILURE() << "expected " << printable(bytes.substr(at, 6)) << ", got "
                          << printable(back.substr(at, 6)) << " (pairs from lead byte " << a << ")";
        }
    }
}

// Both byte texts must come back unchanged, whatever the ANSI code page is.
TEST_F(TextBoxTest, Utf8AndGbkHostsTextsComeBackExactly) {
    const std::string utf8 =
        "# \xe4\xb8\xad x\r\n# \xe6\x9c\xac\xe5\x9c\xb0\xe4\xb8\xbb\xe6\x9c\xba\r\n127.0.0.1\tlocalhost\r\n";
    const std::string gbk = "# \xd6\xd0 x\r\n# \xb1\xbe\xb5\xd8\xd6\xf7\xbb\xfa\r\n127.0.0.1\tlocalhost\r\n";
    for (const std::string& text : {utf8, gbk}) {
        setBoxText(box(kHost), text);
        EXPECT_EQ(printable(text), printable(readBoxText(box(kHost)).value_or("")));
    }
    // Only under this code page is the GBK text expected as the wide characters below; elsewhere
    // the check falls back to the A function's view.
    if (GetACP() == 936) {
        // The box shows GBK as the Chinese it is.
        setBoxText(box(kHost), gbk);
        EXPECT_EQ(std::wstring(L"# \u4e2d x\r\n# \u672c\u5730\u4e3b\u673a\r\n127.0.0.1\tlocalhost\r\n"),
                  wideText(edit(kHost)));
    } else {
        // What decodes in the ANSI code page is shown as the A function would show it.
        setBoxText(box(kHost), gbk);
        // The control's text read through the A function gives back the same bytes that went in.
        EXPECT_EQ(printable(gbk), printable(ansiText(edit(kHost))));
    }
}

TEST_F(TextBoxTest, TypedTextIsEncodedAsTheAFunctionEncodesIt) {
    setBoxText(box(kHost), "ab");
    // Puts the caret after "ab" so the typed characters land at the end.
    SendMessageW(edit(kHost), EM_SETSEL, 2, 2);
    typeChars(edit(kHost), L"\u4e2d\u00e9\u0416\u20ac!");
    const std::string expected = ansiText(edit(kHost));
    // Characters the code page cannot hold come back as the A function turns them, not as some
    // other encoding.
    EXPECT_EQ(printable(expected), printable(readBoxText(box(kHost)).value_or("")));
    // Two characters set plus five typed units: the control holds seven UTF-16 units, whatever the
    // bytes read back.
    EXPECT_EQ(7, GetWindowTextLengthW(edit(kHost)));
}

TEST_F(TextBoxTest, EnterInsertsCrLfOnlyInTheHostBox) {
    for (int i : {kHost, kAddress, kName}) {
        setBoxText(box(i), "ab");
        SendMessageW(edit(i), EM_SETSEL, 1, 1);
        // A full key press: lParam gives a repeat count of 1 and scan code 0x1C, and the key-up
        // value also sets the previous-state and transition bits.
        SendMessageW(edit(i), WM_KEYDOWN, VK_RETURN, 0x001C0001);
        SendMessageW(edit(i), WM_CHAR, L'\r', 0x001C0001);
        SendMessageW(edit(i), WM_KEYUP, VK_RETURN, 0xC01C0001);
        // With the caret between "a" and "b", only the host box gets CRLF there; the single-line
        // boxes keep "ab".
        EXPECT_EQ(MaybeText(i == kHost ? "a\r\nb" : "ab"), readBoxText(box(i))) << kRows[i].name;
    }
}

TEST_F(TextBoxTest, ReplacingShowsTheStartAndForgetsTheOldText) {
    // About 20000 bytes of lines, enough for the host box to scroll.
    const std::string text = hostsLike(20000);
    for (int i : {kHost, kAddress}) {
        const HWND window = edit(i);
        setBoxText(box(i), text);
        // Scroll to the end and edit there, so that there is a view and an undo to reset.
        const LRESULT end = GetWindowTextLengthW(window);
        SendMessageW(window, EM_SETSEL, end, end);
        SendMessageW(window, EM_SCROLLCARET, 0, 0);
        // Replacing with TRUE makes the change undoable, so there is undo state that the next
        // replacement must clear.
        SendMessageW(window, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"tail"));
        ASSERT_TRUE(SendMessageW(window, EM_CANUNDO, 0, 0)) << kRows[i].name;
        if (i == kHost) {
            // Only the multi-line box has lines to scroll, so only there is the view checked to
            // have moved.
            ASSERT_GT(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        }

        // The same text again: the check is that setting a text resets caret, view and undo even
        // when the text has not changed.
        setBoxText(box(i), text);
        // Preset to 99 so that unwritten values cannot pass as zero.
        DWORD start = 99, stop = 99;
        SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&stop));
        EXPECT_EQ(0u, start) << kRows[i].name;
        EXPECT_EQ(0u, stop) << kRows[i].name;
        EXPECT_EQ(0, SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0)) << kRows[i].name;
        EXPECT_FALSE(SendMessageW(window, EM_CANUNDO, 0, 0)) << kRows[i].name;
        // The first character is in view.
        const LRESULT position = SendMessageW(window, EM_POSFROMCHAR, 0, 0);
        // The position is packed as x in the low word and y in the high word; casting to short
        // keeps a position above or left of the view negative, so it fails.
        EXPECT_GE(static_cast<short>(LOWORD(position)), 0) << kRows[i].name;
        EXPECT_GE(static_cast<short>(HIWORD(position)), 0) << kRows[i].name;
    }
}

TEST_F(TextBoxTest, LargeTextsMoveWholeAndTypingGoesOn) {
    const struct {
        int box;
        size_t size;
    } cases[] = {{kHost, 400 * 1024}, {kHost, 3 * 1024 * 1024}, {kAddress, 40000}};
    for (const auto& c : cases) {
        std::string text = hostsLike(c.size);
        // Two odd bytes put in the middle must still come back in place and the length must not
        // change.
        text.insert(text.size() / 2, "\x81\xff");  // an odd pair on the way costs nothing
        setBoxText(box(c.box), text);
        const MaybeText back = readBoxText(box(c.box));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(text.size(), back->size()) << kRows[c.box].name;
        EXPECT_TRUE(*back == text) << kRows[c.box].name << ": " << c.size << " bytes changed";

        // Past the platform's first typing limit of 32,767 characters.
        const HWND window = edit(c.box);
        const int length = GetWindowTextLengthW(window);
        // The typing check below means something only once the text is longer than that first
        // limit.
        ASSERT_GT(length, 32767);
        SendMessageW(window, EM_SETSEL, length, length);
        typeChars(window, L"zz");
        // Typing two characters at the end must grow the text by exactly two, showing that typing
        // goes on past the limit.
        EXPECT_EQ(length + 2, GetWindowTextLengthW(window)) << kRows[c.box].name;
        EXPECT_TRUE(readBoxText(box(c.box)).value_or("") == text + "zz") << kRows[c.box].name;
    }
}

// ---- appending ----------------------------------------------------------------------------

// What the user can tell of a box: its text, selection, view, undo state, modified flag, line
// count, scroll bar and pixels.
struct BoxState {
    std::wstring text;
    DWORD selStart = 0;
    DWORD selEnd = 0;
    LRESULT firstVisible = 0;
    LRESULT canUndo = 0;
    LRESULT modified = 0;
    LRESULT lineCount = 0;
    // Left all zero when the box has no vertical scroll bar, so two single-line states still
    // compare equal.
    SCROLLINFO scroll{};
    // Filled by e2e::windowPixels after a full repaint; an empty vector means the read failed.
    std::vector<DWORD> pixels;
};

// The box as it looks once it has painted all it has to.
std::vector<DWORD> paintedPixels(HWND window) {
    // Invalidates the box and its frame, paints it at once and then pumps, so the pixels show a
    // box with nothing left to paint.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    pumpMessages();
    return e2e::windowPixels(window);
}

// Gathers everything a user could tell, reading the text and the control's replies before
// repainting for the pixels.
BoxState stateOf(HWND window) {
    BoxState state;
    // One more than the length, for GetWindowTextW's terminating zero, then cut to the count it
    // returns.
    state.text.resize(static_cast<size_t>(GetWindowTextLengthW(window)) + 1);
    state.text.resize(static_cast<size_t>(
        GetWindowTextW(window, &state.text[0], static_cast<int>(state.text.size()))));
    SendMessageW(window, EM_GETSEL, reinterpret_cast<WPARAM>(&state.selStart),
                 reinterpret_cast<LPARAM>(&state.selEnd));
    state.firstVisible = SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0);
    state.canUndo = SendMessageW(window, EM_CANUNDO, 0, 0);
    state.modified = SendMessageW(window, EM_GETMODIFY, 0, 0);
    state.lineCount = SendMessageW(window, EM_GETLINECOUNT, 0, 0);
    state.scroll.cbSize = sizeof state.scroll;
    state.scroll.fMask = SIF_ALL;
    // Fails on a box without a vertical scroll bar; zeroing keeps the comparison of such boxes
    // meaningful.
    if (!GetScrollInfo(window, SB_VERT, &state.scroll)) state.scroll = SCROLLINFO{};
    state.pixels = paintedPixels(window);
    return state;
}

// expected is the oracle box, got the box under test; what labels every failure.
void expectSameState(const BoxState& expected, const BoxState& got, const std::string& what) {
    // Texts are compared whole but only their lengths are printed, since they can run to
    // megabytes.
    EXPECT_TRUE(expected.text == got.text)
        << what << ": expected " << expected.text.size() << " characters, got " << got.text.size();
    EXPECT_EQ(expected.selStart, got.selStart) << what << ": selection start";
    EXPECT_EQ(expected.selEnd, got.selEnd) << what << ": selection end";
    EXPECT_EQ(expected.firstVisible, got.firstVisible) << what << ": first visible line";
    EXPECT_EQ(expected.canUndo, got.canUndo) << what << ": undo";
    EXPECT_EQ(expected.modified, got.modified) << what << ": modified flag";
    EXPECT_EQ(expected.lineCount, got.lineCount) << what << ": lines";
    EXPECT_EQ(expected.scroll.nPos, got.scroll.nPos) << what << ": scroll position";
    EXPECT_EQ(expected.scroll.nMax, got.scroll.nMax) << what << ": scroll range";
    EXPECT_EQ(expected.scroll.nPage, got.scroll.nPage) << what << ": scroll page";
    // Without this check two failed reads would give two empty vectors that compare equal.
    EXPECT_FALSE(got.pixels.empty()) << what << ": the box's pixels could not be read";
    EXPECT_TRUE(expected.pixels == got.pixels) << what << ": the box looks different";
}

std::string lastBytes(const std::string& bytes) {
    // The last 40 bytes, or all of a shorter text: for 100 bytes this is substr(60).
    return bytes.substr(bytes.size() > 40 ? bytes.size() - 40 : 0);
}

// limited is a host-like box with a maximum length of 10, made in the appending test.
enum class Target { host, address, limited };

// Whether an append must go in at the end of the control's text, which is what makes Add on a
// long list take milliseconds: no replacement of the whole text may reach the box. A whole
// replacement gives the same box, so only the messages that reach it tell the two apart.
enum class Way { inPlace, either };

// One append: the box is filled with text, typed is typed at its end, then added is appended and
// the result compared with one replacement.
struct AppendCase {
    const char* what;
    Target target;
    std::string text;      // what the box holds first
    const wchar_t* typed;  // then typed at its end
    std::string added;
    Way way;
};

// Counts the WM_SETTEXT messages that reach a window while this lives: a subclass of its own,
// which sees every message before the box's.
class SetTextWatch {
public:
    // Installs a subclass whose reference data points at seen_; seen_ is declared before
    // installed_, so it is already zero when the subclass that writes to it goes in.
    explicit SetTextWatch(HWND window)
        : window_(window),
          installed_(SetWindowSubclass(window, count, kId, reinterpret_cast<DWORD_PTR>(&seen_)) !=
                     FALSE) {}
    // Removes the subclass only if it went in; copying is deleted because the subclass holds the
    // address of this object's counter.
    ~SetTextWatch() {
        if (installed_) RemoveWindowSubclass(window_, count, kId);
    }
    SetTextWatch(const SetTextWatch&) = delete;
    SetTextWatch& operator=(const SetTextWatch&) = delete;

    bool installed() const { return installed_; }
    int seen() const { return seen_; }

private:
    // The subclass id; together with the callback it tells RemoveWindowSubclass which subclass to
    // take off.
    static constexpr UINT_PTR kId = 0x5E7;
    static LRESULT CALLBACK count(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT_PTR, DWORD_PTR seen) noexcept {
        // Counts every WM_SETTEXT and passes each message on unchanged, so the box behaves as
        // without the watch.
        if (message == WM_SETTEXT) ++*reinterpret_cast<int*>(seen);
        return DefSubclassProc(window, message, wParam, lParam);
    }

    HWND window_;
    int seen_ = 0;
    bool installed_;
};

TEST_F(TextBoxTest, AppendingLeavesTheBoxAsTheWholeReplacementDoes) {
    // About 200 KB of lines, so the host box is scrolled and its text large.
    const std::string big = hostsLike(200 * 1024);
    // The entry an Add would append: a new line, then the address box's first text, a tab and the
    // name box's first text.
    const std::string entry = "\r\n" + toAnsi(kRows[kAddress].firstText) + "\t" +
                              toAnsi(kRows[kName].firstText);
    const AppendCase cases[] = {
        {"a lone lead byte at the end", Target::host, big + "# \x81", L"", entry, Way::inPlace},
        {"a byte that no code page decodes alone at the end", Target::host, big + "\xff", L"",
         entry, Way::inPlace},
        {"CR alone at the end", Target::host, big + "\r", L"", entry, Way::inPlace},
        {"LF alone at the end", Target::host, big + "\n", L"", entry, Way::inPlace},
        {"an empty box", Target::host, "", L"", entry, Way::inPlace},
        {"an empty address and name", Target::host, big, L"", "\r\n\t", Way::inPlace},
        {"GBK and UTF-8 at the end", Target::host, big + "# \xd6\xd0 \xe4\xb8\xad", L"", entry,
         Way::inPlace},
        {"odd bytes in the entry", Target::host, big, L"", "\r\n\x81\xff\t\xd6\xd0", Way::inPlace},
        {"nothing", Target::host, big, L"", "", Way::inPlace},
        // The replacement turns a typed character the code page cannot hold into another one.
        {"typed characters that not every code page holds", Target::host, big, L"\u4e2d\u0100",
         entry, Way::either},
        {"a text that does not start a line, after a lone lead byte", Target::host, big + "\x81",
         L"", "\x40z", Way::either},
        {"a single-line box", Target::address, "127.0.0.1", L"", entry, Way::either},
        {"a box whose typing limit the entry passes", Target::limited, "abc", L"", entry,
         Way::either},
    };
    TextBoxDescription limitedDescription = kHostBoxDescription;
    // A limit of 10 lets the entry pass the typing limit while the box holds only "abc".
    limitedDescription.maxLength = 10;
    auto limited = makeTextBox(gWindow, limitedDescription, {420, 46, 100, 100}, L"", 10, 0, nullptr);
    ASSERT_NE(nullptr, limited);
    // Shown so that its pixels can be read and compared like those of the other boxes.
    ShowWindow(boxWindow(*limited), SW_SHOWNA);

    for (const AppendCase& c : cases) {
        TextBox& target = c.target == Target::host      ? box(kHost)
                          : c.target == Target::address ? box(kAddress)
                                                        : *limited;
        const HWND window = boxWindow(target);
        setBoxText(target, c.text);
        // Edits the box as a user would, typing c.typed, so it carries undo and modified state
        // that the append must treat as a replacement would.
        ASSERT_TRUE(e2e::editAsAUser(window, c.typed, test::kAnswerMs)) << c.what;
        // For a non-empty host text the edit must have left undo, the modified flag and a scrolled
        // view, or the comparison below would not test them.
        if (c.target == Target::host && !c.text.empty()) {
            ASSERT_TRUE(SendMessageW(window, EM_CANUNDO, 0, 0)) << c.what;
            ASSERT_TRUE(SendMessageW(window, EM_GETMODIFY, 0, 0)) << c.what;
            ASSERT_GT(SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0), 0) << c.what;
        }
        // The box's bytes after the edit, which the oracle joins with the addition.
        const MaybeText before = readBoxText(target);
        {
            // The watch ends with this block, so the subclass is gone before the state is read.
            const SetTextWatch watch(window);
            ASSERT_TRUE(watch.installed()) << c.what;
            appendBoxText(target, c.added);
            // Only inPlace cases forbid a whole replacement; either cases may use one.
            if (c.way == Way::inPlace) {
                EXPECT_EQ(0, watch.seen()) << c.what << ": the whole text was replaced";
            }
        }
        const BoxState appended = stateOf(window);
        const MaybeText saved = readBoxText(target);

        // The oracle: the whole text put back at once, from a box edited the same way.
        setBoxText(target, c.text);
        ASSERT_TRUE(e2e::editAsAUser(window, c.typed, test::kAnswerMs)) << c.what;
        setBoxText(target, joinTexts({before, c.added}));
        const BoxState replaced = stateOf(window);
        // The replaced box is expected and the appended box must match it in text, selection,
        // view, undo, modified flag, lines, scroll bar and pixels.
        expectSameState(replaced, appended, c.what);
        const std::string expectedBytes = readBoxText(target).value_or("");
        const std::string gotBytes = saved.value_or("");
        EXPECT_TRUE(expectedBytes == gotBytes)
            << c.what << ": expected bytes ending in " << printable(lastBytes(expectedBytes)) << ", got "
            << printable(lastBytes(gotBytes)) << " (" << expectedBytes.size() << " and "
            << gotBytes.size() << " bytes)";
    }
}

// ---- loading in slices ----------------------------------------------------------------------

// Slices of about this many characters each, whatever the time they take, each pause letting
// the window paint.
SlicePacing slicesOf(std::size_t length) {
    SlicePacing pacing;
    // With both times zero only the length decides where slices end.
    pacing.firstSliceLength = length;
    pacing.sliceMs = 0;
    pacing.repaintMs = 0;
    return pacing;
}

// Slices that end at every line end: the cuts land right after each odd place of a text.
const SlicePacing kEveryLine = slicesOf(1);

// Drives a load to its end, slice after slice, as the window's messages do, and keeps what
// happened between two slices: where each slice ended (the box's length then), whether the box
// showed its first line when painting was due, and the window's own messages handled then.
struct Pauses {
    // Set from the step loadText returned: true when the load did not finish in that first call.
    bool sliced = false;  // the load went on after loadText
    // The box's length at each pause, in UTF-16 units.
    std::vector<int> cuts;
    // Counts pauses at which painting was due; messages are pumped only at those.
    int repaints = 0;
    // Stays true only if every pause with painting due had the first line in view.
    bool firstLineWhenPainting = true;

    // Calls continueLoad until the load is no longer under way; the final step is not recorded, so
    // cuts holds only the places between slices, and the result is the final BoxLoad.
    BoxLoad drive(TextBox& box, LoadStep step) {
        const HWND window = boxWindow(box);
        sliced = step.load == BoxLoad::underWay;
        while (step.load == BoxLoad::underWay) {
            step = box.continueLoad();
            if (step.load != BoxLoad::underWay) break;
            cuts.push_back(GetWindowTextLengthW(window));
            if (step.paint) {
                ++repaints;
                if (SendMessageW(window, EM_GETFIRSTVISIBLELINE, 0, 0) != 0) {
                    firstLineWhenPainting = false;
                }
                pumpMessages();
            }
        }
        return step.load;
    }
};

// The places just after each line feed of the box's text, but its end: where slices of one
// line each end.
std::vector<int> lineEnds(const std::wstring& text) {
    // Lists the place after each line feed, except one that ends the text: "a\nb\n" gives only 2.
    std::vector<int> ends;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == L'\n') ends.push_back(static_cast<int>(i + 1));
    }
    return ends;
}

std::string entries(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) text += "0.0.0.0\tads" + std::to_string(i) + ".example.com\r\n";
    return text;
}

struct LoadCase {
    const char* what;
    std::string text;
    SlicePacing pacing;
};

TEST_F(TextBoxTest, LoadingInSlicesLeavesTheBoxAsOneReplacementDoes) {
    const std::string before = entries(40);  // then the box scrolls
    const std::string after = entries(40);
    // Slices of 16 K characters, for the long lists.
    const SlicePacing bySize = slicesOf(16 * 1024);
    const LoadCase cases[] = {
        {"a lone lead byte before a line end", before + "# \x81\r\n" + after, kEveryLine},
        {"a byte that does not decode alone before a line end", before + "\xff\r\n" + after, kEveryLine},
        {"escaped bytes on both sides of a cut", before + "x\x81\r\n\x81x\r\n\xff\n\xff" + after, kEveryLine},
        {"CR alone before a cut", before + "x\r\r\n\r\r\n" + after, kEveryLine},
        {"CR alone at the end", before + "x\r", kEveryLine},
        {"CR alone inside lines", before + "a\rb\r\n\rc\r\n" + after, kEveryLine},
        {"bare line feeds", before + "a\nb\n\n\nc" + after, kEveryLine},
        {"blank lines", before + "\r\n\r\n\r\n" + after, kEveryLine},
        {"an escaped byte at the end", before + "\x81", kEveryLine},
        {"a line feed at the very start", "\n" + before, kEveryLine},
        {"GBK and UTF-8, a four-byte UTF-8 character", before + "# \xd6\xd0 \xe4\xb8\xad\r\n\xf0\x9f\x90\xb6\r\n" + after,
         kEveryLine},
        {"a line longer than a slice, which wraps", before + std::string(3000, 'w') + "\r\n" + after,
         slicesOf(100)},
        {"a zero byte", before + std::string("cut\0after\r\n", 11) + after, kEveryLine},
        {"a long list in slices of 16 K characters", hostsLike(300 * 1024), bySize},
        {"a long list paced by time, as the program does", hostsLike(300 * 1024), SlicePacing()},
    };
    const HWND window = edit(kHost);
    for (const LoadCase& c : cases) {
        // Each case starts from a scrolled box with typed text, so the load must also reset view,
        // undo and modified flag.
        setBoxText(box(kHost), before);
        ASSERT_TRUE(e2e::editAsAUser(window, L"typed", test::kAnswerMs)) << c.what;
        Pauses pauses;
        // loadText starts the load and drive carries it through every slice; the load must end
        // whole.
        EXPECT_EQ(BoxLoad::whole, pauses.drive(box(kHost), box(kHost).loadText(c.text, c.pacing))) << c.what;
        const BoxState loaded = stateOf(window);
        const MaybeText loadedBytes = readBoxText(box(kHost));

        // The oracle: one replacement with the same text, from a box edited the same way.
        setBoxText(box(kHost), before);
        ASSERT_TRUE(e2e::editAsAUser(window, L"typed", test::kAnswerMs)) << c.what;
        // The oracle: the same starting box given the whole text in one replacement.
        setBoxText(box(kHost), c.text);
        const BoxState replaced = stateOf(window);
        expectSameState(replaced, loaded, c.what);
        const std::string expectedBytes = readBoxText(box(kHost)).value_or("");
        EXPECT_TRUE(expectedBytes == loadedBytes.value_or(""))
            << c.what << ": expected " << expectedBytes.size() << " bytes, got "
            << loadedBytes.value_or("").size();

        // With slices of one line each, the pauses must fall at exactly the line ends of the final
        // text.
        if (c.pacing.firstSliceLength == 1) {
            EXPECT_EQ(lineEnds(replaced.text), pauses.cuts) << c.what << ": the slices did not end at each line end";
        } else {
            // Otherwise the load must have paused at least twice.
            EXPECT_GT(pauses.cuts.size(), 1u) << c.what << ": not loaded in slices";
        }
        EXPECT_GT(pauses.repaints, 0) << c.what;
        EXPECT_TRUE(pauses.firstLineWhenPainting) << c.what << ": painting was allowed with the view elsewhere";
    }
}

TEST_F(TextBoxTest, ShortTextsAndTextsNoSliceMayHoldGoInWhole) {
    TextBoxDescription limitedDescription = kHostBoxDescription;
    limitedDescription.maxLength = 10;
    auto limited = makeTextBox(gWindow, limitedDescription, {420, 46, 100, 100}, L"", 10, 0, nullptr);
    ASSERT_NE(nullptr, limited);
    const std::string longText = hostsLike(200 * 1024);
    // ASCII: as many characters as bytes.
    std::string asLongAsTheFirstSlice = hostsLike(SlicePacing().firstSliceLength);
    asLongAsTheFirstSlice.resize(SlicePacing().firstSliceLength);
    const struct {
        const char* what;
        TextBox* target;
        std::string text;
    } cases[] = {
        {"a text one replacement takes quickly", &box(kHost), hostsLike(40 * 1024)},
        {"a text as long as the first slice", &box(kHost), asLongAsTheFirstSlice},
        {"the empty text", &box(kHost), ""},
        {"a single-line box", &box(kAddress), longText},
        {"a text past the typing limit", limited.get(), longText},
    };
    for (const auto& c : cases) {
        Pauses pauses;
        // loadText without pacing uses the default; each of these texts must finish in its first
        // call.
        EXPECT_EQ(BoxLoad::whole, pauses.drive(*c.target, c.target->loadText(c.text))) << c.what;
        // One more slice than pauses is reported, as the last slice makes no cut.
        EXPECT_FALSE(pauses.sliced) << c.what << ": loaded in " << pauses.cuts.size() + 1 << " slices";
        EXPECT_TRUE(readBoxText(*c.target).value_or("") == c.text) << c.what;
    }
    // The same long text in the large box goes in slices, and so does one a line longer than
    // the first slice.
    for (const std::string& text : {longText, asLongAsTheFirstSlice + "\r\nx"}) {
        Pauses pauses;
        EXPECT_EQ(BoxLoad::whole, pauses.drive(box(kHost), box(kHost).loadText(text)));
        EXPECT_FALSE(pauses.cuts.empty()) << text.size() << " bytes went in whole";
        EXPECT_TRUE(readBoxText(box(kHost)).value_or("") == text) << text.size() << " bytes";
    }
}

// An edit control that finds no memory after a while: what EM_REPLACESEL and WM_SETTEXT do then
// (the text stays as it was, the parent hears EN_ERRSPACE).
struct OutOfMemory {
    // Counts down with each call; a call fails once its count is zero or below, so 2 lets two
    // EM_REPLACESEL through and fails the third.
    int replacementsLeft;
    int settingsLeft;
};

LRESULT CALLBACK outOfMemoryProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                 DWORD_PTR data) {
    auto* memory = reinterpret_cast<OutOfMemory*>(data);
    // Only WM_SETTEXT with non-empty text counts, so setting an empty text always goes through and
    // the box can still be cleared.
    const bool setsText = message == WM_SETTEXT && lParam && *reinterpret_cast<const wchar_t*>(lParam);
    if ((message == EM_REPLACESEL && memory->replacementsLeft-- <= 0) ||
        (setsText && memory->settingsLeft-- <= 0)) {
        // Tells the parent as the control would, with its id and EN_ERRSPACE in a WM_COMMAND.
        SendMessageW(GetParent(window), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), EN_ERRSPACE),
                     reinterpret_cast<LPARAM>(window));
        // Nothing is passed on to the control, so its text stays as it was.
        return message == WM_SETTEXT ? FALSE : 0;
    }
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(TextBoxTest, ALoadTheControlHasNoMemoryForIsRefusedAndLeavesTheBoxEmpty) {
    const struct {
        const char* what;
        OutOfMemory memory;
        std::string text;
        SlicePacing pacing;
    } cases[] = {
        {"the third slice", {2, 100}, entries(100), kEveryLine},
        {"one replacement", {100, 0}, entries(100), SlicePacing()},
    };
    const HWND window = edit(kHost);
    for (const auto& c : cases) {
        setBoxText(box(kHost), "before");
        ASSERT_TRUE(e2e::editAsAUser(window, L"typed", test::kAnswerMs)) << c.what;
        OutOfMemory memory = c.memory;
        // memory lives in this loop body, so its address stays valid until the subclass is removed
        // below.
        ASSERT_TRUE(SetWindowSubclass(window, outOfMemoryProc, 77, reinterpret_cast<DWORD_PTR>(&memory)));
        Pauses pauses;
        const BoxLoad result = pauses.drive(box(kHost), box(kHost).loadText(c.text, c.pacing));
        // Removed before the checks, so the state reads and the oracle reach the control without
        // the failing subclass.
        RemoveWindowSubclass(window, outOfMemoryProc, 77);
        EXPECT_EQ(BoxLoad::refused, result) << c.what;
        const BoxState refused = stateOf(window);
        // The oracle: a refused load must leave the box as setting the empty text does, in every
        // part of its state.
        setBoxText(box(kHost), "");
        expectSameState(stateOf(window), refused, c.what);
    }
}

}  // namespace
}  // namespace kelvane
