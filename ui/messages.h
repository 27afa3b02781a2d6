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
// The texts of a file kept or set aside end where the path of that file follows.

inline constexpr wchar_t kRestoredAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已把它恢复为那次保存之前的内容，"
    L"编辑框中显示的就是恢复后的 Host 文件。";
inline constexpr wchar_t kRestoredAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已先把它恢复为那次保存之前的内容，"
    L"这次没有保存编辑框中的内容。\n\n要用编辑框中的内容替换它，请再点击“保存”。";
// The file is neither what the cut-short Save found nor what it wrote, nor a mix of the two: it
// changed since, and which hand changed it cannot be told. The path is where the old bytes are.
inline constexpr wchar_t kKeptAsideAtRead[] =
    L"Kelvane 上次保存 Host 文件时被中断，而 Host 文件在那之后又有了变化：可能是另一个程序修改、替换或删除了它，"
    L"也可能是它在那次中断时有一小块没有写完整。Kelvane 无法分辨是哪一种，所以没有改动它，"
    L"编辑框中显示的是它现在的内容。\n\n那次保存之前的内容保存在这个文件中：\n";
inline constexpr wchar_t kKeptAsideAtSave[] =
    L"Kelvane 上次保存 Host 文件时被中断，而 Host 文件在那之后又有了变化：可能是另一个程序修改、替换或删除了它，"
    L"也可能是它在那次中断时有一小块没有写完整。Kelvane 无法分辨是哪一种，所以没有改动它，"
    L"这次也没有保存编辑框中的内容。要保存编辑框中的内容，请再点击“保存”。\n\n"
    L"那次保存之前的内容保存在这个文件中：\n";
// A journal that reads as none of this program's: the file may be torn. The path is where the
// journal is now.
inline constexpr wchar_t kSetAsideAtRead[] =
    L"Host 文件旁有一个 Kelvane 读不懂的日志文件（可能来自其他版本的 Kelvane，也可能已经损坏）。"
    L"如果 Kelvane 上次保存 Host 文件时被中断，Host 文件可能只写入了一部分，请检查编辑框中的内容。"
    L"Kelvane 没有改动 Host 文件，也没有删除这个日志文件，它现在位于：\n";
inline constexpr wchar_t kSetAsideAtSave[] =
    L"Host 文件旁有一个 Kelvane 读不懂的日志文件（可能来自其他版本的 Kelvane，也可能已经损坏）。"
    L"如果 Kelvane 上次保存 Host 文件时被中断，Host 文件可能只写入了一部分。Kelvane 没有改动 Host 文件，"
    L"这次也没有保存编辑框中的内容：请先读取 Host 文件并检查它，要保存编辑框中的内容，请再点击“保存”。\n\n"
    L"这个日志文件没有被删除，它现在位于：\n";
// Something at the journal's name that is none of this file's journals. The path is that name.
inline constexpr wchar_t kJournalInTheWayAtRead[] =
    L"Host 文件旁、Kelvane 日志文件的位置上有一个 Kelvane 不能使用的文件或文件夹：它不是 Kelvane "
    L"为这个 Host 文件留下的日志，或者是链接、另一个文件的别名、过大的文件或文件夹。Kelvane 没有动它，"
    L"编辑框中显示的是 Host 文件现在的内容；但在它被移走之前，Kelvane 可能无法保存 Host 文件。"
    L"请检查它，然后把它移到别处：\n";

// ---- A Save that settling stopped. "Host 保存失败" alone means the file is as it was.

inline constexpr wchar_t kNotSavedFileUnchanged[] = L"Host 保存失败，Host 文件没有改变。";
inline constexpr wchar_t kJournalInTheWayAtSave[] =
    L"Host 保存失败，Host 文件没有改变：Kelvane 要在 Host 文件旁写日志文件才能保存它，"
    L"但那个位置上有一个 Kelvane 不能使用的文件或文件夹。请检查它，把它移到别处后再保存：\n";
inline constexpr wchar_t kJournalNotMovedAtSave[] =
    L"Host 保存失败，Host 文件没有改变：Kelvane 上次保存 Host 文件时留下的日志文件没能移开"
    L"（可能正被另一个程序占用），所以这次没有保存。请稍后再保存。\n\n日志文件：\n";
inline constexpr wchar_t kTornReadOnlyAtSave[] =
    L"Host 保存失败：Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分；它带有只读属性，"
    L"Kelvane 无法把它恢复，也无法保存。去掉它的只读属性后再读取，Kelvane 会把它恢复为那次保存之前的内容。";

// ---- A journal that Read and Save must read first and cannot: the cause, then why it
// matters, then its path.

inline constexpr wchar_t kJournalHeldCause[] =
    L"Host 文件旁的 Kelvane 日志文件正被另一个程序占用，等待片刻后仍无法读取。";
inline constexpr wchar_t kJournalUnreadableCause[] = L"无法读取 Host 文件旁的 Kelvane 日志文件。";
inline constexpr wchar_t kJournalReadFirst[] =
    L"Kelvane 上次保存 Host 文件时可能被中断，要先用这个日志文件核对 Host 文件，才能读取或保存它。"
    L"\n\n日志文件：\n";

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
// Settling could not put back the old bytes of a file a Save cut short: it is torn still.
inline constexpr wchar_t kTornNotRestoredCause[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分，而 Kelvane 没能把它恢复。"
    L"它原来的内容仍在它旁边的 Kelvane 日志文件中，下次读取或保存时 Kelvane 会再试。";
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
