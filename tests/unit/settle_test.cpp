// What Read and Save do with whatever they find at the journal's name beside the hosts file: a
// journal of their own cut short, or one that another hand planted; and with the hosts file that
// such a journal names.
#include "fake_platform.h"
#include "journal_fixture.h"
#include "memory_bound.h"

#include "hosts/hosts_store.h"
#include "hosts/journal_format.h"
#include "hosts/settle_journal.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace kelvane {
namespace {

using namespace fixture;
using fake::Hold;

const Path kKeptAside = kFolder + L"\\hosts.kelvane-kept-1.txt";

// The files of the hosts folder and elsewhere, and what a Read must leave of them.
struct SettleCase {
    const char* what;
    void (*arrange)(fake::FakePlatform&);
    FileError readCause;                // of the Read
    Settled settled;
    std::optional<ByteString> hosts;    // after the Read; nothing: missing
    bool journalStays;
    std::optional<ByteString> keptAside;  // the file holding the old bytes; nothing: none made
};

TEST(SettleJournal, WritesOnlyOverWhatACutShortWriteOfItsOwnFileLeft) {
    const SettleCase cases[] = {
        {"no journal", [](fake::FakePlatform& p) { putHosts(p, kOld); }, FileError::none,
         Settled::nothing, kOld, false, std::nullopt},
        {"the new bytes were all written",
         [](fake::FakePlatform& p) { putHosts(p, kNew); putJournalOfHosts(p); }, FileError::none,
         Settled::nothing, kNew, false, std::nullopt},
        {"no byte was written over yet",
         [](fake::FakePlatform& p) { putHosts(p, kOld); putJournalOfHosts(p); }, FileError::none,
         Settled::nothing, kOld, false, std::nullopt},
        {"cut short in the write",
         [](fake::FakePlatform& p) {
             putHosts(p, kTorn);
             putJournalOfHosts(p);
         },
         FileError::none, Settled::restored, kOld, false, std::nullopt},
        {"cut short before the end was set",
         [](fake::FakePlatform& p) { putHosts(p, kNew + kOld.substr(kNew.size())); putJournalOfHosts(p); },
         FileError::none, Settled::restored, kOld, false, std::nullopt},
        {"cut short in a write that grew the file",
         [](fake::FakePlatform& p) {
             putHosts(p, kOld + ByteString(kLonger.size() - kOld.size(), '\0'));
             putJournalOfHosts(p, kLonger);
         },
         FileError::none, Settled::restored, kOld, false, std::nullopt},
        {"the journal itself cut short",
         [](fake::FakePlatform& p) {
             putHosts(p, kOld);
             putJournal(p, journalOf(kOld, kNew, identityOf(p, kHosts)).substr(0, 200));
         },
         FileError::none, Settled::nothing, kOld, false, std::nullopt},
        {"an empty journal", [](fake::FakePlatform& p) { putHosts(p, kOld); putJournal(p, ""); },
         FileError::none, Settled::nothing, kOld, false, std::nullopt},
        {"a journal marked finished, beside whatever the file holds",
         [](fake::FakePlatform& p) {
             putHosts(p, kTorn);
             putJournal(p, finished(journalOf(kOld, kNew, identityOf(p, kHosts))));
         },
         FileError::none, Settled::nothing, kTorn, false, std::nullopt},
        // Another program wrote the file after the cut: its bytes stay, the user is told.
        {"changed since, at the old length",
         [](fake::FakePlatform& p) { putHosts(p, ByteString(kOld.size(), 'c')); putJournalOfHosts(p); },
         FileError::none, Settled::keptAside, ByteString(kOld.size(), 'c'), false, kOld},
        {"changed since, at the new length",
         [](fake::FakePlatform& p) { putHosts(p, ByteString(kNew.size(), 'c')); putJournalOfHosts(p); },
         FileError::none, Settled::keptAside, ByteString(kNew.size(), 'c'), false, kOld},
        {"changed since, at another length",
         [](fake::FakePlatform& p) { putHosts(p, "127.0.0.1 theirs\r\n"); putJournalOfHosts(p); },
         FileError::none, Settled::keptAside, "127.0.0.1 theirs\r\n"s, false, kOld},
        {"another file in its place",
         [](fake::FakePlatform& p) {
             putHosts(p, kTorn);
             putJournal(p, journalOf(kOld, kNew, {1, 999}));
         },
         FileError::none, Settled::keptAside, kTorn, false, kOld},
        {"the file gone since",
         [](fake::FakePlatform& p) {
             p.addFolder(kFolder);
             putJournal(p, journalOf(kOld, kNew, {1, 999}));
         },
         FileError::notFound, Settled::keptAside, std::nullopt, false, kOld},
        // A torn file that is read-only is reported, not written; the journal waits.
        {"cut short, the file read-only",
         [](fake::FakePlatform& p) {
             putHosts(p, kTorn);
             p.files[kHosts].attributes.readOnly = true;
             putJournalOfHosts(p);
         },
         FileError::readOnly, Settled::nothing, kTorn, true, std::nullopt},
        {"the new bytes, the file read-only",
         [](fake::FakePlatform& p) {
             putHosts(p, kNew);
             p.files[kHosts].attributes.readOnly = true;
             putJournalOfHosts(p);
         },
         FileError::none, Settled::nothing, kNew, true, std::nullopt},
    };
    for (const SettleCase& c : cases) {
        fake::FakePlatform platform;
        c.arrange(platform);
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(c.readCause, read.status.cause) << c.what;
        EXPECT_EQ(c.settled, read.settled.settled) << c.what;
        if (c.readCause == FileError::none) {
            EXPECT_EQ(shown(c.hosts.value_or("")), shown(read.bytes)) << c.what;
        }
        EXPECT_EQ(shown(c.hosts), shown(platform.bytesAt(kHosts))) << c.what;
        EXPECT_EQ(c.journalStays, platform.files.count(kJournal) == 1) << c.what;
        EXPECT_EQ(shown(c.keptAside), shown(platform.bytesAt(kKeptAside))) << c.what;
        if (c.keptAside) {
            EXPECT_EQ(kKeptAside, read.settled.keptAt) << c.what;
        }
        if (c.settled == Settled::restored) {
            EXPECT_EQ(fingerprintOf(kOld), read.settled.restoredTo) << c.what;
        }
        EXPECT_TRUE(platform.handles.empty()) << c.what;
    }
}

// A journal that another hand planted in the folder, naming some other file: whatever it holds,
// nothing anywhere is written, the journal stays, and Read shows the hosts file.
TEST(SettleJournal, AJournalForAnyOtherNameWritesNothing) {
    const Path victim = L"C:\\kelvane-victim.txt";
    const Path names[] = {L"..\\..\\..\\..\\kelvane-victim.txt",
                          L"../../../../kelvane-victim.txt",
                          L"..\\x",
                          L"a\\b",
                          L"../x",
                          L"hosts:s",
                          L"hosts::$DATA",
                          L"lmhosts",
                          L"hosts ",
                          L"C:\\kelvane-victim.txt",
                          L".",
                          L"..",
                          Path(L"hosts\0x", 7),
                          Path(256, L'h')};
    for (const Path& name : names) {
        const std::string what = "a journal naming \"" + std::string(name.begin(), name.end()) + "\"";
        fake::FakePlatform platform;
        platform.addFile(kHosts, kOld);
        platform.addFile(kFolder + L"\\lmhosts", "lm");
        platform.addFile(victim, "the victim's own bytes");
        platform.addFile(kFolder + L"\\a\\b", "b");
        putJournal(platform, journalOf("planted bytes", "anything", identityOf(platform, kHosts), name));
        ASSERT_TRUE(parseJournal(platform.files[kJournal].bytes)) << what;
        const auto before = platform.snapshot();

        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(FileStatus(), read.status) << what;
        EXPECT_EQ(shown(kOld), shown(read.bytes)) << what;
        EXPECT_EQ(Settled::nothing, read.settled.settled) << what;
        EXPECT_EQ(before, platform.snapshot()) << what << ": a file was written, made or removed";
        EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "saved", read.fingerprint).status) << what;
        EXPECT_EQ(shown(ByteString("the victim's own bytes")), shown(platform.bytesAt(victim))) << what;
    }
}

// The name is compared as the file system compares names, without regard to case.
TEST(SettleJournal, TheFilesOwnNameInAnyCaseIsItsName) {
    fake::FakePlatform platform;
    putHosts(platform, kTorn);
    putJournal(platform, journalOf(kOld, kNew, identityOf(platform, kHosts), L"HOSTS"));
    EXPECT_EQ(shown(kOld), shown(readFileBytes(kHosts).bytes));
}

// At the journal's name, a link to another file or a second name of one is none of ours: it is
// not followed, not removed, and nothing is written.
TEST(SettleJournal, ALinkOrASecondNameAtTheJournalsNameIsLeftAlone) {
    for (bool hardLink : {false, true}) {
        const char* what = hardLink ? "a second name" : "a symbolic link";
        fake::FakePlatform platform;
        putHosts(platform, kTorn);
        const Path elsewhere = L"C:\\elsewhere\\important";
        platform.addFile(elsewhere, journalOf(kOld, kNew, identityOf(platform, kHosts)));
        if (hardLink) {
            platform.addHardLink(elsewhere, kJournal);
        } else {
            platform.addSymlink(kJournal, elsewhere);
        }
        const auto before = platform.snapshot();
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(shown(kTorn), shown(read.bytes)) << what;
        EXPECT_EQ(before, platform.snapshot()) << what;
        EXPECT_EQ(1, platform.namesOf(elsewhere) - (hardLink ? 1 : 0)) << what;
    }
}

// While the file a journal names is held by another program, the journal cannot be settled:
// neither Read nor Save goes on, and the journal stays for the next one. The cleanup of our
// temporary files leaves it alone.
TEST(SettleJournal, AJournalThatCannotBeSettledStopsReadAndSaveAndStays) {
    fake::FakePlatform platform;
    putHosts(platform, kTorn);
    putJournalOfHosts(platform);
    platform.addFile(kFolder + L"\\kelvane-save-7-1.tmp", "left by a cut-short save");
    platform.holdElsewhere(kHosts, Hold::exclusive);
    EXPECT_EQ(FileError::held, readFileBytes(kHosts).status.cause);
    EXPECT_EQ(FileError::held, writeFileBytes(kHosts, "mine").status.cause);
    EXPECT_EQ(1u, platform.files.count(kJournal));

    platform.holdElsewhere(kHosts, Hold::none);
    const SaveOutcome settledFirst = writeFileBytes(kHosts, "mine");
    EXPECT_EQ(FileError::settledFirst, settledFirst.status.cause) << "the Save went on after settling wrote";
    EXPECT_EQ(Settled::restored, settledFirst.settled.settled);
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kOld)), settledFirst.holds);
    EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kHosts)));
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "mine", fingerprintOf(kOld)).status);
    const std::map<Path, ByteString> expected = {{kHosts, "mine"}};
    EXPECT_EQ(expected, platform.snapshot());
}

// A Save that finds the old bytes of a cut-short Save kept aside stops there too, and says so;
// the file it finds is not touched.
TEST(SettleJournal, ASaveThatKeptOldBytesAsideStopsThere) {
    fake::FakePlatform platform;
    putHosts(platform, "127.0.0.1 theirs\r\n");
    putJournalOfHosts(platform);
    const SaveOutcome saved = writeFileBytes(kHosts, "mine");
    EXPECT_EQ(FileError::settledFirst, saved.status.cause);
    EXPECT_EQ(Settled::keptAside, saved.settled.settled);
    EXPECT_EQ(kKeptAside, saved.settled.keptAt);
    EXPECT_EQ(shown(ByteString("127.0.0.1 theirs\r\n")), shown(platform.bytesAt(kHosts)));
    EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kKeptAside)));
    EXPECT_FALSE(saved.holds) << "the Save knows nothing new of the file";
}

// The user is told where the old bytes were kept: that file outlives a power cut right after.
TEST(SettleJournal, OldBytesKeptAsideOutliveAPowerCut) {
    fake::FakePlatform platform;
    putHosts(platform, "127.0.0.1 theirs\r\n");
    putJournalOfHosts(platform);
    ASSERT_EQ(Settled::keptAside, readFileBytes(kHosts).settled.settled);
    platform.pagesKept = 0;
    platform.cutPower();
    EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kKeptAside)));
    EXPECT_EQ(0u, platform.files.count(kJournal));
}


// ---- Out of memory

// However little memory is left, settling writes nothing it cannot finish: without room for the
// journal or the file, it stops there, says so, and keeps the journal; with room, it restores.
TEST(SettleJournal, WithoutMemoryForTheJournalOrTheFileNothingIsWrittenAndTheJournalStays) {
    const ByteString oldBytes = pages(64 * kJournalPage, 'o');
    const ByteString newBytes = pages(96 * kJournalPage, 'n');
    // What a write that grew the file leaves, cut short before its first page: longer than the
    // journal, so that some bounds hold the journal and not the file.
    const ByteString grown = oldBytes + ByteString(newBytes.size() - oldBytes.size(), '\0');
    bool refused = false;
    bool restored = false;
    for (std::size_t bound = 32 << 10; bound <= (768u << 10); bound += 32 << 10) {
        for (const bool saving : {false, true}) {
            const std::string what = std::string(saving ? "Save" : "Read") + " with blocks of at most " +
                                     std::to_string(bound >> 10) + " KiB";
            fake::FakePlatform platform;
            putHosts(platform, grown);
            putJournal(platform, journalOf(oldBytes, newBytes, identityOf(platform, kHosts)));
            const std::map<Path, ByteString> before = platform.snapshot();
            Settling settled;
            FileError cause = FileError::none;
            {
                test::MemoryBound bounded(bound);
                if (saving) {
                    const SaveOutcome saved = writeFileBytes(kHosts, "mine");
                    settled = saved.settled;
                    cause = saved.status.cause;
                } else {
                    const FileBytes read = readFileBytes(kHosts);
                    settled = read.settled;
                    cause = read.status.cause;
                }
            }
            EXPECT_TRUE(platform.handles.empty()) << what;
            if (settled.settled == Settled::restored) {
                restored = true;
                EXPECT_EQ(saving ? FileError::settledFirst : FileError::none, cause) << what;
                EXPECT_TRUE(platform.bytesAt(kHosts) == oldBytes) << what;
                EXPECT_EQ(0u, platform.files.count(kJournal)) << what;
                continue;
            }
            refused = true;
            EXPECT_EQ(FileError::outOfMemory, cause) << what;
            EXPECT_EQ(FileError::outOfMemory, settled.status.cause) << what;
            EXPECT_EQ(Settled::nothing, settled.settled) << what;
            EXPECT_TRUE(before == platform.snapshot()) << what << ": something was written without memory to finish";
        }
    }
    EXPECT_TRUE(refused) << "no bound refused the journal or the file";
    EXPECT_TRUE(restored) << "no bound was large enough";
}

}  // namespace
}  // namespace kelvane
