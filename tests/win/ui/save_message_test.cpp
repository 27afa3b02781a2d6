// What Save says when it cannot say "Host 保存失败" truthfully, in a real window of this
// process: the hosts file written in part and not put back, a new file that took the hosts
// file's place but does not read back as written, a Save of its own cut short that had to be
// undone first. Each message is true of the file, and the window knows afterwards what the file
// holds. The faults come through single calls of the platform table.
#include "command_window.h"

#include "hosts/hosts_store.h"
#include "tests/support/hosts_lines.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

using namespace kelvane::e2e;

const std::string kOld = test::hostsLines(16 << 10, "0.0.0.0 old-%05d.example.com\r\n");
const std::string kNew = test::hostsLines(10 << 10, "127.0.0.1\tnew-%05d.example.net\r\n");

// What the faults below act on: the hosts file held by the Save, the path it was replaced at.
FileHandle gHeldHosts;
int gWritesToTheHeldFile;
const Path* gHostsPath;
bool gReadsFail;
const char* gFilterWrites;

// A disk that fails writes into the held hosts file: the first after its first page, the
// others at once.
void breakWritesToTheHeldFile(PlatformCalls& calls) {
    calls.openFile = [](const Path& path, FileOpen mode, FileHandle& file) {
        const FileStatus status = nativePlatformCalls().openFile(path, mode, file);
        if (status.ok() && mode == FileOpen::readWriteExclusive && path == *gHostsPath) gHeldHosts = file;
        return status;
    };
    calls.writeFile = [](FileHandle file, const void* data, std::uint32_t size, std::uint32_t& done) {
        if (file != gHeldHosts) return nativePlatformCalls().writeFile(file, data, size, done);
        if (gWritesToTheHeldFile++ == 0) {
            ignoreOutcome(nativePlatformCalls().writeFile(file, data, std::min<std::uint32_t>(size, 4096), done),
                          "the write fails all the same, as a failing sector's would");
        }
        done = 0;
        return FileStatus{FileError::writeFailed, ERROR_DISK_FULL};
    };
}

// Once the new file has taken the hosts file's place, reading fails, or a filter changes it.
void spoilTheFileAfterTheRename(PlatformCalls& calls) {
    calls.renameFile = [](const Path& from, const Path& to, bool replace) {
        const FileStatus status = nativePlatformCalls().renameFile(from, to, replace);
        if (status.ok() && gFilterWrites) writeFile(*gHostsPath, gFilterWrites);
        if (status.ok() && !gFilterWrites) gReadsFail = true;
        return status;
    };
    calls.readFile = [](FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
        if (gReadsFail) return FileStatus{FileError::readFailed, ERROR_CRC};
        return nativePlatformCalls().readFile(file, buffer, size, done);
    };
}

class SaveMessage : public test::CommandWindowTest {
protected:
    void SetUp() override {
        test::CommandWindowTest::SetUp();
        gHeldHosts = nullptr;
        gWritesToTheHeldFile = 0;
        gHostsPath = &hosts_;
        journal_ = folderOf(hosts_) + L"\\" + e2e::kSaveJournalName;
        gReadsFail = false;
        gFilterWrites = nullptr;
        ASSERT_TRUE(writeFile(hosts_, kOld));
        run(Command::read);
        ASSERT_EQ(std::optional<FileFingerprint>(fingerprintOf(kOld)), state_.hostsFile);
        setBoxText(*boxes_[0], kNew);
    }

    Path journal_;
};

// Written over in place, the file fails after its first page, and so does putting the old bytes
// back: Save says the file is written in part and will be put back, and the next Read does.
TEST_F(SaveMessage, AFailedUndoSaysTheFileIsTornAndTheNextReadPutsItBack) {
    const std::wstring second = system_ / L"second-name";
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), hosts_.c_str(), nullptr)) << GetLastError();
    usePlatform(breakWritesToTheHeldFile);
    LPCWSTR icon = nullptr;
    EXPECT_EQ(narrow(kTornSaveMessage), narrow(runAnswering(Command::save, &icon).text));
    EXPECT_EQ(IDI_ERROR, icon);
    EXPECT_TRUE(readFile(hosts_) != kOld && readFile(hosts_) != kNew) << "the file is not torn: no double fault";
    EXPECT_TRUE(fileExists(journal_)) << "the journal went with the old bytes";
    EXPECT_EQ(std::optional<FileFingerprint>(unknownContent()), state_.hostsFile);

    usePlatform();
    EXPECT_EQ(narrow(kRestoredAtReadMessage), narrow(runAnswering(Command::read, &icon).text));
    EXPECT_EQ(IDI_INFORMATION, icon);
    EXPECT_TRUE(readFile(hosts_) == kOld);
    EXPECT_TRUE(readFile(second) == kOld);
    EXPECT_TRUE(hostBytes() == kOld);
    EXPECT_FALSE(fileExists(journal_));
}

// The same torn file met by a Save: it is put back first and nothing else is saved; the
// window then knows the file as put back, and the next Save writes the box without a question.
TEST_F(SaveMessage, ASaveThatMustUndoACutShortSaveFirstSavesNothingAndSaysSo) {
    const std::wstring second = system_ / L"second-name";
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), hosts_.c_str(), nullptr)) << GetLastError();
    usePlatform(breakWritesToTheHeldFile);
    runAnswering(Command::save);
    ASSERT_TRUE(fileExists(journal_));

    usePlatform();
    LPCWSTR icon = nullptr;
    EXPECT_EQ(narrow(kRestoredAtSaveMessage), narrow(runAnswering(Command::save, &icon).text));
    EXPECT_EQ(IDI_INFORMATION, icon);
    EXPECT_TRUE(readFile(hosts_) == kOld) << "Save went on after putting the old bytes back";
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kOld)), state_.hostsFile);
    EXPECT_EQ(narrow(kSavedMessage), narrow(runAnswering(Command::save).text));
    EXPECT_TRUE(readFile(hosts_) == kNew);
    EXPECT_TRUE(readFile(second) == kNew);
}

// The new file took the hosts file's place, but reading it back failed, or gave other bytes (a
// filter): Save says so instead of "Host 保存失败", and the window knows what the file holds,
// so that the next Save asks no false question.
TEST_F(SaveMessage, ANewFileThatDoesNotReadBackIsSaidToBeInPlace) {
    struct Case {
        const char* what;
        const char* filtered;  // what a filter makes of the file; nullptr: reading fails
        const wchar_t* message;
    };
    for (const Case& c : {Case{"reading back fails", nullptr, kReadBackFailedMessage},
                          Case{"a filter changed it", "0.0.0.0 what a filter wrote\r\n", kReadBackDiffersMessage}}) {
        ASSERT_TRUE(writeFile(hosts_, kOld));
        state_.hostsFile = fingerprintOf(kOld);
        gFilterWrites = c.filtered;
        gReadsFail = false;
        usePlatform(spoilTheFileAfterTheRename);
        LPCWSTR icon = nullptr;
        EXPECT_EQ(narrow(c.message), narrow(runAnswering(Command::save, &icon).text)) << c.what;
        EXPECT_EQ(IDI_WARNING, icon) << c.what;
        const std::string now = c.filtered ? c.filtered : kNew;
        EXPECT_TRUE(readFile(hosts_) == now) << c.what;
        EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(now)), state_.hostsFile) << c.what;

        usePlatform();
        EXPECT_EQ(narrow(kSavedMessage), narrow(runAnswering(Command::save).text))
            << c.what << ": the next Save asked";
    }
}

}  // namespace
}  // namespace kelvane
