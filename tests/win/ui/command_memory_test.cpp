// A command that runs out of memory, in a real window of this process: the program's message,
// the box and the hosts file as they were, and the window still there. The allocation fails
// through this program's own operator new, which refuses any block above a bound while the
// test arms it.
#include "command_window.h"

#include "hosts/hosts_store.h"
#include "hosts/journal_format.h"
#include "tests/support/hosts_lines.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>

namespace {

// 0: no bound.
std::atomic<std::size_t> gLargestBlock{0};

}  // namespace

void* operator new(std::size_t size) {
    const std::size_t bound = gLargestBlock.load();
    if (bound != 0 && size > bound) throw std::bad_alloc();
    if (void* block = std::malloc(size ? size : 1)) return block;
    throw std::bad_alloc();
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}

namespace kelvane {
namespace {

using namespace kelvane::e2e;

// Blocks above `bytes` are refused while this lives.
class MemoryBound {
public:
    explicit MemoryBound(std::size_t bytes) { gLargestBlock = bytes; }
    ~MemoryBound() { gLargestBlock = 0; }
};

class CommandMemory : public test::CommandWindowTest {
protected:
    // Runs the command, which must stop with the out-of-memory message.
    void expectOutOfMemory(Command command, std::size_t bound, const char* what) {
        test::MessageAnswerer answerer(window_);
        {
            MemoryBound refused(bound);
            run(command);
        }
        EXPECT_EQ(std::wstring(kMessageCaption), answerer.content().caption) << what;
        EXPECT_EQ(narrow(kOutOfMemoryMessage), narrow(answerer.content().text)) << what;
        EXPECT_EQ(IDI_WARNING, answerer.icon()) << what;
        EXPECT_TRUE(IsWindow(window_)) << what;
    }

    // Which file the path names, as the store learns it.
    static std::optional<FileIdentity> identityOf(const Path& path) {
        FileHandle file = nullptr;
        OpenFileInfo info;
        if (!nativePlatformCalls().openFile(path, FileOpen::attributesOnly, file).ok()) return std::nullopt;
        const FileStatus found = nativePlatformCalls().openFileInfo(file, info);
        ignoreOutcome(nativePlatformCalls().closeFile(file), "the handle is gone whatever the close says");
        return found.ok() ? std::optional<FileIdentity>(info.identity) : std::nullopt;
    }

    Path journal() const { return folderOf(hosts_) + L"\\" + e2e::kSaveJournalName; }
};

const std::string kMegabyte = test::hostsLines(1 << 20, "0.0.0.0 m%07d.example.com\r\n");

TEST_F(CommandMemory, ReadThatRunsOutOfMemoryLeavesTheBoxAsItWas) {
    ASSERT_TRUE(writeFile(hosts_, kMegabyte));
    setBoxText(*boxes_[0], "unsaved edits");
    // The file's bytes fit; their text, twice as large in UTF-16, does not.
    expectOutOfMemory(Command::read, 3u << 19, "Read");
    EXPECT_EQ("unsaved edits", hostBytes());
    EXPECT_FALSE(state_.hostsFile) << "Read remembered a file it did not show";
    // With the memory back, Read works.
    run(Command::read);
    EXPECT_TRUE(hostBytes() == kMegabyte);
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kMegabyte)), state_.hostsFile);
}

// Settling a cut-short Save has put the old bytes back when the box finds no memory for them:
// the plain message would deny that the file changed; Read says what is true, then what it did.
TEST_F(CommandMemory, ReadThatRunsOutOfMemoryAfterPuttingTheFileBackSaysBoth) {
    const std::string fresh = "127.0.0.1 what the cut-short Save wrote\r\n";
    ASSERT_TRUE(writeFile(hosts_, kMegabyte));
    const std::optional<FileIdentity> identity = identityOf(hosts_);
    ASSERT_TRUE(identity);
    ASSERT_TRUE(writeFile(journal(), journalHeader(L"hosts", *identity, kMegabyte, fresh) + kMegabyte));
    ASSERT_TRUE(writeFile(hosts_, fresh + kMegabyte.substr(fresh.size())));
    setBoxText(*boxes_[0], "unsaved edits");

    test::MessageAnswerer answerer(window_, 2);
    {
        MemoryBound refused(3u << 19);
        run(Command::read);
    }
    EXPECT_EQ(narrow(kOutOfMemoryBoxOnlyMessage), narrow(answerer.content(0).text));
    EXPECT_EQ(narrow(kRestoredAtReadMessage), narrow(answerer.content(1).text));
    EXPECT_TRUE(readFile(hosts_) == kMegabyte) << "the file was not put back";
    EXPECT_EQ("unsaved edits", hostBytes());
}

// Settling a cut-short Save finds no memory for its journal: it writes nothing and keeps the
// journal, and Read and Save stop there, the box as it was and the torn file not shown; with the
// memory back, Read puts the file back.
TEST_F(CommandMemory, ASettlingWithoutMemoryForItsJournalWritesNothingAndKeepsIt) {
    const std::string old = kMegabyte + kMegabyte;
    const std::string fresh = "127.0.0.1 what the cut-short Save wrote\r\n";
    ASSERT_TRUE(writeFile(hosts_, old));
    const std::optional<FileIdentity> identity = identityOf(hosts_);
    ASSERT_TRUE(identity);
    const std::string journalBytes = journalHeader(L"hosts", *identity, old, fresh) + old;
    ASSERT_TRUE(writeFile(journal(), journalBytes));
    const std::string torn = fresh + old.substr(fresh.size());
    ASSERT_TRUE(writeFile(hosts_, torn));
    setBoxText(*boxes_[0], "unsaved edits");
    for (const Command command : {Command::read, Command::save}) {
        const char* what = command == Command::read ? "Read" : "Save";
        expectOutOfMemory(command, 3u << 19, what);
        EXPECT_EQ("unsaved edits", hostBytes()) << what;
        EXPECT_TRUE(readFile(hosts_) == torn) << what << ": the file was written";
        EXPECT_TRUE(readFile(journal()) == journalBytes) << what << ": the journal was not kept";
    }
    test::MessageAnswerer answerer(window_);
    run(Command::read);
    EXPECT_EQ(narrow(kRestoredAtReadMessage), narrow(answerer.content().text));
    EXPECT_TRUE(readFile(hosts_) == old);
    EXPECT_FALSE(fileExists(journal()));
}

TEST_F(CommandMemory, SaveThatRunsOutOfMemoryLeavesTheFileAsItWas) {
    ASSERT_TRUE(writeFile(hosts_, "127.0.0.1 old\r\n"));
    setBoxText(*boxes_[0], kMegabyte);
    // The box's text does not fit in UTF-16.
    expectOutOfMemory(Command::save, 3u << 19, "Save, the box's text");
    EXPECT_EQ(std::optional<std::string>("127.0.0.1 old\r\n"), readFile(hosts_));
    EXPECT_TRUE(hostBytes() == kMegabyte);
}

// In place, the store needs the old file's bytes for its journal.
TEST_F(CommandMemory, SaveWhoseStoreRunsOutOfMemoryLeavesTheFileAsItWas) {
    const std::string old = kMegabyte + kMegabyte;
    ASSERT_TRUE(writeFile(hosts_, old));
    const std::wstring second = system_ / L"second-name";
    ASSERT_TRUE(CreateHardLinkW(second.c_str(), hosts_.c_str(), nullptr)) << GetLastError();
    setBoxText(*boxes_[0], "127.0.0.1 new\r\n");
    expectOutOfMemory(Command::save, 3u << 19, "Save, the store's journal");
    EXPECT_TRUE(readFile(hosts_) == old);
    EXPECT_TRUE(readFile(second) == old);
    EXPECT_TRUE(filesStartingWith(folderOf(hosts_), e2e::kSaveTempPrefix).empty());
    EXPECT_FALSE(fileExists(folderOf(hosts_) + L"\\" + e2e::kSaveJournalName));
}

TEST_F(CommandMemory, AddThatRunsOutOfMemoryLeavesTheBoxAsItWas) {
    setBoxText(*boxes_[0], kMegabyte);
    expectOutOfMemory(Command::add, 3u << 19, "Add");
    EXPECT_TRUE(hostBytes() == kMegabyte);
}

// The control itself may find no memory for a text: Read then says the file is too large, and
// the box does not pass for the file. (Wine's control answers WM_SETTEXT with TRUE then.)
LRESULT CALLBACK refuseText(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                            DWORD_PTR) {
    if (message == WM_SETTEXT && lParam && *reinterpret_cast<const wchar_t*>(lParam) != L'\0') return TRUE;
    return DefSubclassProc(window, message, wParam, lParam);
}

TEST_F(CommandMemory, AControlWithoutMemoryForTheTextIsTheTooLargeCase) {
    ASSERT_TRUE(writeFile(hosts_, "127.0.0.1\tlocalhost\r\n"));
    setBoxText(*boxes_[0], "unsaved edits");
    ASSERT_TRUE(SetWindowSubclass(boxWindow(*boxes_[0]), refuseText, 77, 0));
    test::MessageAnswerer answerer(window_);
    run(Command::read);
    RemoveWindowSubclass(boxWindow(*boxes_[0]), refuseText, 77);
    EXPECT_EQ(narrow(readWarning(kTooLargeCause, 0)),
              narrow(answerer.content().text));
    EXPECT_EQ("", hostBytes()) << "the box passes for the file";
    ASSERT_TRUE(state_.hostsFile);
    EXPECT_NE(fingerprintOf("127.0.0.1\tlocalhost\r\n"), *state_.hostsFile)
        << "Save would not ask before writing over a file the box does not show";
}

}  // namespace
}  // namespace kelvane
