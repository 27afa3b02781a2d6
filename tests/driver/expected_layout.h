// What kelvane.exe should be, seen from outside: its main window's title, size and styles and
// its eleven controls, the texts of its messages, and the files it uses. Written down from the
// window's design, apart from the program's own description of it, so that the tests hold the
// program against an expectation of their own; every test takes these facts from here. The
// driver finds the controls by this table; the tests check each against it.
#pragma once

#include "kelvane_version.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvane::e2e {

// The version as the build's project() gives it.
inline constexpr wchar_t kMainWindowTitle[] =
    L"Kelvane " KELVANE_VERSION_MAJOR_MINOR_TEXT L" By 【Tamrel】";
// Outer size, frame and title bar included.
inline constexpr int kMainWindowWidth = 530;
inline constexpr int kMainWindowHeight = 498;
// The platform adds WS_CLIPSIBLINGS and WS_EX_WINDOWEDGE to every captioned top-level window.
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                          WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_VISIBLE |
                                          WS_CLIPSIBLINGS;
inline constexpr DWORD kMainWindowExStyle = WS_EX_WINDOWEDGE;
inline constexpr DWORD kMainWindowClassStyle = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;

// The main window's eleven controls; nullptr for one that was not found.
struct MainWindowControls {
    HWND initialize, getHost, donate, add, nameBox, addressBox, backup, clear, save, read, hostBox;
};

struct ExpectedControl {
    const char* name;                   // its name in the window's design, for messages
    HWND MainWindowControls::*control;  // where findControls puts it
    const wchar_t* className;
    RECT rect;  // in the main window's client area
    DWORD style;
    DWORD exStyle;
    const wchar_t* text;  // caption of a button, first text of a box
    int id;
    // What a screen reader announces for a box; nullptr for a button, announced by its caption.
    const wchar_t* accessibleName;
};

inline constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP |
                                      BS_PUSHBUTTON | BS_CENTER | BS_VCENTER | BS_MULTILINE;
inline constexpr DWORD kSmallBoxStyle =
    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP | ES_AUTOHSCROLL | WS_BORDER;
inline constexpr DWORD kLargeBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP |
                                        ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN |
                                        WS_VSCROLL;

// In the order the program makes them.
extern const std::array<ExpectedControl, 11> kExpectedControls;

// The row of one control.
const ExpectedControl& expectedControl(HWND MainWindowControls::*control);

bool isTextBox(const ExpectedControl& control);
// The name a screen reader announces for the control: a box's own, a button's caption.
const wchar_t* expectedAccessibleName(const ExpectedControl& control);

// ---- The program's messages, as the user reads them

// The caption of every message box of the program.
inline constexpr wchar_t kMessageCaption[] = L"Kelvane";
inline constexpr wchar_t kSavedMessage[] = L"Host 修改成功";
inline constexpr wchar_t kNotSavedMessage[] = L"Host 保存失败";
// Read of a file that holds a zero byte.
inline constexpr wchar_t kZeroByteWarning[] =
    L"Host 文件中含有空字节，只读取了它之前的内容。保存将丢弃其后的部分。";
// The cause Read names for a hosts file that another program holds beyond the waits.
inline constexpr wchar_t kHeldFileCause[] =
    L"Host 文件正被另一个程序占用（可能是杀毒软件、防火墙或备份工具），等待片刻后仍无法读取。";
// The cause Read names for a hosts file beyond the size the program can read and save, or one
// that the memory left cannot hold.
inline constexpr wchar_t kTooLargeCause[] = L"Host 文件太大，Kelvane 无法把它完整读入内存。";
// Read's warning for a hosts file that is there but cannot be read whole: the cause, that the
// box is not the file, and the system's error code when there is one (not 0).
std::wstring readWarning(std::wstring_view cause, std::uint32_t systemCode);
// Read where Windows reads its hosts file from another folder than the hosts file's (the
// registry's DataBasePath names it): the warning, which ends with that folder in full.
std::wstring resolverFolderWarning(std::wstring_view folder);
// Asked before Save writes over a hosts file that another program changed since this window
// last read or saved it: Yes and No, No the default, the warning icon.
inline constexpr wchar_t kChangedElsewhereQuestion[] =
    L"Host 文件在上次读取或保存之后已被另一个程序修改。此时保存，会用编辑框中的内容替换整个 Host "
    L"文件，另一个程序所做的修改将会丢失。\n\n仍要保存吗？";
// Asked instead when this window's last Read could not read the hosts file.
inline constexpr wchar_t kUnreadFileQuestion[] =
    L"上次读取时没能读取 Host 文件，编辑框中显示的不是它的内容。此时保存，会用编辑框中的内容替换整个 "
    L"Host 文件。\n\n仍要保存吗？";
// Read found a Save of its own cut short, the file written in part, and put the old bytes back.
inline constexpr wchar_t kRestoredAtReadMessage[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已把它恢复为那次保存之前的内容，"
    L"编辑框中显示的就是恢复后的 Host 文件。";
// Read found a Save of its own cut short and the file changed since, by another program or torn
// within a sector, which it cannot tell: the file is left as it is, the old bytes kept in a file
// whose path ends the message.
inline constexpr wchar_t kKeptAsideAtReadMessage[] =
    L"Kelvane 上次保存 Host 文件时被中断，而 Host 文件在那之后又有了变化：可能是另一个程序修改、替换或删除了它，"
    L"也可能是它在那次中断时有一小块没有写完整。Kelvane 无法分辨是哪一种，所以没有改动它，"
    L"编辑框中显示的是它现在的内容。\n\n那次保存之前的内容保存在这个文件中：\n";
// The same, found by a Save, which saved nothing.
inline constexpr wchar_t kKeptAsideAtSaveMessage[] =
    L"Kelvane 上次保存 Host 文件时被中断，而 Host 文件在那之后又有了变化：可能是另一个程序修改、替换或删除了它，"
    L"也可能是它在那次中断时有一小块没有写完整。Kelvane 无法分辨是哪一种，所以没有改动它，"
    L"这次也没有保存编辑框中的内容。要保存编辑框中的内容，请再点击“保存”。\n\n"
    L"那次保存之前的内容保存在这个文件中：\n";
// Read found a journal it cannot read (another format, spoiled): the file may be torn; the
// journal was renamed, never removed, and its path ends the message.
inline constexpr wchar_t kSetAsideAtReadMessage[] =
    L"Host 文件旁有一个 Kelvane 读不懂的日志文件（可能来自其他版本的 Kelvane，也可能已经损坏）。"
    L"如果 Kelvane 上次保存 Host 文件时被中断，Host 文件可能只写入了一部分，请检查编辑框中的内容。"
    L"Kelvane 没有改动 Host 文件，也没有删除这个日志文件，它现在位于：\n";
// The same, found by a Save, which saved nothing.
inline constexpr wchar_t kSetAsideAtSaveMessage[] =
    L"Host 文件旁有一个 Kelvane 读不懂的日志文件（可能来自其他版本的 Kelvane，也可能已经损坏）。"
    L"如果 Kelvane 上次保存 Host 文件时被中断，Host 文件可能只写入了一部分。Kelvane 没有改动 Host 文件，"
    L"这次也没有保存编辑框中的内容：请先读取 Host 文件并检查它，要保存编辑框中的内容，请再点击“保存”。\n\n"
    L"这个日志文件没有被删除，它现在位于：\n";
// Read found at the journal's name something that is none of this file's journals (a journal
// naming another file, a link, a second name, one too large, a folder): the path ends it.
inline constexpr wchar_t kJournalInTheWayAtReadMessage[] =
    L"Host 文件旁、Kelvane 日志文件的位置上有一个 Kelvane 不能使用的文件或文件夹：它不是 Kelvane "
    L"为这个 Host 文件留下的日志，或者是链接、另一个文件的别名、过大的文件或文件夹。Kelvane 没有动它，"
    L"编辑框中显示的是 Host 文件现在的内容；但在它被移走之前，Kelvane 可能无法保存 Host 文件。"
    L"请检查它，然后把它移到别处：\n";
// A Save in place that found it there: the path ends it.
inline constexpr wchar_t kJournalInTheWayAtSaveMessage[] =
    L"Host 保存失败，Host 文件没有改变：Kelvane 要在 Host 文件旁写日志文件才能保存它，"
    L"但那个位置上有一个 Kelvane 不能使用的文件或文件夹。请检查它，把它移到别处后再保存：\n";
// A Save that found a journal of its own it meant to move and could not: the journal's path,
// then the system's code.
inline constexpr wchar_t kJournalNotMovedAtSaveMessage[] =
    L"Host 保存失败，Host 文件没有改变：Kelvane 上次保存 Host 文件时留下的日志文件没能移开"
    L"（可能正被另一个程序占用），所以这次没有保存。请稍后再保存。\n\n日志文件：\n";
// A Save that found the file torn and read-only.
inline constexpr wchar_t kTornReadOnlyAtSaveMessage[] =
    L"Host 保存失败：Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分；它带有只读属性，"
    L"Kelvane 无法把它恢复，也无法保存。去掉它的只读属性后再读取，Kelvane 会把它恢复为那次保存之前的内容。";
// A journal that Read or Save could not read: its cause, why it matters, its path; Read goes on
// as its other warnings do, Save begins with this.
inline constexpr wchar_t kJournalHeldCause[] =
    L"Host 文件旁的 Kelvane 日志文件正被另一个程序占用，等待片刻后仍无法读取。";
inline constexpr wchar_t kJournalUnreadableCause[] = L"无法读取 Host 文件旁的 Kelvane 日志文件。";
inline constexpr wchar_t kJournalReadFirst[] =
    L"Kelvane 上次保存 Host 文件时可能被中断，要先用这个日志文件核对 Host 文件，才能读取或保存它。"
    L"\n\n日志文件：\n";
inline constexpr wchar_t kNotSavedFileUnchangedMessage[] = L"Host 保存失败，Host 文件没有改变。";
// Read's cause for a file a Save cut short whose old bytes could not be put back.
inline constexpr wchar_t kTornNotRestoredCause[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分，而 Kelvane 没能把它恢复。"
    L"它原来的内容仍在它旁边的 Kelvane 日志文件中，下次读取或保存时 Kelvane 会再试。";
// Read's cause for a file a Save cut short that is read-only.
inline constexpr wchar_t kTornReadOnlyCause[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分；它带有只读属性，Kelvane 无法把它恢复。"
    L"去掉它的只读属性后再读取，Kelvane 会把它恢复为那次保存之前的内容。";
// Save found a Save of its own cut short, the file written in part: it put the old bytes back
// and saved nothing.
inline constexpr wchar_t kRestoredAtSaveMessage[] =
    L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分。Kelvane 已先把它恢复为那次保存之前的内容，"
    L"这次没有保存编辑框中的内容。\n\n要用编辑框中的内容替换它，请再点击“保存”。";
// Save failed writing the file over in place, and putting its old bytes back failed too.
inline constexpr wchar_t kTornSaveMessage[] =
    L"Host 保存失败，而且 Kelvane 没能把 Host 文件恢复原样：它现在只写入了一部分。\n\n"
    L"它原来的内容保存在它旁边的 Kelvane 日志文件中，下次读取或保存时 Kelvane 会把它恢复。";
// Save's new file took the hosts file's place, but could not be read back; or read back as
// something else than the box's bytes.
inline constexpr wchar_t kReadBackFailedMessage[] =
    L"编辑框中的内容已替换了 Host 文件，但 Kelvane 没能把它读回核对，无法确认它已完整写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";
inline constexpr wchar_t kReadBackDiffersMessage[] =
    L"Host 文件已被替换，但读回的内容与编辑框中的不同：可能有安全软件修改或拦截了写入。\n\n"
    L"请读取 Host 文件，查看它现在的内容。";
// Where settling keeps the old bytes of a cut-short Save, and where it sets aside a journal it
// cannot read: beside the hosts file, named after it and the hash of the bytes (xxHash64, 16
// lowercase hexadecimal digits), between these.
inline constexpr wchar_t kKeptAsidePrefix[] = L"hosts.kelvane-kept-";
inline constexpr wchar_t kKeptAsideSuffix[] = L".txt";
inline constexpr wchar_t kSetAsidePrefix[] = L"hosts.kelvane-journal-";
inline constexpr wchar_t kSetAsideSuffix[] = L".kept";
// A command that ran out of memory and stopped; the program goes on.
inline constexpr wchar_t kOutOfMemoryMessage[] =
    L"内存不足，无法完成这一操作。编辑框和 Host 文件都没有改变。";
// Read that ran out of memory after it had put back the hosts file of a cut-short Save, which
// it says next.
inline constexpr wchar_t kOutOfMemoryBoxOnlyMessage[] = L"内存不足，无法完成这一操作。编辑框没有改变。";
// The program's own report when memory runs out, before it ends.
inline constexpr wchar_t kOutOfMemoryReport[] =
    L"内存不足，Kelvane 无法继续运行，必须退出。编辑框中未保存的修改已丢失。";

// Asked on closing while the large box holds edits that the last Read or Save did not: Yes
// (save, then close), No and Cancel, Yes the default, the warning icon.
inline constexpr wchar_t kUnsavedEditsQuestion[] =
    L"编辑框中的修改尚未保存到 Host 文件。\n\n要在退出前保存吗？选择“否”将放弃这些修改。";
// Get Host and Donate where the desktop's shell cannot be reached: the page's address follows,
// put on the clipboard, or not.
inline constexpr wchar_t kOpenAddressCopiedMessage[] =
    L"Kelvane 没能通过 Windows 桌面以你的身份打开这个网页。它以管理员权限运行，不会自己启动浏览器。\n\n"
    L"网址已复制到剪贴板，请在浏览器中打开：\n";
inline constexpr wchar_t kOpenAddressNotCopiedMessage[] =
    L"Kelvane 没能通过 Windows 桌面以你的身份打开这个网页。它以管理员权限运行，不会自己启动浏览器。\n\n"
    L"网址没能复制到剪贴板，请在浏览器中输入：\n";

// ---- Files and holds

// The hosts file, in the system folder.
inline constexpr wchar_t kHostsFileInSystemFolder[] = L"drivers\\etc\\hosts";
// How the names of Save's temporary files begin, beside the file it replaces.
inline constexpr wchar_t kSaveTempPrefix[] = L"kelvane-save-";
// The journal of a Save in place, beside the file it writes over; left only by a Save cut short.
inline constexpr wchar_t kSaveJournalName[] = L"kelvane-save.journal";
// Backup's copy of the hosts file, in the program's own folder.
inline constexpr wchar_t kBackupName[] = L"Host_Bak";
// Read and Save wait out another program's hold on the file for about a second, and answer
// within this when it holds on.
inline constexpr DWORD kHeldFileAnswerMs = 3000;
// A hold is waited on: an answer sooner than this gave up on it.
inline constexpr DWORD kHeldFileLeastWaitMs = 500;

}  // namespace kelvane::e2e
