// A second program for the store tests: the Backup steps fix the current directory of their
// process and name the folder of its program, so they run in a program of their own, copied
// into the folder under test.
//   store_helper backup
//     runs the Backup command's steps from wherever this copy of the program lies. Exit code:
//     1 the copy succeeded, 2 the current directory is the program's folder, 4 the backup path
//     lies in that folder.
#include "hosts/hosts_store.h"

#include "expected_layout.h"

#include <windows.h>

#include <string>

namespace {

int backup() {
    kelvane::fixProgramDirectory();
    const std::optional<kelvane::Path> directory = kelvane::programDirectory();
    if (!directory) return 0;
    int result = kelvane::shellCopy(kelvane::resolveBackupPath(), kelvane::resolveHostsPath());

    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    std::wstring current(size, L'\0');
    current.resize(GetCurrentDirectoryW(size, &current[0]));
    if (current == *directory) result |= 2;
    if (kelvane::resolveBackupPath() == *directory + L"\\" + kelvane::e2e::kBackupName) result |= 4;
    return result;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    if (argc == 2 && mode == L"backup") return backup();
    return 100;
}
