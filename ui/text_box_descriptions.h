// The constant descriptions of the main window's three text boxes.
#pragma once

#include "ui/text_box.h"

namespace kelvane {

// 编辑框_Host: wraps long lines, vertical scroll bar, thin sunken edge, black on mint green.
inline constexpr TextBoxDescription kHostBoxDescription = [] {
    TextBoxDescription box;
    box.multiLine = true;
    box.scrollBars = ScrollBars::vertical;
    box.border = BorderStyle::thinSunkenEdge;
    box.textColour = RGB(0, 0, 0);
    box.backColour = RGB(159, 255, 234);
    return box;
}();

// 编辑框_添加IP: one line, flat one-pixel border, black on white.
inline constexpr TextBoxDescription kAddressBoxDescription = [] {
    TextBoxDescription box;
    box.border = BorderStyle::flatLine;
    box.textColour = RGB(0, 0, 0);
    box.backColour = RGB(255, 255, 255);
    return box;
}();

// 编辑框_添加域名: as the address box.
inline constexpr TextBoxDescription kNameBoxDescription = kAddressBoxDescription;

}  // namespace kelvane
