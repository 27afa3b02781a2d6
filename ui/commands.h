// The eight commands of the main window's buttons. Each runs to its end inside its button's
// click, on the user-interface thread, and reaches the boxes only through readBoxText,
// setBoxText, loadBoxText and appendBoxText.
#pragma once

#include "hosts/file_fingerprint.h"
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
// window's command state, and what the window does between the slices of a long load into the
// large box.
struct CommandTarget {
    HWND owner;
    TextBox& hostBox;
    TextBox& addressBox;
    TextBox& nameBox;
    CommandState& state;
    BetweenSlices betweenSlices;
};

// A command that runs out of memory stops with a message of its own; the box and the hosts
// file are left as they were, and the program goes on.
void runCommand(Command command, const CommandTarget& target);

void readHostsFile(const CommandTarget& target);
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
