// The eight commands of the main window's buttons. Each runs inside its button's click, on the
// user-interface thread, and reaches the boxes only through readBoxText, setBoxText,
// loadBoxText and appendBoxText; all but Read run to their end there, and Read too unless its
// text goes into the large box in slices (runCommand).
#pragma once

#include "hosts/file_fingerprint.h"
#include "hosts/settle_journal.h"
#include "text_box.h"

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

enum class Command { none, read, save, backup, initialize, clear, add, getHost, donate };

// What the commands remember from one click to the next: what this window last knew the hosts
// file to hold, from its last Read or Save (nothing before the first: a Save then asks nothing);
// and what the large box held right after the last Read that filled it or emptied it, or the
// last Save that wrote it (the empty text at start-up), told apart by the hash of its bytes.
struct CommandState {
    std::optional<FileFingerprint> hostsFile;
    FileFingerprint savedText = fingerprintOf({});
};

// What the commands work on: the window that owns their message boxes, the three boxes, the
// window's command state, and the pace of a long load into the large box.
struct CommandTarget {
    HWND owner;
    TextBox& hostBox;
    TextBox& addressBox;
    TextBox& nameBox;
    CommandState& state;
    SlicePacing pacing = SlicePacing();
};

// What a Read has left to do while its text goes into the large box slice by slice: what the
// file held, what the box is to hold, what settling a cut-short Save did, and whether a zero
// byte cut the text short.
struct ReadTail {
    FileFingerprint read;
    FileFingerprint shown;
    Settling settled;
    bool cut = false;
};

// Whether the command moves the large box's text, which takes seconds on a list of megabytes:
// the pointer is the wait cursor while it runs. Backup leaves the pointer to the shell's own
// dialogs, the web links to the browser.
bool movesTheHostText(Command command);

// Runs the command to its end, but a Read whose text goes into the large box in slices: that
// returns once the box's load is under way, with what it has left to do, for the window to put
// in the slices (continueBoxLoad) and then call finishRead. A command that runs out of memory
// stops with a message of its own; the box and the hosts file are left as they were, and the
// program goes on.
std::optional<ReadTail> runCommand(Command command, const CommandTarget& target);

// The end of a Read once the large box's load has ended (whole or refused): the window's
// command state learns what the box holds, and what settling did, a zero byte and where Windows
// reads its hosts file from are told, in that order.
void finishRead(const CommandTarget& target, const ReadTail& tail, BoxLoad loaded);

std::optional<ReadTail> readHostsFile(const CommandTarget& target);
void saveHostsFile(const CommandTarget& target);
void backupHostsFile(const CommandTarget& target);
void initializeHostsText(const CommandTarget& target);
void clearHostsText(const CommandTarget& target);
void addEntry(const CommandTarget& target);
void openHostPage(const CommandTarget& target);
void openDonatePage(const CommandTarget& target);

// Whether the large box holds bytes other than those of the command state's savedText: what
// closing would lose. Without memory to tell, it may.
bool hasUnsavedEdits(const CommandTarget& target);

// What closing the window comes to, asked of the user when there are unsaved edits.
enum class Closing {
    now,        // nothing unsaved, or the user drops the edits
    afterSave,  // the user wants them saved first, as the Save button saves them
    stay,       // the user goes back to the box
};
Closing askBeforeClosing(const CommandTarget& target);

// "http://" + the maker's site + "/?" + query.
std::wstring makerSiteAddress(std::wstring_view query);

}  // namespace kelvane
