/*
 * Copies text into a movable global memory block, then opens the clipboard, with retries, and
 * hands the block over as CF_UNICODETEXT. OpenClipboardScope closes the clipboard on every return
 * after a successful open, and the block stays with OwnedGlobal unless the clipboard has accepted
 * it.
 */
#include "ui/clipboard.h"

#include "win32/owned_handles.h"

#include <cstring>

namespace kelvane {
namespace {

// Another program may have the clipboard open for a moment (a clipboard manager reading it).
constexpr int kOpenTries = 5;
constexpr DWORD kOpenPauseMs = 20;

class OpenClipboardScope {
public:
    explicit OpenClipboardScope(HWND owner) {
        // Five tries with 20 ms between them, so at most about 80 ms of waiting before giving up.
        for (int i = 0; i < kOpenTries && !open_; ++i) {
            if (i > 0) Sleep(kOpenPauseMs);
            open_ = OpenClipboard(owner) != FALSE;
        }
    }
    OpenClipboardScope(const OpenClipboardScope&) = delete;
    OpenClipboardScope& operator=(const OpenClipboardScope&) = delete;
    ~OpenClipboardScope() {
        if (open_) CloseClipboard();
    }
    bool open() const { return open_; }

private:
    bool open_ = false;
};

}  // namespace

bool putOnClipboard(HWND owner, std::wstring_view text) {
    // One extra unit for the terminating null: three characters take (3 + 1) * 2 = 8 bytes.
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    OwnedGlobal block(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!block) return false;
    void* at = GlobalLock(block.get());
    if (!at) return false;
    std::memcpy(at, text.data(), text.size() * sizeof(wchar_t));
    static_cast<wchar_t*>(at)[text.size()] = L'\0';
    GlobalUnlock(block.get());

    const OpenClipboardScope clipboard(owner);
    if (!clipboard.open() || !EmptyClipboard()) return false;
    // If SetClipboardData fails, the block is not released and stays with OwnedGlobal.
    if (!SetClipboardData(CF_UNICODETEXT, block.get())) return false;
    block.release();  // the clipboard's now
    return true;
}

}  // namespace kelvane
