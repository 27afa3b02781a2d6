#include "commands.h"

#include "hosts/hosts_store.h"
#include "hosts/hosts_text.h"
#include "read_warnings.h"
#include "scoped_cursor.h"
#include "text_box.h"

#include <shellapi.h>

#include <optional>
#include <utility>

namespace kelvane {
namespace {

constexpr std::wstring_view kMakerSiteHost = L"kelvane.example";
constexpr wchar_t kMessageCaption[] = L"Kelvane";
// The shell gets this browser's window as its owner when one is open.
constexpr wchar_t kBrowserTitle[] = L"Microsoft Internet Explorer";

void showMessage(HWND owner, const wchar_t* text, UINT flags) {
    if (!(flags & MB_SYSTEMMODAL)) flags |= MB_TASKMODAL;
    // The user answers with the normal pointer, whatever the command shows while it works.
    const ScopedCursor normal(IDC_ARROW);
    MessageBoxW(owner, text, kMessageCaption, flags);
}

// The commands that move the large box's text, which takes seconds on a list of megabytes.
// Backup leaves the pointer to the shell's own dialogs, the web links to the browser.
bool movesTheHostText(Command command) {
    switch (command) {
    case Command::read:
    case Command::save:
    case Command::initialize:
    case Command::clear:
    case Command::add: return true;
    default: return false;
    }
}

void openAddress(const std::wstring& address) {
    HWND owner = FindWindowExW(nullptr, nullptr, nullptr, kBrowserTitle);
    ShellExecuteW(owner, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

}  // namespace

std::wstring makerSiteAddress(std::wstring_view query) {
    std::wstring address = L"http://";
    address += kMakerSiteHost;
    address += L"/?";
    address += query;
    return address;
}

void readHostsFile(const CommandTarget& target) {
    setBoxText(target.hostBox, emptyText());
    FileBytes file = readFileBytes(resolveHostsPath());
    // A file that is there but cannot be shown whole leaves the box empty, which looks like an
    // empty hosts file: say so, before a Save replaces the file with nothing.
    if (const std::optional<std::wstring> warning = readFailureWarning(file.status)) {
        showMessage(target.owner, warning->c_str(), MB_ICONWARNING);
        return;
    }
    // The box ends at the first zero byte, so a Save would drop the rest of the file.
    const bool cut = file.bytes.find('\0') != ByteString::npos;
    switch (loadBoxText(target.hostBox, bytesToText(std::move(file.bytes)), target.betweenSlices)) {
    case BoxLoad::whole: break;
    // The window closed while the box filled: the program is ending, with nothing left to say.
    case BoxLoad::closed: return;
    // The edit control found no memory for the text and the box is empty, as for a file too
    // large to read.
    case BoxLoad::refused:
        showMessage(target.owner, readFailureWarning({FileError::tooLarge, 0})->c_str(),
                    MB_ICONWARNING);
        return;
    }
    if (cut) showMessage(target.owner, zeroByteWarning(), MB_ICONWARNING);
}

void saveHostsFile(const CommandTarget& target) {
    const Path path = resolveHostsPath();
    MaybeText text = readBoxText(target.hostBox);
    if (!text) text = emptyText();
    MaybeBytes bytes = textToBytes(std::move(text));
    if (!bytes) bytes = emptyByteString();
    if (writeHostsFileBytes(path, *bytes).ok()) {
        showMessage(target.owner, L"Host 修改成功", 0);
    } else {
        showMessage(target.owner, L"Host 保存失败", MB_ICONHAND);
    }
}

void backupHostsFile(const CommandTarget&) {
    const Path backup = resolveBackupPath();
    const Path hosts = resolveHostsPath();
    // The shell shows whatever the user needs to see; the result says nothing more.
    shellCopy(backup, hosts);
}

void initializeHostsText(const CommandTarget& target) {
    setBoxText(target.hostBox, hostsTemplate());
}

void clearHostsText(const CommandTarget& target) {
    setBoxText(target.hostBox, emptyText());
}

// The large box ends as a replacement with appendEntryLine's text would leave it, without the
// seconds that handing a long list back to the control whole would take.
void addEntry(const CommandTarget& target) {
    const MaybeText address = readBoxText(target.addressBox);
    const MaybeText name = readBoxText(target.nameBox);
    appendBoxText(target.hostBox, entryLine(address, name));
}

void openHostPage(const CommandTarget&) {
    openAddress(makerSiteAddress(L"host"));
}

void openDonatePage(const CommandTarget&) {
    openAddress(makerSiteAddress(L"donate"));
}

void runCommand(Command command, const CommandTarget& target) {
    std::optional<ScopedCursor> busy;
    if (movesTheHostText(command)) busy.emplace(IDC_WAIT);
    switch (command) {
    case Command::none: break;
    case Command::read: readHostsFile(target); break;
    case Command::save: saveHostsFile(target); break;
    case Command::backup: backupHostsFile(target); break;
    case Command::initialize: initializeHostsText(target); break;
    case Command::clear: clearHostsText(target); break;
    case Command::add: addEntry(target); break;
    case Command::getHost: openHostPage(target); break;
    case Command::donate: openDonatePage(target); break;
    }
}

}  // namespace kelvane
