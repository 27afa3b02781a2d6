/*
 * Holds the table of the main window's eleven expected controls and the helpers the tests use to
 * look rows up and build warnings. expectedControl finds a row by the MainWindowControls member
 * that findControls fills. isTextBox and expectedAccessibleName tell which rows are boxes and what
 * a screen reader should announce. readWarning and resolverFolderWarning assemble the program's
 * multi-part messages, so tests can compare whole texts.
 */
#include "expected_layout.h"

#include <string_view>

namespace kelvane::e2e {

using C = MainWindowControls;

// A button row's accessibleName is nullptr, so expectedAccessibleName falls back to its caption.
// The large box's text is empty, so its expected first value is "".
const std::array<ExpectedControl, 11> kExpectedControls = {{
    {"钮_初始化", &C::initialize, L"Button", {432, 344, 512, 376}, kButtonStyle, 0, L"初始化", 101, nullptr},
    {"按钮_获取Host", &C::getHost, L"Button", {431, 48, 512, 80}, kButtonStyle, 0, L"获取Host", 102, nullptr},
    {"钮_捐赠支持", &C::donate, L"Button", {432, 16, 512, 48}, kButtonStyle, 0, L"捐赠支持", 103, nullptr},
    {"钮_添加", &C::add, L"Button", {338, 15, 394, 39}, kButtonStyle, 0, L"添加", 104, nullptr},
    {"编辑框_添加域名", &C::nameBox, L"Edit", {178, 15, 330, 39}, kSmallBoxStyle, 0, L"www.***.com", 105, L"域名"},
    {"编辑框_添加IP", &C::addressBox, L"Edit", {32, 15, 168, 39}, kSmallBoxStyle, 0, L"127.0.0.1", 106, L"IP 地址"},
    {"钮_备份", &C::backup, L"Button", {432, 377, 512, 409}, kButtonStyle, 0, L"备份", 107, nullptr},
    {"钮_清空", &C::clear, L"Button", {432, 411, 512, 443}, kButtonStyle, 0, L"清空", 108, nullptr},
    {"钮_保存", &C::save, L"Button", {432, 152, 512, 184}, kButtonStyle, 0, L"保存", 109, nullptr},
    {"钮_读取", &C::read, L"Button", {432, 112, 512, 144}, kButtonStyle, 0, L"读取", 110, nullptr},
    {"编辑框_Host", &C::hostBox, L"Edit", {15, 46, 415, 454}, kLargeBoxStyle, WS_EX_STATICEDGE, L"", 111, L"Host 文件内容"},
}};

const ExpectedControl& expectedControl(HWND MainWindowControls::*control) {
    for (const ExpectedControl& expected : kExpectedControls) {
        if (expected.control == control) return expected;
    }
    // A member pointer that matches no row falls to the last row, the large box, rather than
    // failing.
    return kExpectedControls.back();  // every member has its row
}

bool isTextBox(const ExpectedControl& control) {
    // A row counts as a box only when its class name is exactly "Edit"; every other row is treated
    // as a button.
    return std::wstring_view(control.className) == L"Edit";
}

const wchar_t* expectedAccessibleName(const ExpectedControl& control) {
    return control.accessibleName ? control.accessibleName : control.text;
}

std::wstring readWarning(std::wstring_view cause, std::uint32_t systemCode) {
    std::wstring warning = std::wstring(cause) +
                           L"\n\n编辑框中现在显示的不是 Host 文件的内容。此时保存，会用编辑框中的内容"
                           L"替换整个 Host 文件。";
    // A code of 0 adds no last paragraph. For example, readWarning(kHeldFileCause, 32) ends with
    // "\n\n系统错误代码：32", while code 0 ends with the "替换整个 Host 文件。" sentence.
    if (systemCode) warning += L"\n\n系统错误代码：" + std::to_wstring(systemCode);
    return warning;
}

// The folder is appended verbatim as the message's last text, so a test can check that the warning
// ends with the exact path.
std::wstring resolverFolderWarning(std::wstring_view folder) {
    return L"Windows 没有读取编辑框中显示的这个 Host 文件，而是从另一个文件夹读取它的 hosts 文件。"
           L"只要 Windows 仍从那里读取，在这里保存的条目都不会生效。\n\n"
           L"可能有软件修改了这一设置（注册表 Tcpip\\Parameters 中的 DataBasePath）。\n\n"
           L"Windows 读取 hosts 文件的文件夹：\n" +
           std::wstring(folder);
}

}  // namespace kelvane::e2e
