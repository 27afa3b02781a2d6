// Reads the resources back from the built program file, as Explorer, the loader and the shell
// see them: the icon group and its images, the version information, the manifest, and the
// DLLs the file imports.
#include "tests/support/files.h"
#include "tests/support/owned.h"
#include "tests/support/text.h"
#include "tests/support/wine.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kelvane::test::lower;
using kelvane::test::narrow;
using kelvane::test::OwnedModule;

// KELVANE_EXE_PATH is a build-time path, passed through buildPathOnWindows before any Windows call
// uses it.
std::wstring programPath() {
    return kelvane::test::buildPathOnWindows(KELVANE_EXE_PATH);
}

// One resource's bytes, or nothing when the file does not have it.
std::vector<BYTE> resourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
    // FindResourceW takes the name before the type, the reverse of this function's parameters.
    HRSRC info = FindResourceW(module, name, type);
    if (!info) return {};
    HGLOBAL loaded = LoadResource(module, info);
    const auto* data = static_cast<const BYTE*>(LockResource(loaded));
    // A resource that cannot be locked gives the same empty vector as a missing one.
    if (!data) return {};
    return std::vector<BYTE>(data, data + SizeofResource(module, info));
}

#pragma pack(push, 2)
// Packed to 2 bytes so that GroupIconEntry is 14 bytes as stored in the group; natural alignment
// would pad it to 16 and shift every entry after the first.
struct GroupIconHeader {
    WORD reserved;
    WORD type;
    WORD count;
};
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

class ProgramFile : public ::testing::Test {
protected:
    // Loaded once for the whole suite as a data file and image resource, so the program's code is
    // never run.
    static void SetUpTestSuite() {
        module_.reset(LoadLibraryExW(programPath().c_str(), nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    }
    static void TearDownTestSuite() { module_.reset(); }
    void SetUp() override {
        // Checked in each test, so a failed load fails every test with its error code.
        ASSERT_NE(nullptr, module_.get())
            << "cannot load " << std::string(KELVANE_EXE_PATH) << ", error " << GetLastError();
    }
    static OwnedModule module_;
};
OwnedModule ProgramFile::module_;

// "size/bpp" as the image data itself says: a DIB (colour and mask, so twice as high) or a PNG.
std::string imageHeader(const std::vector<BYTE>& image) {
    static const BYTE png[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A PNG needs 26 bytes: the 8-byte signature, then IHDR with big-endian width at 16, height at
    // 20, bit depth at 24 and colour type at 25.
    if (image.size() >= 26 && std::memcmp(image.data(), png, 8) == 0) {
        auto big = [&](size_t at) {
            return (image[at] << 24) | (image[at + 1] << 16) | (image[at + 2] << 8) | image[at + 3];
        };
        if (big(16) != big(20)) return "not square";
        // Colour type 6 counts four channels, others one: depth 8 with type 6 at width 256 gives
        // "256/32".
        return std::to_string(big(16)) + "/" + std::to_string(image[24] * (image[25] == 6 ? 4 : 1));
    }
    BITMAPINFOHEADER dib{};
    if (image.size() < sizeof dib) return "too short";
    std::memcpy(&dib, image.data(), sizeof dib);
    // An icon DIB's height covers the colour rows and the mask rows, so a 32-pixel image has
    // biHeight 64.
    if (dib.biSize < sizeof dib || dib.biHeight != 2 * dib.biWidth) return "not a square icon DIB";
    return std::to_string(dib.biWidth) + "/" + std::to_string(dib.biBitCount);
}

// "size/bpp" of each image, in ascending order, so that a mismatch shows the whole list.
std::string imageList(std::vector<std::pair<int, int>> images) {
    // Sorting by size then bits per pixel makes the comparison independent of the order of the
    // group's entries.
    std::sort(images.begin(), images.end());
    std::string list;
    for (const auto& image : images) {
        list += std::to_string(image.first) + "/" + std::to_string(image.second) + " ";
    }
    return list;
}

TEST_F(ProgramFile, IconGroupHoldsTheTwelveImagesAndEachDecodes) {
    const std::vector<BYTE> group = resourceBytes(module_.get(), RT_GROUP_ICON, L"DEFAULT_ICON");
    ASSERT_GE(group.size(), sizeof(GroupIconHeader)) << "no icon group DEFAULT_ICON";
    GroupIconHeader header;
    std::memcpy(&header, group.data(), sizeof header);
    EXPECT_EQ(1, header.type);
    // The group must be exactly the header and count entries, with nothing after them.
    ASSERT_EQ(group.size(), sizeof header + header.count * sizeof(GroupIconEntry));

    std::vector<std::pair<int, int>> found;
    for (WORD i = 0; i < header.count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + sizeof header + i * sizeof entry, sizeof entry);
        const int size = entry.width == 0 ? 256 : entry.width;  // 256 is stored as 0
        EXPECT_EQ(entry.width, entry.height) << "entry " << i;
        EXPECT_EQ(1, entry.planes) << "entry " << i;
        found.push_back({size, entry.bitCount});

        // Each entry's id names an RT_ICON resource whose length must equal the entry's
        // bytesInRes.
        std::vector<BYTE> image = resourceBytes(module_.get(), RT_ICON, MAKEINTRESOURCEW(entry.id));
        ASSERT_EQ(entry.bytesInRes, image.size()) << "image " << entry.id;
        EXPECT_EQ(std::to_string(size) + "/" + std::to_string(entry.bitCount), imageHeader(image))
            << "the image data does not match its directory entry";
        // TRUE asks for an icon, not a cursor, and 0x00030000 is the format version this API
        // requires.
        HICON icon = CreateIconFromResourceEx(image.data(), static_cast<DWORD>(image.size()), TRUE,
                                              0x00030000, size, size, LR_DEFAULTCOLOR);
        ASSERT_NE(nullptr, icon) << size << " px at " << entry.bitCount << " bpp does not decode";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP colour{};
        // A monochrome icon has no colour bitmap; its mask holds both halves, so its height is
        // twice the size.
        GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof colour, &colour);
        EXPECT_EQ(size, colour.bmWidth) << entry.bitCount << " bpp";
        EXPECT_EQ(info.hbmColor ? size : 2 * size, colour.bmHeight) << entry.bitCount << " bpp";
        // GetIconInfo hands back bitmaps that the caller must delete.
        if (info.hbmColor) DeleteObject(info.hbmColor);
        if (info.hbmMask) DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }

    const std::vector<std::pair<int, int>> expected = {
        {256, 8}, {48, 8}, {32, 8}, {16, 8}, {256, 32}, {128, 32},
        {96, 32}, {72, 32}, {64, 32}, {48, 32}, {32, 32}, {16, 32}};
    EXPECT_EQ(imageList(expected), imageList(found));
}

TEST_F(ProgramFile, IconLoadsAtTheWindowsSizes) {
    for (int size : {16, 32}) {
        // Each of the two sizes must load from the group at exactly that width.
        HANDLE icon = LoadImageW(module_.get(), L"DEFAULT_ICON", IMAGE_ICON, size, size, 0);
        ASSERT_NE(nullptr, icon) << size << " px";
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(static_cast<HICON>(icon), &info));
        BITMAP colour{};
        GetObjectW(info.hbmColor, sizeof colour, &colour);
        EXPECT_EQ(size, colour.bmWidth);
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(static_cast<HICON>(icon));
    }
}

std::wstring versionString(const std::vector<BYTE>& block, const std::wstring& name) {
    void* value = nullptr;
    UINT length = 0;
    // The block's key 080404B0 is language 0x0804 with code page 0x04B0, which is 1200, the pair
    // the Translation check below expects.
    const std::wstring path = L"\\StringFileInfo\\080404B0\\" + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || !value) return L"<none>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(ProgramVersion, FixedPartStringsAndTranslation) {
    const std::wstring path = programPath();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    ASSERT_NE(0u, size) << "no version information, error " << GetLastError();
    std::vector<BYTE> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, block.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(0xFEEF04BDu, fixed->dwSignature);
    EXPECT_EQ(0x00010000u, fixed->dwFileVersionMS);
    EXPECT_EQ(0u, fixed->dwFileVersionLS);
    EXPECT_EQ(0x00010000u, fixed->dwProductVersionMS);
    EXPECT_EQ(0u, fixed->dwProductVersionLS);
    EXPECT_EQ(static_cast<DWORD>(VFT_APP), fixed->dwFileType);
    // Only the low word is compared, leaving the high word free to name the base system.
    EXPECT_EQ(static_cast<DWORD>(VOS__WINDOWS32), fixed->dwFileOS & 0xFFFFu)
        << std::hex << fixed->dwFileOS;

    const struct {
        const wchar_t* name;
        const char* value;
    } strings[] = {{L"FileVersion", "1.0.0.0"},
                   {L"ProductVersion", "1.0.0.0"},
                   {L"FileDescription", "Kelvane"},
                   {L"ProductName", "Kelvane"},
                   {L"Comments", "Kelvane"}};
    for (const auto& s : strings) {
        EXPECT_EQ(s.value, narrow(versionString(block, s.name))) << narrow(s.name);
    }

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // Four bytes hold one pair of WORDs: the language, then the code page.
    ASSERT_EQ(4u, length) << "one language and code page pair";
    EXPECT_EQ(0x0804, translation[0]);
    EXPECT_EQ(1200, translation[1]);
}

// The attribute name="value" of one start tag, or "<none>".
std::string attribute(const std::string& tag, const std::string& name) {
    // The leading space keeps a name from matching the end of a longer one; a value with no
    // closing quote runs to the end of the tag.
    const std::string key = " " + name + "=\"";
    const size_t at = tag.find(key);
    if (at == std::string::npos) return "<none>";
    const size_t start = at + key.size();
    return tag.substr(start, tag.find('"', start) - start);
}

// The first start tag <element ...> whose text contains the marker, or "".
std::string startTag(const std::string& xml, const std::string& element,
                     const std::string& marker) {
    // Tries each start tag of the element in turn, up to its '>', and keeps the first one holding
    // the marker, so one of several assemblyIdentity tags can be picked out.
    for (size_t at = xml.find("<" + element); at != std::string::npos;
         at = xml.find("<" + element, at + 1)) {
        const std::string tag = xml.substr(at, xml.find('>', at) - at + 1);
        if (tag.find(marker) != std::string::npos) return tag;
    }
    return "";
}

TEST_F(ProgramFile, ManifestAsksForAdministratorAndCommonControlsSix) {
    const std::vector<BYTE> bytes = resourceBytes(module_.get(), RT_MANIFEST, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(bytes.empty()) << "no manifest with id 1";
    const std::string xml(bytes.begin(), bytes.end());

    const std::string level = startTag(xml, "requestedExecutionLevel", "level=");
    EXPECT_EQ("requireAdministrator", attribute(level, "level")) << level;
    EXPECT_EQ("false", attribute(level, "uiAccess")) << level;

    const std::string controls =
        startTag(xml, "assemblyIdentity", "\"Microsoft.Windows.Common-Controls\"");
    ASSERT_FALSE(controls.empty()) << "no dependency on the common controls";
    EXPECT_NE(std::string::npos, xml.find("<dependentAssembly>")) << xml;
    EXPECT_EQ("win32", attribute(controls, "type"));
    EXPECT_EQ("6.0.0.0", attribute(controls, "version"));
    // The program is 32-bit; a 64-bit test build names its own architecture.
    EXPECT_EQ(sizeof(void*) == 8 ? "amd64" : "x86", attribute(controls, "processorArchitecture"));
    EXPECT_EQ("6595b64144ccf1df", attribute(controls, "publicKeyToken"));
    EXPECT_EQ("*", attribute(controls, "language"));

    // Searched in lower case, so any spelling of a dpiAware or dpiAwareness entry fails the test.
    EXPECT_EQ(std::string::npos, lower(xml).find("dpiaware")) << "the manifest has a DPI entry";
}

// The names of the DLLs in the import directory of a PE file, 32- or 64-bit, lower case.
std::vector<std::string> importedDlls(const std::string& file) {
    auto read = [&](size_t offset, void* out, size_t size) {
        // Every read is bounds-checked, so a short or damaged file yields an empty list rather
        // than reading past the buffer.
        if (offset + size > file.size()) return false;
        std::memcpy(out, file.data() + offset, size);
        return true;
    };
    IMAGE_DOS_HEADER dos{};
    DWORD signature = 0;
    IMAGE_FILE_HEADER header{};
    if (!read(0, &dos, sizeof dos) || dos.e_magic != IMAGE_DOS_SIGNATURE) return {};
    if (!read(dos.e_lfanew, &signature, sizeof signature) || signature != IMAGE_NT_SIGNATURE) return {};
    // The optional header follows the 4-byte signature and the file header.
    const size_t optional = dos.e_lfanew + sizeof signature + sizeof header;
    if (!read(dos.e_lfanew + sizeof signature, &header, sizeof header)) return {};
    // The two optional headers differ in size before their data directories.
    WORD magic = 0;
    if (!read(optional, &magic, sizeof magic)) return {};
    const size_t directories =
        optional + (magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC
                        ? offsetof(IMAGE_OPTIONAL_HEADER64, DataDirectory)
                        : offsetof(IMAGE_OPTIONAL_HEADER32, DataDirectory));
    IMAGE_DATA_DIRECTORY directory[IMAGE_NUMBEROF_DIRECTORY_ENTRIES]{};
    if (!read(directories, directory, sizeof directory)) return {};
    std::vector<IMAGE_SECTION_HEADER> sections(header.NumberOfSections);
    // The section table starts SizeOfOptionalHeader bytes after the optional header, not after the
    // structure's compiled size.
    const size_t sectionTable = optional + header.SizeOfOptionalHeader;
    if (!read(sectionTable, sections.data(), sections.size() * sizeof(IMAGE_SECTION_HEADER)))
        return {};
    // Maps an RVA through the section that contains it; an RVA in no section maps to the file's
    // end, where the next read fails and ends the loop.
    auto fileOffset = [&](DWORD rva) -> size_t {
        for (const auto& s : sections) {
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.Misc.VirtualSize) {
                return rva - s.VirtualAddress + s.PointerToRawData;
            }
        }
        return file.size();
    };

    std::vector<std::string> names;
    const DWORD importRva = directory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
    // The descriptor array ends with an entry whose Name is 0.
    for (size_t at = fileOffset(importRva);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR entry{};
        if (!read(at, &entry, sizeof entry) || entry.Name == 0) break;
        const size_t name = fileOffset(entry.Name);
        if (name >= file.size()) break;
        const char* start = file.data() + name;
        // Each name runs to its NUL or to the end of the file, whichever comes first.
        names.push_back(lower(std::string(start, std::find(start, file.data() + file.size(), '\0'))));
    }
    if (directory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT].VirtualAddress != 0) {
        // Delay-loaded DLLs are not named, only flagged; the marker is not in kSystemImports, so
        // any delay import fails the test.
        names.push_back("<delay-load imports>");
    }
    return names;
}

// Every DLL the program imports, each one that Windows finds in its system folder before it
// could look beside the program, where anybody may have put a file of the name (the program
// runs elevated): a KnownDLL, mapped from the system's own section, or comctl32.dll, the
// version 6.0 assembly the manifest names, taken from the side-by-side store. A DLL that is
// neither (version.dll, uxtheme.dll, ...) must be loaded at run time by its full path instead.
const std::set<std::string> kSystemImports = {
    "advapi32.dll", "comctl32.dll", "gdi32.dll", "kernel32.dll", "msvcrt.dll",
    "ole32.dll",    "oleaut32.dll", "shell32.dll", "user32.dll",
};

TEST(ProgramImports, ExactlyTheDllsWindowsTakesFromItsSystemFolder) {
    const std::optional<std::string> file = kelvane::test::readFile(programPath());
    ASSERT_TRUE(file) << "cannot read " << std::string(KELVANE_EXE_PATH);

    const std::vector<std::string> dlls = importedDlls(*file);
    ASSERT_FALSE(dlls.empty()) << "no import directory found";
    // A set drops a DLL that is listed twice, so each one is reported once.
    const std::set<std::string> imported(dlls.begin(), dlls.end());
    for (const std::string& dll : imported) {
        EXPECT_TRUE(kSystemImports.count(dll))
            << dll << " is imported: Windows would look for it beside the program first";
    }
    for (const std::string& dll : kSystemImports) {
        EXPECT_TRUE(imported.count(dll)) << dll << " is no longer imported: take it off the list";
    }
}

}  // namespace
