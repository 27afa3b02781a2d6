#include "base/path_parts.h"
#include "hosts/hosts_store.h"
#include "hosts/platform.h"
#include "hosts/save_journal.h"
#include "hosts/settle_journal.h"
#include "win32/system_library.h"
#include "tests/file_status_print.h"
#include "tests/support/file_hold.h"
#include "tests/support/files.h"
#include "tests/support/links.h"
#include "tests/support/owned.h"
#include "tests/support/process.h"
#include "tests/support/small_disk.h"
#include "tests/support/stopwatch.h"
#include "tests/support/text.h"
#include "tests/support/wine.h"

#include "expected_layout.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace std::string_literals;
using namespace kelvane::test;
using e2e::kBackupName;
using e2e::kHeldFileAnswerMs;
using e2e::kHeldFileLeastWaitMs;
using e2e::kHostsFileInSystemFolder;
using e2e::kSaveJournalName;
using e2e::kSaveTempPrefix;
using Names = std::vector<std::wstring>;

const std::string kOld = "127.0.0.1\tlocalhost\r\n\0old"s;

std::string everyByteValue() {
    std::string bytes;
    for (int round = 0; round < 2; ++round) {
        for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

// Another program's hold on the file, taken by a thread of this process (the platform checks
// sharing per handle): shared with nobody, or with readers only, until it is released or
// releaseAfterMs have passed.
FileHold holdFile(const Path& path, bool exclusive, DWORD releaseAfterMs = INFINITE) {
    return FileHold(path, exclusive ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ,
                    exclusive ? 0 : FILE_SHARE_READ, releaseAfterMs);
}

class StoreFiles : public ::testing::Test {
protected:
    void SetUp() override {
        hosts = folder / L"hosts";
        ASSERT_TRUE(writeFile(hosts, kOld));
    }

    // A save that must fail and leave the hosts file and its folder exactly as they were.
    void expectRefused(std::string_view data, FileError cause, const char* what) {
        EXPECT_EQ(cause, writeFileBytes(hosts, data).status.cause) << what;
        EXPECT_EQ(kOld, readFile(hosts)) << what;
        EXPECT_EQ(Names{L"hosts"}, listFolder(folder.path())) << what;
    }

    TempFolder folder{L"kelvane-store"};
    Path hosts;
};

TEST_F(StoreFiles, EveryByteValueSurvivesWriteThenRead) {
    const std::string bytes = everyByteValue();
    const Path fresh = folder / L"fresh";
    EXPECT_EQ(FileStatus(), writeFileBytes(fresh, bytes).status);
    EXPECT_EQ(bytes, readFile(fresh));
    EXPECT_EQ(bytes, readFileBytes(fresh).bytes);

    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, bytes).status);
    EXPECT_EQ(bytes, readFile(hosts));
    EXPECT_EQ((Names{L"fresh", L"hosts"}), listFolder(folder.path()));
}

TEST_F(StoreFiles, TheEmptyByteStringGivesAZeroByteFile) {
    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, emptyByteString()).status);
    EXPECT_EQ(""s, readFile(hosts));
    const FileBytes read = readFileBytes(hosts);
    EXPECT_EQ(FileStatus(), read.status);
    EXPECT_EQ(""s, read.bytes);
}

TEST_F(StoreFiles, MissingEmptyAndFolderReadsGiveNoBytesAndTheirCause) {
    ASSERT_TRUE(writeFile(folder / L"empty", ""));
    const FileBytes missing = readFileBytes(folder / L"missing");
    EXPECT_EQ((FileStatus{FileError::notFound, ERROR_FILE_NOT_FOUND}), missing.status);
    EXPECT_EQ(""s, missing.bytes);
    const FileBytes missingFolder = readFileBytes(folder / L"missing\\hosts");
    EXPECT_EQ((FileStatus{FileError::notFound, ERROR_PATH_NOT_FOUND}), missingFolder.status);
    const FileBytes empty = readFileBytes(folder / L"empty");
    EXPECT_EQ(FileStatus(), empty.status);
    EXPECT_EQ(""s, empty.bytes);
    // Windows refuses to open a folder as a file; the answer is access denied, after the waits.
    const FileBytes aFolder = readFileBytes(folder.path());
    EXPECT_FALSE(aFolder.status.ok());
    EXPECT_EQ(""s, aFolder.bytes);
}

TEST_F(StoreFiles, AMissingFolderGivesZeroAndCreatesNothing) {
    EXPECT_EQ(FileError::notFound, writeFileBytes(folder / L"missing\\hosts", "x").status.cause);
    EXPECT_EQ(Names{L"hosts"}, listFolder(folder.path()));
}

TEST_F(StoreFiles, AReadOnlyFileIsRefused) {
    ASSERT_TRUE(SetFileAttributesW(hosts.c_str(), FILE_ATTRIBUTE_READONLY));
    expectRefused("new", FileError::readOnly, "read-only");
    EXPECT_TRUE(GetFileAttributesW(hosts.c_str()) & FILE_ATTRIBUTE_READONLY);
}

TEST_F(StoreFiles, SavingKeepsTheFilesAttributes) {
    const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(hosts.c_str(), kept));
    ASSERT_EQ(kept, GetFileAttributesW(hosts.c_str()));
    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, "new").status);
    EXPECT_EQ("new"s, readFile(hosts));
    EXPECT_EQ(kept, GetFileAttributesW(hosts.c_str()) & (kept | FILE_ATTRIBUTE_READONLY));
}

TEST_F(StoreFiles, AFileHeldWithoutSharingThroughoutIsLeftAloneWithinTheBound) {
    {
        const FileHold held = holdFile(hosts, true);
        ASSERT_TRUE(held.began());
        const double start = nowMs();
        EXPECT_EQ((FileStatus{FileError::held, ERROR_SHARING_VIOLATION}), writeFileBytes(hosts, "new").status);
        const double took = nowMs() - start;
        EXPECT_LT(took, kHeldFileAnswerMs)
            << "expected the answer within " << kHeldFileAnswerMs << " ms, got it after " << took << " ms";
        EXPECT_GE(took, kHeldFileLeastWaitMs)
            << "expected the hold to be waited on, gave up after " << took << " ms";
        const double readStart = nowMs();
        const FileBytes read = readFileBytes(hosts);
        const double readTook = nowMs() - readStart;
        EXPECT_EQ((FileStatus{FileError::held, ERROR_SHARING_VIOLATION}), read.status);
        EXPECT_EQ(""s, read.bytes);
        EXPECT_LT(readTook, kHeldFileAnswerMs) << "expected the answer within " << kHeldFileAnswerMs
                                               << " ms, got it after " << readTook << " ms";
        EXPECT_GE(readTook, kHeldFileLeastWaitMs)
            << "expected the hold to be waited on, gave up after " << readTook << " ms";
    }
    EXPECT_EQ(kOld, readFile(hosts));
    EXPECT_EQ(Names{L"hosts"}, listFolder(folder.path()));
}

// A scanner or indexer opening the file right after a change holds it for a moment.
TEST_F(StoreFiles, AShortHoldByAnotherProgramIsWaitedOut) {
    for (DWORD holdMs : {150u, 400u, 800u}) {
        for (bool exclusive : {true, false}) {
            ASSERT_TRUE(writeFile(hosts, kOld));
            const FileHold held = holdFile(hosts, exclusive, holdMs);
            ASSERT_TRUE(held.began());
            const std::string what = std::to_string(holdMs) + " ms, " + (exclusive ? "exclusive" : "reading");
            EXPECT_EQ(FileStatus(), writeFileBytes(hosts, "new bytes").status) << what;
            EXPECT_EQ("new bytes"s, readFile(hosts)) << what;
            EXPECT_EQ(Names{L"hosts"}, listFolder(folder.path())) << what;
        }
    }
}

// The platform's own calls, for tables that swap or watch single ones.
const PlatformCalls& real() {
    return nativePlatformCalls();
}

// The links the tests make are the names "hosts" in their folders "kelvane-links-...".
bool leafIsLink(const Path& path) {
    return leafOf(path) == L"hosts" && path.find(L"kelvane-links-") != Path::npos &&
           path.find(L"\\synced\\") == Path::npos;
}

// A security descriptor's owner and DACL in SDDL.
std::wstring sddlOf(PSECURITY_DESCRIPTOR descriptor) {
    OwnedLocal<LPWSTR> text;
    if (!ConvertSecurityDescriptorToStringSecurityDescriptorW(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
            text.put(), nullptr)) {
        return L"<unconvertible>";
    }
    return text.get();
}

// The file's security descriptor in SDDL, owner and DACL, as the platform reports it.
std::wstring securityOf(const Path& path) {
    OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, nullptr, nullptr, descriptor.put()) != ERROR_SUCCESS) {
        return L"<unreadable>";
    }
    return sddlOf(descriptor.get());
}

// Full control for SYSTEM and the administrators, nothing for anybody else, nothing inherited:
// unlike what a new file in the folder gets. false when the platform refuses it.
bool protectForAdministrators(const Path& path) {
    OwnedLocal<PSECURITY_DESCRIPTOR> descriptor;
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    Path name = path;  // the call takes a non-const string
    return ConvertStringSecurityDescriptorToSecurityDescriptorW(
               L"D:P(A;;FA;;;SY)(A;;FA;;;BA)", SDDL_REVISION_1, descriptor.put(), nullptr) &&
           GetSecurityDescriptorDacl(descriptor.get(), &present, &dacl, &defaulted) &&
           SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                 nullptr, nullptr, dacl, nullptr) == ERROR_SUCCESS;
}

// What the real calls did with security during a save, seen from the platform table.
struct SecurityWatch {
    std::map<Path, ByteString> read;  // what the real fileSecurity gave for each file
    struct Put {
        ByteString descriptor;
        unsigned parts;
    };
    std::map<Path, Put> put;  // what the real setFileSecurity last put on each file
    Path renamed;             // the file the real rename moved into place
    std::wstring atRename;    // its owner and DACL, read with the real calls just before
};
SecurityWatch* gWatch;

// The security copy's own path through the real calls, checked where the platform keeps no
// security of a file's own as well (Wine here, which reports the same owner and DACL for every
// file: the outcome, below, cannot be seen there). The file that takes the hosts file's place
// must have been given, before the rename and with the real call, the very descriptor the real
// call read from the hosts file, owner and DACL; and what the test itself reads of the old
// file, it must read of that file at the rename.
TEST_F(StoreFiles, TheOldFilesSecurityGoesOnTheFileThatTakesItsPlace) {
    ASSERT_TRUE(protectForAdministrators(hosts));
    const std::wstring before = securityOf(hosts);
    SecurityWatch watch;
    gWatch = &watch;
    PlatformCalls watching = real();
    watching.fileSecurity = [](const Path& path, ByteString& descriptor) {
        const FileStatus status = real().fileSecurity(path, descriptor);
        if (status.ok()) gWatch->read[path] = descriptor;
        return status;
    };
    watching.setFileSecurity = [](const Path& path, const ByteString& descriptor, unsigned parts) {
        const FileStatus status = real().setFileSecurity(path, descriptor, parts);
        if (status.ok()) gWatch->put[path] = {descriptor, parts};
        return status;
    };
    watching.renameFile = [](const Path& from, const Path& to, bool replace) {
        gWatch->renamed = from;
        gWatch->atRename = securityOf(from);
        return real().renameFile(from, to, replace);
    };
    {
        ScopedPlatformCalls inForce(watching);
        ASSERT_EQ(FileStatus(), writeFileBytes(hosts, {"new"}).status);
    }
    ASSERT_EQ("new"s, readFile(hosts));

    // The store reads it by the file's final path, a form of its own.
    const auto read = std::find_if(watch.read.begin(), watch.read.end(),
                                   [&](const auto& entry) { return sameFile(entry.first, hosts); });
    ASSERT_NE(watch.read.end(), read) << "the hosts file's security was not read";
    ASSERT_FALSE(watch.renamed.empty()) << "nothing was renamed into place";
    const auto put = watch.put.find(watch.renamed);
    ASSERT_NE(watch.put.end(), put)
        << "no security was put on " << narrow(watch.renamed) << " before it took the place";
    EXPECT_TRUE(put->second.descriptor == read->second)
        << "another descriptor than the hosts file's was put on the file that took its place";
    EXPECT_EQ(static_cast<unsigned>(securityOwner | securityDacl), put->second.parts)
        << "expected the owner and the DACL put on it";
    EXPECT_EQ(before, watch.atRename) << "expected " << narrow(before) << ", got "
                                      << narrow(watch.atRename);
}

// The outcome: the saved file has the old file's owner and DACL. Where the platform keeps no
// DACL of a file's own, this skips, and CTest reports it as not run.
TEST_F(StoreFiles, SavingKeepsTheFilesSecurity) {
    ASSERT_TRUE(protectForAdministrators(hosts));
    const std::wstring before = securityOf(hosts);
    ASSERT_TRUE(writeFile(folder / L"fresh", "x"));
    const std::wstring fresh = securityOf(folder / L"fresh");
    ASSERT_TRUE(DeleteFileW((folder / L"fresh").c_str()));
    if (fresh == before) {
        // Wine, as root on this file system, keeps no DACL: it reports one made from the Unix
        // mode, the same for every file, and setting one changes that mode at most.
        GTEST_SKIP() << "the platform keeps no DACL of a file's own here: " << narrow(before);
    }

    ASSERT_EQ(FileStatus(), writeFileBytes(hosts, "new").status);
    EXPECT_EQ("new"s, readFile(hosts));
    const std::wstring after = securityOf(hosts);
    EXPECT_EQ(before, after) << "expected " << narrow(before) << ", got " << narrow(after);
}

TEST_F(StoreFiles, RemovesItsOwnLeftoversButNoOtherFile) {
    // Names of Save's own form, and one that only begins like them.
    const std::wstring notes = kSaveTempPrefix + std::wstring(L"notes.txt");
    const std::wstring cutShort = kSaveTempPrefix + std::wstring(L"77-1.tmp");
    const std::wstring underWay = kSaveTempPrefix + std::wstring(L"78-2.tmp");
    const Names others = {L"hosts.bak", notes, L"lmhosts.sam"};
    for (const std::wstring& name : others) ASSERT_TRUE(writeFile(folder / name, "theirs"));
    ASSERT_TRUE(writeFile(folder / cutShort, "half a save"));
    ASSERT_TRUE(writeFile(folder / underWay, "a save under way"));
    const FileHold inUse = holdFile(folder / underWay, true);
    ASSERT_TRUE(inUse.began());

    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, "new").status);
    const Names expected = {L"hosts", L"hosts.bak", underWay, notes, L"lmhosts.sam"};
    EXPECT_EQ(expected, listFolder(folder.path()));
    EXPECT_EQ("theirs"s, readFile(folder / L"hosts.bak"));
}

TEST_F(StoreFiles, AFileHeldForReadingReadsButIsNotWritten) {
    const FileHold held = holdFile(hosts, false);
    ASSERT_TRUE(held.began());
    EXPECT_EQ(kOld, readFileBytes(hosts).bytes);
    expectRefused("new", FileError::held, "held for reading");
}

// Below, single calls of the real table are made to fail; the real call still runs where a
// later step needs its effect (a failed close still closes). A spoiled call fails as a disk
// would, with an error that no other process's hold explains.
constexpr FileStatus kDiskFault{FileError::other, ERROR_WRITE_FAULT};

TEST_F(StoreFiles, AFailingStepLeavesTheOldBytesAndNoTemporaryFile) {
    struct Case {
        const char* what;
        void (*spoil)(PlatformCalls&);
        FileStatus expected;
    };
    const FileStatus writeFault{FileError::writeFailed, ERROR_WRITE_FAULT};
    const Case cases[] = {
        {"security", [](PlatformCalls& c) {
             c.fileSecurity = [](const Path&, ByteString&) { return kDiskFault; };
         }, kDiskFault},
        {"temp creation", [](PlatformCalls& c) {
             c.createNewFile = [](const Path&, FileHandle& file) {
                 file = nullptr;
                 return kDiskFault;
             };
         }, kDiskFault},
        {"write", [](PlatformCalls& c) {
             c.writeFile = [](FileHandle, const void*, std::uint32_t, std::uint32_t& done) {
                 done = 0;
                 return kDiskFault;
             };
         }, writeFault},
        {"short write", [](PlatformCalls& c) {
             c.writeFile = [](FileHandle f, const void* d, std::uint32_t size, std::uint32_t& done) {
                 return real().writeFile(f, d, size - 1, done);
             };
         }, {FileError::writeFailed, 0}},
        {"flush", [](PlatformCalls& c) { c.flushFile = [](FileHandle) { return kDiskFault; }; },
         writeFault},
        {"attribute copy", [](PlatformCalls& c) {
             c.setFileAttributes = [](const Path&, const FileAttributes&) { return kDiskFault; };
         }, kDiskFault},
        {"security copy", [](PlatformCalls& c) {
             c.setFileSecurity = [](const Path&, const ByteString&, unsigned) { return kDiskFault; };
         }, kDiskFault},
        {"close", [](PlatformCalls& c) {
             c.closeFile = [](FileHandle f) {
                 ignoreOutcome(real().closeFile(f), "the fault replaces its outcome");
                 return kDiskFault;
             };
         }, writeFault},
        {"rename", [](PlatformCalls& c) {
             c.renameFile = [](const Path&, const Path&, bool) { return kDiskFault; };
         }, kDiskFault},
    };
    for (const Case& c : cases) {
        PlatformCalls spoiled = real();
        c.spoil(spoiled);
        ScopedPlatformCalls inForce(spoiled);
        EXPECT_EQ(c.expected, writeFileBytes(hosts, "new bytes").status) << c.what;
        EXPECT_EQ(kOld, readFile(hosts)) << c.what;
        EXPECT_EQ(Names{L"hosts"}, listFolder(folder.path())) << c.what;
    }
}

// ---- A full disk

// A small file system with the hosts file on it (with a second name, or one alone) and a
// filler that leaves less room than the new bytes need.
class FullDisk : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        if (!disk.mounted()) GTEST_SKIP() << disk.problem();
        ASSERT_TRUE(writeFile(hosts, oldBytes));
        if (GetParam()) {
            ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hosts.c_str(), nullptr)) << GetLastError();
        }
        const unsigned long long room = 800u << 10;
        ASSERT_GT(disk.freeBytes(), room);
        ASSERT_TRUE(writeFile(filler, std::string(static_cast<std::size_t>(disk.freeBytes() - room), 'f')));
    }

    Names ours() {
        Names names = filesStartingWith(folderOf(hosts), kSaveTempPrefix);
        if (fileExists(disk / kSaveJournalName)) names.push_back(kSaveJournalName);
        return names;
    }

    SmallDisk disk{L"kelvane-full", 4u << 20};
    const std::wstring hosts = disk / L"hosts";
    const std::wstring secondName = disk / L"hosts-second-name";
    const std::wstring filler = disk / L"filler";
    const std::string oldBytes = std::string(400u << 10, 'o');
    const std::string newBytes = std::string(2u << 20, 'n');
};

TEST_P(FullDisk, ASaveThatFillsTheDiskLeavesTheOldBytesAndWithRoomAgainSaves) {
    // Wine writes what fits and answers with fewer bytes done; Windows fails the call with
    // ERROR_DISK_FULL.
    const FileStatus full = writeFileBytes(hosts, newBytes).status;
    EXPECT_TRUE(full.cause == FileError::writeFailed &&
                (full.systemCode == 0 || full.systemCode == ERROR_DISK_FULL))
        << "expected a write that failed for a full disk, got " << full;
    EXPECT_TRUE(readFile(hosts) == oldBytes) << "the hosts file is not the old one";
    if (GetParam()) {
        EXPECT_TRUE(readFile(secondName) == oldBytes) << "its second name is not the old file";
        EXPECT_EQ(2u, namesOf(hosts));
    }
    EXPECT_EQ(Names{}, ours()) << "a file of ours stayed";

    ASSERT_TRUE(DeleteFileW(filler.c_str()));
    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, newBytes).status);
    EXPECT_TRUE(readFile(hosts) == newBytes);
    if (GetParam()) {
        EXPECT_TRUE(readFile(secondName) == newBytes);
        EXPECT_EQ(2u, namesOf(hosts));
    }
    EXPECT_EQ(Names{}, ours()) << "a file of ours stayed";
}

INSTANTIATE_TEST_SUITE_P(Names, FullDisk, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "TwoNamesInPlace" : "OneNameRenamed"; });

// ---- The journal of a Save in place, on real files

// Which file the path names, as the store learns it from a handle.
FileIdentity identityOf(const Path& path) {
    FileHandle file = nullptr;
    OpenFileInfo info;
    const PlatformCalls& calls = nativePlatformCalls();
    if (calls.openFile(path, FileOpen::attributesOnly, file).ok()) {
        ignoreOutcome(calls.openFileInfo(file, info), "without it, no identity: the test that uses it fails");
        ignoreOutcome(calls.closeFile(file), "the handle is gone whatever the close says");
    }
    return info.identity;
}

TEST_F(StoreFiles, ASaveInPlaceLeavesNoJournalAndReadSettlesOneLeftBehind) {
    const Path second = folder / L"hosts-second-name";
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), hosts.c_str(), nullptr)) << GetLastError();
    EXPECT_EQ(FileStatus(), writeFileBytes(hosts, "new bytes").status);
    EXPECT_EQ("new bytes"s, readFile(second));
    EXPECT_EQ((Names{L"hosts", L"hosts-second-name"}), listFolder(folder.path()));

    // What a Save killed halfway leaves: the new bytes written over the old ones, the end not yet
    // set, and the journal.
    const std::string newBytes = "0.0.0.0 the new file";
    ASSERT_TRUE(writeFile(hosts, kOld));
    const std::string journal = journalHeader(L"hosts", identityOf(hosts), kOld, newBytes) + kOld;
    ASSERT_TRUE(writeFile(folder / kSaveJournalName, journal));
    ASSERT_TRUE(writeFile(hosts, newBytes + kOld.substr(newBytes.size())));
    const FileBytes read = readFileBytes(hosts);
    EXPECT_EQ(FileStatus(), read.status);
    EXPECT_EQ(Settled::restored, read.settled.settled);
    EXPECT_EQ(kOld, read.bytes);
    EXPECT_EQ(kOld, readFile(second)) << "the second name did not get the old bytes back";
    EXPECT_EQ((Names{L"hosts", L"hosts-second-name"}), listFolder(folder.path()));
}

// ---- Symbolic links

// The hosts path a symbolic link to a file in another folder, made from the Linux side: Wine 8's
// CreateSymbolicLinkW makes none. Wine follows such a link where Windows answers for the link
// itself; single calls below answer as Windows does.
class LinkedFile : public ::testing::Test {
protected:
    void SetUp() override {
        if (!underWine()) GTEST_SKIP() << "the links are made from the Linux side under Wine";
        ASSERT_TRUE(makeFolder(elsewhere));
        ASSERT_TRUE(writeFile(target, kOld));
        linked = makeUnixSymlink(link, target);
        ASSERT_TRUE(linked);
    }

    // The link goes by a rename: Wine's DeleteFileW on it would delete its file and keep it.
    void TearDown() override {
        if (linked) {
            EXPECT_TRUE(replaceWithPlainFile(link));
        }
    }

    TempFolder folder{L"kelvane-links"};
    bool linked = false;
    const Path link = folder / L"hosts";
    const Path elsewhere = folder / L"synced";
    const Path target = elsewhere + L"\\hosts";
};

// What Windows answers for a link, and for a read-only file opened for writing (Wine lets root
// through).
PlatformCalls asWindowsForLinks() {
    PlatformCalls calls = real();
    calls.fileAttributes = [](const Path& path, FileAttributes& attributes) {
        const FileStatus status = real().fileAttributes(path, attributes);
        if (status.ok() && leafIsLink(path)) {
            attributes = FileAttributes();
            attributes.archive = true;
            attributes.reparsePoint = true;
        }
        return status;
    };
    calls.openFile = [](const Path& path, FileOpen mode, FileHandle& file) {
        const DWORD bits = GetFileAttributesW(path.c_str());
        if (mode != FileOpen::attributesOnly && mode != FileOpen::readSharingRead &&
            bits != INVALID_FILE_ATTRIBUTES && (bits & FILE_ATTRIBUTE_READONLY)) {
            file = nullptr;
            return FileStatus{FileError::accessDenied, ERROR_ACCESS_DENIED};
        }
        return real().openFile(path, mode, file);
    };
    return calls;
}

TEST_F(LinkedFile, AReadOnlyFileBehindALinkIsRefusedAtOnce) {
    ASSERT_TRUE(SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_READONLY));
    ScopedPlatformCalls windows(asWindowsForLinks());
    const double start = nowMs();
    EXPECT_EQ(FileError::readOnly, writeFileBytes(link, "new").status.cause);
    const double took = nowMs() - start;
    EXPECT_LT(took, kHeldFileLeastWaitMs) << "expected the refusal at once, got it after " << took
                                          << " ms: a denial was waited out as a hold";
    SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(kOld, readFile(target));
    EXPECT_TRUE(sameFile(link, target));
}

// Where the file a link names cannot be named, a rename at the link's path would put a plain
// file in its place: the file is written over in place instead, and the link stays.
TEST_F(LinkedFile, WithoutAFinalPathTheLinkStaysALink) {
    PlatformCalls calls = asWindowsForLinks();
    calls.finalPath = [](FileHandle, Path&) { return FileStatus{FileError::notSupported, ERROR_NOT_SUPPORTED}; };
    {
        ScopedPlatformCalls noFinalPath(calls);
        EXPECT_EQ(FileStatus(), writeFileBytes(link, "new bytes").status);
    }
    EXPECT_TRUE(sameFile(link, target)) << "the link was replaced";
    EXPECT_EQ("new bytes"s, readFile(target));
    EXPECT_EQ((Names{L"hosts", L"synced"}), listFolder(folder.path())) << "a journal or a file stayed";
    EXPECT_EQ(Names{L"hosts"}, listFolder(elsewhere));
}

// A link whose file is gone: Read finds no hosts file, as the resolver does; Save makes no file
// (neither in the link's place nor where it leads) and leaves the link.
TEST_F(LinkedFile, ALinkThatLeadsNowhereReadsAsNoFileAndIsNotSavedOver) {
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    const FileBytes read = readFileBytes(link);
    EXPECT_EQ(FileError::notFound, read.status.cause);
    EXPECT_EQ(missingFile(), read.fingerprint);
    EXPECT_EQ(FileError::notFound, writeFileBytes(link, "new").status.cause);
    EXPECT_EQ(Names{}, listFolder(elsewhere)) << "a file was made where the link leads";
    // Wine lists no link that leads nowhere; Windows lists it.
    Names others = listFolder(folder.path());
    others.erase(std::remove(others.begin(), others.end(), L"hosts"), others.end());
    EXPECT_EQ(Names{L"synced"}, others) << "a file was made beside the link";
    // Still a link: the file, once there again, is what it leads to.
    ASSERT_TRUE(writeFile(target, "back"));
    EXPECT_TRUE(sameFile(link, target)) << "the link was replaced";
}

TEST(ShellCopyOnWindows, NoSourceGivesZeroWithoutCallingTheShell) {
    static int shellCalls;
    shellCalls = 0;
    PlatformCalls counting = nativePlatformCalls();
    counting.shellFileCopy = [](const std::wstring&, const std::wstring&) {
        ++shellCalls;
        return ShellCopyOutcome{};
    };
    ScopedPlatformCalls inForce(counting);
    EXPECT_EQ(0, shellCopy(L"C:\\Host_Bak", Path()));
    EXPECT_EQ(0, shellCalls);
}

TEST(HostsPath, IsTheSystemFolderThenTwoBackslashesThenDriversEtcHosts) {
    const SystemFolder system = systemFolder();
    ASSERT_FALSE(system.path.empty()) << "error " << system.error;
    const Path expected = system.path + L"\\\\" + kHostsFileInSystemFolder;
    const Path hostsPath = resolveHostsPath();
    EXPECT_EQ(expected, hostsPath);
    // The platform takes the doubled separator as one.
    const Path single = system.path + L"\\" + kHostsFileInSystemFolder;
    const std::optional<std::string> raw = readFile(single);
    ASSERT_TRUE(raw);
    const FileBytes read = readFileBytes(hostsPath);
    EXPECT_EQ(FileStatus(), read.status);
    EXPECT_EQ(*raw, read.bytes);
}

// Which folder a name is, as the file system tells folders apart: the same under each name the
// file system takes for it, and another for another folder or a file in it.
TEST(FolderIdentity, IsTheFoldersUnderEachOfItsNames) {
    TempFolder outer(L"kelvane-identity");
    const Path folder = outer / L"A Folder With A Long Name";
    ASSERT_TRUE(makeFolder(folder));
    ASSERT_TRUE(writeFile(folder + L"\\hosts", "127.0.0.1 localhost\r\n"));
    Path shortName(MAX_PATH, L'\0');
    shortName.resize(GetShortPathNameW(folder.c_str(), &shortName[0], MAX_PATH));
    ASSERT_FALSE(shortName.empty()) << "error " << GetLastError();
    const PlatformCalls& calls = nativePlatformCalls();
    FileIdentity own;
    ASSERT_EQ(FileStatus(), calls.folderIdentity(folder, own));

    for (const Path& name : {lower(folder) + L"\\", L"\\\\?\\" + folder, shortName,
                             outer.path() + L"\\\\A Folder With A Long Name"}) {
        FileIdentity identity;
        EXPECT_EQ(FileStatus(), calls.folderIdentity(name, identity)) << narrow(name);
        EXPECT_TRUE(own == identity) << narrow(name) << " is another folder";
    }
    for (const Path& name : {outer.path(), folder + L"\\hosts"}) {
        FileIdentity identity;
        EXPECT_EQ(FileStatus(), calls.folderIdentity(name, identity)) << narrow(name);
        EXPECT_TRUE(own != identity) << narrow(name) << " is the folder";
    }
    FileIdentity none;
    EXPECT_EQ(FileError::notFound, calls.folderIdentity(folder + L"\\none", none).cause);
}

TEST(BackupPath, WorksForAProgramInAFolderNamedInChineseAndKorean) {
    TempFolder outer(L"kelvane-backup");
    const Path programFolder = outer / L"\u5907\u4EFD \uBC31\uC5C5";  // 备份 백업
    ASSERT_TRUE(makeFolder(programFolder));
    const Path helper = programFolder + L"\\kelvane_store_helper.exe";
    ASSERT_TRUE(CopyFileW((thisProgramsFolder() + L"\\kelvane_store_helper.exe").c_str(),
                          helper.c_str(), TRUE));

    EXPECT_EQ(std::optional<DWORD>(1 | 2 | 4),
              runToEnd(L"\"" + helper + L"\" backup", kRunToEndMs));
    const std::optional<std::string> hostsBytes = readFile(resolveHostsPath());
    ASSERT_TRUE(hostsBytes);
    EXPECT_EQ(hostsBytes, readFile(programFolder + L"\\" + kBackupName));
}

// A folder path well past 260 characters, made one level at a time; empty when the platform
// refuses it (Windows without long-path support does).
Path makeDeepFolder(const Path& base) {
    Path folder = base;
    for (int level = 0; level < 12; ++level) {
        folder += L"\\\u00E9\uD55C\u4E2D-level-" + std::to_wstring(level) + L"-of-a-deep-tree";
        if (!makeFolder(folder)) return Path();
    }
    return folder;
}

TEST(LongPaths, AreNotCut) {
    TempFolder outer(L"kelvane-deep");
    const Path deep = makeDeepFolder(outer.path());
    if (deep.empty()) GTEST_SKIP() << "the platform refuses paths this long";
    ASSERT_GT(deep.size(), 300u);

    const Path file = deep + L"\\hosts";
    EXPECT_EQ(FileStatus(), writeFileBytes(file, "first").status);
    EXPECT_EQ(FileStatus(), writeFileBytes(file, "second").status);
    EXPECT_EQ("second"s, readFileBytes(file).bytes);
    EXPECT_EQ(Names{L"hosts"}, listFolder(deep));
}

}  // namespace
}  // namespace kelvane
