// The eight commands of the main window's buttons. Each runs to its end inside its button's
// click, on the user-interface thread, and reaches the boxes only through readBoxText,
// setBoxText, loadBoxText and appendBoxText.
#pragma once

#include "text_box.h"

#include <windows.h>

#include <string>
#include <string_view>

namespace kelvane {

enum class Command { none, read, save, backup, initialize, clear, add, getHost, donate };

// What the commands work on: the window that owns their message boxes, the three boxes, and
// what the window does between the slices of a long load into the large box.
struct CommandTarget {
    HWND owner;
    TextBox& hostBox;
    TextBox& addressBox;
    TextBox& nameBox;
    BetweenSlices betweenSlices;
};

void runCommand(Command command, const CommandTarget& target);

void readHostsFile(const CommandTarget& target);
void saveHostsFile(const CommandTarget& target);
void backupHostsFile(const CommandTarget& target);
void initializeHostsText(const CommandTarget& target);
void clearHostsText(const CommandTarget& target);
void addEntry(const CommandTarget& target);
void openHostPage(const CommandTarget& target);
void openDonatePage(const CommandTarget& target);

// "http://" + the maker's site + "/?" + query.
std::wstring makerSiteAddress(std::wstring_view query);

}  // namespace kelvane
