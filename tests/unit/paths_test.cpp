/*
 * Tests the path helpers against a fake platform: splitting a path at its last backslash, building
 * the hosts path from the system folder, and finding the program's folder from its module file
 * name. Each case makes its own FakePlatform and sets only the answers it needs before the code
 * under test asks for them.
 */
#include "fake_platform.h"

#include "base/path_parts.h"
#include "hosts/hosts_store.h"

#include <gtest/gtest.h>

#include <string>

namespace kelvane {
namespace {

// The folder with and without its separator, and the name in it, as the journal, the temporary
// files and the program's folder are found.
TEST(PathParts, SplitAtTheLastBackslash) {
    struct Case {
        Path path;
        Path folderPrefix;
        Path folder;
        Path leaf;
    };
    // Only the last backslash splits, so the doubled one inside the first path stays in its prefix
    // and folder. Without a backslash, the prefix and folder are empty and the leaf is the whole
    // path. A trailing backslash leaves an empty leaf.
    const Case cases[] = {
        {L"C:\\windows\\system32\\\\drivers\\etc\\hosts", L"C:\\windows\\system32\\\\drivers\\etc\\",
         L"C:\\windows\\system32\\\\drivers\\etc", L"hosts"},
        {L"D:\\kelvane.exe", L"D:\\", L"D:", L"kelvane.exe"},
        {L"\\\\?\\C:\\\u4E2D\\hosts", L"\\\\?\\C:\\\u4E2D\\", L"\\\\?\\C:\\\u4E2D", L"hosts"},
        {L"C:\\etc\\", L"C:\\etc\\", L"C:\\etc", L""},
        {L"hosts", L"", L"", L"hosts"},
        {L"", L"", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.folderPrefix, folderPrefixOf(c.path));
        EXPECT_EQ(c.folder, folderOf(c.path));
        EXPECT_EQ(c.leaf, leafOf(c.path));
    }
}

struct SystemDirectoryCase {
    const char* what;
    std::optional<Path> answer;
    Path expected;
};

TEST(ResolveHostsPath, KeepsTheDoubledBackslash) {
    const SystemDirectoryCase cases[] = {
        {"plain folder", Path(L"D:\\Windows\\system32"), L"D:\\Windows\\system32\\\\drivers\\etc\\hosts"},
        {"already ending in a backslash", Path(L"D:\\"), L"D:\\\\drivers\\etc\\hosts"},
        {"no system directory", std::nullopt, L"\\drivers\\etc\\hosts"},
        {"an empty answer", Path(), L"\\drivers\\etc\\hosts"},
    };
    for (const SystemDirectoryCase& c : cases) {
        fake::FakePlatform platform;
        platform.systemDirectory = c.answer;
        EXPECT_EQ(c.expected, resolveHostsPath()) << c.what;
    }
}

TEST(SystemDirectory, AddsOneTrailingBackslashOnlyWhenMissing) {
    fake::FakePlatform platform;
    platform.systemDirectory = L"C:\\windows\\system32";
    EXPECT_EQ(Path(L"C:\\windows\\system32\\"), systemDirectory());
    platform.systemDirectory = L"C:\\";
    EXPECT_EQ(Path(L"C:\\"), systemDirectory());
    platform.systemDirectory = std::nullopt;
    EXPECT_EQ(std::nullopt, systemDirectory());
}

struct ProgramCase {
    const char* what;
    std::optional<Path> moduleFileName;
    std::optional<Path> directory;
    std::optional<Path> currentDirectory;
    Path backup;
};

TEST(FixProgramDirectory, TakesEverythingBeforeTheLastBackslash) {
    // Over 300 characters long and ending in other scripts, so the split must work by the last
    // backslash's position whatever the length or characters.
    const Path deep = L"C:\\" + std::wstring(300, L'd') + L"\\\uD55C\uAD6D\u4E2D\u6587";
    // For a drive root, the program's folder is D: but the current folder is set to D:\, because a
    // bare drive names that drive's current folder rather than its root. With no backslash or no
    // name, there is no folder and no current folder is set, and the backup path is only
    // \Host_Bak.
    const ProgramCase cases[] = {
        {"a folder", Path(L"D:\\Tools\\kelvane.exe"), Path(L"D:\\Tools"), Path(L"D:\\Tools"),
         L"D:\\Tools\\Host_Bak"},
        {"a drive root", Path(L"D:\\kelvane.exe"), Path(L"D:"), Path(L"D:\\"), L"D:\\Host_Bak"},
        {"a long folder in other scripts", deep + L"\\kelvane.exe", deep, deep,
         deep + L"\\Host_Bak"},
        {"no backslash", Path(L"kelvane.exe"), std::nullopt, std::nullopt, L"\\Host_Bak"},
        {"no file name", std::nullopt, std::nullopt, std::nullopt, L"\\Host_Bak"},
    };
    for (const ProgramCase& c : cases) {
        fake::FakePlatform platform;
        platform.moduleFileName = c.moduleFileName;
        fixProgramDirectory();
        EXPECT_EQ(c.directory, programDirectory()) << c.what;
        EXPECT_EQ(c.currentDirectory, platform.currentDirectory) << c.what;
        EXPECT_EQ(c.backup, resolveBackupPath()) << c.what;
    }
}

}  // namespace
}  // namespace kelvane
