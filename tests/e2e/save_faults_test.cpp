// Save cut short: the real kelvane.exe is ended by TerminateProcess (what End Task, a crash or
// a power cut do to it) at random moments over the whole length of a Save, again and again.
// Whenever it ends, the hosts file must be the whole old file or the whole new one; when the
// hosts path is a link, the link must still lead to the file it named. A hosts file with a
// second name is written over in place: there the next Read, by a new copy of the program,
// must find both names holding the old or the new file whole.
#include "program_test.h"

#include "tests/support/hosts_lines.h"
#include "tests/support/stopwatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

constexpr int kKills = 50;
constexpr int kLinkedKills = 25;
constexpr int kInPlaceKills = 25;

// The names of Save's temporary files in the folder.
std::vector<std::wstring> saveTemps(const std::wstring& folder) {
    return filesStartingWith(folder, kSaveTempPrefix);
}

// The seed of the kills' moments: KELVANE_KILL_SEED's, to replay a run, or a new one.
std::mt19937::result_type killSeed() {
    if (const char* given = std::getenv("KELVANE_KILL_SEED")) {
        return static_cast<std::mt19937::result_type>(std::strtoul(given, nullptr, 10));
    }
    return std::random_device{}();
}

// Waits until `ms` after `startMs` without giving up the processor, for a kill that lands
// where it was meant to.
void spinUntil(double startMs, double ms) {
    while (nowMs() - startMs < ms) {
    }
}

// A kill moment that waits for the Save's message instead of a time.
constexpr double kAfterTheMessage = -1;

class SaveFaults : public HostsFileTest {
protected:
    // Each Save starts a copy of its own.
    void SetUp() override {}

    void TearDown() override {
        HostsFileTest::TearDown();
        for (const std::wstring& name : saveTemps(folderOf(hostsPath_))) {
            DeleteFileW((folderOf(hostsPath_) + L"\\" + name).c_str());
        }
        // The link goes, not the file it names; the kept hosts file then comes back into it.
        if (linked_) {
            EXPECT_TRUE(replaceWithPlainFile(hostsPath_));
        }
    }

    const std::string oldBytes_ = hostsLines(1 << 20, "0.0.0.0 old-%07d.example.com\r\n");
    const std::string newBytes_ = hostsLines(512 << 10, "127.0.0.1\tnew-%07d.example.net\r\n");
    const std::wstring newText_ = fromAnsi(newBytes_);

    // A Save that is not cut short, over the old bytes: how long one takes here, in ms; -1
    // with a fatal failure when it does not save.
    double timeAnUncutSave() {
        startWithText(newText_, oldBytes_);
        if (HasFatalFailure()) return -1;
        const double clicked = nowMs();
        const std::optional<std::wstring> message = saveAndAnswer(kLargeSaveMs);
        const double saveMs = nowMs() - clicked;
        [&] {
            ASSERT_EQ(std::optional<std::wstring>(kSavedMessage), message);
            ASSERT_EQ(newBytes_, readFile(hostsPath_)) << "an uncut Save did not write the box";
        }();
        program_.end();
        return HasFatalFailure() ? -1 : saveMs;
    }

    // The moments of the kills, from a seed it prints: the first at the click, before the Save
    // has begun; the second once it has shown its message; the others from 0 to a little beyond
    // a whole Save. So every run meets a file kept whole and one replaced whole.
    std::function<double()> killMoments(double saveMs, std::mt19937::result_type& seed) {
        seed = killSeed();
        std::printf("kill moments: seed %lu (KELVANE_KILL_SEED=%lu replays them)\n",
                    static_cast<unsigned long>(seed), static_cast<unsigned long>(seed));
        std::fflush(stdout);
        auto random = std::make_shared<std::mt19937>(seed);
        std::uniform_real_distribution<double> moment(0.0, saveMs * 1.2);
        auto count = std::make_shared<int>(0);
        return [random, moment, count]() mutable {
            const int kill = (*count)++;
            if (kill == 0) return 0.0;
            if (kill == 1) return kAfterTheMessage;
            return moment(*random);
        };
    }

    // A Save by a fresh copy, killed at the next of the moments; the moment, in ms after the
    // click (kAfterTheMessage: once the Save's message shows), or -2 with a fatal failure.
    double killASave(const std::function<double()>& moment) {
        startWithText(newText_, oldBytes_);
        if (HasFatalFailure()) return -2;
        const double delayMs = moment();
        const double start = nowMs();
        EXPECT_TRUE(click(controls_.save));
        if (delayMs == kAfterTheMessage) {
            EXPECT_NE(nullptr, waitForDialog(window_, kLargeSaveMs)) << "no message after Save";
        } else {
            spinUntil(start, delayMs);
        }
        program_.end();
        return delayMs;
    }

    // A fresh copy of the program with `text` in its large box, the old bytes in the hosts
    // file, and the Save button at hand.
    void startWithText(const std::wstring& text, const std::string& old) {
        startProgram();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(setEditText(controls_.hostBox, text, kLargeTextHandedMs));
        putHostsFile(old);
    }

    // Saves of newBytes over oldBytes, each killed at a random moment, `kills` times; after
    // each the hosts path must give the whole old or the whole new file, and linkHolds (when
    // given) must be true. Our temporary files go to tempFolder. A Save that is not cut short
    // comes first, to learn how long one takes here, and last, to clear up what the kills left.
    void killSaves(int kills, const std::wstring& tempFolder,
                   const std::function<bool()>& linkHolds = nullptr) {
        const std::string& oldBytes = oldBytes_;
        const std::string& newBytes = newBytes_;
        const std::wstring& newText = newText_;
        const double saveMs = timeAnUncutSave();
        if (HasFatalFailure()) return;
        if (linkHolds) {
            ASSERT_TRUE(linkHolds()) << "an uncut Save broke the link";
        }
        std::mt19937::result_type seed = 0;
        std::function<double()> moment = killMoments(saveMs, seed);
        int keptOld = 0;
        int tookNew = 0;
        int lost = 0;
        int leftTemps = 0;
        for (int kill = 0; kill < kills; ++kill) {
            const double delayMs = killASave(moment);
            if (HasFatalFailure()) return;

            if (linkHolds) {
                ASSERT_TRUE(linkHolds()) << "kill " << kill << " of seed " << seed << " after "
                                         << delayMs
                                         << " ms: the hosts path no longer leads to the linked file";
            }
            const std::optional<std::string> after = readFile(hostsPath_);
            if (after == oldBytes) {
                ++keptOld;
            } else if (after == newBytes) {
                ++tookNew;
            } else {
                ++lost;
                ADD_FAILURE() << "kill " << kill << " of seed " << seed << " after " << delayMs
                              << " ms: expected the old ("
                              << oldBytes.size() << " bytes) or the new (" << newBytes.size()
                              << " bytes) file, got "
                              << (after ? std::to_string(after->size()) + " other bytes" : "no file");
                putHostsFile(oldBytes);
                if (HasFatalFailure()) return;
            }
            if (!saveTemps(tempFolder).empty()) ++leftTemps;
        }
        std::printf("kills: %d over %.1f ms saves%s; old file kept %d, new file whole %d, lost %d; "
                    "a temporary file left by %d\n",
                    kills, saveMs, linkHolds ? " through a link" : "", keptOld, tookNew,
                    lost, leftTemps);
        EXPECT_EQ(0, lost);
        EXPECT_GT(keptOld, 0) << "no kill left the old file: none came before the rename";
        EXPECT_GT(tookNew, 0) << "no kill left the new file: none came after the rename";

        // The next Save clears up what the kills left and succeeds.
        startWithText(newText, oldBytes);
        if (HasFatalFailure()) return;
        EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer(kLargeSaveMs));
        EXPECT_EQ(newBytes, readFile(hostsPath_));
        if (linkHolds) {
            EXPECT_TRUE(linkHolds()) << "the last Save broke the link";
        }
        const std::vector<std::wstring> temps = saveTemps(tempFolder);
        EXPECT_TRUE(temps.empty()) << "expected no temporary file after a Save, got " << temps.size();
    }

    // Clicks Read and waits until it has ended, answering OK to the message it shows on the way;
    // gives that message's text (empty when Read said nothing), or nothing when Read did not end
    // in time. The click returns once the file is settled and read and the box's load under way;
    // the box then fills with the file as it stands, and Read's message comes at the end.
    std::optional<std::wstring> readAndAnswer() {
        ReadClick read{controls_.read};
        const OwnedHandle thread(CreateThread(nullptr, 0, &ReadClick::run, &read, 0, nullptr));
        if (!thread) return std::nullopt;
        std::wstring said;
        auto answer = [&] {
            const std::vector<HWND> boxes = said.empty() ? dialogsOwnedBy(window_) : std::vector<HWND>{};
            if (!boxes.empty()) {
                said = readMessageBox(boxes.front()).text;
                answerDialog(boxes.front(), IDOK);
            }
        };
        while (WaitForSingleObject(thread.get(), 20) == WAIT_TIMEOUT) answer();
        if (!read.returned) return std::nullopt;
        const int length = boxLength(readFile(hostsPath_).value_or(""));
        // Once the box answers with the whole file, Read has ended or its message is up.
        const bool filled = waitUntil([&] {
            answer();
            return textLength(controls_.hostBox, kLargeTextHandedMs) == length;
        }, kLargeTextHandedMs);
        answer();
        if (!filled) return std::nullopt;
        return said;
    }

    // The click is sent from a thread of its own: it returns only once Read has, after any
    // message box it shows is closed.
    struct ReadClick {
        HWND button;
        bool returned = false;
        static DWORD WINAPI run(void* click) {
            auto& self = *static_cast<ReadClick*>(click);
            DWORD_PTR ignored = 0;
            self.returned = SendMessageTimeoutW(self.button, BM_CLICK, 0, 0, SMTO_NORMAL,
                                                kLargeTextHandedMs, &ignored) != 0;
            return 0;
        }
    };

    bool linked_ = false;  // the hosts path is a link this test made
};

// The hosts file with a second name, as most files under System32 have one in the component
// store: Save writes it over in place under its journal. Right after a kill both names are
// the old file, the new one, or something else beside a journal; the next Read settles it.
TEST_F(SaveFaults, AKillDuringASaveInPlaceIsSettledByTheNextRead) {
    const std::wstring secondName = folder_.file(L"hosts-second-name");
    const std::wstring journal = folderOf(hostsPath_) + L"\\" + kSaveJournalName;
    const std::string& oldBytes = oldBytes_;
    const std::string& newBytes = newBytes_;
    putHostsFile(oldBytes);
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hostsPath_.c_str(), nullptr)) << GetLastError();
    const double saveMs = timeAnUncutSave();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(readFile(secondName) == newBytes) << "an uncut Save did not write both names";
    std::mt19937::result_type seed = 0;
    std::function<double()> moment = killMoments(saveMs, seed);
    int keptOld = 0, tookNew = 0, halfWithJournal = 0, lost = 0;
    for (int kill = 0; kill < kInPlaceKills; ++kill) {
        const double delayMs = killASave(moment);
        if (HasFatalFailure()) return;
        const std::string what = "kill " + std::to_string(kill) + " of seed " + std::to_string(seed) +
                                 " after " + std::to_string(delayMs) + " ms";

        const std::optional<std::string> cut = readFile(hostsPath_);
        ASSERT_TRUE(cut == readFile(secondName)) << what << ": the two names are two files";
        const bool halfWritten = cut != oldBytes && cut != newBytes;
        if (halfWritten) {
            ++halfWithJournal;
            EXPECT_TRUE(fileExists(journal)) << what << ": " << (cut ? cut->size() : 0)
                                             << " bytes of neither file, and no journal";
        }

        startProgram();
        if (HasFatalFailure()) return;
        const std::optional<std::wstring> said = readAndAnswer();
        ASSERT_TRUE(said) << what << ": Read did not return";
        EXPECT_EQ(narrow(halfWritten ? kRestoredAtReadMessage : L""), narrow(*said))
            << what << ": Read said something else than what it did";
        const std::optional<std::string> settled = readFile(hostsPath_);
        EXPECT_TRUE(settled == readFile(secondName)) << what << ": the two names are two files";
        EXPECT_FALSE(fileExists(journal)) << what << ": the journal stayed after Read";
        if (settled == oldBytes) {
            ++keptOld;
        } else if (settled == newBytes) {
            ++tookNew;
        } else {
            ++lost;
            ADD_FAILURE() << what << ": after Read, " << (settled ? settled->size() : 0)
                          << " bytes of neither file";
        }
        EXPECT_TRUE(settled && ansiBytes(boxText(controls_.hostBox)) == *settled)
            << what << ": the box does not show the file as it stands after Read";
        program_.end();
    }
    std::printf("kills in place: %d over %.1f ms saves; right after, a journal beside a half-written "
                "file %d times; after the next Read: old file %d, new file %d, lost %d\n",
                kInPlaceKills, saveMs, halfWithJournal, keptOld, tookNew, lost);
    EXPECT_EQ(0, lost);
    EXPECT_GT(keptOld, 0) << "no kill left the old file";
    EXPECT_GT(tookNew, 0) << "no kill left the new file";
    EXPECT_EQ(2u, namesOf(hostsPath_)) << "the hosts file lost its second name";
}

// A kill that lands in the write itself, with the file half written over, cannot be aimed from
// outside (the write takes a fraction of a millisecond): a Save of the program's own store, in a
// program of its own, ends itself there. The real program's next Read finds the journal beside
// the half-written file, puts the old bytes back on both names, and says so.
TEST_F(SaveFaults, AKillInTheWriteOfASaveInPlaceIsUndoneByTheNextRead) {
    const std::wstring secondName = folder_.file(L"hosts-second-name");
    const std::wstring journal = folderOf(hostsPath_) + L"\\" + kSaveJournalName;
    const std::wstring newFile = folder_.file(L"new-bytes");
    putHostsFile(oldBytes_);
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hostsPath_.c_str(), nullptr)) << GetLastError();
    ASSERT_TRUE(writeFile(newFile, newBytes_));
    Process save;
    ASSERT_TRUE(save.start(thisProgramsFolder() + L"\\kelvane_killed_save.exe",
                           L"\"" + hostsPath_ + L"\" \"" + newFile + L"\""));
    ASSERT_EQ(std::optional<DWORD>(9), save.waitForExit(kLargeSaveMs)) << "the Save did not end in its write";
    const std::optional<std::string> cut = readFile(hostsPath_);
    ASSERT_TRUE(cut && *cut != oldBytes_ && *cut != newBytes_) << "the file is not half written";
    ASSERT_TRUE(fileExists(journal)) << "no journal beside the half-written file";

    startProgram();
    const std::optional<std::wstring> said = readAndAnswer();
    ASSERT_TRUE(said) << "Read did not return";
    EXPECT_EQ(narrow(kRestoredAtReadMessage), narrow(*said));
    EXPECT_TRUE(readFile(hostsPath_) == oldBytes_) << "the old bytes are not back";
    EXPECT_TRUE(readFile(secondName) == oldBytes_) << "the second name is not the old file";
    EXPECT_TRUE(ansiBytes(boxText(controls_.hostBox)) == oldBytes_) << "the box does not show the file";
    EXPECT_FALSE(fileExists(journal));
}

TEST_F(SaveFaults, AKillAtAnyMomentOfASaveLeavesTheWholeOldOrTheWholeNewFile) {
    killSaves(kKills, folderOf(hostsPath_));
}

// The hosts path a Unix symbolic link to a file in another folder, made from the Linux side
// (Wine shows it as the file it names): Save replaces that file, beside itself.
TEST_F(SaveFaults, AKillDuringASaveThroughALinkLeavesTheLinkedFileWholeAndTheLinkInPlace) {
    if (!underWine()) {
        GTEST_SKIP() << "Windows makes symbolic links only with a privilege (mklink); the link is "
                        "made from the Linux side under Wine";
    }
    const std::wstring realFolder = folder_.file(L"synced");
    const std::wstring realFile = realFolder + L"\\hosts";
    ASSERT_TRUE(CreateDirectoryW(realFolder.c_str(), nullptr));
    ASSERT_TRUE(writeFile(realFile, "# kept elsewhere\r\n"));
    linked_ = makeUnixSymlink(hostsPath_, realFile);
    ASSERT_TRUE(linked_) << "the hosts path did not become a link";
    killSaves(kLinkedKills, realFolder, [&] { return sameFile(hostsPath_, realFile); });
}

}  // namespace
}  // namespace kelvane::e2e
