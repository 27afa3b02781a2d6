#include "ui/text_box.h"

#include "win32/milliseconds.h"
#include "ui/box_text_codec.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstddef>
#include <cwchar>
#include <optional>
#include <string>
#include <utility>

namespace kelvane {

namespace {

constexpr UINT_PTR kSubclassId = 1;

DWORD stylesFrom(const TextBoxDescription& d) {
    DWORD style = 0;
    if (!d.hideSelection) style |= ES_NOHIDESEL;
    if (d.multiLine) {
        style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN;
        if (d.scrollBars == ScrollBars::horizontal || d.scrollBars == ScrollBars::both) {
            style |= ES_AUTOHSCROLL | WS_HSCROLL;
        }
        if (d.scrollBars == ScrollBars::vertical || d.scrollBars == ScrollBars::both) {
            style |= WS_VSCROLL;
        }
    } else {
        style |= ES_AUTOHSCROLL;
    }
    if (d.alignment == Alignment::centred) style |= ES_CENTER;
    if (d.alignment == Alignment::right) style |= ES_RIGHT;
    if (d.inputMode == InputMode::readOnly) style |= ES_READONLY;
    if (d.inputMode == InputMode::password) style |= ES_PASSWORD;
    if (d.caseConversion == CaseConversion::lower) style |= ES_LOWERCASE;
    if (d.caseConversion == CaseConversion::upper) style |= ES_UPPERCASE;
    return style;
}

struct Border {
    DWORD style;
    DWORD exStyle;
};

Border borderFrom(BorderStyle border) {
    switch (border) {
    case BorderStyle::none: break;
    case BorderStyle::sunkenEdge: return {0, WS_EX_CLIENTEDGE};
    case BorderStyle::raisedFrame: return {0, WS_EX_DLGMODALFRAME};
    case BorderStyle::thinSunkenEdge: return {0, WS_EX_STATICEDGE};
    case BorderStyle::sunkenEdgeInRaisedFrame: return {0, WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME};
    case BorderStyle::flatLine: return {WS_BORDER, 0};
    }
    return {0, 0};
}

int textHeight(HWND window, HFONT font, const wchar_t* text) {
    OwnedWindowDc dc(window);
    ScopedSelection selected(dc.get(), font);
    SIZE size{};
    GetTextExtentPoint32W(dc.get(), text, static_cast<int>(wcslen(text)), &size);
    return size.cy;
}

const UINT kFrameChanged =
    SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;

HFONT makeFont(const FontDescription& f) {
    return CreateFontW(f.height, 0, 0, 0, f.weight, f.italic ? TRUE : FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY,
                       DEFAULT_PITCH, f.face);
}

// The client rectangle in screen coordinates, as GetWindowRect gives the window's.
RECT clientOnScreen(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

// The client rectangle, in the coordinates of the window's top-left corner.
RECT clientInWindow(HWND window) {
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT client = clientOnScreen(window);
    OffsetRect(&client, -outer.left, -outer.top);
    return client;
}

std::wstring controlText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

}  // namespace

std::unique_ptr<TextBox> TextBox::make(HWND parent, const TextBoxDescription& description,
                                       const ControlRect& rect, const wchar_t* firstText,
                                       int controlId, DWORD extraStyle,
                                       const wchar_t* accessibleName) {
    std::unique_ptr<TextBox> box(new TextBox(description));
    const DWORD style =
        (WS_CHILD | WS_CLIPSIBLINGS | extraStyle | stylesFrom(description)) & ~WS_VISIBLE;
    box->background_ = OwnedBrush(CreateSolidBrush(description.backColour));

    HWND window = CreateWindowExW(
        0, L"EDIT", firstText ? firstText : L"", style, rect.left, rect.top, rect.width,
        rect.height, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId)),
        reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
    if (!window) return nullptr;
    box->control_ = window;
    if (!SetWindowSubclass(window, subclassProcedure, kSubclassId,
                           reinterpret_cast<DWORD_PTR>(box.get()))) {
        return nullptr;  // the box's destructor destroys the control
    }

    box->applyFontAndHeight(rect);
    if (!description.multiLine) SetWindowPos(window, nullptr, 0, 0, 0, 0, kFrameChanged);
    SendMessageW(window, EM_LIMITTEXT, static_cast<WPARAM>(description.maxLength), 0);
    if (description.inputMode == InputMode::password) {
        SendMessageW(window, EM_SETPASSWORDCHAR, static_cast<WPARAM>(description.passwordChar), 0);
    }
    SendMessageW(window, EM_SETSEL, static_cast<WPARAM>(description.selStart),
                 static_cast<LPARAM>(description.selStart + description.selLength));
    SendMessageW(window, EM_SCROLLCARET, 0, 0);
    box->applyBorder();
    box->accessibleName_.attach(window, accessibleName);
    return box;
}

TextBox::TextBox(const TextBoxDescription& description) : description_(description) {}

TextBox::~TextBox() {
    // Destroying the control runs its WM_NCDESTROY, which takes the subclass away while the
    // box and its brush still exist.
    if (control_) DestroyWindow(control_);
}

LRESULT CALLBACK TextBox::subclassProcedure(HWND, UINT message, WPARAM wParam, LPARAM lParam,
                                            UINT_PTR, DWORD_PTR box) noexcept {
    return reinterpret_cast<TextBox*>(box)->handleMessage(message, wParam, lParam);
}

LRESULT TextBox::handleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = control_;
    if (message == WM_GETOBJECT) {
        const std::optional<LRESULT> answer = accessibleName_.answerGetObject(wParam, lParam);
        if (answer) return *answer;
    }
    if (message == WM_NCDESTROY) {
        accessibleName_.release();
        RemoveWindowSubclass(window, subclassProcedure, kSubclassId);
        control_ = nullptr;
        load_.reset();
        return DefSubclassProc(window, message, wParam, lParam);
    }
    if (description_.multiLine) return DefSubclassProc(window, message, wParam, lParam);
    return handleSingleLineMessage(message, wParam, lParam);
}

// Single-line boxes: the client area is the one line of text, centred; the bands above and
// below it are frame, painted in the background colour and hit-tested as border.
LRESULT TextBox::handleSingleLineMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    HWND window = control_;
    switch (message) {
    case WM_NCCALCSIZE: {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        RECT& rect = wParam ? reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0]
                            : *reinterpret_cast<RECT*>(lParam);
        const int h = textHeight(window, font_, L"W");
        rect.top = rect.top + (rect.bottom - rect.top - h) / 2;
        rect.bottom = rect.top + h;
        return result;
    }
    case WM_NCPAINT: {
        {
            OwnedWindowDc dc(window, OwnedWindowDc::Area::whole);
            RECT outer{};
            GetWindowRect(window, &outer);
            OffsetRect(&outer, -outer.left, -outer.top);
            const RECT client = clientInWindow(window);
            ExcludeClipRect(dc.get(), client.left, client.top, client.right, client.bottom);
            FillRect(dc.get(), &outer, background_.get());
        }
        return DefSubclassProc(window, message, wParam, lParam);
    }
    case WM_NCHITTEST: {
        const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        RECT outer{};
        GetWindowRect(window, &outer);
        const RECT client = clientOnScreen(window);
        if (PtInRect(&outer, point) && !PtInRect(&client, point)) return HTBORDER;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(window, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, background_.get());
        return 1;
    }
    default:
        return DefSubclassProc(window, message, wParam, lParam);
    }
}

void TextBox::applyFontAndHeight(const ControlRect& rect) {
    if (description_.font) ownFont_ = OwnedFont(makeFont(*description_.font));
    font_ = ownFont_ ? ownFont_.get() : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    if (!description_.multiLine) {
        const int least = textHeight(control_, font_, L"吴") + 2 * GetSystemMetrics(SM_CYEDGE);
        if (rect.height < least) {
            SetWindowPos(control_, nullptr, 0, 0, rect.width, least,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    SendMessageW(control_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), TRUE);
}

void TextBox::applyBorder() {
    const Border border = borderFrom(description_.border);
    const LONG_PTR style = GetWindowLongPtrW(control_, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrW(control_, GWL_EXSTYLE);
    SetWindowLongPtrW(control_, GWL_STYLE,
                      (style & ~static_cast<LONG_PTR>(WS_BORDER)) | border.style);
    const LONG_PTR removed = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE;
    SetWindowLongPtrW(control_, GWL_EXSTYLE, (exStyle & ~removed) | border.exStyle);
    SetWindowPos(control_, nullptr, 0, 0, 0, 0, kFrameChanged);
}

HBRUSH TextBox::colours(HDC dc) const {
    SetTextColor(dc, description_.textColour);
    SetBkColor(dc, description_.backColour);
    return background_.get();
}

MaybeText TextBox::text() const {
    HostsText bytes = encodeBoxText(controlText(control_));
    if (bytes.empty()) return std::nullopt;
    return bytes;
}

bool TextBox::setText(TextPiece text) {
    load_.reset();
    return replaceWhole(decodeBoxText(beforeFirstZero(text.view())));
}

bool TextBox::goesInWhole(std::size_t length, const SlicePacing& pacing) const {
    // EM_REPLACESEL keeps to the typing limit, which WM_SETTEXT passes over.
    const auto limit = static_cast<ULONG_PTR>(SendMessageW(control_, EM_GETLIMITTEXT, 0, 0));
    return !description_.multiLine || length <= pacing.firstSliceLength || length > limit;
}

// Keeps a shown control from being drawn (setDrawn) from hold() to release(), and no longer
// than it lives. A control not shown at the start is left as it is, and one destroyed on the
// way is not touched.
class TextBox::Undrawn {
public:
    explicit Undrawn(TextBox& box) : box_(box), shown_(IsWindowVisible(box.control_) != FALSE) {}
    Undrawn(const Undrawn&) = delete;
    Undrawn& operator=(const Undrawn&) = delete;
    ~Undrawn() { release(); }

    void release() {
        if (!hidden_ || !box_.control_) return;
        box_.setDrawn(true);
        hidden_ = false;
    }
    void hold() {
        if (!shown_ || hidden_ || !box_.control_) return;
        box_.setDrawn(false);
        hidden_ = true;
    }

private:
    TextBox& box_;
    const bool shown_;
    bool hidden_ = false;
};

// A load in slices: its own text, how far it has gone, and the pace of the next slice and of
// painting. The control is drawn only between two slices where painting is due, and again once
// the load ends.
struct TextBox::SlicedLoad {
    SlicedLoad(TextBox& box, std::wstring wide, const SlicePacing& pace)
        : text(std::move(wide)), pacing(pace), sizer(pace), undrawn(box) {}

    std::wstring text;
    const SlicePacing pacing;
    SliceSizer sizer;
    Undrawn undrawn;
    std::size_t at = 0;
    double lastRepaint = 0;
    bool painted = false;
};

LoadStep TextBox::loadText(TextPiece text, const SlicePacing& pacing) {
    load_.reset();
    // Running out of memory for the text leaves the box as it was: nothing is touched before.
    std::wstring wide = decodeBoxText(beforeFirstZero(text.view()));
    if (goesInWhole(wide.size(), pacing)) {
        if (replaceWhole(wide)) return {BoxLoad::whole};
        return endLoad(BoxLoad::refused);
    }
    auto load = std::make_unique<SlicedLoad>(*this, std::move(wide), pacing);
    if (!emptyWithRoomFor(load->text.size())) return endLoad(BoxLoad::refused);
    load_ = std::move(load);
    return {BoxLoad::underWay};
}

LoadStep TextBox::continueLoad() {
    SlicedLoad& load = *load_;
    load.undrawn.hold();
    const std::size_t end = sliceEnd(load.text, load.at, load.sizer.nextLength());
    const double start = millisecondsNow();
    // The slice's end is the end of a string for a moment: the text is the load's own, and a
    // copy of the slice could find no memory with part of the text in the box.
    const wchar_t following = load.text[end];
    load.text[end] = L'\0';
    const bool taken = appendInPlace(load.text.c_str() + load.at, end - load.at, load.at);
    load.text[end] = following;
    if (!taken) return endLoad(BoxLoad::refused);
    const double now = millisecondsNow();
    load.sizer.sliceTook(end - load.at, now - start);
    load.at = end;
    if (load.at == load.text.size()) return endLoad(BoxLoad::whole);
    // The first pause paints at once, so that the user sees the list's first lines.
    const bool paint = !load.painted || now - load.lastRepaint >= load.pacing.repaintMs;
    if (paint) {
        showFirstLine();
        load.undrawn.release();
        load.lastRepaint = now;
        load.painted = true;
    }
    return {BoxLoad::underWay, paint};
}

// No part of a text may stay in the box as if it were all of it.
LoadStep TextBox::endLoad(BoxLoad result) {
    load_.reset();
    if (result == BoxLoad::refused) replaceWhole(std::wstring());
    if (result == BoxLoad::whole) showFromStart();
    return {result};
}

bool TextBox::appendText(TextPiece text) {
    load_.reset();
    const std::string_view bytes = beforeFirstZero(text.view());
    const std::wstring current = controlText(control_);
    const std::wstring added = decodeBoxText(bytes);
    // A line end is never the second byte of a character, so the text before it reads the same
    // with or without what follows. The control's own text must be what its bytes give back:
    // a replacement would turn a typed character the code page cannot hold into another one.
    const auto limit = static_cast<ULONG_PTR>(SendMessageW(control_, EM_GETLIMITTEXT, 0, 0));
    const bool inPlace = description_.multiLine &&
                         (bytes.empty() || bytes.front() == '\r' || bytes.front() == '\n') &&
                         current.size() + added.size() <= limit && survivesEncoding(current);
    if (!inPlace) return setText(joinTexts({encodeBoxText(current), bytes}));
    const bool taken = appendInPlace(added.c_str(), added.size(), current.size());
    showFromStart();
    return taken;
}

// The control's length tells whether it took the text: Wine's control answers WM_SETTEXT with
// TRUE even when it found no memory for it.
bool TextBox::replaceWhole(const std::wstring& text) {
    SetWindowTextW(control_, text.c_str());
    showFromStart();
    return static_cast<std::size_t>(GetWindowTextLengthW(control_)) == text.size();
}

bool TextBox::appendInPlace(const wchar_t* text, std::size_t length, std::size_t at) {
    if (length == 0) return true;
    // Moving the caret scrolls the view to it: after a slice of a load it is already there.
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(control_, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    if (start != at || end != at) {
        SendMessageW(control_, EM_SETSEL, static_cast<WPARAM>(at), static_cast<LPARAM>(at));
    }
    SendMessageW(control_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
    // Without memory for it the control leaves its text as it was.
    return static_cast<std::size_t>(GetWindowTextLengthW(control_)) == at + length;
}

bool TextBox::emptyWithRoomFor(std::size_t length) {
    // The control's own buffer would grow with every slice, each time into a new block with
    // the old one still held, and the text copied over.
    HLOCAL room = LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, (length + 1) * sizeof(wchar_t));
    if (!room) return false;
    // The control takes the new buffer, empty, as its own; the old one is its user's to free.
    const auto old = reinterpret_cast<HLOCAL>(SendMessageW(control_, EM_GETHANDLE, 0, 0));
    SendMessageW(control_, EM_SETHANDLE, reinterpret_cast<WPARAM>(room), 0);
    if (old && old != room) LocalFree(old);
    return true;
}

// What WM_SETREDRAW does on Windows, through the control's WS_VISIBLE style: not drawn, a
// change of its text scrolls nothing and draws no scroll bar; drawn again, it is all to be
// painted anew. Wine's WM_SETREDRAW leaves the style, and the control would go on drawing at
// every change, a good part of each slice of a load.
void TextBox::setDrawn(bool drawn) {
    const LONG_PTR style = GetWindowLongPtrW(control_, GWL_STYLE);
    const LONG_PTR visible = WS_VISIBLE;
    SetWindowLongPtrW(control_, GWL_STYLE, drawn ? style | visible : style & ~visible);
    if (drawn) RedrawWindow(control_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
}

// The caret before the first character, nothing selected, and the first line at the top.
void TextBox::showFirstLine() {
    SendMessageW(control_, EM_SETSEL, 0, 0);
    SendMessageW(control_, EM_SCROLLCARET, 0, 0);
    const LRESULT firstVisible = SendMessageW(control_, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (firstVisible > 0 && description_.multiLine) {
        SendMessageW(control_, EM_LINESCROLL, 0, -firstVisible);
    }
}

// What a replacement leaves: the first line shown, nothing to undo, and the text not modified,
// as WM_SETTEXT marks it.
void TextBox::showFromStart() {
    showFirstLine();
    SendMessageW(control_, EM_EMPTYUNDOBUFFER, 0, 0);
    SendMessageW(control_, EM_SETMODIFY, FALSE, 0);
}

bool TextBox::claimsKey(UINT virtualKey, bool ctrl, bool shift, bool alt) const {
    return virtualKey == VK_RETURN && !ctrl && !shift && !alt && description_.multiLine &&
           description_.inputMode != InputMode::readOnly;
}

}  // namespace kelvane
