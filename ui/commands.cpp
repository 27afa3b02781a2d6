#include "commands.h"

#include "clipboard.h"
#include "hosts/hosts_store.h"
#include "hosts/hosts_text.h"
#include "messages.h"
#include "open_as_desktop_user.h"
#include "program_windows_disabled.h"
#include "read_warnings.h"
#include "resolver_warning.h"
#include "scoped_cursor.h"
#include "settle_messages.h"
#include "text_box.h"

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kelvane {
namespace {

constexpr std::wstring_view kMakerSiteHost = L"kelvane.example";

// The button the user answered with.
int showMessage(HWND owner, const wchar_t* text, UINT flags) {
    if (!(flags & MB_SYSTEMMODAL)) flags |= MB_TASKMODAL;
    // The user answers with the normal pointer, whatever the command shows while it works.
    const ScopedCursor normal(IDC_ARROW);
    return MessageBoxW(owner, text, messages::kCaption, flags);
}

void showOutOfMemory(HWND owner) {
    showMessage(owner, messages::kOutOfMemory, MB_ICONWARNING);
}

// A browser this program started would hold its administrator's token, and so would every page
// it shows: only the desktop's shell starts it, with the user's own rights. When the shell does
// not answer, the user is given the address to open.
void openAddress(HWND owner, const std::wstring& address) {
    if (openAsDesktopUser(address).opened) return;
    const bool copied = putOnClipboard(owner, address);
    const std::wstring text =
        (copied ? messages::kOpenAddressCopied : messages::kOpenAddressNotCopied) + address;
    showMessage(owner, text.c_str(), MB_ICONINFORMATION);
}

}  // namespace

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

std::wstring makerSiteAddress(std::wstring_view query) {
    std::wstring address = L"http://";
    address += kMakerSiteHost;
    address += L"/?";
    address += query;
    return address;
}

// Shows a message with its path; without memory for the whole text, its first part alone.
void showSettleMessage(HWND owner, const SettleMessage& message) {
    try {
        showMessage(owner, wholeText(message).c_str(), message.icon);
    } catch (const std::bad_alloc&) {
        showMessage(owner, message.texts[0], message.icon);
    }
}

// Tells what settling a Save cut short did, or what stands in its journal's place.
void tellSettled(HWND owner, const Settling& settling, bool saving) {
    if (const std::optional<SettleMessage> told = saving ? settledAtSave(settling) : settledAtRead(settling)) {
        showSettleMessage(owner, *told);
    }
}

// A file that is there but cannot be shown whole leaves the box empty, which looks like an
// empty hosts file: say so, before a Save replaces the file with nothing. Whatever the file
// holds is unknown then, and a Save asks first.
void warnReadFailed(const CommandTarget& target, const FileStatus& status, const Settling& settling) {
    setBoxText(target.hostBox, emptyText());
    target.state.hostsFile = unknownContent();
    target.state.savedText = fingerprintOf({});
    if (const std::optional<std::wstring> warning = readFailureWarning(status, settling)) {
        showMessage(target.owner, warning->c_str(), MB_ICONWARNING);
    }
}

// Says so where Windows reads its hosts file from another folder.
void tellResolverFolder(HWND owner) {
    if (const std::optional<std::wstring> warning = resolverFolderWarning()) {
        showMessage(owner, warning->c_str(), MB_ICONWARNING);
    }
}

// Read stopped for want of memory, the box as it was. Settling may have put the file back
// already, which the plain message would deny; what it did is told after.
void stopReadForWantOfMemory(HWND owner, const Settling& settled) {
    showMessage(owner, settled.settled == Settled::restored ? messages::kOutOfMemoryBoxOnly : messages::kOutOfMemory,
                MB_ICONWARNING);
    tellSettled(owner, settled, false);
}

// The file is read and its text made before the box is touched: running out of memory on the
// way leaves the box as it was. What settling a cut-short Save did and a zero byte explain the
// box and are told first; whether Windows reads the file at all, last (not for want of memory).
std::optional<ReadTail> readHostsFile(const CommandTarget& target) {
    FileBytes file = readFileBytes(resolveHostsPath());
    const Settling& settled = file.settled;
    if (file.status.cause == FileError::outOfMemory) {
        stopReadForWantOfMemory(target.owner, settled);
        return std::nullopt;
    }
    if (readFailureWarning(file.status, settled)) {
        warnReadFailed(target, file.status, settled);
        tellSettled(target.owner, settled, false);
        tellResolverFolder(target.owner);
        return std::nullopt;
    }
    // What the box then holds. Where that is not the whole file, a Save would drop the rest.
    const std::string_view kept = beforeFirstZero(file.bytes);
    const bool cut = kept.size() != file.bytes.size();
    const FileFingerprint read = file.fingerprint;
    const FileFingerprint shown = fingerprintOf(kept);
    ReadTail tail{read, shown, Settling(), cut};
    LoadStep loaded{BoxLoad::refused};
    try {
        tail.settled = settled;
        loaded = loadBoxText(target.hostBox, bytesToText(std::move(file.bytes)), target.pacing);
    } catch (const std::bad_alloc&) {
        stopReadForWantOfMemory(target.owner, settled);
        return std::nullopt;
    }
    if (loaded.load == BoxLoad::underWay) return tail;
    finishRead(target, tail, loaded.load);
    return std::nullopt;
}

void finishRead(const CommandTarget& target, const ReadTail& tail, BoxLoad loaded) {
    try {
        // The control itself found no memory for the text.
        if (loaded == BoxLoad::refused) {
            warnReadFailed(target, {FileError::tooLarge, 0}, Settling());
            tellSettled(target.owner, tail.settled, false);
            return;
        }
        target.state.hostsFile = tail.read;
        target.state.savedText = tail.shown;
        tellSettled(target.owner, tail.settled, false);
        if (tail.cut) showMessage(target.owner, messages::kZeroByteWarning, MB_ICONWARNING);
        tellResolverFolder(target.owner);
    } catch (const std::bad_alloc&) {
        showOutOfMemory(target.owner);
    }
}

// What a Save came to, in words that are true of the file; the window then knows what the file
// holds as far as the Save could tell. Nothing here allocates but the whole text of a settling's
// message, which does without.
void reportSave(const CommandTarget& target, const SaveOutcome& outcome, std::string_view bytes) {
    if (outcome.status.ok()) {
        showMessage(target.owner, messages::kSaved, 0);
        // No other command runs while the message is up: what the file holds is learnt after
        // it, so that the user does not wait for it.
        target.state.hostsFile = fingerprintOf(bytes);
        target.state.savedText = *target.state.hostsFile;
        return;
    }
    if (outcome.holds) target.state.hostsFile = *outcome.holds;
    if (outcome.status.cause == FileError::settledFirst) {
        tellSettled(target.owner, outcome.settled, true);
    } else if (outcome.status.cause == FileError::outOfMemory) {
        showOutOfMemory(target.owner);
    } else if (const std::optional<SettleMessage> stopped = saveStoppedBySettling(outcome)) {
        showSettleMessage(target.owner, *stopped);
    } else if (outcome.left == FileLeft::torn) {
        showMessage(target.owner, messages::kTornSave, MB_ICONHAND);
    } else if (outcome.left == FileLeft::replaced) {
        const bool differs = outcome.status.cause == FileError::notVerified;
        showMessage(target.owner, differs ? messages::kReadBackDiffers : messages::kReadBackFailed,
                    MB_ICONWARNING);
    } else {
        showMessage(target.owner, messages::kNotSaved, MB_ICONHAND);
    }
}

// Another program's change since this window's last Read or Save is written over only when the
// user says so. The question comes once the store has let go of the file; a Yes saves over what
// the file held when it was asked, so that a change made meanwhile is asked about again.
void saveHostsFile(const CommandTarget& target) {
    const Path path = resolveHostsPath();
    MaybeText text = readBoxText(target.hostBox);
    if (!text) text = emptyText();
    MaybeBytes bytes = textToBytes(std::move(text));
    if (!bytes) bytes = emptyByteString();
    std::optional<FileFingerprint> expected = target.state.hostsFile;
    SaveOutcome outcome = writeHostsFileBytes(path, *bytes, expected);
    while (outcome.status.cause == FileError::changedElsewhere) {
        const bool unread = expected && expected->state == FileFingerprint::State::unknown;
        const int answer = showMessage(target.owner,
                                       unread ? messages::kUnreadFileQuestion : messages::kChangedElsewhereQuestion,
                                       MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
        if (answer != IDYES) return;
        expected = outcome.holds;
        outcome = writeHostsFileBytes(path, *bytes, expected);
    }
    reportSave(target, outcome, *bytes);
}

void backupHostsFile(const CommandTarget&) {
    const Path backup = resolveBackupPath();
    const Path hosts = resolveHostsPath();
    // Clicks on the program's windows do nothing while the shell's dialogs run.
    const ProgramWindowsDisabled modal;
    // The shell shows whatever the user needs to see; the result says nothing more.
    shellCopy(backup, hosts);
}

void initializeHostsText(const CommandTarget& target) {
    if (!setBoxText(target.hostBox, hostsTemplate())) showOutOfMemory(target.owner);
}

void clearHostsText(const CommandTarget& target) {
    setBoxText(target.hostBox, emptyText());
}

// The large box ends as a replacement with appendEntryLine's text would leave it, without the
// seconds that handing a long list back to the control whole would take.
void addEntry(const CommandTarget& target) {
    const MaybeText address = readBoxText(target.addressBox);
    const MaybeText name = readBoxText(target.nameBox);
    if (!appendBoxText(target.hostBox, entryLine(address, name))) showOutOfMemory(target.owner);
}

void openHostPage(const CommandTarget& target) {
    openAddress(target.owner, makerSiteAddress(L"host"));
}

void openDonatePage(const CommandTarget& target) {
    openAddress(target.owner, makerSiteAddress(L"donate"));
}

bool hasUnsavedEdits(const CommandTarget& target) {
    try {
        const HostsText text = readBoxText(target.hostBox).value_or(emptyText());
        return fingerprintOf(text) != target.state.savedText;
    } catch (const std::bad_alloc&) {
        return true;
    }
}

Closing askBeforeClosing(const CommandTarget& target) {
    if (!hasUnsavedEdits(target)) return Closing::now;
    switch (showMessage(target.owner, messages::kUnsavedEditsQuestion,
                        MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1)) {
    case IDYES: return Closing::afterSave;
    case IDNO: return Closing::now;
    default: return Closing::stay;
    }
}

std::optional<ReadTail> runCommand(Command command, const CommandTarget& target) {
    // Each command changes the box or the file only after everything it needs is had, so that
    // running out of memory on the way leaves both as they were.
    try {
        switch (command) {
        case Command::none: break;
        case Command::read: return readHostsFile(target);
        case Command::save: saveHostsFile(target); break;
        case Command::backup: backupHostsFile(target); break;
        case Command::initialize: initializeHostsText(target); break;
        case Command::clear: clearHostsText(target); break;
        case Command::add: addEntry(target); break;
        case Command::getHost: openHostPage(target); break;
        case Command::donate: openDonatePage(target); break;
        }
    } catch (const std::bad_alloc&) {
        showOutOfMemory(target.owner);
    }
    return std::nullopt;
}

}  // namespace kelvane
