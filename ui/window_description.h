// The constant description of the main window: its properties and its eleven controls, in
// table order. The window is built from this and nothing else.
#pragma once

#include "ui/commands.h"
#include "ui/text_box.h"
#include "ui/text_box_descriptions.h"

#include "kelvane_version.h"

#include <windows.h>

#include <array>
#include <cstddef>

namespace kelvane {

struct WindowProperties {
    const wchar_t* className;
    const wchar_t* title;
    int width;  // outer size, frame and title bar included; the window is centred on the screen
    int height;
    DWORD style;
    DWORD exStyle;
    UINT classStyle;
    const wchar_t* iconName;  // icon group in the executable's resources
    int bigIconSize;
    int smallIconSize;
};

inline constexpr WindowProperties kMainWindowProperties = {
    L"KelvaneMainWindow",
    L"Kelvane " KELVANE_VERSION_MAJOR_MINOR_TEXT L" By 【Tamrel】",
    530,
    498,
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN,
    0,
    CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
    L"DEFAULT_ICON",
    32,
    16,
};

enum class ControlKind { button, textBox };

// The identifiers of the three text boxes, by which the window and its commands find them.
inline constexpr int kNameBoxId = 105;
inline constexpr int kAddressBoxId = 106;
inline constexpr int kHostBoxId = 111;

struct ControlDescription {
    ControlKind kind;
    int id;  // control id, also the WM_COMMAND id of a button
    ControlRect rect;  // in the main window's client area
    const wchar_t* caption;  // caption of a button, first text of a box
    Command command;  // what a click runs; Command::none for boxes
    const TextBoxDescription* box;  // text boxes only
    // What screen readers announce for a text box; a button is announced by its caption.
    const wchar_t* accessibleName;
};

// Every control is visible, enabled and a tab stop with the same tab-order key, so the focus
// sequence is this table read backwards. Each row carries the control's name in the window's
// design.
inline constexpr std::array<ControlDescription, 11> kMainWindowControls = {{
    /* 钮_初始化 */ {ControlKind::button, 101, {432, 344, 80, 32}, L"初始化", Command::initialize, nullptr, nullptr},
    /* 按钮_获取Host */ {ControlKind::button, 102, {431, 48, 81, 32}, L"获取Host", Command::getHost, nullptr, nullptr},
    /* 钮_捐赠支持 */ {ControlKind::button, 103, {432, 16, 80, 32}, L"捐赠支持", Command::donate, nullptr, nullptr},
    /* 钮_添加 */ {ControlKind::button, 104, {338, 15, 56, 24}, L"添加", Command::add, nullptr, nullptr},
    /* 编辑框_添加域名 */ {ControlKind::textBox, kNameBoxId, {178, 15, 152, 24}, L"www.***.com", Command::none, &kNameBoxDescription, L"域名"},
    /* 编辑框_添加IP */ {ControlKind::textBox, kAddressBoxId, {32, 15, 136, 24}, L"127.0.0.1", Command::none, &kAddressBoxDescription, L"IP 地址"},
    /* 钮_备份 */ {ControlKind::button, 107, {432, 377, 80, 32}, L"备份", Command::backup, nullptr, nullptr},
    /* 钮_清空 */ {ControlKind::button, 108, {432, 411, 80, 32}, L"清空", Command::clear, nullptr, nullptr},
    /* 钮_保存 */ {ControlKind::button, 109, {432, 152, 80, 32}, L"保存", Command::save, nullptr, nullptr},
    /* 钮_读取 */ {ControlKind::button, 110, {432, 112, 80, 32}, L"读取", Command::read, nullptr, nullptr},
    /* 编辑框_Host */ {ControlKind::textBox, kHostBoxId, {15, 46, 400, 408}, L"", Command::none, &kHostBoxDescription, L"Host 文件内容"},
}};

// The rows of the controls with this identifier.
constexpr int rowsWithId(int id) {
    int rows = 0;
    for (const ControlDescription& control : kMainWindowControls) {
        if (control.id == id) ++rows;
    }
    return rows;
}

// The row of the control with this identifier; one past the table for none.
constexpr std::size_t rowWithId(int id) {
    std::size_t row = 0;
    while (row < kMainWindowControls.size() && kMainWindowControls[row].id != id) ++row;
    return row;
}

// Whether the table holds exactly one control with this identifier, a text box.
constexpr bool showsOneBox(int id) {
    return rowsWithId(id) == 1 && kMainWindowControls[rowWithId(id)].kind == ControlKind::textBox;
}

// The three boxes the commands work on, each by its row.
static_assert(showsOneBox(kHostBoxId), "the table shows the hosts box once");
static_assert(showsOneBox(kAddressBoxId), "the table shows the address box once");
static_assert(showsOneBox(kNameBoxId), "the table shows the name box once");
inline constexpr std::size_t kHostBoxRow = rowWithId(kHostBoxId);
inline constexpr std::size_t kAddressBoxRow = rowWithId(kAddressBoxId);
inline constexpr std::size_t kNameBoxRow = rowWithId(kNameBoxId);

// The row of one of those boxes, by its identifier.
constexpr const ControlDescription& rowOf(int id) {
    return kMainWindowControls[rowWithId(id)];
}

// Styles of every button of the window.
constexpr DWORD kButtonStyle = WS_CHILD | WS_CLIPSIBLINGS | WS_TABSTOP | BS_PUSHBUTTON |
                               BS_CENTER | BS_VCENTER | BS_MULTILINE;

}  // namespace kelvane
