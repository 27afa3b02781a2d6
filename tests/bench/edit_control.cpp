#include "edit_control.h"

namespace kelvane::bench {

std::wstring registeredClassName(HWND window) {
    const auto atom = static_cast<ATOM>(GetClassLongW(window, GCW_ATOM));
    wchar_t name[256];
    // Window classes and clipboard formats share the user atom table, and this reads it.
    const int length = atom ? GetClipboardFormatNameW(atom, name, 256) : 0;
    return std::wstring(name, length > 0 ? static_cast<size_t>(length) : 0);
}

std::wstring editControlModule(const std::wstring& registeredClassName) {
    const size_t mark = registeredClassName.find(L'!');
    if (mark == std::wstring::npos) {
        return L"user32";
    }
    return L"comctl32 " + registeredClassName.substr(0, mark);
}

}  // namespace kelvane::bench
