// The installer as a user's system meets it: run silently, it puts the built kelvane.exe into
// Program Files, points a Start-menu shortcut at it and registers an uninstaller in
// Add/Remove Programs; the installed program starts and shows its window; the silent
// uninstaller takes all of that away again, but not the program's backup of the hosts file.
// Each test installs first and leaves no installation behind.
//
// Usage: installer_test SETUP_EXE PROGRAM_EXE [KEPT_UNINSTALLER] (build paths): the installer
// to run and the kelvane.exe it must install (this build's release, or the signed one); given a
// third path, each installation's uninstaller is copied there, for the check of its signature.
#include "driver.h"
#include "kelvane_version.h"

#include <windows.h>
#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>

namespace {

using namespace kelvane::e2e;

constexpr wchar_t kUninstallKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kelvane";

// The release under test, from the command line.
struct Release {
    std::wstring setup;
    std::wstring program;
    std::wstring keptUninstaller;  // empty: none kept
};
Release release;

std::wstring shellFolder(int csidl) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path))) return L"";
    return path;
}

// Where a 32-bit installer puts the program: Program Files as a 32-bit process sees it.
std::wstring installFolder() { return shellFolder(CSIDL_PROGRAM_FILES) + L"\\Kelvane"; }
std::wstring installedProgram() { return installFolder() + L"\\kelvane.exe"; }
std::wstring uninstaller() { return installFolder() + L"\\uninstall.exe"; }
std::wstring backupFile() { return installFolder() + L"\\" + kBackupName; }
std::wstring shortcutFile() { return shellFolder(CSIDL_COMMON_PROGRAMS) + L"\\Kelvane.lnk"; }

bool uninstallKeyExists() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}

std::optional<std::wstring> registryText(const wchar_t* name) {
    wchar_t value[1024] = {};
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return std::wstring(value);
}

std::optional<DWORD> registryNumber(const wchar_t* name) {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, kUninstallKey, name, RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

// The file a shell link points at, read through the shell's own IShellLinkW.
std::wstring shortcutTarget(const std::wstring& link) {
    std::wstring target;
    IShellLinkW* shellLink = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&shellLink)))) {
        return target;
    }
    IPersistFile* file = nullptr;
    if (SUCCEEDED(shellLink->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        wchar_t path[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(link.c_str(), STGM_READ)) &&
            SUCCEEDED(shellLink->GetPath(path, MAX_PATH, nullptr, 0))) {
            target = path;
        }
        file->Release();
    }
    shellLink->Release();
    return target;
}

// Takes away whatever an installation, finished or not, left: with the uninstaller where one
// is (_?= keeps it from copying itself away, so it ends when it is done), then by hand.
void removeInstallation() {
    if (fileExists(uninstaller())) {
        runToEnd(L"\"" + uninstaller() + L"\" /S _?=" + installFolder(), kRunToEndMs);
    }
    for (const std::wstring& file : {installedProgram(), uninstaller(), backupFile(), shortcutFile()}) {
        DeleteFileW(file.c_str());
    }
    RemoveDirectoryW(installFolder().c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, kUninstallKey);
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        removeInstallation();
        ASSERT_TRUE(fileExists(release.setup)) << "no installer at " << narrow(release.setup);
        const std::optional<DWORD> code = runToEnd(L"\"" + release.setup + L"\" /S", kRunToEndMs);
        ASSERT_TRUE(code.has_value()) << "the installer did not end within " << kRunToEndMs << " ms";
        ASSERT_EQ(0u, *code) << "expected the installer to exit with 0, got " << *code;
        if (!release.keptUninstaller.empty()) {
            CreateDirectoryW(folderOf(release.keptUninstaller).c_str(), nullptr);
            ASSERT_TRUE(CopyFileW(uninstaller().c_str(), release.keptUninstaller.c_str(), FALSE))
                << "cannot keep " << narrow(uninstaller()) << " as "
                << narrow(release.keptUninstaller) << ": error " << GetLastError();
        }
    }
    void TearDown() override {
        removeInstallation();
        CoUninitialize();
    }
};

TEST_F(Installed, ShortcutLeadsToTheBuiltProgramInProgramFiles) {
    ASSERT_TRUE(fileExists(shortcutFile())) << "no shortcut at " << narrow(shortcutFile());
    const std::wstring target = shortcutTarget(shortcutFile());
    EXPECT_EQ(narrow(lower(installedProgram())), narrow(lower(target)))
        << "expected the shortcut to point at the installed program";

    const std::optional<std::string> installed = readFile(target);
    const std::optional<std::string> built = readFile(release.program);
    ASSERT_TRUE(installed.has_value()) << "cannot read " << narrow(target);
    ASSERT_TRUE(built.has_value()) << "cannot read " << narrow(release.program);
    EXPECT_TRUE(*installed == *built) << "expected the " << built->size() << " bytes of "
                                      << narrow(release.program) << ", got "
                                      << installed->size() << " other bytes";
}

TEST_F(Installed, UninstallEntryNamesTheProgramItsVersionPublisherAndUninstaller) {
    const std::wstring quotedUninstaller = L"\"" + uninstaller() + L"\"";
    const struct {
        const wchar_t* name;
        std::wstring expected;
    } texts[] = {
        {L"DisplayName", L"Kelvane"},
        {L"DisplayVersion", L"" KELVANE_VERSION_TEXT},
        {L"Publisher", L"Tamrel"},
        {L"DisplayIcon", installedProgram()},
        {L"UninstallString", quotedUninstaller},
        {L"QuietUninstallString", quotedUninstaller + L" /S"},
    };
    for (const auto& text : texts) {
        const std::optional<std::wstring> value = registryText(text.name);
        ASSERT_TRUE(value.has_value()) << "no text value " << narrow(text.name);
        EXPECT_EQ(narrow(text.expected), narrow(*value)) << narrow(text.name);
    }
    const struct {
        const wchar_t* name;
        DWORD expected;
    } numbers[] = {{L"NoModify", 1}, {L"NoRepair", 1}};
    for (const auto& number : numbers) {
        EXPECT_EQ(std::optional<DWORD>(number.expected), registryNumber(number.name))
            << narrow(number.name);
    }
    // Kilobytes, rounded up, of what was installed: the program (the uninstaller, written at
    // install time, is not counted).
    const std::optional<std::string> program = readFile(installedProgram());
    ASSERT_TRUE(program.has_value());
    const DWORD kilobytes = static_cast<DWORD>((program->size() + 1023) / 1024);
    EXPECT_EQ(std::optional<DWORD>(kilobytes), registryNumber(L"EstimatedSize"));
}

TEST_F(Installed, InstalledProgramShowsItsWindowAndCloses) {
    Program program;
    ASSERT_TRUE(program.start(installedProgram())) << "cannot start " << narrow(installedProgram());
    const HWND window = program.waitForWindow();
    ASSERT_NE(nullptr, window) << "expected a visible window titled \"" << narrow(kMainWindowTitle)
                               << "\"";
    EXPECT_EQ(narrow(kMainWindowTitle), narrow(windowText(window)));
    ASSERT_TRUE(closeByTitleBar(window));
    const std::optional<DWORD> code = program.waitForExit();
    ASSERT_TRUE(code.has_value()) << "expected the program to end after Close";
    EXPECT_EQ(0u, *code);
}

TEST_F(Installed, SilentUninstallRemovesEverythingButTheProgramsBackup) {
    // The backup as the program makes it: its Backup button, beside the installed program.
    {
        Program program;
        ASSERT_TRUE(program.start(installedProgram()));
        const HWND window = program.waitForWindow();
        ASSERT_NE(nullptr, window);
        ASSERT_TRUE(click(findControls(window).backup));
        const std::optional<std::string> hosts = readFile(hostsFilePath());
        ASSERT_TRUE(hosts.has_value()) << "cannot read " << narrow(hostsFilePath());
        ASSERT_TRUE(waitUntil([&] { return readFile(backupFile()) == hosts; }, kSmallCommandMs))
            << "expected Backup to copy the hosts file to " << narrow(backupFile());
        ASSERT_TRUE(closeByTitleBar(window));
        ASSERT_TRUE(program.waitForExit().has_value());
    }
    const std::optional<std::string> backup = readFile(backupFile());
    ASSERT_TRUE(backup.has_value());

    // As Add/Remove Programs runs it. The uninstaller copies itself to the temporary folder,
    // starts that copy and ends at once: what counts is what the copy has done.
    const std::optional<std::wstring> command = registryText(L"QuietUninstallString");
    ASSERT_TRUE(command.has_value());
    ASSERT_EQ(std::optional<DWORD>(0u), runToEnd(*command, kRunToEndMs));
    const auto gone = [] {
        return !fileExists(installedProgram()) && !fileExists(uninstaller()) && !fileExists(shortcutFile()) &&
               !uninstallKeyExists();
    };
    EXPECT_TRUE(waitUntil(gone, kRunToEndMs))
        << "expected program, uninstaller, shortcut and entry gone; still there: "
        << (fileExists(installedProgram()) ? "program " : "") << (fileExists(uninstaller()) ? "uninstaller " : "")
        << (fileExists(shortcutFile()) ? "shortcut " : "") << (uninstallKeyExists() ? "entry" : "");

    const std::optional<std::string> kept = readFile(backupFile());
    ASSERT_TRUE(kept.has_value()) << "expected the uninstaller to keep " << narrow(backupFile());
    EXPECT_TRUE(*kept == *backup) << "expected the backup's " << backup->size()
                                  << " bytes unchanged, got " << kept->size() << " other bytes";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: installer_test SETUP_EXE PROGRAM_EXE [KEPT_UNINSTALLER]\n");
        return 2;
    }
    release = {buildPathOnWindows(narrow(argv[1])), buildPathOnWindows(narrow(argv[2])),
               argc == 4 ? buildPathOnWindows(narrow(argv[3])) : std::wstring()};
    return RUN_ALL_TESTS();
}
