// A command that runs out of memory, in a real window of this process: the program's message,
// the box and the hosts file as they were, and the window still there. The allocation fails
// through this program's own operator new, which refuses any block above a bound while the
// test arms it; the hosts file is one in a folder of the test's, through the platform table.
#include "ui/commands.h"
#include "ui/text_box.h"
#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"

#include "driver.h"
#include "hosts/hosts_store.h"
#include "hosts/platform.h"
#include "tests/support/hosts_lines.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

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

std::wstring* gSystemFolder;

// Answers the first message box owned by the window from another thread, since the command
// shows it on this one; its text, once the command has returned.
class MessageAnswerer {
public:
    explicit MessageAnswerer(HWND owner)
        : thread_([this, owner] {
              HWND box = waitForDialog(owner, kSmallCommandMs);
              if (!box) return;
              waitUntil([&] { return !messageBoxText(box).empty(); }, kDialogMs);
              content_ = readMessageBox(box);
              icon_ = messageBoxIcon(box);
              answerDialog(box, IDOK);
          }) {}
    ~MessageAnswerer() {
        if (thread_.joinable()) thread_.join();
    }
    const MessageBoxContent& content() {
        if (thread_.joinable()) thread_.join();
        return content_;
    }
    LPCWSTR icon() {
        content();
        return icon_;
    }

private:
    MessageBoxContent content_{};
    LPCWSTR icon_ = nullptr;
    std::thread thread_;
};

class CommandMemory : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(makeFolder(system_ / L"drivers"));
        ASSERT_TRUE(makeFolder(system_ / L"drivers\\etc"));
        gSystemFolder = &systemPath_;
        PlatformCalls calls = nativePlatformCalls();
        calls.systemDirectory = []() -> std::optional<Path> { return *gSystemFolder; };
        platform_.emplace(calls);
        hosts_ = resolveHostsPath();

        window_ = CreateWindowExW(0, L"STATIC", L"command memory test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                  20, 300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, window_);
        for (const TextBoxDescription* description : {&kHostBoxDescription, &kAddressBoxDescription, &kNameBoxDescription}) {
            for (const ControlDescription& control : kMainWindowControls) {
                if (control.box != description) continue;
                boxes_.push_back(makeTextBox(window_, *description, control.rect, control.caption, control.id,
                                             WS_TABSTOP, nullptr));
            }
        }
        ASSERT_EQ(3u, boxes_.size());
        for (const auto& box : boxes_) ASSERT_TRUE(box);
    }

    void TearDown() override {
        boxes_.clear();
        if (window_) DestroyWindow(window_);
        platform_.reset();
    }

    CommandTarget target() { return CommandTarget{window_, *boxes_[0], *boxes_[1], *boxes_[2], state_}; }
    std::string hostBytes() { return readBoxText(*boxes_[0]).value_or(""); }

    // Runs the command, which must stop with the out-of-memory message.
    void expectOutOfMemory(Command command, std::size_t bound, const char* what) {
        MessageAnswerer answerer(window_);
        {
            MemoryBound refused(bound);
            runCommand(command, target());
        }
        EXPECT_EQ(std::wstring(kMessageCaption), answerer.content().caption) << what;
        EXPECT_EQ(narrow(kOutOfMemoryMessage), narrow(answerer.content().text)) << what;
        EXPECT_EQ(IDI_WARNING, answerer.icon()) << what;
        EXPECT_TRUE(IsWindow(window_)) << what;
    }

    TempFolder system_{L"kelvane-memory"};
    std::wstring systemPath_ = system_.path();
    std::optional<ScopedPlatformCalls> platform_;
    Path hosts_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<TextBox>> boxes_;
    CommandState state_;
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
    runCommand(Command::read, target());
    EXPECT_TRUE(hostBytes() == kMegabyte);
    EXPECT_EQ(std::optional<FileFingerprint>(fingerprintOf(kMegabyte)), state_.hostsFile);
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
    MessageAnswerer answerer(window_);
    runCommand(Command::read, target());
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
