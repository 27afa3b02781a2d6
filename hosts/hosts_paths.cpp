/*
 * Works out where the hosts file and its backup lie. The program's folder is taken once at
 * start-up from the module file name and kept in a function-local static that programDirectory
 * returns, while the system folder is asked of the platform on every call.
 */
#include "hosts/hosts_store.h"

#include "base/path_parts.h"
#include "hosts/platform.h"

namespace kelvane {

namespace {

std::optional<Path>& fixedProgramDirectory() {
    static std::optional<Path> directory;
    return directory;
}

}  // namespace

void fixProgramDirectory() {
    const PlatformCalls& calls = platformCalls();
    Path directory;
    if (std::optional<Path> file = calls.moduleFileName()) directory = folderOf(*file);
    fixedProgramDirectory() = directory.empty() ? std::nullopt : std::optional<Path>(directory);
    if (directory.empty()) return;
    // "D:" alone would name the drive's current folder, not its root.
    if (directory.size() == 2 && directory[1] == L':') directory += kPathSeparator;
    calls.setCurrentDirectory(directory);
}

std::optional<Path> programDirectory() {
    return fixedProgramDirectory();
}

std::optional<Path> systemDirectory() {
    std::optional<Path> directory = platformCalls().systemDirectory();
    if (!directory || directory->empty()) return std::nullopt;
    if (directory->back() != kPathSeparator) directory->push_back(kPathSeparator);
    return directory;
}

Path resolveHostsPath() {
    return systemDirectory().value_or(Path()) + L"\\drivers\\etc\\hosts";
}

Path resolveBackupPath() {
    // Without a program folder this is \Host_Bak, which Windows reads from the current drive's
    // root.
    return programDirectory().value_or(Path()) + L"\\Host_Bak";
}

}  // namespace kelvane
