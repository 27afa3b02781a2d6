// A journal found beside the hosts file, as a cut-short Save leaves one, as the previous version
// wrote one, or as another hand puts one there: what Read and Save do with it and say of it.
#include "command_fixture.h"

#include "hosts/journal_format.h"
#include "tests/previous_journal.h"
#include "tests/support/owned.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane::e2e {
namespace {

// Another hand puts files beside the hosts file, a journal of a Save in place among them, as the
// program writes one (the store's own writer makes it), or as its previous version wrote one.
// The program runs as administrator: what the journal names or holds must not make it write
// anywhere but where its own cut-short Save explains, nor remove the only copy of a file's old
// bytes; and whatever it leaves, it says so, with the path.
class FoundJournalTest : public CommandTest {
protected:
    void TearDown() override {
        CommandTest::TearDown();
        for (const std::wstring& path : {journal_, lmhosts_, victim_}) DeleteFileW(path.c_str());
        for (const std::wstring& name : filesStartingWith(folder_, L"hosts.kelvane-")) {
            DeleteFileW((folder_ + L"\\" + name).c_str());
        }
    }

    // Which file the path names, as the file system says.
    FileIdentity identityOf(const std::wstring& path) {
        FileIdentity identity;
        const test::OwnedFileHandle file(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                               nullptr, OPEN_EXISTING, 0, nullptr));
        BY_HANDLE_FILE_INFORMATION info;
        if (file && GetFileInformationByHandle(file.get(), &info)) {
            identity.volume = info.dwVolumeSerialNumber;
            identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
        }
        return identity;
    }

    void putJournal(const std::wstring& name, const FileIdentity& identity, const std::string& oldBytes,
                    const std::string& newBytes) {
        ASSERT_TRUE(writeFile(journal_, journalHeader(name, identity, oldBytes, newBytes) + oldBytes));
    }

    // Where the program keeps these bytes beside the hosts file: named after their hash.
    std::wstring namedByHash(const wchar_t* prefix, const std::string& bytes, const wchar_t* suffix) {
        std::uint64_t hash = contentHash(bytes);
        std::wstring digits(16, L'0');
        for (int at = 15; at >= 0; --at, hash >>= 4) digits[at] = L"0123456789abcdef"[hash % 16];
        return folder_ + L"\\" + prefix + digits + suffix;
    }

    // Every file of the hosts folder with its bytes.
    std::map<std::wstring, std::optional<std::string>> folderFiles() {
        std::map<std::wstring, std::optional<std::string>> files;
        for (const std::wstring& name : listFolder(folder_)) files[name] = readFile(folder_ + L"\\" + name);
        return files;
    }

    // Clicks the button and answers the message it shows, which must begin with `prefix`, bear
    // the icon and end with the full path of a file: that file, as the message names it.
    std::wstring pathToldBy(HWND button, std::wstring_view prefix, LPCWSTR icon, const std::string& what) {
        HWND message = clickForMessage(button);
        if (!message) {
            ADD_FAILURE() << what << ": no message";
            return L"";
        }
        const std::wstring text = readMessageBox(message).text;
        EXPECT_EQ(icon, messageBoxIcon(message)) << what;
        answerDialog(message, IDOK);
        EXPECT_EQ(narrow(prefix), narrow(text.substr(0, prefix.size()))) << what;
        const std::wstring path = text.substr(std::min(prefix.size(), text.size()));
        EXPECT_TRUE(path.size() > 3 && path[1] == L':' && path[2] == L'\\')
            << what << ": the message does not end with a full path: " << narrow(path);
        return path;
    }

    const std::wstring folder_ = folderOf(hostsPath_);
    const std::wstring journal_ = folder_ + L"\\" + kSaveJournalName;
    const std::wstring lmhosts_ = folder_ + L"\\lmhosts";
    const std::wstring victim_ = L"C:\\kelvane-victim.txt";
    const std::string old_ = "127.0.0.1\tthe file before the cut-short Save\r\n# and a second line\r\n";
    const std::string new_ = "0.0.0.0 what the Save wrote\r\n";
};

TEST_F(FoundJournalTest, ANameOfAnyOtherFileWritesNothingAndReadShowsTheHostsFileAndSaysSo) {
    const std::string hosts = "127.0.0.1 the hosts file as it is\r\n";
    const std::wstring names[] = {L"..\\..\\..\\..\\kelvane-victim.txt", L"../../../../kelvane-victim.txt",
                                  L"lmhosts", L"hosts:stream", L"C:\\kelvane-victim.txt"};
    for (const std::wstring& name : names) {
        const std::string what = "a journal naming " + test::narrow(name);
        putHostsFile(hosts);
        ASSERT_TRUE(writeFile(lmhosts_, "the lmhosts file"));
        ASSERT_TRUE(writeFile(victim_, "the victim's own bytes"));
        putJournal(name, identityOf(hostsPath_), "planted bytes", "anything");
        const std::wstring named = pathToldBy(c_.read, kJournalInTheWayAtReadMessage, IDI_WARNING, what);
        EXPECT_TRUE(sameFile(named, journal_)) << what << ": the message names " << narrow(named);
        EXPECT_EQ(hosts, boxBytes(c_.hostBox)) << what;
        EXPECT_EQ(std::optional<std::string>("the victim's own bytes"), readFile(victim_)) << what;
        EXPECT_EQ(std::optional<std::string>("the lmhosts file"), readFile(lmhosts_)) << what;
        EXPECT_EQ(std::optional<std::string>(hosts), readFile(hostsPath_)) << what;
        EXPECT_TRUE(fileExists(journal_)) << what << ": a journal that is not ours was removed";
        EXPECT_TRUE(filesStartingWith(folder_, L"hosts.kelvane-").empty()) << what;
    }
}

// A hosts file of two names is written over in place, under a journal by that name: a journal
// for another file there stops the Save, which says where it is and what to do.
TEST_F(FoundJournalTest, AJournalNamingAnotherFileFailsASaveInPlaceThatNamesItsPath) {
    const std::string hosts = "127.0.0.1 the hosts file as it is\r\n";
    putHostsFile(hosts);
    const std::wstring secondName = ProgramTest::folder_.file(L"hosts-second-name");
    ASSERT_TRUE(CreateHardLinkW(secondName.c_str(), hostsPath_.c_str(), nullptr)) << "error " << GetLastError();
    const std::string planted = journalHeader(L"lmhosts", identityOf(hostsPath_), "planted bytes", "anything") +
                                "planted bytes";
    ASSERT_TRUE(writeFile(journal_, planted));
    const std::wstring atRead = pathToldBy(c_.read, kJournalInTheWayAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(atRead, journal_)) << "Read names " << narrow(atRead);

    ASSERT_TRUE(setEditText(c_.hostBox, L"0.0.0.0 mine"));
    const std::wstring atSave = pathToldBy(c_.save, kJournalInTheWayAtSaveMessage, IDI_ERROR, "Save");
    EXPECT_TRUE(sameFile(atSave, journal_)) << "Save names " << narrow(atSave);
    EXPECT_EQ(std::optional<std::string>(hosts), readFile(hostsPath_));
    EXPECT_EQ(std::optional<std::string>(hosts), readFile(secondName));
    EXPECT_EQ(std::optional<std::string>(planted), readFile(journal_));
    EXPECT_TRUE(sameFile(hostsPath_, secondName));
}

// What a Save in place killed in its write leaves, the new bytes over the old ones and the end
// not yet set: Read puts the old bytes back and says so.
TEST_F(FoundJournalTest, ACutShortSaveIsUndoneByReadWhichSaysSo) {
    putHostsFile(old_);
    putJournal(L"hosts", identityOf(hostsPath_), old_, new_);
    putHostsFile(new_ + old_.substr(new_.size()));
    HWND message = clickForMessage(c_.read);
    ASSERT_NE(nullptr, message) << "Read said nothing";
    const std::wstring text = readMessageBox(message).text;
    EXPECT_EQ(IDI_INFORMATION, messageBoxIcon(message));
    answerDialog(message, IDOK);
    EXPECT_EQ(std::wstring(kRestoredAtReadMessage), text);
    EXPECT_EQ(std::optional<std::string>(old_), readFile(hostsPath_));
    EXPECT_EQ(old_, boxBytes(c_.hostBox));
    EXPECT_FALSE(fileExists(journal_));
    // The window knows what the file holds now: Save asks nothing.
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
}

// The file changed by another program after the cut: Read leaves it, keeps the old bytes in a
// file of their own and says where.
TEST_F(FoundJournalTest, AChangeAfterTheCutIsLeftAndTheOldBytesKeptAside) {
    putHostsFile(old_);
    putJournal(L"hosts", identityOf(hostsPath_), old_, new_);
    const std::string theirs = "127.0.0.1 written by another program after the cut\r\n";
    putHostsFile(theirs);
    const std::wstring keptAside = namedByHash(kKeptAsidePrefix, old_, kKeptAsideSuffix);
    const std::wstring named = pathToldBy(c_.read, kKeptAsideAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(named, keptAside)) << "the message names " << narrow(named);
    EXPECT_EQ(std::optional<std::string>(theirs), readFile(hostsPath_));
    EXPECT_EQ(theirs, boxBytes(c_.hostBox));
    EXPECT_EQ(std::optional<std::string>(old_), readFile(keptAside));
    EXPECT_FALSE(fileExists(journal_));
}

// A journal as the previous version of the program wrote it, beside the file its Save tore:
// this program cannot read it, so it writes nothing, removes nothing, renames the journal to a
// name of its own and says that the file may be torn and where the journal is.
TEST_F(FoundJournalTest, AJournalOfThePreviousFormatBesideATornFileIsKeptAndSaid) {
    const std::string torn = new_ + old_.substr(new_.size());
    putHostsFile(torn);
    const std::string journal = test::previousFormatJournal(L"hosts", old_, new_);
    ASSERT_TRUE(writeFile(journal_, journal));
    std::map<std::wstring, std::optional<std::string>> expected = folderFiles();
    const std::wstring aside = namedByHash(kSetAsidePrefix, journal, kSetAsideSuffix);
    expected.erase(kSaveJournalName);
    expected[aside.substr(folder_.size() + 1)] = journal;

    const std::wstring named = pathToldBy(c_.read, kSetAsideAtReadMessage, IDI_WARNING, "Read");
    EXPECT_TRUE(sameFile(named, aside)) << "the message names " << narrow(named);
    EXPECT_EQ(torn, boxBytes(c_.hostBox));
    EXPECT_TRUE(expected == folderFiles()) << "a file was written or removed";
    EXPECT_EQ(std::optional<std::string>(torn), readFile(hostsPath_));
    EXPECT_EQ(std::optional<std::string>(journal), readFile(aside));
}

}  // namespace
}  // namespace kelvane::e2e
