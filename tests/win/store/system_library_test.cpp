// The system folder and the libraries loaded from it, against what the platform itself says.
#include "win32/system_library.h"

#include "tests/support/files.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace kelvane {
namespace {

using test::lower;
using test::narrow;

// What GetSystemDirectoryW writes into a buffer far larger than any folder name.
std::wstring platformSystemFolder() {
    std::wstring folder(32768, L'\0');
    // GetSystemDirectoryW returns the number of characters it wrote, not counting the terminator,
    // so the resize cuts off the unused zeros. If the call fails it returns 0 and the string is
    // left empty, which the first test asserts against.
    folder.resize(GetSystemDirectoryW(&folder[0], static_cast<UINT>(folder.size())));
    return folder;
}

// The full path of a loaded module as the platform records it. GetModuleFileNameW returns the
// count of characters copied, so the string is cut to that length, and a null module gives this
// program's own file.
std::wstring moduleFile(HMODULE module) {
    std::wstring name(32768, L'\0');
    name.resize(GetModuleFileNameW(module, &name[0], static_cast<DWORD>(name.size())));
    return name;
}

// The folder that systemFolder reports must match the platform's text exactly, must not carry the
// zero padding of a fixed buffer, and must name a directory that exists.
TEST(SystemLibrary, TheSystemFolderIsThePlatformsWhole) {
    const SystemFolder folder = systemFolder();
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), folder.error);
    ASSERT_FALSE(platformSystemFolder().empty());
    EXPECT_EQ(narrow(platformSystemFolder()), narrow(folder.path));
    EXPECT_EQ(std::wstring::npos, folder.path.find(L'\0')) << "the terminator came with it";
    const DWORD attributes = GetFileAttributesW(folder.path.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        << narrow(folder.path) << " is no folder";
}

TEST(SystemLibrary, ALibraryAndItsFunctionComeFromTheSystemFolder) {
    const SystemLibrary dnsapi = loadSystemLibrary(L"dnsapi.dll");
    ASSERT_NE(nullptr, dnsapi.module) << "error " << dnsapi.error;
    EXPECT_EQ(static_cast<DWORD>(ERROR_SUCCESS), dnsapi.error);
    // Both paths are lowercased because file names on this platform ignore case. A match shows
    // that the module was loaded from the system folder and not from somewhere else on the search
    // path.
    EXPECT_EQ(narrow(lower(platformSystemFolder() + L"\\dnsapi.dll")),
              narrow(lower(moduleFile(dnsapi.module))));
    using Flush = BOOL(WINAPI*)();
    // A real export resolves to a non-null pointer and an unknown name resolves to null, so
    // libraryFunction reports a missing export as null.
    EXPECT_NE(nullptr, libraryFunction<Flush>(dnsapi.module, "DnsFlushResolverCache"));
    EXPECT_EQ(nullptr, libraryFunction<Flush>(dnsapi.module, "KelvaneNoSuchFunction"));
}

// A file of a library's name beside the program, where a plain search would find it first.
TEST(SystemLibrary, AFileBesideTheProgramIsNeverLoaded) {
    // The unique name keeps runs apart. CopyFileW with TRUE fails if the file already exists, so
    // the assertion stops before any older file is reused.
    const std::wstring name = test::uniqueName(L"kelvane-planted") + L".dll";
    const std::wstring planted = test::thisProgramsFolder() + L"\\" + name;
    ASSERT_TRUE(CopyFileW(moduleFile(nullptr).c_str(), planted.c_str(), TRUE));
    // Loading as a data file through the ordinary search first shows that the planted copy can be
    // reached. Without that, the refusal below would prove nothing.
    const HMODULE found = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_NE(nullptr, found) << "a plain search does not find the planted file";
    if (found) FreeLibrary(found);

    // With no library of that name in the system folder, loadSystemLibrary gives a null module and
    // ERROR_MOD_NOT_FOUND, even though a plain search would find the file beside the program.
    const SystemLibrary library = loadSystemLibrary(name.c_str());
    EXPECT_EQ(nullptr, library.module);
    EXPECT_EQ(static_cast<DWORD>(ERROR_MOD_NOT_FOUND), library.error);
    EXPECT_TRUE(DeleteFileW(planted.c_str()));
}

}  // namespace
}  // namespace kelvane
