/*
 * Tests of the store's file operations, run against the in-memory fake platform. Each test builds
 * a FakePlatform, which is the table the store calls while it lives, and arranges files, links,
 * holds, failing steps or filters on it. It then calls readFileBytes, writeFileBytes or
 * writeHostsFileBytes and checks the returned status, the files left behind (compared whole
 * through snapshot), the handles still open and the waits the store asked for. Table-driven tests
 * make a fresh platform for each case, so no hold, failing step or counter carries from one case
 * into the next.
 */
#include "fake_platform.h"

#include "hosts/hosts_store.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {
namespace {

using namespace std::string_literals;
using fake::Hold;
using fake::Step;

const Path kHosts = L"C:\\windows\\system32\\\\drivers\\etc\\hosts";
const Path kFolder = L"C:\\windows\\system32\\\\drivers\\etc";
// The s suffix keeps the bytes after the embedded zero; a plain literal would end at the zero, and
// the tests would never show that zero bytes survive a read or a save.
const ByteString kOld = "127.0.0.1\tlocalhost\r\n\0old"s;

// Every store operation promises to throw nothing; the compiler holds it to that.
static_assert(noexcept(readFileBytes(std::declval<const Path&>())));
// Only the type of each expression is checked: nothing runs, and std::string_view() stands for any
// bytes.
static_assert(noexcept(writeFileBytes(std::declval<const Path&>(), std::string_view())));
static_assert(noexcept(writeHostsFileBytes(std::declval<const Path&>(), std::string_view())));
static_assert(noexcept(bytesToText(MaybeBytes())));
static_assert(noexcept(textToBytes(MaybeText())));

// All waits of the hold policy, when a hold outlasts them.
const std::vector<std::uint32_t> kAllWaits = {25, 50, 75, 100, 125, 150, 175, 200, 225};

// Adds the waits so that each test can hold them under kHoldWaitLimitMs; for kAllWaits, 25 + 50 +
// ... + 225 gives 1125.
std::uint32_t sum(const std::vector<std::uint32_t>& waits) {
    std::uint32_t total = 0;
    for (std::uint32_t wait : waits) total += wait;
    return total;
}

// A table that gives no entry, as where there is no Windows API: each entry fails as not
// supported or gives nothing, and so every operation of the store fails.
TEST(Store, OnAPlatformThatGivesNothingEveryOperationFails) {
    // An empty PlatformCalls is installed for this scope; no FakePlatform lives here to answer in
    // its place.
    const ScopedPlatformCalls none{PlatformCalls()};
    EXPECT_EQ(FileError::notSupported, readFileBytes(kHosts).status.cause);
    EXPECT_EQ(FileError::notSupported, writeHostsFileBytes(kHosts, "new").status.cause);
    // The shell copy reports 0 here, as it does when nothing was copied.
    EXPECT_EQ(0, shellCopy(L"D:\\Host_Bak", kHosts));
    EXPECT_EQ(std::nullopt, systemDirectory());
    fixProgramDirectory();
    EXPECT_EQ(std::nullopt, programDirectory());
}

// Each way a read can go, on a platform that holds kHosts with kOld: the whole bytes or the
// cause, never part of the file, with the hold policy's waits and the file closed.
TEST(ReadFileBytes, GivesTheWholeFileOrTheCause) {
    // arrange changes the freshly built platform before the read; waits is the exact sequence
    // expected, and an empty vector means no wait at all.
    struct Case {
        const char* what;
        void (*arrange)(fake::FakePlatform&);
        Path path;
        ByteString bytes;
        FileStatus status;
        std::vector<std::uint32_t> waits;
    };
    // Leaves the platform as the loop built it: kHosts holding kOld.
    const auto nothing = [](fake::FakePlatform&) {};
    // Worked cases: a hold of two tries gives {25, 50}, one wait after each refused open before
    // the third open works. A denial waits like a hold, through all of kAllWaits. One short read
    // is followed by the rest with no wait. Reads that are always short make the file seem to end
    // early. The reported sizes are kMaxFileBytes + 1, 3 << 29 (1,610,612,736), 1 << 31
    // (2,147,483,648) and 5 << 30 (5,368,709,120); each is refused as tooLarge before any byte is
    // read.
    const Case cases[] = {
        {"the whole file, zero bytes included", nothing, kHosts, kOld, {}, {}},
        {"no path", nothing, Path(), "", {FileError::notFound, 0}, {}},
        {"a missing file", nothing, kFolder + L"\\missing", "", {FileError::notFound, 2}, {}},
        {"an empty file", [](fake::FakePlatform& p) { p.addFile(kFolder + L"\\empty", ""); },
         kFolder + L"\\empty", "", {}, {}},
        {"another process reads it too",
         [](fake::FakePlatform& p) { p.holdElsewhere(kHosts, Hold::reading); }, kHosts, kOld, {}, {}},
        {"held for two tries, then free",
         [](fake::FakePlatform& p) { p.holdElsewhere(kHosts, Hold::exclusive, 2); }, kHosts, kOld, {},
         {25, 50}},
        {"held for good", [](fake::FakePlatform& p) { p.holdElsewhere(kHosts, Hold::exclusive); },
         kHosts, "", {FileError::held, 32}, kAllWaits},
        {"access denied", [](fake::FakePlatform& p) { p.files[kHosts].denied = true; }, kHosts, "",
         {FileError::accessDenied, 5}, kAllWaits},
        {"a range locked for two reads, then unlocked",
         [](fake::FakePlatform& p) { p.files[kHosts].lockedReads = 2; }, kHosts, kOld, {}, {25, 50}},
        {"a range locked for good", [](fake::FakePlatform& p) { p.files[kHosts].lockedReads = 100; },
         kHosts, "", {FileError::held, 33}, kAllWaits},
        {"a short read, then the rest", [](fake::FakePlatform& p) { p.readsCutShort = 1; }, kHosts,
         kOld, {}, {}},
        {"short reads until the file ends early",
         [](fake::FakePlatform& p) { p.failAt(fake::shortRead); }, kHosts, "",
         {FileError::readFailed, 0}, {}},
        {"a read error", [](fake::FakePlatform& p) { p.failAt(&PlatformCalls::readFile); },
         kHosts, "", {FileError::readFailed, 31}, {}},
        {"the size query fails", [](fake::FakePlatform& p) { p.failAt(&PlatformCalls::fileSize); },
         kHosts, "", {FileError::readFailed, 31}, {}},
        {"the close fails", [](fake::FakePlatform& p) { p.failAt(&PlatformCalls::closeFile); },
         kHosts, "", {FileError::readFailed, 31}, {}},
        {"the open fails for another reason",
         [](fake::FakePlatform& p) { p.failAt(&PlatformCalls::openFile); }, kHosts, "",
         {FileError::other, 31}, {}},
        {"one byte beyond the limit",
         [](fake::FakePlatform& p) { p.files[kHosts].reportedSize = kMaxFileBytes + 1; }, kHosts, "",
         {FileError::tooLarge, 0}, {}},
        {"1.5 GiB, more than a string holds in the 32-bit program",
         [](fake::FakePlatform& p) { p.files[kHosts].reportedSize = std::int64_t{3} << 29; }, kHosts,
         "", {FileError::tooLarge, 0}, {}},
        {"beyond a signed 32-bit length",
         [](fake::FakePlatform& p) { p.files[kHosts].reportedSize = std::int64_t{1} << 31; }, kHosts,
         "", {FileError::tooLarge, 0}, {}},
        {"5 GiB", [](fake::FakePlatform& p) { p.files[kHosts].reportedSize = std::int64_t{5} << 30; },
         kHosts, "", {FileError::tooLarge, 0}, {}},
    };
    // A platform for each case, so what one case arranges never reaches the next.
    for (const Case& c : cases) {
        fake::FakePlatform platform;
        // Added before arrange, so the lambdas can reach files[kHosts]; the no-path and
        // missing-file cases read other names while kHosts still exists.
        platform.addFile(kHosts, kOld);
        c.arrange(platform);
        const FileBytes read = readFileBytes(c.path);
        EXPECT_EQ(c.status, read.status) << c.what;
        EXPECT_EQ(c.bytes, read.bytes) << c.what;
        EXPECT_EQ(c.waits, platform.waits) << c.what;
        // Even a hold that never ends must cost no more waiting than the policy's limit.
        EXPECT_LE(sum(platform.waits), kHoldWaitLimitMs) << c.what;
        // A read must close its handle on every path, failures included.
        EXPECT_TRUE(platform.handles.empty()) << c.what << ": the file stayed open";
        // No case, failing or not, may change the file it reads.
        EXPECT_EQ(kOld, platform.files[kHosts].bytes) << c.what << ": reading changed the file";
    }
}

// kHosts gets no file entry of its own: the read must follow the link to D:\synced\hosts to find
// kOld.
TEST(ReadFileBytes, ReadsThroughASymbolicLink) {
    fake::FakePlatform platform;
    const Path real = L"D:\\synced\\hosts";
    platform.addFile(real, kOld);
    platform.addSymlink(kHosts, real);
    const FileBytes read = readFileBytes(kHosts);
    EXPECT_EQ(FileStatus(), read.status);
    EXPECT_EQ(kOld, read.bytes);
}

// SetUp gives each test kHosts with kOld in its folder, on a platform that lives for the whole
// test.
class WriteFileBytes : public ::testing::Test {
protected:
    void SetUp() override { platform.addFile(kHosts, kOld); }

    // A save that must fail and change nothing at all: no byte and no leftover file.
    void expectRefused(const Path& path, std::string_view bytes, FileError cause,
                       const char* what) {
        // The snapshots are compared whole, so a changed byte, a temporary file left behind or a
        // file removed all fail the check.
        const auto before = platform.snapshot();
        EXPECT_EQ(cause, writeFileBytes(path, bytes).status.cause) << what;
        EXPECT_EQ(before, platform.snapshot()) << what;
        EXPECT_TRUE(platform.handles.empty()) << what;
    }

    fake::FakePlatform platform;
};

TEST_F(WriteFileBytes, ReplacesTheContentWithTheBytesZeroBytesIncluded) {
    // The literal is split after \xFF because a hex escape would otherwise take the following 'e'
    // as another hex digit; the s suffix keeps the zero byte.
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "# new\r\n\0\xFF" "end"s).status);
    const std::map<Path, ByteString> expected = {{kHosts, "# new\r\n\0\xFF" "end"s}};
    // Exactly one file afterwards: the save's temporary file was renamed onto kHosts or removed.
    EXPECT_EQ(expected, platform.snapshot());
    EXPECT_TRUE(platform.handles.empty());
    // No wait, because nothing held the file.
    EXPECT_TRUE(platform.waits.empty());
}

TEST_F(WriteFileBytes, NoBytesGiveAZeroByteFile) {
    // A default string_view has no data pointer and length 0; both forms of no bytes must give a
    // zero-byte file.
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, emptyByteString()).status);
    EXPECT_EQ(ByteString(), platform.files[kHosts].bytes);
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, std::string_view()).status);
    // Still one file: the second empty save left no temporary file behind.
    EXPECT_EQ(1u, platform.files.size());
}

TEST_F(WriteFileBytes, CreatesAMissingFileInAnExistingFolder) {
    const Path fresh = kFolder + L"\\fresh";
    EXPECT_EQ(FileStatus(), writeFileBytes(fresh, "abc").status);
    EXPECT_EQ(ByteString("abc"), platform.files[fresh].bytes);
    // Two files: kHosts, untouched, and the new one.
    EXPECT_EQ(2u, platform.files.size());
}

TEST_F(WriteFileBytes, RefusesAndChangesNothing) {
    expectRefused(Path(), "x", FileError::notFound, "empty path");
    expectRefused(L"C:\\missing\\hosts", "x", FileError::notFound, "missing folder");
    // kFolder names a folder, which the platform reports as something other than a missing file.
    expectRefused(kFolder, "x", FileError::notAFile, "a folder");
    platform.holdElsewhere(kHosts, Hold::exclusive);
    expectRefused(kHosts, "x", FileError::held, "held without sharing");
    platform.holdElsewhere(kHosts, Hold::reading);
    // A hold for reading refuses the save too, since the write needs a sharing that a reader does
    // not grant.
    expectRefused(kHosts, "x", FileError::held, "held for reading");
    // Each hold is lifted before the next case, so that every refusal has one cause only.
    platform.holdElsewhere(kHosts, Hold::none);
    platform.files[kHosts].denied = true;
    expectRefused(kHosts, "x", FileError::accessDenied, "access denied");
    // Cleared so that the read-only case that follows is refused by the attribute alone.
    platform.files[kHosts].denied = false;
    // The platform here would open it for writing, as Wine does for root: the attribute decides.
    platform.files[kHosts].attributes.readOnly = true;
    expectRefused(kHosts, "x", FileError::readOnly, "read-only");
}

// Until the rename the old file must stand untouched; a failing step costs no temporary file.
TEST_F(WriteFileBytes, AFailingStepLeavesTheOldBytesAndNoTemporaryFile) {
    // What the snapshot must show afterwards: the old bytes, no file at all, or the new bytes.
    enum class Left { oldFile, noFile, newFile };
    struct Case {
        Step step;
        bool exists;  // a file stands at the path before the save
        FileError cause;
        Left left;
    };
    // Writing steps name themselves; the others pass on what the platform said.
    const Case cases[] = {
        {&PlatformCalls::fileAttributes, true, FileError::other, Left::oldFile},
        {&PlatformCalls::openFile, true, FileError::other, Left::oldFile},
        {&PlatformCalls::openFileInfo, true, FileError::other, Left::oldFile},
        {&PlatformCalls::fileSecurity, true, FileError::other, Left::oldFile},
        {&PlatformCalls::createNewFile, true, FileError::other, Left::oldFile},
        {&PlatformCalls::writeFile, true, FileError::writeFailed, Left::oldFile},
        {fake::shortWrite, true, FileError::writeFailed, Left::oldFile},
        {&PlatformCalls::flushFile, true, FileError::writeFailed, Left::oldFile},
        {&PlatformCalls::setFileAttributes, true, FileError::other, Left::oldFile},
        {&PlatformCalls::setFileSecurity, true, FileError::other, Left::oldFile},
        {&PlatformCalls::closeFile, true, FileError::writeFailed, Left::oldFile},
        {&PlatformCalls::renameFile, true, FileError::other, Left::oldFile},
        // Without an old file there is nothing to hold or to copy attributes and security
        // from: those steps are not taken, and the save succeeds. Its one open before the
        // rename looks for a journal left by a cut-short Save, which must be settled first.
        {&PlatformCalls::fileAttributes, false, FileError::other, Left::noFile},
        {&PlatformCalls::openFile, false, FileError::other, Left::noFile},
        {&PlatformCalls::openFileInfo, false, FileError::none, Left::newFile},
        {&PlatformCalls::fileSecurity, false, FileError::none, Left::newFile},
        {&PlatformCalls::createNewFile, false, FileError::other, Left::noFile},
        {&PlatformCalls::writeFile, false, FileError::writeFailed, Left::noFile},
        {fake::shortWrite, false, FileError::writeFailed, Left::noFile},
        {&PlatformCalls::flushFile, false, FileError::writeFailed, Left::noFile},
        {&PlatformCalls::setFileAttributes, false, FileError::none, Left::newFile},
        {&PlatformCalls::setFileSecurity, false, FileError::none, Left::newFile},
        {&PlatformCalls::closeFile, false, FileError::writeFailed, Left::noFile},
        {&PlatformCalls::renameFile, false, FileError::other, Left::noFile},
    };
    // A separate platform for each case; the folder is added on its own so that it exists even
    // where no file stands.
    for (const Case& c : cases) {
        fake::FakePlatform failing;
        failing.addFolder(kFolder);
        if (c.exists) failing.addFile(kHosts, kOld);
        // Every call through this entry fails, however many times the save makes it.
        failing.failAt(c.step);
        // Names both the step and whether a file stood there, since the same step gives different
        // results in the two halves of the table.
        const std::string what =
            c.step.name() + (c.exists ? ", over a file" : ", no file before");
        EXPECT_EQ(c.cause, writeFileBytes(kHosts, "first second").status.cause) << what;
        std::map<Path, ByteString> expected;
        // For Left::noFile the expected map stays empty: not even a temporary file may remain.
        if (c.left == Left::oldFile) expected[kHosts] = kOld;
        if (c.left == Left::newFile) expected[kHosts] = "first second";
        EXPECT_EQ(expected, failing.snapshot()) << what;
        EXPECT_TRUE(failing.handles.empty()) << what;
        // A failing step is not a hold, so the store must not wait and try again.
        EXPECT_TRUE(failing.waits.empty()) << what << ": no other process held anything";
    }
}

TEST_F(WriteFileBytes, TheNewFileKeepsTheOldAttributesAndSecurity) {
    fake::File& hosts = platform.files[kHosts];
    hosts.attributes.hidden = true;
    hosts.attributes.system = true;
    hosts.attributes.archive = false;
    hosts.attributes.notContentIndexed = true;
    hosts.security = "owner:TrustedInstaller;dacl:hosts";
    // Copied before the save, so that the comparison reads the saved entry afresh through
    // files[kHosts] and does not rest on `hosts` after the rename.
    const FileAttributes attributes = hosts.attributes;
    ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    const fake::File& saved = platform.files[kHosts];
    EXPECT_EQ("new", saved.bytes);
    EXPECT_EQ(attributes.hidden, saved.attributes.hidden);
    EXPECT_EQ(attributes.system, saved.attributes.system);
    EXPECT_EQ(attributes.archive, saved.attributes.archive);
    EXPECT_EQ(attributes.notContentIndexed, saved.attributes.notContentIndexed);
    EXPECT_EQ("owner:TrustedInstaller;dacl:hosts", saved.security);
}

TEST_F(WriteFileBytes, KeepsTheDaclWhereTheOwnerCannotBeSetOrNoSecurityIsKept) {
    platform.files[kHosts].security = "owner:TrustedInstaller;dacl:hosts";
    // Only setting the owner is refused; the rest of the security still goes through.
    platform.failAt(fake::ownerRefused);
    ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    // The new file keeps the owner the fake gives a new file, while the DACL is copied over.
    EXPECT_EQ("owner:Administrators;dacl:hosts", platform.files[kHosts].security)
        << "the DACL is copied even when the owner cannot be";

    // A second fake made while `platform` lives takes over the table, so the save below reaches
    // `fat`; when `fat` ends, `platform` is the table again.
    fake::FakePlatform fat;
    fat.addFile(kHosts, kOld);
    fat.securityUnsupported = true;
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status) << "a file system without security";
    EXPECT_EQ("new", fat.files[kHosts].bytes);
}

// Another process's short hold (a scanner opening the file right after a change) is waited
// out; a hold that outlasts the waits fails the save and keeps the old bytes.
TEST_F(WriteFileBytes, RidesOutShortHoldsAtTheOpenAndTheRename) {
    struct Case {
        const char* what;
        Hold hold;
        int holdTries;
        int renameRefusals;
        FileStatus expected;
        std::vector<std::uint32_t> waits;
    };
    // The shared-bound case takes nine open tries, as many as kAllWaits has waits, and then meets
    // a rename that is always refused; it fails with the rename's denial, and its waits go
    // unchecked.
    const Case cases[] = {
        {"exclusive hold, two tries", Hold::exclusive, 2, 0, {}, {25, 50}},
        {"read hold, three tries", Hold::reading, 3, 0, {}, {25, 50, 75}},
        {"rename refused twice", Hold::none, 0, 2, {}, {25, 50}},
        {"hold and rename refusal share one bound", Hold::exclusive, 9, 100,
         {FileError::accessDenied, 5}, {}},
        {"a hold that never ends", Hold::exclusive, 0, 0, {FileError::held, 32}, kAllWaits},
        {"a rename refused for good", Hold::none, 0, 100, {FileError::accessDenied, 5}, kAllWaits},
    };
    for (const Case& c : cases) {
        fake::FakePlatform held;
        held.addFile(kHosts, kOld);
        held.holdElsewhere(kHosts, c.hold, c.holdTries);
        held.renameRefusals = c.renameRefusals;
        // A rename refused for good ends in accessDenied, not in held: the refusal answers as a
        // denial.
        EXPECT_EQ(c.expected, writeFileBytes(kHosts, "new").status) << c.what;
        // On any failure the old bytes must stand unchanged.
        EXPECT_EQ(c.expected.ok() ? "new" : kOld, held.files[kHosts].bytes) << c.what;
        EXPECT_EQ(1u, held.files.size()) << c.what << ": a temporary file stayed behind";
        // An empty waits vector means the case does not check the sequence, only the bound below
        // it.
        if (!c.waits.empty()) {
            EXPECT_EQ(c.waits, held.waits) << c.what;
        }
        EXPECT_LE(sum(held.waits), kHoldWaitLimitMs) << c.what;
    }
}

TEST_F(WriteFileBytes, ANonHoldFailureIsNotTriedAgain) {
    // Every open fails, and none of these failures is a hold.
    platform.failAt(&PlatformCalls::openFile);
    EXPECT_EQ(FileError::other, writeFileBytes(kHosts, "new").status.cause);
    EXPECT_TRUE(platform.waits.empty());
}

// After the rename, the file must hold what was written; a filter that changed or blocked the
// write, or a read-back that fails, is a failed save.
TEST_F(WriteFileBytes, AReadBackThatDiffersOrFailsIsAFailure) {
    // bytesAfterRename imitates a filter that changes the file after the rename; failing breaks
    // the read-back instead.
    struct Case {
        const char* what;
        std::optional<ByteString> bytesAfterRename;
        std::optional<Step> failing;
        FileError cause;
    };
    const Case cases[] = {
        {"changed bytes", "0.0.0.0 new"s, std::nullopt, FileError::notVerified},
        {"one byte missing", "ne"s, std::nullopt, FileError::notVerified},
        {"nothing written", ""s, std::nullopt, FileError::notVerified},
        {"size fails", std::nullopt, &PlatformCalls::fileSize, FileError::readFailed},
        {"read fails", std::nullopt, &PlatformCalls::readFile, FileError::readFailed},
        {"short reads until the file ends early", std::nullopt, fake::shortRead, FileError::readFailed},
    };
    for (const Case& c : cases) {
        fake::FakePlatform filtered;
        filtered.addFile(kHosts, kOld);
        filtered.bytesAfterRename = c.bytesAfterRename;
        // Steps that come before the rename are not among these cases, so each failure here falls
        // in the read-back.
        if (c.failing) filtered.failAt(*c.failing);
        EXPECT_EQ(c.cause, writeFileBytes(kHosts, "new").status.cause) << c.what;
        EXPECT_EQ(1u, filtered.files.size()) << c.what;
        EXPECT_TRUE(filtered.handles.empty()) << c.what;
    }
    // The comparison runs over every byte, across the read's blocks.
    const ByteString blocks(3u << 20, 'x');
    const ByteString big = blocks + "tail";
    // The failing platforms of the loop are gone by now, so this save reaches the fixture's
    // platform.
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, big).status);
    // "tall" differs from "tail" in the next-to-last byte only; a comparison that stopped at the
    // first block would pass it.
    platform.bytesAfterRename = blocks + "tall";
    EXPECT_EQ(FileError::notVerified, writeFileBytes(kHosts, big).status.cause);
}

TEST_F(WriteFileBytes, RemovesOnlyItsOwnLeftoversThatNobodyHolds) {
    // Only a name of the store's own pattern that nobody holds is removed: the held one stays, and
    // so do names that merely look alike, including one with no number.
    const Path leftover = kFolder + L"\\kelvane-save-17-3.tmp";
    const Path inUse = kFolder + L"\\kelvane-save-18-1.tmp";
    const Path foreign[] = {kFolder + L"\\hosts.bak", kFolder + L"\\kelvane-save-notes.txt",
                            kFolder + L"\\my-kelvane-save-1.tmp", kFolder + L"\\kelvane-save-.tmp"};
    platform.addFile(leftover, "half a save");
    platform.addFile(inUse, "another save");
    platform.holdElsewhere(inUse, Hold::exclusive);
    for (const Path& path : foreign) platform.addFile(path, "theirs");
    // The expected result is everything as before, with the one leftover gone and kHosts holding
    // the new bytes.
    auto expected = platform.snapshot();
    expected.erase(leftover);
    expected[kHosts] = "new";
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    EXPECT_EQ(expected, platform.snapshot());
}

// A hosts file kept in another folder and linked into etc: the link stays a link, and the file
// it names takes the new bytes by the one rename, beside itself, keeping its attributes and
// security.
TEST(WriteThroughALink, ReplacesTheLinkedFileAndKeepsTheLink) {
    fake::FakePlatform platform;
    const Path realFolder = L"D:\\synced";
    const Path real = realFolder + L"\\hosts";
    platform.addFile(real, kOld);
    platform.files[real].attributes.hidden = true;
    platform.files[real].security = "owner:TrustedInstaller;dacl:synced";
    platform.addSymlink(kHosts, real);
    // A leftover beside the linked file must be cleaned there, in the folder where the temporary
    // file is made.
    platform.addFile(realFolder + L"\\kelvane-save-9-9.tmp", "left by a cut-short save");

    ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, "new bytes").status);
    // The link must still point at the same target after the save.
    EXPECT_EQ(real, platform.symlinks[kHosts]) << "the link was replaced";
    // Only the linked file counts as a file: the link lives in `symlinks`, so one entry in the
    // snapshot means no temporary file remained.
    const std::map<Path, ByteString> expected = {{real, "new bytes"}};
    EXPECT_EQ(expected, platform.snapshot()) << "a temporary file stayed, or one went elsewhere";
    EXPECT_TRUE(platform.files[real].attributes.hidden);
    EXPECT_EQ("owner:TrustedInstaller;dacl:synced", platform.files[real].security);
    EXPECT_TRUE(platform.handles.empty());
}

// Where the file a link names cannot be named, a rename at the path would put a plain file in
// the link's place: the file is written over in place, through the link, under the journal.
TEST(WriteThroughALink, WithoutAFinalPathWritesTheLinkedFileInPlace) {
    fake::FakePlatform platform;
    const Path real = L"D:\\synced\\hosts";
    platform.addFile(real, kOld);
    platform.addSymlink(kHosts, real);
    // Without a final path the store cannot name the linked file, so it writes through the link in
    // place.
    platform.failAt(&PlatformCalls::finalPath);
    ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    EXPECT_EQ(real, platform.symlinks[kHosts]) << "the link was replaced";
    const std::map<Path, ByteString> expected = {{real, "new"}};
    EXPECT_EQ(expected, platform.snapshot()) << "a journal or a temporary file stayed";
    EXPECT_TRUE(platform.handles.empty());
}

// A plain file whose final path cannot be had is replaced at its path, by a rename.
TEST(WriteThroughALink, APlainFileWithoutAFinalPathIsReplacedAtItsPath) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    // For a plain file the missing final path changes nothing: the rename at kHosts replaces the
    // file.
    platform.failAt(&PlatformCalls::finalPath);
    ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    const std::map<Path, ByteString> expected = {{kHosts, "new"}};
    EXPECT_EQ(expected, platform.snapshot());
}

// A file with other names is written over in place: every name shows the new bytes, and the
// file stays one file, with its attributes and security.
class WriteHardLinked : public ::testing::Test {
protected:
    void SetUp() override {
        platform.addFile(kHosts, kOld);
        platform.files[kHosts].attributes.system = true;
        platform.files[kHosts].security = "owner:TrustedInstaller;dacl:hosts";
        // The other name lives in `hardLinks`, and its folder D:\backup is added with it.
        platform.addHardLink(kHosts, kOtherName);
    }

    const Path kOtherName = L"D:\\backup\\hosts";
    fake::FakePlatform platform;
};

TEST_F(WriteHardLinked, EveryNameShowsTheNewBytes) {
    // A longer, a shorter and an empty content, each written over the last on the same platform,
    // so that the in-place write must both grow and cut the file.
    for (const ByteString& data : {"longer than the old file, every byte of it new"s, "new"s, ""s}) {
        ASSERT_EQ(FileStatus(), writeFileBytes(kHosts, data).status) << data;
        EXPECT_EQ(data, platform.bytesAt(kHosts)) << data;
        EXPECT_EQ(data, platform.bytesAt(kOtherName)) << data;
        EXPECT_EQ(2, platform.namesOf(kHosts)) << data << ": the file was split from its other name";
        EXPECT_TRUE(platform.files[kHosts].attributes.system) << data;
        EXPECT_EQ("owner:TrustedInstaller;dacl:hosts", platform.files[kHosts].security) << data;
        // One entry in `files` for both names: no temporary file was made and the file was not
        // split.
        EXPECT_EQ(1u, platform.files.size()) << data << ": a temporary file was made";
        EXPECT_TRUE(platform.handles.empty()) << data;
    }
}

TEST_F(WriteHardLinked, RidesOutHoldsAndRefusesAReadOnlyFile) {
    // The two refused opens give the waits {25, 50}, as for a file with one name.
    platform.holdElsewhere(kHosts, Hold::exclusive, 2);
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "new").status);
    EXPECT_EQ(ByteString("new"), platform.bytesAt(kOtherName));
    EXPECT_EQ((std::vector<std::uint32_t>{25, 50}), platform.waits);

    platform.files[kHosts].attributes.readOnly = true;
    // The read-only attribute refuses the in-place write as well, and the other name keeps the
    // last saved bytes.
    EXPECT_EQ(FileError::readOnly, writeFileBytes(kHosts, "newer").status.cause);
    EXPECT_EQ(ByteString("new"), platform.bytesAt(kOtherName));
}

// A step that fails in the write in place is reported with its cause; the old bytes are back.
TEST_F(WriteHardLinked, AFailingStepIsReportedWithItsCause) {
    struct Case {
        Step step;
        FileError cause;
    };
    // truncateFile appears only here, since it is a step of the in-place write; openFileInfo
    // passes on what the platform said as other.
    for (const Case c : {Case{&PlatformCalls::writeFile, FileError::writeFailed},
                         Case{fake::shortWrite, FileError::writeFailed},
                         Case{&PlatformCalls::truncateFile, FileError::writeFailed},
                         Case{&PlatformCalls::flushFile, FileError::writeFailed},
                         Case{&PlatformCalls::openFileInfo, FileError::other}}) {
        fake::FakePlatform failing;
        failing.addFile(kHosts, kOld);
        failing.addHardLink(kHosts, kOtherName);
        failing.failAt(c.step);
        EXPECT_EQ(c.cause, writeFileBytes(kHosts, "new").status.cause) << c.step;
        EXPECT_TRUE(failing.handles.empty()) << c.step;
        // Even a failed write keeps the file one file with two names.
        EXPECT_EQ(2, failing.namesOf(kHosts)) << c.step;
    }
}

TEST(WriteHostsFileBytes, FlushesTheResolverCacheAfterASuccessOnly) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    // One flush after a verified save.
    EXPECT_EQ(FileStatus(), writeHostsFileBytes(kHosts, "new").status);
    EXPECT_EQ(1, platform.resolverFlushes);
    platform.files[kHosts].attributes.readOnly = true;
    // A refused save must not flush the cache.
    EXPECT_EQ(FileError::readOnly, writeHostsFileBytes(kHosts, "newer").status.cause);
    EXPECT_EQ(1, platform.resolverFlushes) << "a failed save flushed the cache";
    // Cleared so that the next save is refused by its verification alone; bytesAfterRename stays
    // set for it.
    platform.files[kHosts].attributes.readOnly = false;
    platform.bytesAfterRename = "changed";
    EXPECT_EQ(FileError::notVerified, writeHostsFileBytes(kHosts, "newest").status.cause);
    EXPECT_EQ(1, platform.resolverFlushes) << "an unverified save flushed the cache";
}

}  // namespace
}  // namespace kelvane
