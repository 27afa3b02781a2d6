// Every word the program shows in a message box, in one place: the caption, and the texts of
// Save, Read, closing, the web links, the commands that run out of memory and the fatal report.
// (The window's title and the controls' captions are part of its constant description,
// window_description.h.)
#pragma once

namespace kelvane::messages {

inline constexpr wchar_t kCaption[] = L"Kelvane";

// ---- Save

inline constexpr wchar_t kSaved[] = L"Host 修改成功";
// The hosts file is as it was.
inline constexpr wchar_t kNotSaved[] = L"Host 保存失败";
// Written over in place in part, and the old bytes could not be put back.
inline constexpr wchar_t kTornSave[] =
    L"Host 保存失败，而且 Kelvane 没能把 Host 文件恢复原样：它现在只写入了一部分。\n\n"
    L"它原来的内容保存在它旁边的 Kelvane 日志文件中，下次读取或保存时 Kelvane 会把它恢复。";
// The new file took the hosts file's place but could not be read back, or read back otherwise.
inline constexpr wchar_t kReadBackFailed[] =
    L"编辑框中的内容已替换了 Host 文件，但 Kelvane 没能把它读回核对，无法确认它已完整写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";
inline constexpr wchar_t kReadBackDiffers[] =
    L"Host 文件已被替换，但读回的内容与编辑框中的不同：可能有安全软件修改或拦截了写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";
// Asked before Save writes over a hosts file that changed since this window read or saved it,
// and over one that this window's last Read could not read.
inline constexpr wchar_t kChangedElsewhereQuestion[] =
    L"Host 文件在上次读取或保存之后已被另一个程序修改。此时保存，会用编辑框中的内容替换整个 Host "
    L"文件，另一个程序所做的修改将会丢失。\n\n仍要保存吗？";
inline constexpr wchar_t kUnreadFileQuestion[] =
    L"上次读取时没能读取 Host 文件，编辑框中显示的不是它的内容。此时保存，会用编辑框中的内容替换整个 "
    L"Host 文件。\n\n仍要保存吗？";

// ---- What settling a Save cut short did, as Read says it and as the Save it stopped says it.
// The texts of a file kept aside end where the path of that file follows.

inline constexpr wchar_t kRestoredAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已把它恢复为那次保存之前的内容，"
    L"编辑框中显示的就是恢复后的 Host 文件。";
inline constexpr wchar_t kRestoredAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已先把它恢复为那次保存之前的内容，"
    L"这次没有保存编辑框中的内容。\n\n要用编辑框中的内容替换它，请再点击“保存”。";
inline constexpr wchar_t kKeptAsideAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，而在那之后另一个程序修改了 Host 文件。Kelvane 没有改动它，"
    L"编辑框中显示的是它现在的内容。\n\n那次保存之前的内容已另存为：\n";
inline constexpr wchar_t kKeptAsideAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，而在那之后另一个程序修改了 Host 文件。Kelvane 没有改动它，"
    L"这次也没有保存编辑框中的内容。要保存编辑框中的内容，请再点击“保存”。\n\n那次保存之前的内容已另存为：\n";

// ---- Read: a file it cannot show as it is (read_warnings.h puts these together)

inline constexpr wchar_t kHeldCause[] =
    L"Host 文件正被另一个程序占用（可能是杀毒软件、防火墙或备份工具），等待片刻后仍无法读取。";
inline constexpr wchar_t kDeniedCause[] =
    L"系统拒绝读取 Host 文件（拒绝访问）：可能是安全软件在保护它，或者它的权限不允许读取。";
inline constexpr wchar_t kTooLargeCause[] = L"Host 文件太大，Kelvane 无法把它完整读入内存。";
inline constexpr wchar_t kReadFailedCause[] = L"读取 Host 文件时出错，没能读到完整的内容。";
// Only settling a cut-short Save writes at a Read, and it writes no read-only file.
inline constexpr wchar_t kTornReadOnlyCause[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分；它带有只读属性，Kelvane 无法把它恢复。"
    L"去掉它的只读属性后再读取，Kelvane 会把它恢复为那次保存之前的内容。";
inline constexpr wchar_t kOtherCause[] = L"无法读取 Host 文件。";
inline constexpr wchar_t kBoxIsNotTheFile[] =
    L"编辑框中现在显示的不是 Host 文件的内容。此时保存，会用编辑框中的内容替换整个 Host 文件。";
inline constexpr wchar_t kSystemCode[] = L"系统错误代码：";
// A file whose bytes stop at a zero byte, of which the box shows the part before.
inline constexpr wchar_t kZeroByteWarning[] =
    L"Host 文件中含有空字节，只读取了它之前的内容。保存将丢弃其后的部分。";

// ---- Read: Windows reads its hosts file from another folder than the one Kelvane edits
// (resolver_warning.h). The text ends where that folder's path follows.

inline constexpr wchar_t kResolverReadsElsewhere[] =
    L"Windows 没有读取编辑框中显示的这个 Host 文件，而是从另一个文件夹读取它的 hosts 文件。"
    L"只要 Windows 仍从那里读取，在这里保存的条目都不会生效。\n\n"
    L"可能有软件修改了这一设置（注册表 Tcpip\\Parameters 中的 DataBasePath）。\n\n"
    L"Windows 读取 hosts 文件的文件夹：\n";

// ---- Closing, and the end of the session, with edits the hosts file does not hold

// Asked with Yes (save, then close), No (close) and Cancel.
inline constexpr wchar_t kUnsavedEditsQuestion[] =
    L"编辑框中的修改尚未保存到 Host 文件。\n\n要在退出前保存吗？选择“否”将放弃这些修改。";
// What Windows shows beside the program while it keeps the session from ending.
inline constexpr wchar_t kUnsavedEditsBlockReason[] = L"编辑框中的修改尚未保存到 Host 文件。";

// ---- Get Host and Donate, when the desktop's shell does not open the page. The address follows.

inline constexpr wchar_t kOpenAddressCopied[] =
    L"Kelvane 没能通过 Windows 桌面以你的身份打开这个网页。它以管理员权限运行，不会自己启动浏览器。\n\n"
    L"网址已复制到剪贴板，请在浏览器中打开：\n";
inline constexpr wchar_t kOpenAddressNotCopied[] =
    L"Kelvane 没能通过 Windows 桌面以你的身份打开这个网页。它以管理员权限运行，不会自己启动浏览器。\n\n"
    L"网址没能复制到剪贴板，请在浏览器中输入：\n";

// ---- Memory, and the end

// A command stopped for want of memory; the box and the hosts file are as they were.
inline constexpr wchar_t kOutOfMemory[] = L"内存不足，无法完成这一操作。编辑框和 Host 文件都没有改变。";
// Read stopped for want of memory after settling had changed the hosts file, which it says next.
inline constexpr wchar_t kOutOfMemoryBoxOnly[] = L"内存不足，无法完成这一操作。编辑框没有改变。";
// The fatal report, before the program ends.
inline constexpr wchar_t kOutOfMemoryReport[] =
    L"内存不足，Kelvane 无法继续运行，必须退出。编辑框中未保存的修改已丢失。";
inline constexpr wchar_t kInternalFaultReport[] =
    L"Kelvane 遇到了无法恢复的内部错误，必须退出。编辑框中未保存的修改已丢失。";

}  // namespace kelvane::messages
