#include "fake_platform.h"

#include "base/path_parts.h"
#include "hosts/resolver_folder.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace kelvane {

// gtest prints these names when an expectation fails. Each array is indexed by the enumerator's
// value, so its order must follow the enumeration's. An enumerator added there needs a name here
// at the same place, or the lookup reads past the end.
std::ostream& operator<<(std::ostream& out, ResolverFolderCause cause) {
    static const char* const kNames[] = {"sameIdentity", "sameName",   "otherIdentity",   "onlyOneOpens",
                                         "valueMissing", "valueEmpty", "valueTooLong",    "valueUnreadable",
                                         "neitherOpens", "noMemory"};
    return out << kNames[static_cast<int>(cause)];
}

std::ostream& operator<<(std::ostream& out, ResolverFolder outcome) {
    static const char* const kNames[] = {"same", "another", "noValue", "cannotTell"};
    return out << kNames[static_cast<int>(outcome)];
}

namespace {

using Cause = ResolverFolderCause;

// As resolveHostsPath makes it of a system folder with a long name, which has a short one too.
const Path kHostsPath = L"D:\\Windows Server\\System32\\\\drivers\\etc\\hosts";
// kHostsPath keeps the doubled backslash. kHostsFolder spells that folder plainly, and every
// listed spelling opens as it in the fake.
const Path kHostsFolder = L"D:\\Windows Server\\System32\\drivers\\etc";

struct ResolverCase {
    const char* what;
    std::optional<Path> value;  // nothing: no such value
    FileStatus readFailure;     // what reading the value answers, where not ok
    bool valueOpens;            // false: opening the value's folder is denied
    bool hostsFolderOpens;      // false: opening the hosts file's folder is denied
    Cause cause;
    ResolverFolder outcome;
    FileError statusCause;
};

constexpr FileStatus kDenied{FileError::accessDenied, 5};
constexpr FileStatus kNone{};

// A value naming a folder that does not open is onlyOneOpens with notFound and still counts as
// another. A missing value reports notFound, while an empty or overlong one reports no error. A
// read failure of tooLarge counts as too long and notSupported as unreadable.
const ResolverCase kCases[] = {
    // Spellings of the hosts file's folder, each of which the file system opens as that folder.
    {"the folder as its own name", kHostsFolder, kNone, true, true, Cause::sameIdentity, ResolverFolder::same,
     FileError::none},
    {"another case and a trailing backslash", L"d:\\windows server\\SYSTEM32\\Drivers\\ETC\\", kNone, true, true,
     Cause::sameIdentity, ResolverFolder::same, FileError::none},
    {"the \\\\?\\ form", L"\\\\?\\D:\\Windows Server\\System32\\drivers\\etc", kNone, true, true,
     Cause::sameIdentity, ResolverFolder::same, FileError::none},
    {"a short name", L"D:\\WINDOW~1\\System32\\drivers\\etc", kNone, true, true, Cause::sameIdentity,
     ResolverFolder::same, FileError::none},
    // Other folders.
    {"another folder", L"D:\\Elsewhere", kNone, true, true, Cause::otherIdentity, ResolverFolder::another,
     FileError::none},
    {"the hosts file itself", kHostsFolder + L"\\hosts", kNone, true, true, Cause::otherIdentity,
     ResolverFolder::another, FileError::none},
    {"a folder that is not there", L"E:\\nowhere", kNone, true, true, Cause::onlyOneOpens, ResolverFolder::another,
     FileError::notFound},
    // No folder named.
    {"no value", std::nullopt, kNone, true, true, Cause::valueMissing, ResolverFolder::noValue,
     FileError::notFound},
    {"an empty value", Path(), kNone, true, true, Cause::valueEmpty, ResolverFolder::noValue, FileError::none},
    {"a value longer than any path", Path(kLongestPath + 1, L'a'), kNone, true, true, Cause::valueTooLong,
     ResolverFolder::noValue, FileError::none},
    {"a value the platform cannot expand", kHostsFolder, {FileError::tooLarge, 0}, true, true,
     Cause::valueTooLong, ResolverFolder::noValue, FileError::tooLarge},
    {"a value that is no string", kHostsFolder, {FileError::notSupported, 1630}, true, true,
     Cause::valueUnreadable, ResolverFolder::noValue, FileError::notSupported},
    // A folder that cannot be opened: compared by name.
    {"the hosts file's folder denied, the same name in the \\\\?\\ form",
     L"\\\\?\\D:\\Windows Server\\System32\\drivers\\etc", kNone, true, false, Cause::sameName,
     ResolverFolder::same, FileError::accessDenied},
    {"the value's folder denied, the same name with slashes", L"D:/Windows Server/System32/drivers/etc/", kNone,
     false, true, Cause::sameName, ResolverFolder::same, FileError::accessDenied},
    {"the value's folder denied, another name", L"D:\\Guarded", kNone, false, true, Cause::onlyOneOpens,
     ResolverFolder::another, FileError::accessDenied},
    {"both denied, the same name", L"D:\\WINDOWS SERVER\\System32\\drivers\\etc", kNone, false, false,
     Cause::sameName, ResolverFolder::same, FileError::accessDenied},
    {"both denied, a short name", L"D:\\WINDOW~1\\System32\\drivers\\etc", kNone, false, false,
     Cause::neitherOpens, ResolverFolder::cannotTell, FileError::accessDenied},
};

TEST(CheckResolverFolder, ComparesTheValuesFolderWithTheHostsFilesAsTheFileSystemDoes) {
    for (const ResolverCase& c : kCases) {
        fake::FakePlatform platform;
        platform.addFile(kHostsFolder + L"\\hosts", "127.0.0.1 localhost\r\n");
        platform.addFolder(L"D:\\Elsewhere");
        platform.addFolder(L"D:\\Guarded");
        for (const Path& spelling :
             {folderOf(kHostsPath), Path(L"d:\\windows server\\SYSTEM32\\Drivers\\ETC\\"),
              Path(L"\\\\?\\D:\\Windows Server\\System32\\drivers\\etc"),
              Path(L"D:\\WINDOW~1\\System32\\drivers\\etc")}) {
            platform.folderSpellings[spelling] = kHostsFolder;
        }
        platform.resolverFolder = c.value;
        platform.resolverFolderFailure = c.readFailure;
        // Testing c.value keeps the no-value case from dereferencing an empty optional. The hosts
        // side denies the spelling that folderOf gives of kHostsPath.
        if (!c.valueOpens && c.value) platform.unopenable[*c.value] = kDenied;
        if (!c.hostsFolderOpens) platform.unopenable[folderOf(kHostsPath)] = kDenied;

        const ResolverFolderCheck check = checkResolverFolder(kHostsPath);
        EXPECT_EQ(c.cause, check.cause) << c.what;
        EXPECT_EQ(c.outcome, check.outcome()) << c.what;
        EXPECT_EQ(c.statusCause, check.status.cause) << c.what;
        // The folder as the value names it, in full, wherever it names one.
        const Path folder = c.outcome == ResolverFolder::noValue ? Path() : *c.value;
        EXPECT_TRUE(folder == check.folder) << c.what << ": expected the folder as the value names it";
    }
}

}  // namespace
}  // namespace kelvane
