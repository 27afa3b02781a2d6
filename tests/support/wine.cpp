/*
 * Detects Wine by asking ntdll for an export that only Wine's build has, and uses Wine's kernel32
 * exports to convert between Windows paths and the Unix paths behind them. Each public helper
 * checks underWine first, so on Windows it answers empty or false without calling into Wine.
 * makeUnixSymlink chains the pieces: it converts both paths to Unix, starts /bin/ln through the
 * Windows path Wine gives it, and then polls until the link can be followed, because the started
 * process is detached and never waited on.
 */
#include "tests/support/wine.h"

#include "tests/support/links.h"
#include "tests/support/process.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"

#include "win32/system_library.h"

#include <windows.h>

#include <algorithm>
#include <optional>

namespace kelvane::test {

namespace {

// A function that only Wine's build of a system library exports; null on Windows.
template <typename Function>
Function wineFunction(const wchar_t* library, const char* name) {
    const SystemLibrary loaded = loadSystemLibrary(library);
    // A library that fails to load yields a null function, which every caller treats as "not
    // Wine".
    return loaded.module ? libraryFunction<Function>(loaded.module, name) : nullptr;
}

// Wine's own conversions between its Windows paths and the Unix paths behind them; both
// answers are the process heap's.
std::optional<std::string> unixPath(const std::wstring& path) {
    using ToUnix = char*(CDECL*)(LPCWSTR);
    const auto toUnix = wineFunction<ToUnix>(L"kernel32.dll", "wine_get_unix_file_name");
    char* unix = toUnix ? toUnix(path.c_str()) : nullptr;
    if (!unix) return std::nullopt;
    std::string result = unix;
    // Wine allocates the answer on the process heap, so it is copied into the string first and
    // then freed there.
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

std::optional<std::wstring> windowsPathOf(const char* unixPath) {
    using ToDos = WCHAR*(CDECL*)(LPCSTR);
    const auto toDos = wineFunction<ToDos>(L"kernel32.dll", "wine_get_dos_file_name");
    WCHAR* dos = toDos ? toDos(unixPath) : nullptr;
    if (!dos) return std::nullopt;
    std::wstring result = dos;
    HeapFree(GetProcessHeap(), 0, dos);
    return result;
}

}  // namespace

const char* wineVersion() {
    using Version = const char*(CDECL*)();
    const auto version = wineFunction<Version>(L"ntdll.dll", "wine_get_version");
    return version ? version() : nullptr;
}

bool underWine() {
    return wineVersion() != nullptr;
}

std::wstring buildPathOnWindows(std::string_view buildPath) {
    std::wstring path = widen(buildPath);
    // Only a rooted Unix path gets the drive: "/home/a/b" becomes "Z:/home/a/b" and then
    // "Z:\home\a\b"; a relative path only has its slashes turned.
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    return path;
}

std::string unixPathOf(const std::wstring& path) {
    if (!underWine()) return std::string();
    return unixPath(path).value_or(std::string());
}

bool startUnixProgram(const char* program, const std::wstring& arguments) {
    if (!underWine()) return false;
    // The program is started by the Windows path Wine maps it to, and an unmapped path fails here.
    const std::optional<std::wstring> windowsPath = windowsPathOf(program);
    if (!windowsPath) return false;
    Process process;
    if (!process.start(*windowsPath, arguments)) return false;
    // Nothing waits on the process; the caller checks for its effect instead.
    process.detach();
    return true;
}

bool makeUnixSymlink(const std::wstring& link, const std::wstring& target) {
    const std::string linkUnix = unixPathOf(link);
    const std::string targetUnix = unixPathOf(target);
    // An empty Unix path means either not under Wine or an unmapped path, and both refuse.
    if (linkUnix.empty() || targetUnix.empty()) return false;
    // The link itself is what to wait for.
    if (!startUnixProgram("/bin/ln", L"-sfn \"" + widen(targetUnix) + L"\" \"" + widen(linkUnix) + L"\"")) {
        return false;
    }
    // The result is whether the link resolves to the target's file within kRunToEndMs.
    return waitUntil([&] { return sameFile(link, target); }, kRunToEndMs);
}

}  // namespace kelvane::test
