// One text box of the main window: a platform EDIT control made from a constant description,
// reached by the rest of the program only through readBoxText, setBoxText, loadBoxText with
// continueBoxLoad, and appendBoxText.
#pragma once

#include "hosts/hosts_text.h"
#include "ui/accessible_name.h"
#include "win32/owned_gdi.h"
#include "ui/text_slices.h"

#include <windows.h>

#include <memory>
#include <string>

namespace kelvane {

// The values of a box's properties, numbered as in the window's design.
enum class ScrollBars { none = 0, horizontal = 1, vertical = 2, both = 3 };  // multi-line only
enum class BorderStyle {
    none = 0,
    sunkenEdge = 1,
    raisedFrame = 2,
    thinSunkenEdge = 3,
    sunkenEdgeInRaisedFrame = 4,
    flatLine = 5,  // one pixel
};
enum class Alignment { left = 0, centred = 1, right = 2 };
enum class InputMode { ordinary = 0, readOnly = 1, password = 2 };
enum class CaseConversion { none = 0, lower = 1, upper = 2 };

// A font of a box's own; none of this window's boxes has one.
struct FontDescription {
    const wchar_t* face;
    int height;  // in logical units, as LOGFONT's lfHeight
    int weight;  // FW_NORMAL, FW_BOLD, ...
    bool italic;
};

// A description starts as a plain one-line box, black on white, and names what differs.
struct TextBoxDescription {
    bool multiLine = false;
    ScrollBars scrollBars = ScrollBars::none;
    BorderStyle border = BorderStyle::none;
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    bool hideSelection = true;  // the selection is hidden while the box has no focus
    int maxLength = 0;          // typing limit in characters; 0: the platform's largest
    Alignment alignment = Alignment::left;
    InputMode inputMode = InputMode::ordinary;
    wchar_t passwordChar = L'*';
    CaseConversion caseConversion = CaseConversion::none;
    int selStart = 0;
    int selLength = 0;
    const FontDescription* font = nullptr;  // nullptr: DEFAULT_GUI_FONT
};

// Where a load of a whole text stands.
enum class BoxLoad {
    whole,     // the box holds the text, as setText leaves it
    underWay,  // the text goes in slice by slice, and the box holds the slices put in so far
    refused,   // the control found no memory for the text: the box is left empty, as setText("")
};

// What one step of a load came to.
struct LoadStep {
    BoxLoad load;
    // underWay after a slice: the box shows its first line and is drawn until the next slice,
    // so that the window paints it now; otherwise it is not drawn, and painting can wait.
    bool paint = false;
};

struct ControlRect {
    int left;
    int top;
    int width;
    int height;
};

// One box: its description, its EDIT control, the solid brush of its background colour, the
// font in use and what gives the box its accessible name. The text lives in the control alone.
// Destroying the box destroys the control if it still exists.
class TextBox {
public:
    // Makes the box as an invisible child of parent, announced by screen readers as
    // accessibleName (constant data; nullptr: no name). Returns nullptr when the control cannot
    // be created. The box lives at a fixed address: its subclass procedure refers to it.
    static std::unique_ptr<TextBox> make(HWND parent, const TextBoxDescription& description,
                                         const ControlRect& rect, const wchar_t* firstText,
                                         int controlId, DWORD extraStyle,
                                         const wchar_t* accessibleName);

    TextBox(const TextBox&) = delete;
    TextBox& operator=(const TextBox&) = delete;
    ~TextBox();

    // nullptr once the control is destroyed.
    HWND window() const { return control_; }

    // How the box's accessible name reaches screen readers.
    const BoxNaming& naming() const { return accessibleName_.naming(); }

    // Sets the text and background colours for WM_CTLCOLOREDIT / WM_CTLCOLORSTATIC and returns
    // the brush the parent answers with.
    HBRUSH colours(HDC dc) const;

    // The whole text in the ANSI code page; absent for an empty box.
    MaybeText text() const;

    // Replaces the whole text, up to its first zero byte; absent empties the box. The box then
    // shows its first line, with the caret before the first character, nothing selected,
    // nothing to undo and the text not marked as modified. false when the control found no
    // memory for the text (it tells its parent EN_ERRSPACE): it does not hold the text then.
    bool setText(TextPiece text);

    // Leaves the box as setText does once the load has ended (whole or refused). A long text
    // goes into the control in slices, each taking about pacing.sliceMs of the control's work
    // and cut at a line end: this empties the box with room for the text and says underWay, and
    // continueLoad puts in one slice at a time, the window answering in between; one replacement
    // would keep the window from answering for seconds. A text no longer than the first slice,
    // and one no slice may hold (a single-line box, a text past the typing limit), go in with
    // one replacement (goesInWhole). setText, appendText and another load end a load under way
    // where it stands, and so does destroying the control.
    LoadStep loadText(TextPiece text, const SlicePacing& pacing = SlicePacing());

    // Puts the next slice of the load under way into the control.
    LoadStep continueLoad();

    // Leaves the box exactly as setText(its text followed by text) would. A text that starts a
    // new line (CR or LF first) goes in at the end of the control's text in place, which on a
    // box of megabytes takes milliseconds where a replacement takes seconds; anything else takes
    // the whole replacement. false as for setText.
    bool appendText(TextPiece text);

    // Whether the box keeps this key for itself instead of the window's key handling.
    bool claimsKey(UINT virtualKey, bool ctrl, bool shift, bool alt) const;

private:
    explicit TextBox(const TextBoxDescription& description);

    // noexcept: an exception ends here in the fatal report (fatal_report.h), never unwinding
    // through the system's frames that called the procedure.
    static LRESULT CALLBACK subclassProcedure(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam, UINT_PTR, DWORD_PTR box) noexcept;
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handleSingleLineMessage(UINT message, WPARAM wParam, LPARAM lParam);

    void applyFontAndHeight(const ControlRect& rect);
    void applyBorder();
    // One WM_SETTEXT, as setText; false when the control did not take the whole text.
    bool replaceWhole(const std::wstring& text);
    // Whether a load of a text of this length goes in with one replacement: into a single-line
    // box, when it is no longer than the first slice, or when it is past the typing limit, which
    // a slice keeps to and one replacement does not.
    bool goesInWhole(std::size_t length, const SlicePacing& pacing) const;
    // Leaves the box as a load that ended so leaves it, and says so.
    LoadStep endLoad(BoxLoad result);
    class Undrawn;
    struct SlicedLoad;
    // Empties the control and gives it a buffer with room for text of this length; false when
    // there is no memory for it.
    bool emptyWithRoomFor(std::size_t length);
    // The control's text, `at` characters, followed by text (length characters and a zero),
    // as EM_REPLACESEL at the end puts it; false when the control did not take it all.
    bool appendInPlace(const wchar_t* text, std::size_t length, std::size_t at);
    void setDrawn(bool drawn);
    void showFirstLine();
    void showFromStart();

    const TextBoxDescription& description_;
    HWND control_ = nullptr;  // null once the control is destroyed
    OwnedBrush background_;
    OwnedFont ownFont_;       // only for a description with a font of its own
    HFONT font_ = nullptr;    // the font in use: ownFont_ or the stock DEFAULT_GUI_FONT
    AccessibleName accessibleName_;
    std::unique_ptr<SlicedLoad> load_;  // the load under way, if any
};

// The box's operations under the names the window, the commands and the tests call them by;
// each is the member above.
inline std::unique_ptr<TextBox> makeTextBox(HWND parent, const TextBoxDescription& description,
                                            const ControlRect& rect, const wchar_t* firstText,
                                            int controlId, DWORD extraStyle,
                                            const wchar_t* accessibleName) {
    return TextBox::make(parent, description, rect, firstText, controlId, extraStyle,
                         accessibleName);
}
inline HWND boxWindow(const TextBox& box) { return box.window(); }
inline const BoxNaming& boxNaming(const TextBox& box) { return box.naming(); }
inline HBRUSH boxColours(const TextBox& box, HDC dc) { return box.colours(dc); }
inline MaybeText readBoxText(const TextBox& box) { return box.text(); }
inline bool setBoxText(TextBox& box, TextPiece text) { return box.setText(text); }
inline LoadStep loadBoxText(TextBox& box, TextPiece text, const SlicePacing& pacing) {
    return box.loadText(text, pacing);
}
inline LoadStep continueBoxLoad(TextBox& box) { return box.continueLoad(); }
inline bool appendBoxText(TextBox& box, TextPiece text) { return box.appendText(text); }
inline bool claimsKey(const TextBox& box, UINT virtualKey, bool ctrl, bool shift, bool alt) {
    return box.claimsKey(virtualKey, ctrl, shift, alt);
}

}  // namespace kelvane
