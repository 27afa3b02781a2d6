// What Read and Save do with whatever they find at the journal's name beside the hosts file: a
// journal of their own cut short, one that another hand planted or spoiled, one of a format the
// program no longer reads, something that is no journal at all; and with the hosts file that
// such a journal names, which may have changed since, or change while it is settled.
#include "fake_platform.h"
#include "journal_fixture.h"
#include "memory_bound.h"

#include "hosts/hosts_store.h"
#include "hosts/journal_format.h"
#include "hosts/settle_journal.h"
#include "tests/file_status_print.h"
#include "tests/previous_journal.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace kelvane {
namespace {

using namespace fixture;
using fake::Hold;

const ByteString kTheirs = "127.0.0.1 written by another program\r\n";

// The journal's bytes with one byte changed.
ByteString spoiledAt(ByteString journal, std::size_t at) {
    return journal.replace(at, 1, 1, static_cast<char>(journal.at(at) ^ 0x20));
}

ByteString journalOfHosts(const fake::FakePlatform& p, const ByteString& newBytes = kNew) {
    return journalOf(kOld, newBytes, identityOf(p, kHosts));
}

// The files as a failure message shows them, a line each.
std::string shown(const std::map<Path, ByteString>& files) {
    std::string lines;
    for (const auto& [path, bytes] : files) lines += std::string(path.begin(), path.end()) + ": " + fixture::shown(bytes) + "\n";
    return lines;
}

// Where the journal is once settling is done.
enum class JournalAfter { gone, stays, setAside };

struct SettleCase {
    const char* what;
    void (*arrange)(fake::FakePlatform&);
    // Read:
    FileError readCause;
    bool aboutJournal;  // the Read's cause is the journal's
    FileLeft left;
    Settled settled;
    std::optional<ByteString> hosts;  // after; nothing: no file
    JournalAfter journal;
    bool oldBytesKept;   // kOld in a file of their own, named after them
    FileError notMoved;  // why the journal stays where settling meant it to go
    // A Save on the same files, which does what settling does and stops there, unless it saves.
    FileError saveCause;
};

constexpr bool kJournals = true;
constexpr bool kTheFiles = false;
constexpr bool kKept = true;
constexpr bool kNoCopy = false;
constexpr FileLeft kAsItWas = FileLeft::asItWas;
constexpr FileLeft kTornLeft = FileLeft::torn;
constexpr FileError kNone = FileError::none;

const SettleCase kSettleCases[] = {
    {"no journal", [](fake::FakePlatform& p) { putHosts(p, kOld); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kOld, JournalAfter::gone, kNoCopy, kNone, kNone},
    {"the new bytes were all written", [](fake::FakePlatform& p) { putHosts(p, kNew); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kNew, JournalAfter::gone, kNoCopy, kNone, kNone},
    {"no byte was written over yet", [](fake::FakePlatform& p) { putHosts(p, kOld); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kOld, JournalAfter::gone, kNoCopy, kNone, kNone},
    {"cut short in the write", [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::restored, kOld, JournalAfter::gone, kNoCopy, kNone, FileError::settledFirst},
    {"cut short before the end was set",
     [](fake::FakePlatform& p) { putHosts(p, kNew + kOld.substr(kNew.size())); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::restored, kOld, JournalAfter::gone, kNoCopy, kNone, FileError::settledFirst},
    {"cut short in a write that grew the file",
     [](fake::FakePlatform& p) {
         putHosts(p, kOld + ByteString(kLonger.size() - kOld.size(), '\0'));
         putJournalOfHosts(p, kLonger);
     },
     kNone, kTheFiles, kAsItWas, Settled::restored, kOld, JournalAfter::gone, kNoCopy, kNone, FileError::settledFirst},
    {"cut short, the journal's removal refused twice",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournalOfHosts(p); p.deleteRefusals = 2; },
     kNone, kTheFiles, kAsItWas, Settled::restored, kOld, JournalAfter::gone, kNoCopy, kNone, FileError::settledFirst},
    {"a journal marked finished, beside whatever the file holds",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, finished(journalOfHosts(p))); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kTorn, JournalAfter::gone, kNoCopy, kNone, kNone},
    // Its own Save cut short while it wrote the journal: the file was not touched.
    {"the journal cut short in its old bytes",
     [](fake::FakePlatform& p) { putHosts(p, kOld); putJournal(p, journalOfHosts(p).substr(0, 200)); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kOld, JournalAfter::gone, kNoCopy, kNone, kNone},
    {"an empty journal", [](fake::FakePlatform& p) { putHosts(p, kOld); putJournal(p, ""); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kOld, JournalAfter::gone, kNoCopy, kNone, kNone},
    // A journal it cannot read may hold the only copy of the old bytes: set aside, never removed.
    {"the journal cut short in its header",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, journalOfHosts(p).substr(0, 100)); },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"a journal of the previous format beside a torn file",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, test::previousFormatJournal(L"hosts", kOld, kNew)); },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"a journal of a later format",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, spoiledAt(journalOfHosts(p), 16)); },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"one byte of the old bytes spoiled",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, spoiledAt(journalOfHosts(p), journalOfHosts(p).size() - 9)); },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"a byte too many", [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, journalOfHosts(p) + "x"); },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"set aside before: a file of its bytes at its new name",
     [](fake::FakePlatform& p) {
         putHosts(p, kTorn);
         const ByteString journal = test::previousFormatJournal(L"hosts", kOld, kNew);
         putJournal(p, journal);
         p.addFile(setAsideAt(journal), journal);
     },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::setAside, kNoCopy, kNone, FileError::settledFirst},
    {"another file at its new name",
     [](fake::FakePlatform& p) {
         putHosts(p, kTorn);
         const ByteString journal = test::previousFormatJournal(L"hosts", kOld, kNew);
         putJournal(p, journal);
         p.addFile(setAsideAt(journal), "another file");
     },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::stays, kNoCopy, FileError::alreadyExists,
     FileError::alreadyExists},
    {"a journal it cannot read, which cannot be renamed",
     [](fake::FakePlatform& p) {
         putHosts(p, kTorn);
         putJournal(p, test::previousFormatJournal(L"hosts", kOld, kNew));
         p.failAt(&PlatformCalls::renameFile);
     },
     kNone, kTheFiles, kAsItWas, Settled::setAside, kTorn, JournalAfter::stays, kNoCopy, FileError::other, FileError::other},
    // The state is covered by no check: any word but the finished mark is in force.
    {"a spoiled state beside a torn file",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, spoiledAt(journalOfHosts(p), kJournalStateOffset)); },
     kNone, kTheFiles, kAsItWas, Settled::restored, kOld, JournalAfter::gone, kNoCopy, kNone, FileError::settledFirst},
    {"a spoiled state beside another program's change",
     [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournal(p, spoiledAt(finished(journalOfHosts(p)), kJournalStateOffset + 1)); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::gone, kKept, kNone, FileError::settledFirst},
    // Another program wrote the file after the cut, or another file stands in its place, or
    // none: it is left, and the old bytes kept in a file of their own.
    {"changed since, at the old length",
     [](fake::FakePlatform& p) { putHosts(p, ByteString(kOld.size(), 'c')); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, ByteString(kOld.size(), 'c'), JournalAfter::gone, kKept, kNone,
     FileError::settledFirst},
    {"changed since, at the new length",
     [](fake::FakePlatform& p) { putHosts(p, ByteString(kNew.size(), 'c')); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, ByteString(kNew.size(), 'c'), JournalAfter::gone, kKept, kNone,
     FileError::settledFirst},
    {"changed since, at another length", [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::gone, kKept, kNone, FileError::settledFirst},
    {"another file in its place",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, journalOf(kOld, kNew, {1, 999})); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTorn, JournalAfter::gone, kKept, kNone, FileError::settledFirst},
    {"the file gone since",
     [](fake::FakePlatform& p) { p.addFolder(kFolder); putJournal(p, journalOf(kOld, kNew, {1, 999})); },
     FileError::notFound, kTheFiles, kAsItWas, Settled::keptAside, std::nullopt, JournalAfter::gone, kKept, kNone,
     FileError::settledFirst},
    // Kept aside once only; a journal whose bytes have no copy stays.
    {"changed since, its old bytes kept aside before",
     [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournalOfHosts(p); p.addFile(keptAsideAt(kOld), kOld); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::gone, kKept, kNone, FileError::settledFirst},
    {"changed since, another file where the old bytes go",
     [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournalOfHosts(p); p.addFile(keptAsideAt(kOld), "another file"); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::stays, kNoCopy, FileError::alreadyExists,
     FileError::alreadyExists},
    {"changed since, no file can be made for the old bytes",
     [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournalOfHosts(p); p.failAt(&PlatformCalls::createNewFile); },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::stays, kNoCopy, FileError::other,
     FileError::other},
    {"changed since, the journal held once its copy is made",
     [](fake::FakePlatform& p) { putHosts(p, kTheirs); putJournalOfHosts(p); p.deleteRefusals = 1000; },
     kNone, kTheFiles, kAsItWas, Settled::keptAside, kTheirs, JournalAfter::stays, kKept, FileError::held,
     FileError::held},
    // A torn file that cannot be put back is said to be torn.
    {"cut short, the file read-only",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); p.files[kHosts].attributes.readOnly = true; putJournalOfHosts(p); },
     FileError::readOnly, kTheFiles, kTornLeft, Settled::nothing, kTorn, JournalAfter::stays, kNoCopy, kNone,
     FileError::readOnly},
    {"the new bytes, the file read-only",
     [](fake::FakePlatform& p) { putHosts(p, kNew); p.files[kHosts].attributes.readOnly = true; putJournalOfHosts(p); },
     kNone, kTheFiles, kAsItWas, Settled::nothing, kNew, JournalAfter::stays, kNoCopy, kNone, FileError::readOnly},
    {"cut short, putting the old bytes back fails part way",
     [](fake::FakePlatform& p) {
         putHosts(p, kNew + kOld.substr(kNew.size()));
         putJournalOfHosts(p);
         p.breaksWritesTo = kHosts;
         p.brokenWrites = 1;
     },
     FileError::writeFailed, kTheFiles, kTornLeft, Settled::nothing,
     kOld.substr(0, kJournalPage) + kNew.substr(kJournalPage) + kOld.substr(kNew.size()), JournalAfter::stays, kNoCopy,
     kNone, FileError::writeFailed},
    {"cut short, another program holding the file",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournalOfHosts(p); p.holdElsewhere(kHosts, Hold::reading); },
     FileError::held, kTheFiles, kTornLeft, Settled::nothing, kTorn, JournalAfter::stays, kNoCopy, kNone, FileError::held},
    {"cut short, another program holding the journal",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournalOfHosts(p); p.holdElsewhere(kJournal, Hold::reading); },
     FileError::held, kJournals, kTornLeft, Settled::nothing, kTorn, JournalAfter::stays, kNoCopy, kNone, FileError::held},
    // Something in the journal's place that is none of this file's journals: left alone. A Save
    // that replaces the file does not need the name; one in place does.
    {"a journal another program holds",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournalOfHosts(p); p.holdElsewhere(kJournal, Hold::exclusive); },
     FileError::held, kJournals, kAsItWas, Settled::nothing, kTorn, JournalAfter::stays, kNoCopy, kNone, FileError::held},
    {"a journal naming another file",
     [](fake::FakePlatform& p) { putHosts(p, kTorn); putJournal(p, journalOf(kOld, kNew, identityOf(p, kHosts), L"lmhosts")); },
     kNone, kTheFiles, kAsItWas, Settled::inTheWay, kTorn, JournalAfter::stays, kNoCopy, kNone, kNone},
    {"a finished journal naming another file",
     [](fake::FakePlatform& p) {
         putHosts(p, kOld);
         putJournal(p, finished(journalOf(kOld, kNew, identityOf(p, kHosts), L"lmhosts")));
     },
     kNone, kTheFiles, kAsItWas, Settled::inTheWay, kOld, JournalAfter::stays, kNoCopy, kNone, kNone},
    {"a journal larger than any of ours",
     [](fake::FakePlatform& p) {
         putHosts(p, kTorn);
         putJournalOfHosts(p);
         p.files[kJournal].reportedSize = kMaxFileBytes + (std::int64_t{2} << 20);
     },
     kNone, kTheFiles, kAsItWas, Settled::inTheWay, kTorn, JournalAfter::stays, kNoCopy, kNone, kNone},
    {"a folder", [](fake::FakePlatform& p) { putHosts(p, kOld); p.addFolder(kJournal); },
     kNone, kTheFiles, kAsItWas, Settled::inTheWay, kOld, JournalAfter::stays, kNoCopy, kNone, kNone},
    {"a journal naming another file, beside a file of two names",
     [](fake::FakePlatform& p) {
         putHosts(p, kOld);
         p.addHardLink(kHosts, kOtherName);
         putJournal(p, journalOf(kOld, kNew, identityOf(p, kHosts), L"lmhosts"));
     },
     kNone, kTheFiles, kAsItWas, Settled::inTheWay, kOld, JournalAfter::stays, kNoCopy, kNone,
     FileError::journalInTheWay},
};

// What the files should be once settling is done: as before, but for what the case says.
std::map<Path, ByteString> expectedFiles(const SettleCase& c, std::map<Path, ByteString> files) {
    const auto journal = files.find(kJournal);
    if (c.journal != JournalAfter::stays && journal != files.end()) {
        if (c.journal == JournalAfter::setAside) files[setAsideAt(journal->second)] = journal->second;
        files.erase(kJournal);
    }
    if (c.hosts) {
        files[kHosts] = *c.hosts;
    } else {
        files.erase(kHosts);
    }
    if (c.oldBytesKept) files[keptAsideAt(kOld)] = kOld;
    return files;
}

// Where Read is told the old bytes, or the journal, are now.
Path expectedKeptAt(const SettleCase& c, const std::map<Path, ByteString>& before) {
    if (c.settled == Settled::keptAside) return c.oldBytesKept ? keptAsideAt(kOld) : kJournal;
    if (c.settled == Settled::setAside) return c.journal == JournalAfter::setAside ? setAsideAt(before.at(kJournal)) : kJournal;
    return Path();
}

TEST(SettleJournal, WritesOnlyOverWhatACutShortWriteOfItsOwnFileLeftAndRemovesOnlyWhatItCanDoWithout) {
    for (const SettleCase& c : kSettleCases) {
        fake::FakePlatform platform;
        c.arrange(platform);
        const std::map<Path, ByteString> before = platform.snapshot();
        const std::map<Path, ByteString> after = expectedFiles(c, before);

        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(c.readCause, read.status.cause) << c.what;
        EXPECT_EQ(c.aboutJournal, read.settled.aboutJournal) << c.what;
        EXPECT_EQ(c.left, read.settled.left) << c.what;
        EXPECT_EQ(c.settled, read.settled.settled) << c.what;
        EXPECT_EQ(c.notMoved, read.settled.journalNotMoved.cause) << c.what;
        EXPECT_EQ(shown(after), shown(platform.snapshot())) << c.what << ": other files than these were written, made or removed";
        if (c.readCause == FileError::none) {
            EXPECT_EQ(fixture::shown(c.hosts.value_or("")), fixture::shown(read.bytes)) << c.what;
        }
        EXPECT_EQ(expectedKeptAt(c, before), read.settled.keptAt) << c.what;
        if (c.settled == Settled::inTheWay || c.aboutJournal || c.notMoved != kNone) {
            EXPECT_EQ(kJournal, read.settled.journal) << c.what << ": the journal's path is not told";
        }
        if (c.settled == Settled::restored) {
            EXPECT_EQ(fingerprintOf(kOld), read.settled.restoredTo) << c.what;
        }
        EXPECT_TRUE(platform.handles.empty()) << c.what;
    }
}

TEST(SettleJournal, ASaveDoesWhatSettlingDoesAndStopsThereUnlessNothingNeedsTelling) {
    for (const SettleCase& c : kSettleCases) {
        fake::FakePlatform platform;
        c.arrange(platform);
        std::map<Path, ByteString> after = expectedFiles(c, platform.snapshot());
        if (c.saveCause == kNone) after[kHosts] = "mine";

        const SaveOutcome saved = writeFileBytes(kHosts, "mine");
        EXPECT_EQ(c.saveCause, saved.status.cause) << c.what;
        EXPECT_EQ(c.settled, saved.settled.settled) << c.what;
        EXPECT_EQ(c.saveCause == kNone ? FileLeft::replaced : c.left, saved.left) << c.what;
        EXPECT_EQ(shown(after), shown(platform.snapshot())) << c.what;
        const std::optional<FileFingerprint> holds =
            c.left == FileLeft::torn ? std::optional<FileFingerprint>(unknownContent())
            : c.settled == Settled::restored ? std::optional<FileFingerprint>(fingerprintOf(kOld))
                                             : std::nullopt;
        if (c.saveCause != kNone) {
            EXPECT_EQ(holds, saved.holds) << c.what << ": what the file holds now is not told";
        }
        EXPECT_TRUE(platform.handles.empty()) << c.what;
    }
}

// A journal that another hand planted in the folder, naming some other file: whatever it holds,
// nothing anywhere is written, the journal stays, and Read shows the hosts file and says what
// stands in the journal's place.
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
        EXPECT_EQ(fixture::shown(kOld), fixture::shown(read.bytes)) << what;
        EXPECT_EQ(Settled::inTheWay, read.settled.settled) << what;
        EXPECT_EQ(kJournal, read.settled.journal) << what;
        EXPECT_EQ(before, platform.snapshot()) << what << ": a file was written, made or removed";
        EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "saved", read.fingerprint).status) << what;
        EXPECT_EQ(fixture::shown(ByteString("the victim's own bytes")), fixture::shown(platform.bytesAt(victim))) << what;
    }
}

// The name is compared as the file system compares names, without regard to case.
TEST(SettleJournal, TheFilesOwnNameInAnyCaseIsItsName) {
    fake::FakePlatform platform;
    putHosts(platform, kTorn);
    putJournal(platform, journalOf(kOld, kNew, identityOf(platform, kHosts), L"HOSTS"));
    EXPECT_EQ(fixture::shown(kOld), fixture::shown(readFileBytes(kHosts).bytes));
}

// At the journal's name, a link to another file or a second name of one is none of ours: it is
// not followed, not removed, and nothing is written.
TEST(SettleJournal, ALinkOrASecondNameAtTheJournalsNameIsLeftAlone) {
    for (bool hardLink : {false, true}) {
        const char* what = hardLink ? "a second name" : "a symbolic link";
        fake::FakePlatform platform;
        putHosts(platform, kTorn);
        const Path elsewhere = L"C:\\elsewhere\\important";
        platform.addFile(elsewhere, journalOfHosts(platform));
        if (hardLink) {
            platform.addHardLink(elsewhere, kJournal);
        } else {
            platform.addSymlink(kJournal, elsewhere);
        }
        const auto before = platform.snapshot();
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(fixture::shown(kTorn), fixture::shown(read.bytes)) << what;
        EXPECT_EQ(Settled::inTheWay, read.settled.settled) << what;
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
    EXPECT_EQ(fixture::shown(kOld), fixture::shown(platform.bytesAt(kHosts)));
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "mine", fingerprintOf(kOld)).status);
    const std::map<Path, ByteString> expected = {{kHosts, "mine"}};
    EXPECT_EQ(expected, platform.snapshot());
}

// The user is told where the old bytes were kept: that file outlives a power cut right after.
TEST(SettleJournal, OldBytesKeptAsideOutliveAPowerCut) {
    fake::FakePlatform platform;
    putHosts(platform, kTheirs);
    putJournalOfHosts(platform);
    ASSERT_EQ(Settled::keptAside, readFileBytes(kHosts).settled.settled);
    platform.pagesKept = 0;
    platform.cutPower();
    EXPECT_EQ(fixture::shown(kOld), fixture::shown(platform.bytesAt(keptAsideAt(kOld))));
    EXPECT_EQ(0u, platform.files.count(kJournal));
}

// ---- The file changes between settling's look at it and its hold

// Another program acts on the hosts file just as settling opens it to write it: settling looks
// again, and writes only over what a cut-short write explains, on the file the journal was made
// for, while it may write it.
TEST(SettleJournal, AFileThatChangesBeforeItIsHeldIsLookedAtAgain) {
    struct Case {
        const char* what;
        void (*change)(fake::FakePlatform&);
        FileError readCause;
        Settled settled;
        ByteString hosts;
        bool journalStays;
    };
    const Case cases[] = {
        {"another file with the same bytes takes its place",
         [](fake::FakePlatform& p) { p.files[kHosts].id = p.nextFileId++; }, FileError::none, Settled::keptAside, kTorn,
         false},
        {"another program writes it",
         [](fake::FakePlatform& p) { p.files[kHosts].bytes = p.files[kHosts].durable = kTheirs; }, FileError::none,
         Settled::keptAside, kTheirs, false},
        {"it is made read-only", [](fake::FakePlatform& p) { p.files[kHosts].attributes.readOnly = true; },
         FileError::readOnly, Settled::nothing, kTorn, true},
    };
    for (const Case& c : cases) {
        fake::FakePlatform platform;
        putHosts(platform, kTorn);
        putJournalOfHosts(platform);
        bool changed = false;
        platform.beforeOpen = [&](const Path& path, FileOpen mode) {
            if (changed || path != kHosts || mode != FileOpen::readWriteExclusive) return;
            changed = true;
            c.change(platform);
        };
        const FileBytes read = readFileBytes(kHosts);
        ASSERT_TRUE(changed) << c.what << ": settling never held the file";
        EXPECT_EQ(c.readCause, read.status.cause) << c.what;
        EXPECT_EQ(c.settled, read.settled.settled) << c.what;
        EXPECT_EQ(fixture::shown(c.hosts), fixture::shown(platform.bytesAt(kHosts))) << c.what << ": the change was written over";
        EXPECT_EQ(c.journalStays, platform.files.count(kJournal) == 1) << c.what;
        EXPECT_EQ(c.settled == Settled::keptAside, platform.bytesAt(keptAsideAt(kOld)) == kOld) << c.what;
    }
}

// A file that changes under every look is left to the program that changes it, for now.
TEST(SettleJournal, AFileThatKeepsChangingIsLeftAsHeld) {
    fake::FakePlatform platform;
    const ByteString tornAgain = kNew + kOld.substr(kNew.size());
    putHosts(platform, kTorn);
    putJournalOfHosts(platform);
    platform.beforeOpen = [&](const Path& path, FileOpen mode) {
        if (path != kHosts || mode != FileOpen::readWriteExclusive) return;
        ByteString& bytes = platform.files[kHosts].bytes;
        bytes = bytes == kTorn ? tornAgain : kTorn;
    };
    const FileBytes read = readFileBytes(kHosts);
    EXPECT_EQ(FileError::held, read.status.cause);
    const std::optional<ByteString> now = platform.bytesAt(kHosts);
    EXPECT_TRUE(now == kTorn || now == tornAgain) << "written: " << fixture::shown(now);
    EXPECT_EQ(1u, platform.files.count(kJournal));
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
    bool journalRefused = false;
    bool fileRefused = false;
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
                test::MemoryBound refused(bound);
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
            EXPECT_EQ(FileError::outOfMemory, cause) << what;
            EXPECT_EQ(FileError::outOfMemory, settled.status.cause) << what;
            EXPECT_EQ(Settled::nothing, settled.settled) << what;
            EXPECT_TRUE(before == platform.snapshot()) << what << ": something was written without memory to finish";
            (settled.aboutJournal ? journalRefused : fileRefused) = true;
        }
    }
    EXPECT_TRUE(journalRefused) << "no bound refused the journal";
    EXPECT_TRUE(fileRefused) << "no bound refused the file and not the journal";
    EXPECT_TRUE(restored) << "no bound was large enough";
}

}  // namespace
}  // namespace kelvane
