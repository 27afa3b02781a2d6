#include "ui/command_messages.h"

namespace kelvane {
namespace {

constexpr wchar_t kChangedElsewhere[] =
    L"Host 文件在上次读取或保存之后已被另一个程序修改。此时保存，会用编辑框中的内容替换整个 Host "
    L"文件，另一个程序所做的修改将会丢失。\n\n仍要保存吗？";
constexpr wchar_t kUnreadFile[] =
    L"上次读取时没能读取 Host 文件，编辑框中显示的不是它的内容。此时保存，会用编辑框中的内容替换整个 "
    L"Host 文件。\n\n仍要保存吗？";
constexpr wchar_t kOutOfMemory[] = L"内存不足，无法完成这一操作。编辑框和 Host 文件都没有改变。";

}  // namespace

const wchar_t* changedElsewhereQuestion() {
    return kChangedElsewhere;
}

const wchar_t* unreadFileQuestion() {
    return kUnreadFile;
}

const wchar_t* outOfMemoryMessage() {
    return kOutOfMemory;
}

}  // namespace kelvane
