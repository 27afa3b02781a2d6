// The name under which screen readers announce a text box. The platform's edit control has no
// name of its own when no label stands before it, and this window has none. Dynamic annotation
// is asked first: it leaves the platform's own accessibility of the edit control (UI Automation
// included) as it is. Where the platform refuses annotation, the box answers WM_GETOBJECT for
// its client area with a BoxAccessible, one per box, made at the first question.
#pragma once

#include "ui/box_accessible.h"
#include "win32/owned_com.h"

#include <windows.h>
#include <oleacc.h>

#include <optional>

namespace kelvane {

enum class NamingWay {
    none,        // no name, or the box is gone
    annotation,  // the platform's annotation service holds the name
    wrapper,     // the box answers WM_GETOBJECT with its BoxAccessible
};

// How a box's name reaches its readers, and what stood in the way.
struct BoxNaming {
    NamingWay way = NamingWay::none;
    HRESULT annotation = S_OK;  // the answer of the annotation service: its refusal, for a wrapper
    HRESULT wrapper = S_OK;     // the last failure to make or hand over the wrapper, or S_OK
};

class AccessibleName {
public:
    AccessibleName() = default;
    AccessibleName(const AccessibleName&) = delete;
    AccessibleName& operator=(const AccessibleName&) = delete;
    ~AccessibleName() { release(); }

    // Gives box its name; name is constant data that outlives the box. A null name leaves the
    // box as the platform makes it.
    void attach(HWND box, const wchar_t* name);

    // The answer to WM_GETOBJECT, for the box's subclass procedure; nothing when the box's
    // default procedure is to answer (every other object id, or annotation at work).
    std::optional<LRESULT> answerGetObject(WPARAM flags, LPARAM objectId);

    // Takes the name away: clears the annotation, or disconnects the wrapper from every client
    // and lets go of it. For the box's WM_NCDESTROY.
    void release();

    const BoxNaming& naming() const { return naming_; }

private:
    HWND box_ = nullptr;
    const wchar_t* name_ = nullptr;
    OwnedCom<IAccPropServices> annotations_;  // held while an annotation stands
    OwnedCom<BoxAccessible> wrapper_;
    BoxNaming naming_;
};

}  // namespace kelvane
