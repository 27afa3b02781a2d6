// A stand-in for the browser, for the tests of the web links. The shell runs it for an http
// address ("<this program>" "%1", registered by RecordedBrowser); it appends the address and
// the file name of the process that started it to the log beside itself (its own path +
// ".log"), and ends without a window.
#include "browser_start_log.h"

#include "tests/support/owned.h"

#include <windows.h>
#include <shellapi.h>
#include <tlhelp32.h>

#include <string>

namespace {

using kelvane::test::OwnedFileHandle;

// Everything after the program's own name, as the shell passed it.
std::wstring arguments() {
    int count = 0;
    const kelvane::OwnedLocal<LPWSTR*> args(CommandLineToArgvW(GetCommandLineW(), &count));
    std::wstring joined;
    for (int i = 1; args && i < count; ++i) {
        if (i > 1) joined += L' ';
        joined += args.get()[i];
    }
    return joined;
}

// The file name of the process that started this one, as Toolhelp names it.
std::wstring parentName() {
    const OwnedFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return L"<no snapshot>";
    const auto find = [&](DWORD id, PROCESSENTRY32W& found) {
        found.dwSize = sizeof found;
        for (BOOL more = Process32FirstW(snapshot.get(), &found); more;
             more = Process32NextW(snapshot.get(), &found)) {
            if (found.th32ProcessID == id) return true;
        }
        return false;
    };
    PROCESSENTRY32W self{};
    if (!find(GetCurrentProcessId(), self)) return L"<not in the snapshot>";
    PROCESSENTRY32W parent{};
    if (!find(self.th32ParentProcessID, parent)) return L"<ended>";
    return parent.szExeFile;
}

std::wstring ownPath() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size())));
    return path;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const kelvane::e2e::BrowserStart start{arguments(), parentName()};
    return kelvane::e2e::appendBrowserStart(ownPath() + L".log", start) ? 0 : 1;
}
