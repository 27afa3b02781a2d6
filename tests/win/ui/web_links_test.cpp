// Get Host and Donate run in this process, on a thread of the test's choosing: the desktop's
// shell opens the page when the thread is in an apartment, as the program's is; where COM cannot
// answer (an OleInitialize that failed at start-up), nothing is started, and the address is
// shown and put on the clipboard. The recorder, the shell's handler of http addresses
// meanwhile, logs who started it.
#include "command_window.h"
#include "ui/commands.h"
#include "ui/open_as_desktop_user.h"
#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"

#include "recorded_browser.h"
#include "tests/support/files.h"
#include "tests/support/text.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <gtest/gtest.h>

#include <ole2.h>

#include <atomic>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kelvane {
namespace {

using e2e::BrowserStart;
using e2e::describeStarts;
using e2e::RecordedBrowser;
using test::hresultText;
using test::lower;
using test::narrow;

enum class Apartment {
    none,  // COM never initialised on the thread
    ole,   // OleInitialize, as the program's user-interface thread
};

const char* describe(Apartment apartment) {
    return apartment == Apartment::ole ? "OLE on the thread" : "no COM on the thread";
}

// Runs work on a new thread in that apartment, to its end, while this thread handles what its
// windows are sent meanwhile (a message box owned by one of them). The thread's answer to
// CoGetApartmentType before work: no apartment at all is CO_E_NOTINITIALIZED; an OLE thread's
// own is S_OK.
HRESULT runOnThread(Apartment apartment, const std::function<void()>& work) {
    HRESULT state = E_FAIL;
    std::atomic<bool> done{false};
    std::thread thread([&] {
        const HRESULT ole = apartment == Apartment::ole ? OleInitialize(nullptr) : E_FAIL;
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        state = CoGetApartmentType(&type, &qualifier);
        work();
        if (SUCCEEDED(ole)) OleUninitialize();
        done = true;
    });
    while (!done) {
        test::pumpMessages();
        Sleep(1);
    }
    thread.join();
    return state;
}

// The clipboard held open by this thread while this lives, as another program may hold it.
class HeldClipboard {
public:
    HeldClipboard() : held_(OpenClipboard(nullptr) != FALSE) {}
    HeldClipboard(const HeldClipboard&) = delete;
    HeldClipboard& operator=(const HeldClipboard&) = delete;
    ~HeldClipboard() {
        if (held_) CloseClipboard();
    }
    bool held() const { return held_; }

private:
    bool held_;
};

HRESULT expectedState(Apartment apartment) {
    return apartment == Apartment::ole ? S_OK : CO_E_NOTINITIALIZED;
}

class WebLinkInProcess : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::underWine()) {
            GTEST_SKIP() << "the handler of http addresses is Wine's registry value";
        }
        browser_.emplace();
        ASSERT_EQ("", browser_->problem());
        window_ = CreateWindowExW(0, L"STATIC", L"web link test", WS_OVERLAPPED, 20, 20, 300, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, window_);
        for (const int id : {kHostBoxId, kAddressBoxId, kNameBoxId}) {
            boxes_.push_back(makeTextBox(window_, *rowOf(id).box, rowOf(id).rect, L"", 1,
                                         WS_TABSTOP, nullptr));
            ASSERT_TRUE(boxes_.back());
        }
    }

    void TearDown() override {
        boxes_.clear();
        if (window_) DestroyWindow(window_);
        browser_.reset();
    }

    CommandTarget target() {
        return CommandTarget{window_, *boxes_[0], *boxes_[1], *boxes_[2], state_};
    }

    std::optional<RecordedBrowser> browser_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<TextBox>> boxes_;
    CommandState state_;
};

// Where COM cannot answer, the address is given, on the clipboard too unless another program
// holds the clipboard; the message says which.
TEST_F(WebLinkInProcess, TheShellOpensThePageAndWhereCOMCannotAnswerTheAddressIsGiven) {
    const struct {
        Apartment apartment;
        const char* button;
        void (*command)(const CommandTarget&);
        const wchar_t* address;
        bool clipboardHeld;
    } cases[] = {
        {Apartment::ole, "Get Host", openHostPage, L"http://kelvane.example/?host", false},
        {Apartment::none, "Donate", openDonatePage, L"http://kelvane.example/?donate", false},
        {Apartment::none, "Get Host", openHostPage, L"http://kelvane.example/?host", true},
        {Apartment::ole, "Donate", openDonatePage, L"http://kelvane.example/?donate", false},
    };
    std::vector<std::wstring> opened;
    for (const auto& c : cases) {
        const std::string what = std::string(c.button) + ", " + describe(c.apartment) +
                                 (c.clipboardHeld ? ", the clipboard held" : "");
        ASSERT_TRUE(e2e::emptyClipboard()) << what;
        std::optional<test::MessageAnswerer> answerer;
        if (c.apartment == Apartment::none) answerer.emplace(window_);
        std::optional<HeldClipboard> held;
        if (c.clipboardHeld) {
            held.emplace();
            ASSERT_TRUE(held->held()) << what;
        }
        const HRESULT state = runOnThread(c.apartment, [&] { c.command(target()); });
        held.reset();
        ASSERT_EQ(hresultText(expectedState(c.apartment)), hresultText(state)) << what;
        if (c.apartment == Apartment::ole) {
            opened.push_back(c.address);
            EXPECT_FALSE(e2e::clipboardText().has_value()) << what << ": something on the clipboard";
            continue;
        }
        const e2e::MessageBoxContent& content = answerer->content();
        EXPECT_EQ(std::wstring(e2e::kMessageCaption), content.caption) << what;
        const std::wstring expected =
            (c.clipboardHeld ? e2e::kOpenAddressNotCopiedMessage : e2e::kOpenAddressCopiedMessage) +
            std::wstring(c.address);
        EXPECT_EQ(narrow(expected), narrow(content.text)) << what;
        EXPECT_EQ(IDI_INFORMATION, answerer->icon()) << what;
        const std::optional<std::wstring> clipboard = e2e::clipboardText();
        EXPECT_EQ(c.clipboardHeld ? std::nullopt : std::optional<std::wstring>(c.address), clipboard)
            << what;
    }

    // The shell's openings alone started the browser, each from the desktop's shell.
    const std::vector<BrowserStart> starts =
        browser_->waitForStarts(opened.size() + 1, test::kInstantCommandMs);
    ASSERT_EQ(opened.size(), starts.size()) << describeStarts(starts);
    for (size_t i = 0; i < opened.size(); ++i) {
        EXPECT_EQ(narrow(opened[i]), narrow(starts[i].address));
        EXPECT_EQ("explorer.exe", narrow(lower(starts[i].parent)));
    }
}

// What the command learns from the shell: whether it took the address, and when not, which call
// failed and its answer.
TEST_F(WebLinkInProcess, OpeningThroughTheShellSaysWhetherItOpenedAndWhatFailed) {
    const std::wstring address = L"http://kelvane.example/?direct";
    const struct {
        Apartment apartment;
        bool opened;
        DesktopShellStep step;
        HRESULT result;
    } cases[] = {
        {Apartment::none, false, DesktopShellStep::shellWindows, CO_E_NOTINITIALIZED},
        {Apartment::ole, true, DesktopShellStep::shellExecute, S_OK},
    };
    for (const auto& c : cases) {
        DesktopOpen open;
        const HRESULT state = runOnThread(c.apartment, [&] { open = openAsDesktopUser(address); });
        ASSERT_EQ(hresultText(expectedState(c.apartment)), hresultText(state))
            << describe(c.apartment);
        EXPECT_EQ(c.opened, open.opened) << describe(c.apartment);
        EXPECT_EQ(static_cast<int>(c.step), static_cast<int>(open.step)) << describe(c.apartment);
        EXPECT_EQ(hresultText(c.result), hresultText(open.result)) << describe(c.apartment);
    }
    // Only the shell's opening started the browser.
    const std::vector<BrowserStart> starts = browser_->waitForStarts(1, test::kSmallCommandMs);
    ASSERT_EQ(1u, starts.size()) << describeStarts(starts);
    EXPECT_EQ(narrow(address), narrow(starts[0].address));
    EXPECT_EQ("explorer.exe", narrow(lower(starts[0].parent)));
}

}  // namespace
}  // namespace kelvane
