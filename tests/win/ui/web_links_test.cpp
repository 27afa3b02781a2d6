// Get Host and Donate run in this process, on a thread of the test's choosing: the desktop's
// shell opens the page when the thread is in an apartment, as the program's is; where COM cannot
// answer (an OleInitialize that failed at start-up), this process opens it itself. The
// recorder, the shell's handler of http addresses meanwhile, logs who started it.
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

// Runs work on a new thread in that apartment, to its end. The thread's answer to
// CoGetApartmentType before work: no apartment at all is CO_E_NOTINITIALIZED; an OLE thread's
// own is S_OK.
HRESULT runOnThread(Apartment apartment, const std::function<void()>& work) {
    HRESULT state = E_FAIL;
    std::thread thread([&] {
        const HRESULT ole = apartment == Apartment::ole ? OleInitialize(nullptr) : E_FAIL;
        APTTYPE type{};
        APTTYPEQUALIFIER qualifier{};
        state = CoGetApartmentType(&type, &qualifier);
        work();
        if (SUCCEEDED(ole)) OleUninitialize();
    });
    thread.join();
    return state;
}

HRESULT expectedState(Apartment apartment) {
    return apartment == Apartment::ole ? S_OK : CO_E_NOTINITIALIZED;
}

// This program's file name, lower case.
std::string thisProgramName() {
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size())));
    return narrow(lower(path.substr(path.find_last_of(L'\\') + 1)));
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
        for (const TextBoxDescription* description :
             {&kHostBoxDescription, &kAddressBoxDescription, &kNameBoxDescription}) {
            boxes_.push_back(makeTextBox(window_, *description, rowOf(*description).rect, L"", 1,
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
        return CommandTarget{window_, *boxes_[0], *boxes_[1], *boxes_[2], state_, nullptr};
    }

    std::optional<RecordedBrowser> browser_;
    HWND window_ = nullptr;
    std::vector<std::unique_ptr<TextBox>> boxes_;
    CommandState state_;
};

TEST_F(WebLinkInProcess, TheShellOpensThePageAndThisProcessOnlyWhenCOMCannotAnswer) {
    const struct {
        Apartment apartment;
        const char* button;
        void (*command)(const CommandTarget&);
        const wchar_t* address;
        bool byTheShell;
    } cases[] = {
        {Apartment::ole, "Get Host", openHostPage, L"http://kelvane.example/?host", true},
        {Apartment::none, "Donate", openDonatePage, L"http://kelvane.example/?donate", false},
        {Apartment::none, "Get Host", openHostPage, L"http://kelvane.example/?host", false},
        {Apartment::ole, "Donate", openDonatePage, L"http://kelvane.example/?donate", true},
    };
    const std::string self = thisProgramName();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const std::string what = std::string(c.button) + ", " + describe(c.apartment);
        const HRESULT state = runOnThread(c.apartment, [&] { c.command(target()); });
        ASSERT_EQ(hresultText(expectedState(c.apartment)), hresultText(state)) << what;

        const std::vector<BrowserStart> starts =
            browser_->waitForStarts(i + 1, test::kSmallCommandMs);
        ASSERT_EQ(i + 1, starts.size()) << what << ": " << describeStarts(starts);
        EXPECT_EQ(narrow(c.address), narrow(starts[i].address)) << what;
        EXPECT_EQ(c.byTheShell ? "explorer.exe" : self, narrow(lower(starts[i].parent))) << what;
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
