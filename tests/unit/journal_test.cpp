// The journal of a Save in place: its form, what it tells of the file, and the deterministic form
// of the kill test: a Save stopped at each of its platform calls in turn, as a kill or a power
// cut would stop it, then the next Read of a new run of the program. (What settling does with
// whatever it finds: settle_test.cpp.)
#include "fake_platform.h"
#include "journal_fixture.h"

#include "hosts/hosts_store.h"
#include "hosts/journal_format.h"
#include "hosts/save_journal.h"
#include "hosts/settle_journal.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <numeric>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace std::string_literals;
using namespace fixture;
using fake::End;
using fake::Hold;

// ---- The journal's own form

TEST(JournalForm, ReadsBackWhatWasWritten) {
    const ByteString bytes = journalOf(kOld, kLonger, {7, 0x123456789ABCull}, L"h\u00F6sts");
    const std::optional<SaveJournal> journal = parseJournal(bytes);
    ASSERT_TRUE(journal);
    EXPECT_EQ(Path(L"h\u00F6sts"), journal->name);
    EXPECT_EQ((FileIdentity{7, 0x123456789ABCull}), journal->identity);
    EXPECT_FALSE(journal->finished);
    EXPECT_EQ(fingerprintOf(kOld), journal->oldFile);
    EXPECT_EQ(fingerprintOf(kLonger), journal->newFile);
    EXPECT_EQ(6u, journal->newPages.size());
    EXPECT_EQ(contentHash(std::string_view(kLonger).substr(5 * kJournalPage)), journal->newPages.back());
    EXPECT_EQ(shown(kOld), shown(ByteString(journal->oldBytes)));
    EXPECT_EQ("KELVANE JOURNAL"s, bytes.substr(0, 15)) << "the journal says whose it is";
    const std::optional<SaveJournal> marked = parseJournal(finished(bytes));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->finished);
    EXPECT_TRUE(parseJournal(journalOf("", kNew, {})));
    EXPECT_TRUE(parseJournal(journalOf(kOld, "", {})));
}

// A journal cut anywhere, or spoiled in any byte, is not taken for a whole one, but for the
// state, which no check covers: any word there but the finished mark is in force. Only a journal
// cut short after its header, or not begun, is taken for one its Save was still writing.
TEST(JournalForm, CutOrSpoiledIsNotWhole) {
    const ByteString oldBytes = "old bytes\r\n";
    const ByteString bytes = journalOf(oldBytes, "the new ones\r\n", {1, 2});
    const std::size_t header = bytes.size() - oldBytes.size();
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        const ByteString cut = bytes.substr(0, length);
        EXPECT_FALSE(parseJournal(cut)) << "cut to " << length << " bytes";
        EXPECT_EQ(length == 0 || length >= header, journalCutShortBeforeItsFile(cut)) << "cut to " << length << " bytes";
    }
    EXPECT_FALSE(parseJournal(bytes + "x")) << "a byte too many";
    EXPECT_FALSE(journalCutShortBeforeItsFile(bytes + "x")) << "a byte too many";
    EXPECT_FALSE(journalCutShortBeforeItsFile(bytes));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        ByteString spoiled = bytes;
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x20);
        const std::optional<SaveJournal> journal = parseJournal(spoiled);
        EXPECT_FALSE(journalCutShortBeforeItsFile(spoiled)) << "byte " << at << " spoiled";
        if (at < kJournalStateOffset || at >= kJournalStateOffset + sizeof kJournalInForce) {
            EXPECT_FALSE(journal) << "byte " << at << " spoiled";
            continue;
        }
        ASSERT_TRUE(journal) << "state byte " << at << " spoiled";
        EXPECT_FALSE(journal->finished) << "state byte " << at << " spoiled";
    }
}

// ---- What a cut-short write explains

TEST(JudgeFile, TellsACutShortWriteFromAnotherHandsChange) {
    const ByteString longOld = kOld + pages(2 * kJournalPage, 'x');  // longer than kLonger
    struct Case {
        const char* what;
        ByteString oldBytes;
        ByteString newBytes;
        ByteString file;
        JournalFinding finding;
    };
    const std::size_t page = kJournalPage;
    const ByteString zeros(8 * page, '\0');
    const Case cases[] = {
        {"the new bytes", kOld, kNew, kNew, JournalFinding::holdsNew},
        {"the old bytes", kOld, kNew, kOld, JournalFinding::holdsOld},
        {"the first new page over the old ones", kOld, kNew, kNew.substr(0, page) + kOld.substr(page),
         JournalFinding::cutShort},
        {"the new bytes, the end not yet set", kOld, kNew, kNew + kOld.substr(kNew.size()),
         JournalFinding::cutShort},
        {"a middle page new", kOld, kNew,
         kOld.substr(0, page) + kNew.substr(page, page) + kOld.substr(2 * page), JournalFinding::cutShort},
        {"grown to the new length, nothing of it written", kOld, kLonger,
         kOld + zeros.substr(0, kLonger.size() - kOld.size()), JournalFinding::cutShort},
        {"grown, the first and the last page new", kOld, kLonger,
         kLonger.substr(0, page) + kOld.substr(page) + zeros.substr(0, 5 * page - kOld.size()) +
             kLonger.substr(5 * page),
         JournalFinding::cutShort},
        {"grown as far as a write cut short got", kOld, kLonger, kLonger.substr(0, 4 * page),
         JournalFinding::cutShort},
        {"grown part of the way, and not to a page's end", kOld, kLonger, kLonger.substr(0, 4 * page + 10),
         JournalFinding::changedSince},
        {"not yet grown, the page of the old end new", kOld, kLonger,
         kOld.substr(0, 3 * page) + kLonger.substr(3 * page, kOld.size() - 3 * page), JournalFinding::cutShort},
        {"the old bytes with one byte changed", kOld, kNew,
         kOld.substr(0, page + 5) + "#" + kOld.substr(page + 6), JournalFinding::changedSince},
        {"another file of the old length", kOld, kNew, ByteString(kOld.size(), 'c'), JournalFinding::changedSince},
        {"another file of the new length", kOld, kNew, ByteString(kNew.size(), 'c'), JournalFinding::changedSince},
        {"another length", kOld, kNew, kNew + "0.0.0.0 added\r\n", JournalFinding::changedSince},
        {"the old bytes with a line added", kOld, kNew, kOld + "0.0.0.0 added\r\n", JournalFinding::changedSince},
        {"a page half new: no write leaves that", kOld, kNew,
         kNew.substr(0, page / 2) + kOld.substr(page / 2), JournalFinding::changedSince},
        {"zeros where the file did not grow", kOld, kNew, kNew.substr(0, page) + zeros.substr(0, page) +
         kOld.substr(2 * page), JournalFinding::changedSince},
        {"grown, the grown part not zeros", kOld, kLonger,
         kOld + ByteString(kLonger.size() - kOld.size(), 'g'), JournalFinding::changedSince},
        {"an empty file, for old bytes that were not", kOld, kNew, "", JournalFinding::changedSince},
        {"shrunk to the new length, its pages old", longOld, kNew, longOld.substr(0, kNew.size()),
         JournalFinding::cutShort},
        // No write grows the file beyond the longer of the two, not even within a page.
        {"the old bytes and zeros beyond the longer length", kOld, kNew, kOld + zeros.substr(0, 10),
         JournalFinding::changedSince},
        {"the new bytes but their last page", kOld, kNew, kNew.substr(0, kNew.size() - 1) + "c",
         JournalFinding::changedSince},
        {"the new bytes, then another's up to the old length", kOld, kNew,
         kNew + ByteString(kOld.size() - kNew.size(), 'c'), JournalFinding::changedSince},
    };
    for (const Case& c : cases) {
        const ByteString bytes = journalOf(c.oldBytes, c.newBytes, {});
        const std::optional<SaveJournal> journal = parseJournal(bytes);
        ASSERT_TRUE(journal) << c.what;
        EXPECT_EQ(c.finding, judgeFile(c.file, *journal)) << c.what;
    }
}

// ---- A journal outlives its Save: it never brings back what anyone wrote since

// A scanner holds the journal while the Save removes it, or while settling does: it stays,
// marked finished (the mark tried again where the disk refused it), or emptied where no mark
// could be written, and flushed, so that a power cut brings back no journal in force. The Read
// after a change by another program keeps that change and says nothing. A journal held for a
// moment goes.
TEST(FinishedJournal, ThatCouldNotBeRemovedLeavesALaterChangeAlone) {
    enum class Left { gone, finished, empty };
    struct Case {
        const char* what;
        bool bySettling;
        int deleteRefusals;
        int markRefusals;  // writes of the finished mark the disk refuses; -1: every one
        Left left;
    };
    const Case cases[] = {
        {"a Save's journal held", false, 1000, 0, Left::finished},
        {"settling's journal held", true, 1000, 0, Left::finished},
        {"a Save's journal held, its mark refused once", false, 1000, 1, Left::finished},
        {"a Save's journal held, its mark refused every time", false, 1000, -1, Left::empty},
        {"a Save's journal held for a moment", false, 2, 0, Left::gone},
    };
    for (const Case& c : cases) {
        fake::FakePlatform platform;
        putHosts(platform, c.bySettling ? kTorn : kOld);
        platform.addHardLink(kHosts, kOtherName);
        if (c.bySettling) putJournalOfHosts(platform);
        platform.deleteRefusals = c.deleteRefusals;
        int markRefusals = c.markRefusals;
        platform.refusesWrite = [&](const Path& entry, std::size_t position) {
            return entry == kJournal && position == kJournalStateOffset && markRefusals != 0 && markRefusals-- != 0;
        };
        if (c.bySettling) {
            EXPECT_EQ(shown(kOld), shown(readFileBytes(kHosts).bytes)) << c.what;
        } else {
            EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, kNew).status) << c.what;
        }
        platform.pagesKept = 0;
        platform.cutPower();
        if (c.left == Left::gone) {
            EXPECT_EQ(0u, platform.files.count(kJournal)) << c.what;
        } else {
            ASSERT_EQ(1u, platform.files.count(kJournal)) << c.what << ": nothing held the journal";
            const ByteString& journal = platform.files[kJournal].bytes;
            if (c.left == Left::empty) {
                EXPECT_EQ(shown(ByteString()), shown(journal)) << c.what;
            } else {
                const std::optional<SaveJournal> left = parseJournal(journal);
                ASSERT_TRUE(left) << c.what << ": the journal left is not whole";
                EXPECT_TRUE(left->finished) << c.what << ": the journal left is in force";
            }
        }

        platform.deleteRefusals = 0;
        platform.files[kHosts].bytes = platform.files[kHosts].durable = "127.0.0.1 written by another program\r\n";
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(shown(ByteString("127.0.0.1 written by another program\r\n")), shown(read.bytes)) << c.what;
        EXPECT_EQ(Settled::nothing, read.settled.settled) << c.what;
        EXPECT_EQ(0u, platform.files.count(kJournal)) << c.what;
    }
}

// ---- Every call of a Save in turn

struct Layout {
    const char* what;
    void (*arrange)(fake::FakePlatform&);
    std::vector<Path> names;  // every name that must show the old or the new bytes whole
    bool existed;             // a file stood there before the Save
    bool renamed;             // the new file takes the old one's place by a rename
};

FileFingerprint before(const Layout& layout) {
    return layout.existed ? fingerprintOf(kOld) : missingFile();
}

const Layout kLayouts[] = {
    {"a plain file, replaced by a rename", [](fake::FakePlatform& p) { p.addFile(kHosts, kOld); },
     {kHosts}, true, true},
    {"no file before", [](fake::FakePlatform& p) { p.addFolder(kFolder); }, {kHosts}, false, true},
    {"a file with a second name, written in place",
     [](fake::FakePlatform& p) {
         p.addFile(kHosts, kOld);
         p.addHardLink(kHosts, kOtherName);
     },
     {kHosts, kOtherName}, true, false},
    {"a link whose file cannot be named, written in place",
     [](fake::FakePlatform& p) {
         p.addFile(kLinked, kOld);
         p.addSymlink(kHosts, kLinked);
         p.failAt(&PlatformCalls::finalPath);
     },
     {kHosts, kLinked}, true, false},
};

// How a run of the program ends: killed, killed in a write, or by a power cut that keeps these
// pages of what was written since the last flush.
struct Ending {
    const char* what;
    End how;
    std::uint64_t pagesKept;
};

const Ending kEndings[] = {
    {"killed", End::kill, 0},
    {"killed in a write", End::tornWrite, 0},
    {"power cut, nothing unflushed kept", End::powerCut, 0},
    {"power cut, everything kept", End::powerCut, ~std::uint64_t{0}},
    {"power cut, even pages and the new length kept", End::powerCut, 0x5555555555555555ull},
    {"power cut, odd pages and the old length kept", End::powerCut, 0xAAAAAAAAAAAAAAAAull},
};

// The calls of a whole Save on a fresh platform of this layout.
int callsOfASave(const Layout& layout, const ByteString& newBytes) {
    fake::FakePlatform platform;
    layout.arrange(platform);
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, newBytes, before(layout)).status) << layout.what;
    return platform.calls;
}

// A Save of newBytes ended at call `call` (one past its calls: once it has returned), then a
// new run of the program.
void saveEndedAt(fake::FakePlatform& platform, const Layout& layout, const ByteString& newBytes,
                 int call, int calls, const Ending& ending) {
    layout.arrange(platform);
    platform.pagesKept = ending.pagesKept;
    platform.endAtCall(call, ending.how);
    writeFileBytes(kHosts, newBytes, before(layout));
    if (call > calls && ending.how == End::powerCut) platform.cutPower();
    platform.restart();
}

// The names all show the same bytes, the old or the new, whole; nothing of ours is left, and
// nothing was taken for another program's change.
void expectWhole(const fake::FakePlatform& platform, const Layout& layout, const ByteString& newBytes,
                 const FileBytes& read, const std::string& what) {
    if (read.fingerprint != missingFile()) {
        ASSERT_EQ(FileStatus(), read.status) << what;
    }
    const bool isOld = layout.existed ? read.bytes == kOld : read.fingerprint == missingFile();
    EXPECT_TRUE(isOld || read.bytes == newBytes) << what << ": " << read.bytes.size() << " bytes of neither";
    for (const Path& name : layout.names) {
        const std::optional<ByteString> bytes = platform.bytesAt(name);
        if (read.fingerprint == missingFile()) {
            EXPECT_FALSE(bytes) << what;
        } else {
            EXPECT_EQ(shown(read.bytes), shown(bytes.value_or("<missing>"))) << what;
        }
    }
    EXPECT_NE(Settled::keptAside, read.settled.settled)
        << what << ": the program's own cut-short write was taken for another program's";
    EXPECT_EQ(0u, platform.files.count(kJournal)) << what << ": the journal stayed after the Read";
}

// Where a Save in place stops with the file neither the old nor the new one, a whole journal
// that holds the old bytes, flushed, stands beside it.
void expectJournalOfAMixedFile(fake::FakePlatform& platform, const ByteString& newBytes,
                               const std::string& what, int& mixed) {
    const ByteString now = platform.bytesAt(kHosts).value_or("<missing>");
    if (now == kOld || now == newBytes) return;
    ++mixed;
    ASSERT_EQ(1u, platform.files.count(kJournal)) << what << ": no journal";
    const fake::File& journal = platform.files[kJournal];
    EXPECT_EQ(journal.bytes, journal.durable) << what << ": the journal was not flushed";
    const std::optional<SaveJournal> parsed = parseJournal(journal.bytes);
    ASSERT_TRUE(parsed) << what << ": the journal is not whole";
    EXPECT_EQ(shown(kOld), shown(ByteString(parsed->oldBytes))) << what;
    EXPECT_EQ(JournalFinding::cutShort, judgeFile(now, *parsed)) << what;
}

TEST(CrashWalk, AfterASaveEndedAtAnyCallTheNextReadFindsTheOldOrTheNewFileWhole) {
    for (const Layout& layout : kLayouts) {
        for (const ByteString& newBytes : {kNew, kLonger}) {
            const int calls = callsOfASave(layout, newBytes);
            ASSERT_GT(calls, 5) << layout.what;
            int mixed = 0;
            for (const Ending& ending : kEndings) {
                for (int call = 1; call <= calls + 1; ++call) {
                    const std::string what = std::string(layout.what) + ", " + std::to_string(newBytes.size()) +
                                             " new bytes, " + ending.what + " at call " + std::to_string(call) +
                                             " of " + std::to_string(calls);
                    fake::FakePlatform platform;
                    if (!layout.renamed && ending.how == End::tornWrite) {
                        layout.arrange(platform);
                        platform.endAtCall(call, ending.how);
                        writeFileBytes(kHosts, newBytes, before(layout));
                        expectJournalOfAMixedFile(platform, newBytes, what, mixed);
                        platform.restart();
                    } else {
                        saveEndedAt(platform, layout, newBytes, call, calls, ending);
                    }
                    expectWhole(platform, layout, newBytes, readFileBytes(kHosts), what);
                    // Then the next Save succeeds and leaves nothing of ours.
                    const FileBytes read = readFileBytes(kHosts);
                    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "after", read.fingerprint).status) << what;
                    for (const Path& name : layout.names) {
                        EXPECT_EQ(shown(ByteString("after")), shown(platform.bytesAt(name))) << what;
                    }
                    for (const auto& [path, file] : platform.files) {
                        EXPECT_NE(layout.names.end(), std::find(layout.names.begin(), layout.names.end(), path))
                            << what << ": a file of ours stayed";
                    }
                }
            }
            if (!layout.renamed) {
                EXPECT_GT(mixed, 0) << layout.what << ": no call left the file half written, the walk shows nothing";
            }
        }
    }
}

// Once a Save has returned, a power cut brings back no journal, and a change that another
// program makes then survives the next Read untold.
TEST(CrashWalk, AfterAFinishedSaveAPowerCutBringsBackNoJournalAndALaterChangeSurvives) {
    for (const Layout& layout : kLayouts) {
        for (const Ending& ending : kEndings) {
            if (ending.how != End::powerCut) continue;
            const std::string what = std::string(layout.what) + ", " + ending.what;
            const int calls = callsOfASave(layout, kNew);
            fake::FakePlatform platform;
            saveEndedAt(platform, layout, kNew, calls + 1, calls, ending);
            EXPECT_EQ(0u, platform.files.count(kJournal)) << what << ": the journal came back";
            EXPECT_EQ(shown(kNew), shown(platform.bytesAt(kHosts))) << what << ": the saved bytes were lost";

            const Path entry = platform.hardLinks.count(kOtherName) ? platform.hardLinks[kOtherName]
                                                                    : (layout.renamed ? kHosts : kLinked);
            platform.files[entry].bytes = platform.files[entry].durable = "127.0.0.1 theirs\r\n";
            const FileBytes read = readFileBytes(kHosts);
            EXPECT_EQ(shown(ByteString("127.0.0.1 theirs\r\n")), shown(read.bytes)) << what;
            EXPECT_EQ(Settled::nothing, read.settled.settled) << what;
        }
    }
}

// The settling itself may be cut short, again and again: the Read after it still finds the
// file whole; once settling has run to its end, a power cut brings back no journal that would
// write the file.
TEST(CrashWalk, ASettlingCutShortIsSettledByTheReadAfterIt) {
    for (const Layout& layout : kLayouts) {
        if (layout.renamed) continue;
        const int calls = callsOfASave(layout, kNew);
        for (int call = 1; call <= calls; ++call) {
            for (const Ending& ending : kEndings) {
                for (int settling = 1; settling < 60; ++settling) {
                    const std::string what = std::string(layout.what) + ", Save ended at call " +
                                             std::to_string(call) + ", its settling " + ending.what +
                                             " at call " + std::to_string(settling);
                    fake::FakePlatform platform;
                    layout.arrange(platform);
                    platform.endAtCall(call, End::tornWrite);
                    writeFileBytes(kHosts, kNew, before(layout));
                    platform.restart();
                    platform.pagesKept = ending.pagesKept;
                    platform.endAtCall(settling, ending.how);
                    readFileBytes(kHosts);
                    const bool settlingEnded = platform.ended;
                    // A journal whose removal the cut undid is one that needs nothing written.
                    if (!settlingEnded && ending.how == End::powerCut) {
                        platform.cutPower();
                        if (platform.files.count(kJournal)) {
                            const std::optional<SaveJournal> back = parseJournal(platform.files[kJournal].bytes);
                            const ByteString now = platform.bytesAt(kHosts).value_or("");
                            EXPECT_TRUE(!back || back->finished || judgeFile(now, *back) == JournalFinding::holdsOld ||
                                        judgeFile(now, *back) == JournalFinding::holdsNew)
                                << what << ": a journal in force came back beside " << shown(now);
                        }
                    }
                    platform.restart();
                    expectWhole(platform, layout, kNew, readFileBytes(kHosts), what);
                    if (!settlingEnded) break;  // the settling ran to its end: later calls are the same
                }
            }
        }
    }
}

// With any one call failing, or throwing as an allocation would, a failed Save leaves every
// file as it was and nothing of ours, or, where the new file took the old one's place and only
// its read-back failed, says so; a Save that succeeds all the same (a failure it can do without)
// leaves the new bytes, and at most a journal marked finished, which the next Read removes.
TEST(FailureWalk, AnyOneFailingCallLeavesTheOldFileAndNothingOfOurs) {
    for (const Layout& layout : kLayouts) {
        const int calls = callsOfASave(layout, kNew);
        for (bool throws : {false, true}) {
            for (int call = 1; call <= calls; ++call) {
                const std::string what = std::string(layout.what) + ", call " + std::to_string(call) +
                                         (throws ? " throws" : " fails");
                fake::FakePlatform platform;
                layout.arrange(platform);
                const auto untouched = platform.snapshot();
                (throws ? platform.throwingCall : platform.failingCall) = call;
                const SaveOutcome saved = writeFileBytes(kHosts, kNew, before(layout));
                EXPECT_TRUE(platform.handles.empty()) << what;
                EXPECT_NE(FileLeft::torn, saved.left) << what;
                if (!saved.status.ok() && saved.left == FileLeft::asItWas) {
                    if (throws) {
                        EXPECT_EQ(FileError::outOfMemory, saved.status.cause) << what;
                    }
                    EXPECT_EQ(untouched, platform.snapshot()) << what;
                    continue;
                }
                if (!saved.status.ok()) {
                    EXPECT_TRUE(layout.renamed) << what << ": a Save in place left the new bytes unverified";
                    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kNew)), saved.holds) << what;
                }
                for (const Path& name : layout.names) EXPECT_EQ(shown(kNew), shown(platform.bytesAt(name))) << what;
                platform.restart();
                const FileBytes read = readFileBytes(kHosts);
                EXPECT_EQ(shown(kNew), shown(read.bytes)) << what;
                EXPECT_EQ(0u, platform.files.count(kJournal)) << what;
            }
        }
    }
}

// The write in place fails after its first page (a failing disk), and then putting the old
// bytes back fails at each of its calls in turn: the file is left torn, says so, and keeps its
// journal whole, by which the next Read gives the old bytes back.
TEST(FailureWalk, AFailedUndoKeepsTheJournalAndTheNextReadPutsTheOldBytesBack) {
    const Layout& layout = kLayouts[2];
    int calls = 0;
    {
        fake::FakePlatform platform;
        layout.arrange(platform);
        platform.breaksWritesTo = kHosts;
        platform.brokenWrites = 1;
        const SaveOutcome saved = writeFileBytes(kHosts, kNew, before(layout));
        ASSERT_EQ(FileError::writeFailed, saved.status.cause) << "the broken write was not seen";
        ASSERT_EQ(FileLeft::asItWas, saved.left);
        ASSERT_EQ(shown(kOld), shown(platform.bytesAt(kHosts)));
        calls = platform.calls;
    }
    int torn = 0;
    for (int call = 1; call <= calls; ++call) {
        const std::string what = "the undo's call " + std::to_string(call) + " fails";
        fake::FakePlatform platform;
        layout.arrange(platform);
        platform.breaksWritesTo = kHosts;
        platform.brokenWrites = 1;
        platform.failingCall = call;
        const SaveOutcome saved = writeFileBytes(kHosts, kNew, before(layout));
        EXPECT_FALSE(saved.status.ok()) << what;
        if (saved.left != FileLeft::torn) {
            EXPECT_EQ(FileLeft::asItWas, saved.left) << what;
            EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kHosts))) << what;
            continue;
        }
        ++torn;
        EXPECT_EQ(std::optional<FileFingerprint>(unknownContent()), saved.holds) << what;
        ASSERT_EQ(1u, platform.files.count(kJournal)) << what << ": the journal went with the old bytes";
        const std::optional<SaveJournal> journal = parseJournal(platform.files[kJournal].bytes);
        ASSERT_TRUE(journal) << what;
        EXPECT_FALSE(journal->finished) << what;
        EXPECT_EQ(shown(kOld), shown(ByteString(journal->oldBytes))) << what;
        platform.restart();
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(shown(kOld), shown(read.bytes)) << what;
        EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kOtherName))) << what;
        EXPECT_EQ(0u, platform.files.count(kJournal)) << what;
    }
    EXPECT_GT(torn, 4) << "the walk did not reach the undo";
}

// The folder's flush after the journal is made fails (not for want of support): the journal's
// name may not outlive a power cut, and a file torn by one without its journal could not be put
// back. The Save fails before the file is touched and takes its journal away; a power cut at any
// of its moments leaves the file whole.
TEST(FailureWalk, AFailedFolderFlushStopsASaveInPlaceBeforeTheFile) {
    for (const Layout& layout : kLayouts) {
        if (layout.renamed) continue;
        int calls = 0;
        {
            fake::FakePlatform platform;
            layout.arrange(platform);
            const auto untouched = platform.snapshot();
            platform.failAt(&PlatformCalls::flushFolder);
            const SaveOutcome saved = writeFileBytes(kHosts, kNew, before(layout));
            EXPECT_EQ(FileError::writeFailed, saved.status.cause) << layout.what;
            EXPECT_EQ(FileLeft::asItWas, saved.left) << layout.what;
            EXPECT_EQ(untouched, platform.snapshot()) << layout.what << ": the file was written, or the journal stayed";
            calls = platform.calls;
        }
        for (const Ending& ending : kEndings) {
            for (int call = 1; call <= calls + 1; ++call) {
                const std::string what = std::string(layout.what) + ", " + ending.what + " at call " +
                                         std::to_string(call) + " of " + std::to_string(calls);
                fake::FakePlatform platform;
                layout.arrange(platform);
                platform.failAt(&PlatformCalls::flushFolder);
                platform.pagesKept = ending.pagesKept;
                platform.endAtCall(call, ending.how);
                writeFileBytes(kHosts, kNew, before(layout));
                if (call > calls && ending.how == End::powerCut) platform.cutPower();
                platform.restart();
                platform.failing.clear();
                const FileBytes read = readFileBytes(kHosts);
                EXPECT_TRUE(read.bytes == kOld || read.bytes == kNew) << what << ": " << shown(read.bytes);
                for (const Path& name : layout.names) {
                    EXPECT_EQ(shown(read.bytes), shown(platform.bytesAt(name))) << what;
                }
            }
        }
    }
}

// ---- The rename's window, and a read-back in place

// Between the release of the old file and the rename, another program opens the hosts file and
// writes it: the rename is refused while it holds the file, and before the rename is tried
// again the file is compared anew. Its change is not written over unasked.
TEST(RenameWindow, AChangeWhileTheRenameIsRefusedIsAskedAbout) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    platform.renameRefusals = 1;
    platform.changeAtRenameRefusal = "127.0.0.1 written meanwhile\r\n";
    const SaveOutcome saved = writeFileBytes(kHosts, kNew, fingerprintOf(kOld));
    EXPECT_EQ(FileError::changedElsewhere, saved.status.cause);
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf("127.0.0.1 written meanwhile\r\n")), saved.holds);
    const std::map<Path, ByteString> expected = {{kHosts, "127.0.0.1 written meanwhile\r\n"}};
    EXPECT_EQ(expected, platform.snapshot()) << "the change was lost, or the temporary file stayed";

    // Refused, but unchanged: the rename is tried again and goes through.
    platform.renameRefusals = 2;
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, kNew, *saved.holds).status);
    EXPECT_EQ(shown(kNew), shown(platform.bytesAt(kHosts)));
}

// The other program still holds the file, with no sharing, when Save looks at it again, and
// lets go just after: the rename waits until the file can be compared, and the change is asked
// about. However long the file stays unreadable, the Save ends within the holds' bound.
TEST(RenameWindow, AChangeUnreadableWhileTheRenameIsRefusedIsAskedAbout) {
    const ByteString meanwhile = "127.0.0.1 written meanwhile\r\n";
    for (const int holdTries : {1, 2, 3, 1000}) {
        const std::string what = "held for " + std::to_string(holdTries) + " more calls";
        fake::FakePlatform platform;
        platform.addFile(kHosts, kOld);
        platform.renameRefusals = 1;
        platform.changeAtRenameRefusal = meanwhile;
        platform.holdAfterChangeTries = holdTries;
        const SaveOutcome saved = writeFileBytes(kHosts, kNew, fingerprintOf(kOld));
        EXPECT_EQ(holdTries < 1000 ? FileError::changedElsewhere : FileError::accessDenied, saved.status.cause)
            << what;
        EXPECT_LE(std::accumulate(platform.waits.begin(), platform.waits.end(), std::uint32_t{0}), kHoldWaitLimitMs)
            << what;
        const std::map<Path, ByteString> expected = {{kHosts, meanwhile}};
        EXPECT_EQ(expected, platform.snapshot()) << what << ": the change was lost, or the temporary file stayed";
    }
}

// A filter that spoils the write in place is caught by the read-back: the old bytes go back,
// and the Save fails with the file as it was.
TEST(ReadBackInPlace, AWriteThatReadsBackOtherwiseIsUndone) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    platform.addHardLink(kHosts, kOtherName);
    platform.spoilsWritesTo = kHosts;
    platform.spoiledWrites = 1;
    const SaveOutcome saved = writeFileBytes(kHosts, kNew);
    EXPECT_EQ(FileError::notVerified, saved.status.cause);
    EXPECT_EQ(FileLeft::asItWas, saved.left);
    EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kHosts)));
    EXPECT_EQ(shown(kOld), shown(platform.bytesAt(kOtherName)));
    EXPECT_EQ(0u, platform.files.count(kJournal));
}

}  // namespace
}  // namespace kelvane
