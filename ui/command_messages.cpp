/*
 * Holds the window's fixed questions and messages as static wide strings and returns pointers to
 * them, which stay valid for the whole run. Callers choose a text by the case at hand:
 * unverifiedSaveMessage by whether the read-back failed, settledMessage by what settling did and
 * whether Read or Save reports it.
 */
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
constexpr wchar_t kOutOfMemoryBoxOnly[] = L"内存不足，无法完成这一操作。编辑框没有改变。";
constexpr wchar_t kTornSave[] =
    L"Host 保存失败，而且 Kelvane 没能把 Host 文件恢复原样：它现在只写入了一部分。\n\n"
    L"它原来的内容保存在它旁边的 Kelvane 日志文件中，下次读取或保存时 Kelvane 会把它恢复。";
constexpr wchar_t kReadBackFailed[] =
    L"编辑框中的内容已替换了 Host 文件，但 Kelvane 没能把它读回核对，无法确认它已完整写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";
constexpr wchar_t kReadBackDiffers[] =
    L"Host 文件已被替换，但读回的内容与编辑框中的不同：可能有安全软件修改或拦截了写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";

// What settling a Save cut short did, as Read says it and as the Save it stopped says it. The
// texts of a file kept aside end where the path of that file follows.
constexpr wchar_t kRestoredAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已把它恢复为那次保存之前的内容，"
    L"编辑框中显示的就是恢复后的 Host 文件。";
constexpr wchar_t kRestoredAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已先把它恢复为那次保存之前的内容，"
    L"这次没有保存编辑框中的内容。\n\n要用编辑框中的内容替换它，请再点击“保存”。";
// Both kept-aside texts end in a newline, so the kept file's path can be appended directly after
// them.
constexpr wchar_t kKeptAsideAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，而在那之后另一个程序修改了 Host 文件。Kelvane 没有改动它，"
    L"编辑框中显示的是它现在的内容。\n\n那次保存之前的内容已另存为：\n";
constexpr wchar_t kKeptAsideAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，而在那之后另一个程序修改了 Host 文件。Kelvane 没有改动它，"
    L"这次也没有保存编辑框中的内容。要保存编辑框中的内容，请再点击“保存”。\n\n那次保存之前的内容已另存为：\n";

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

const wchar_t* outOfMemoryBoxOnlyMessage() {
    return kOutOfMemoryBoxOnly;
}

const wchar_t* tornSaveMessage() {
    return kTornSave;
}

// true means nothing could be read back; false means the file was read back but did not match.
const wchar_t* unverifiedSaveMessage(bool readBackFailed) {
    return readBackFailed ? kReadBackFailed : kReadBackDiffers;
}

// Settled::nothing, and any value outside the three named ones, leaves the switch and gets an
// empty string, never a null pointer.
const wchar_t* settledMessage(Settled settled, bool saving) {
    switch (settled) {
    case Settled::nothing: break;
    case Settled::restored: return saving ? kRestoredAtSave : kRestoredAtRead;
    case Settled::keptAside: return saving ? kKeptAsideAtSave : kKeptAsideAtRead;
    }
    return L"";
}

}  // namespace kelvane
