// The fingerprint of a file's bytes, and Save's refusal to write over another program's change.
#include "fake_platform.h"

#include "hosts/file_fingerprint.h"
#include "hosts/hosts_store.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>

namespace kelvane {
namespace {

using namespace std::string_literals;

// Tests that contentHash gives xxHash64 results whether the bytes are fed whole or in pieces, that
// fingerprints tell apart a missing file, an unread one and different content, and that
// writeFileBytes checks the file against the fingerprint its caller last saw before writing. Each
// test builds a fake::FakePlatform and then calls readFileBytes and writeFileBytes against it.
// When the check fails, Save writes nothing and returns in holds the fingerprint of what the file
// holds now, and a retried Save can pass that fingerprint.
const Path kFolder = L"C:\\windows\\system32\\\\drivers\\etc";
const Path kHosts = kFolder + L"\\hosts";
const ByteString kOld = "127.0.0.1\tlocalhost\r\n";

// xxHash64's own examples.
TEST(ContentHash, IsXxHash64) {
    EXPECT_EQ(0xEF46DB3751D8E999u, contentHash(""));
    EXPECT_EQ(0xD24EC4F1A98C6E5Bu, contentHash("a"));
    EXPECT_EQ(0x44BC2CF5AD770999u, contentHash("abc"));
    EXPECT_EQ(0xFBCEA83C8A378BF1u, contentHash("Nobody inspects the spammish repetition"))
        << "past one 32-byte stripe";
}

// Fed in pieces of every size, across the 32-byte stripes and the tail, the hash is that of the
// whole.
TEST(ContentHash, InPiecesIsTheHashOfTheWhole) {
    ByteString bytes;
    // The byte values change from one position to the next, so a piece that is skipped or fed
    // twice changes the hash.
    for (int i = 0; i < 300; ++i) bytes.push_back(static_cast<char>(i * 37 + 11));
    // The lengths sit around the 32-byte stripe: 31, 32 and 33 straddle one stripe, 63 and 64 two,
    // 95 falls one short of three, and 0 is the empty input.
    for (std::size_t length : {0u, 1u, 7u, 31u, 32u, 33u, 63u, 64u, 95u, 300u}) {
        const std::string_view whole(bytes.data(), length);
        for (std::size_t piece = 1; piece <= 70; ++piece) {
            ContentHash hash;
            // substr clamps the last piece to what is left: 300 bytes in pieces of 33 are nine
            // full pieces and a 3-byte tail.
            for (std::size_t at = 0; at < length; at += piece) hash.add(whole.substr(at, piece));
            ASSERT_EQ(contentHash(whole), hash.value()) << length << " bytes in pieces of " << piece;
        }
    }
}

TEST(FileFingerprint, TellsFilesApart) {
    EXPECT_EQ(fingerprintOf("abc"), fingerprintOf("abc"));
    EXPECT_NE(fingerprintOf("abc"), fingerprintOf("abd")) << "the same size, other bytes";
    // An empty file still has a fingerprint of its own, distinct from a missing one.
    EXPECT_NE(fingerprintOf(""), missingFile()) << "an empty file is a file";
    EXPECT_EQ(unknownContent(), unknownContent()) << "a fingerprint is itself";
    EXPECT_NE(unknownContent(), missingFile());
    EXPECT_NE(unknownContent(), fingerprintOf(""));
}

// What Save asks of a fingerprint: content that could not be read is known to hold nothing.
TEST(FileFingerprint, UnknownContentIsNeverKnownToHoldTheSame) {
    EXPECT_TRUE(knownToHoldTheSame(fingerprintOf("abc"), fingerprintOf("abc")));
    EXPECT_TRUE(knownToHoldTheSame(missingFile(), missingFile()));
    EXPECT_FALSE(knownToHoldTheSame(fingerprintOf("abc"), fingerprintOf("abd")));
    // unknownContent equals itself, but knownToHoldTheSame still says no, so no Save can go ahead
    // on the strength of a read that failed.
    EXPECT_FALSE(knownToHoldTheSame(unknownContent(), unknownContent()));
    EXPECT_FALSE(knownToHoldTheSame(unknownContent(), missingFile()));
    EXPECT_FALSE(knownToHoldTheSame(unknownContent(), fingerprintOf("")));
}

TEST(ReadFileBytes, GivesTheFingerprintOfWhatItRead) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    EXPECT_EQ(fingerprintOf(kOld), readFileBytes(kHosts).fingerprint);
    EXPECT_EQ(missingFile(), readFileBytes(kFolder + L"\\missing").fingerprint);
    // An exclusive hold makes the read fail with FileError::held, and the fingerprint it returns
    // is unknownContent rather than missingFile.
    platform.holdElsewhere(kHosts, fake::Hold::exclusive);
    const FileBytes held = readFileBytes(kHosts);
    EXPECT_EQ(FileError::held, held.status.cause);
    EXPECT_EQ(unknownContent(), held.fingerprint) << "a file that was not read matched";
}

// How the file stands when Save comes, against what the window last knew of it.
struct ChangeCase {
    const char* what;
    bool secondName;                   // written in place, under the journal
    std::optional<ByteString> before;  // the file when it was read; nothing: missing
    std::optional<ByteString> now;     // the file at Save
    // Whether the Save must be refused as a change made elsewhere.
    bool changed;
};

class SaveAfterAChange : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(SaveAfterAChange, IsRefusedWithNothingWrittenAndWhatTheFileHoldsNow) {
    const ChangeCase& c = GetParam();
    fake::FakePlatform platform;
    platform.addFolder(kFolder);
    if (c.now) platform.addFile(kHosts, *c.now);
    // The second name is added only when the file exists now, because a missing file has nothing
    // to link.
    if (c.now && c.secondName) platform.addHardLink(kHosts, L"D:\\other\\hosts");
    // A file that was missing when read is expected as missingFile, so "created since" compares
    // missingFile with the fingerprint of kOld.
    const FileFingerprint seen = c.before ? fingerprintOf(*c.before) : missingFile();
    // The snapshot is taken after the setup, so a refused Save can be checked to have written
    // nothing at all.
    const auto before = platform.snapshot();

    const SaveOutcome saved = writeFileBytes(kHosts, "mine", seen);
    const FileStatus changed = saved.status;
    if (!c.changed) {
        EXPECT_EQ(FileStatus(), changed) << c.what << ": the file had not changed";
        EXPECT_EQ(ByteString("mine"), platform.bytesAt(kHosts)) << c.what;
        return;
    }
    EXPECT_EQ(FileError::changedElsewhere, changed.cause) << c.what;
    EXPECT_EQ(before, platform.snapshot()) << c.what << ": something was written";
    EXPECT_TRUE(platform.handles.empty()) << c.what;
    EXPECT_EQ(FileLeft::asItWas, saved.left) << c.what;
    ASSERT_TRUE(saved.holds) << c.what;
    EXPECT_EQ(c.now ? fingerprintOf(*c.now) : missingFile(), *saved.holds)
        << c.what << ": not what the file holds now";
    // Told of the change, the caller saves expecting what the file holds now.
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "mine", *saved.holds).status) << c.what;
    EXPECT_EQ(ByteString("mine"), platform.bytesAt(kHosts)) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveAfterAChange,
    ::testing::Values(ChangeCase{"unchanged", false, kOld, kOld, false},
                      ChangeCase{"unchanged, in place", true, kOld, kOld, false},
                      ChangeCase{"missing then and now", false, std::nullopt, std::nullopt, false},
                      ChangeCase{"a line added", false, kOld, kOld + "0.0.0.0 added\r\n", true},
                      ChangeCase{"rewritten at the same size", false, kOld, "127.0.0.1\tlocalhosT\r\n"s, true},
                      ChangeCase{"rewritten at the same size, in place", true, kOld, "127.0.0.1\tlocalhosT\r\n"s, true},
                      ChangeCase{"emptied", false, kOld, ""s, true},
                      ChangeCase{"created since", false, std::nullopt, kOld, true},
                      ChangeCase{"removed since", false, kOld, std::nullopt, true}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST(SaveAfterAFailedRead, IsAlwaysAChange) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    // The file is present and unchanged, yet the Save is refused; holds still reports kOld's
    // fingerprint so that the caller can retry.
    const SaveOutcome saved = writeFileBytes(kHosts, "mine", unknownContent());
    EXPECT_EQ(FileError::changedElsewhere, saved.status.cause);
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kOld)), saved.holds);
    EXPECT_EQ(kOld, platform.bytesAt(kHosts));
}

// Without a fingerprint (nothing read or saved yet) Save writes whatever the file holds.
TEST(SaveWithoutAFingerprint, WritesWithoutComparing) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, "anything");
    // With no fingerprint argument, writeFileBytes writes without comparing.
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "mine").status);
    EXPECT_EQ(ByteString("mine"), platform.bytesAt(kHosts));
}

}  // namespace
}  // namespace kelvane
