// The journal of a Save in place, and the deterministic form of the kill test: a Save stopped
// at each of its platform calls in turn, as a kill or a power cut would stop it, then the next
// Read of a new run of the program.
#include "fake_platform.h"

#include "hosts/hosts_store.h"
#include "hosts/save_journal.h"
#include "tests/file_status_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kelvane {
namespace {

using namespace std::string_literals;
using fake::End;
using fake::Hold;

const Path kFolder = L"C:\\windows\\system32\\\\drivers\\etc";
const Path kHosts = kFolder + L"\\hosts";
const Path kJournal = kFolder + L"\\" + kSaveJournalName;
const Path kOtherName = L"D:\\backup\\hosts";
const Path kLinked = L"D:\\synced\\hosts";
const ByteString kOld = "127.0.0.1\tlocalhost\r\n# the old file, longer than the new\r\n\0end"s;
const ByteString kNew = "0.0.0.0 new.example\r\n";

std::map<Path, ByteString> snapshot(const fake::FakePlatform& platform) {
    std::map<Path, ByteString> files;
    for (const auto& [path, file] : platform.files) files[path] = file.bytes;
    return files;
}

ByteString journalOf(const ByteString& oldBytes, const ByteString& newBytes, const Path& name = L"hosts") {
    return journalHeader(name, fingerprintOf(oldBytes), fingerprintOf(newBytes)) + oldBytes;
}

// ---- The journal's own form

TEST(JournalForm, ReadsBackWhatWasWritten) {
    const ByteString bytes = journalOf(kOld, kNew, L"h\u00F6sts");
    const std::optional<SaveJournal> journal = parseJournal(bytes);
    ASSERT_TRUE(journal);
    EXPECT_EQ(Path(L"h\u00F6sts"), journal->name);
    EXPECT_EQ(fingerprintOf(kOld), journal->oldFile);
    EXPECT_EQ(fingerprintOf(kNew), journal->newFile);
    EXPECT_EQ(kOld, ByteString(journal->oldBytes));
    EXPECT_EQ("KELVANE JOURNAL"s, bytes.substr(0, 15)) << "the journal says whose it is";
    EXPECT_TRUE(parseJournal(journalOf("", kNew))) << "the old file was empty";
}

// A journal cut anywhere, or spoiled in any byte, is not taken for a whole one.
TEST(JournalForm, CutOrSpoiledIsNotWhole) {
    const ByteString bytes = journalOf(kOld, kNew);
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_FALSE(parseJournal(bytes.substr(0, length))) << "cut to " << length << " bytes";
    }
    EXPECT_FALSE(parseJournal(bytes + "x")) << "a byte too many";
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        ByteString spoiled = bytes;
        spoiled[at] = static_cast<char>(spoiled[at] ^ 0x20);
        EXPECT_FALSE(parseJournal(spoiled)) << "byte " << at << " spoiled";
    }
}

// ---- Settling a journal that a cut-short Save left

struct SettleCase {
    const char* what;
    ByteString journal;                // what the journal file holds
    std::optional<ByteString> file;    // the hosts file as the Save left it; nothing: missing
    FileStatus status;                 // of the next Read
    std::optional<ByteString> after;   // the hosts file after the Read
};

TEST(SettleJournal, TheNextReadFinishesACutShortSave) {
    const ByteString whole = journalOf(kOld, kNew);
    const SettleCase cases[] = {
        {"the new bytes were all written", whole, kNew, {}, kNew},
        {"no byte was written over yet", whole, kOld, {}, kOld},
        {"the new bytes in part", whole, kNew + kOld.substr(kNew.size()), {}, kOld},
        {"cut short before the end was set", whole, kNew.substr(0, 5), {}, kOld},
        {"the journal itself cut short", whole.substr(0, whole.size() - 3), kOld, {}, kOld},
        {"the journal's header cut short", whole.substr(0, 20), kOld, {}, kOld},
        {"a one-byte journal", "x", kOld, {}, kOld},
        {"an empty journal", "", kOld, {}, kOld},
        {"the file is gone since", whole, std::nullopt, {FileError::notFound, 2}, std::nullopt},
    };
    for (const SettleCase& c : cases) {
        fake::FakePlatform platform;
        platform.addFolder(kFolder);
        if (c.file) platform.addFile(kHosts, *c.file);
        platform.addFile(kJournal, c.journal);
        const FileBytes read = readFileBytes(kHosts);
        EXPECT_EQ(c.status, read.status) << c.what;
        EXPECT_EQ(c.after.value_or(""), read.bytes) << c.what;
        EXPECT_EQ(c.after, platform.bytesAt(kHosts)) << c.what;
        EXPECT_EQ(0u, platform.files.count(kJournal)) << c.what << ": the journal stayed";
        EXPECT_TRUE(platform.handles.empty()) << c.what;
    }
}

// A journal that names another file of the folder settles that file.
TEST(SettleJournal, SettlesTheFileItNames) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kOld);
    platform.addFile(kFolder + L"\\lmhosts", "half");
    platform.addFile(kJournal, journalOf("lm old", "lm new", L"lmhosts"));
    EXPECT_EQ(kOld, readFileBytes(kHosts).bytes);
    EXPECT_EQ(ByteString("lm old"), platform.bytesAt(kFolder + L"\\lmhosts"));
    EXPECT_EQ(0u, platform.files.count(kJournal));
}

// While the file a journal names is held by another program, the journal cannot be settled:
// neither Read nor Save goes on, and the journal stays for the next one. The cleanup of our
// temporary files leaves it alone.
TEST(SettleJournal, AJournalThatCannotBeSettledStopsReadAndSaveAndStays) {
    fake::FakePlatform platform;
    platform.addFile(kHosts, kNew.substr(0, 4));
    platform.addFile(kJournal, journalOf(kOld, kNew));
    platform.addFile(kFolder + L"\\kelvane-save-7-1.tmp", "left by a cut-short save");
    platform.holdElsewhere(kHosts, Hold::exclusive);
    EXPECT_EQ(FileError::held, readFileBytes(kHosts).status.cause);
    EXPECT_EQ(FileError::held, writeFileBytes(kHosts, "mine").cause);
    EXPECT_EQ(1u, platform.files.count(kJournal));

    platform.holdElsewhere(kHosts, Hold::none);
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "mine"));
    const std::map<Path, ByteString> expected = {{kHosts, "mine"}};
    EXPECT_EQ(expected, snapshot(platform));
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
         p.failAt(fake::Step::finalPath);
     },
     {kHosts, kLinked}, true, false},
};

const char* endName(End how) {
    switch (how) {
        case End::kill: return "killed";
        case End::tornWrite: return "killed in a write";
        case End::powerCut: return "power cut";
    }
    return "?";
}

// The calls of a whole Save on a fresh platform of this layout.
int callsOfASave(const Layout& layout) {
    fake::FakePlatform platform;
    layout.arrange(platform);
    EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, kNew, before(layout))) << layout.what;
    return platform.calls;
}

// The names all show the same bytes, the old or the new, whole; nothing of ours is left.
void expectWhole(const fake::FakePlatform& platform, const Layout& layout, const FileBytes& read,
                 const std::string& what) {
    if (read.fingerprint != missingFile()) {
        ASSERT_EQ(FileStatus(), read.status) << what;
    }
    const bool isOld = layout.existed ? read.bytes == kOld : read.fingerprint == missingFile();
    EXPECT_TRUE(isOld || read.bytes == kNew) << what << ": " << read.bytes.size() << " bytes of neither";
    for (const Path& name : layout.names) {
        const std::optional<ByteString> bytes = platform.bytesAt(name);
        if (read.fingerprint == missingFile()) {
            EXPECT_FALSE(bytes) << what;
        } else {
            EXPECT_EQ(read.bytes, bytes.value_or("<missing>")) << what;
        }
    }
    EXPECT_EQ(0u, platform.files.count(kJournal)) << what << ": the journal stayed after the Read";
}

// Where a Save in place stops with the file neither the old nor the new one, a whole journal
// that holds the old bytes, flushed, stands beside it.
void expectJournalOfAMixedFile(fake::FakePlatform& platform, const std::string& what, int& mixed) {
    const ByteString now = platform.bytesAt(kHosts).value_or("<missing>");
    if (now == kOld || now == kNew) return;
    ++mixed;
    ASSERT_EQ(1u, platform.files.count(kJournal)) << what << ": no journal";
    const fake::File& journal = platform.files[kJournal];
    EXPECT_EQ(journal.bytes, journal.durable) << what << ": the journal was not flushed";
    const std::optional<SaveJournal> parsed = parseJournal(journal.bytes);
    ASSERT_TRUE(parsed) << what << ": the journal is not whole";
    EXPECT_EQ(kOld, ByteString(parsed->oldBytes)) << what;
}

TEST(CrashWalk, AfterASaveEndedAtAnyCallTheNextReadFindsTheOldOrTheNewFileWhole) {
    for (const Layout& layout : kLayouts) {
        const int calls = callsOfASave(layout);
        ASSERT_GT(calls, 5) << layout.what;
        int mixed = 0;
        for (End how : {End::kill, End::tornWrite, End::powerCut}) {
            for (int call = 1; call <= calls; ++call) {
                const std::string what = std::string(layout.what) + ", " + endName(how) + " at call " +
                                         std::to_string(call) + " of " + std::to_string(calls);
                fake::FakePlatform platform;
                layout.arrange(platform);
                platform.endAtCall(call, how);
                writeFileBytes(kHosts, kNew, before(layout));
                if (!layout.renamed && how == End::tornWrite) expectJournalOfAMixedFile(platform, what, mixed);
                platform.restart();
                expectWhole(platform, layout, readFileBytes(kHosts), what);
                // Then the next Save succeeds and leaves nothing of ours.
                const FileBytes read = readFileBytes(kHosts);
                EXPECT_EQ(FileStatus(), writeFileBytes(kHosts, "after", read.fingerprint)) << what;
                for (const Path& name : layout.names) {
                    EXPECT_EQ(ByteString("after"), platform.bytesAt(name)) << what;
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

// The settling itself may be cut short, again and again: the Read after it still finds the
// file whole.
TEST(CrashWalk, ASettlingCutShortIsSettledByTheReadAfterIt) {
    for (const Layout& layout : kLayouts) {
        const int calls = callsOfASave(layout);
        for (int call = 1; call <= calls; ++call) {
            for (int settling = 1; settling < 40; ++settling) {
                const std::string what = std::string(layout.what) + ", Save ended at call " +
                                         std::to_string(call) + ", its settling at call " +
                                         std::to_string(settling);
                fake::FakePlatform platform;
                layout.arrange(platform);
                platform.endAtCall(call, End::tornWrite);
                writeFileBytes(kHosts, kNew, before(layout));
                platform.restart();
                platform.endAtCall(settling, End::tornWrite);
                readFileBytes(kHosts);
                const bool settlingEnded = platform.ended;
                platform.restart();
                expectWhole(platform, layout, readFileBytes(kHosts), what);
                if (!settlingEnded) break;  // the settling ran to its end: later calls are the same
            }
        }
    }
}

// With any one call failing, or throwing as an allocation would, a failed Save leaves every
// file as it was and nothing of ours; a Save that succeeds all the same (a failure it can do
// without) leaves the new bytes, and at most a journal of a finished Save, which the next Read
// removes.
TEST(FailureWalk, AnyOneFailingCallLeavesTheOldFileAndNothingOfOurs) {
    for (const Layout& layout : kLayouts) {
        const int calls = callsOfASave(layout);
        for (bool throws : {false, true}) {
            for (int call = 1; call <= calls; ++call) {
                const std::string what = std::string(layout.what) + ", call " + std::to_string(call) +
                                         (throws ? " throws" : " fails");
                fake::FakePlatform platform;
                layout.arrange(platform);
                const auto untouched = snapshot(platform);
                (throws ? platform.throwingCall : platform.failingCall) = call;
                const FileStatus status = writeFileBytes(kHosts, kNew, before(layout));
                EXPECT_TRUE(platform.handles.empty()) << what;
                // Once the rename has put the new file in place, a read-back that fails cannot
                // bring the old one back: the new file is whole, and the Save is not reported
                // as done.
                const bool readBackFailed = layout.renamed && platform.bytesAt(kHosts) == kNew;
                if (!status.ok() && !readBackFailed) {
                    if (throws) {
                        EXPECT_EQ(FileError::tooLarge, status.cause) << what;
                    }
                    EXPECT_EQ(untouched, snapshot(platform)) << what;
                    continue;
                }
                for (const Path& name : layout.names) EXPECT_EQ(kNew, platform.bytesAt(name)) << what;
                platform.restart();
                const FileBytes read = readFileBytes(kHosts);
                EXPECT_EQ(kNew, read.bytes) << what;
                EXPECT_EQ(0u, platform.files.count(kJournal)) << what;
            }
        }
    }
}

}  // namespace
}  // namespace kelvane
