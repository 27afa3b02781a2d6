/*
 * Test support that builds a real window holding the program's three text boxes over a system
 * folder made under the test's own path, runs commands on them, and answers their message boxes
 * from a second thread. SetUp creates drivers\etc, points the platform calls at that folder,
 * resolves the hosts path, then makes the window and boxes. The run method carries a Read through
 * to its end the way the program's loop would. A MessageAnswerer must exist before the command
 * that shows its boxes, and its results are read only after it joins.
 */
#include "command_window.h"

#include "ui/text_box_descriptions.h"
#include "ui/window_description.h"

#include "hosts/hosts_store.h"

namespace kelvane::test {

namespace {

// Points at the current test's systemPath_, because the lambdas in usePlatform capture nothing and
// must reach it this way.
std::wstring* gSystemFolder;

}  // namespace

MessageAnswerer::MessageAnswerer(HWND owner, int count)
    : contents_(static_cast<std::size_t>(count)),
      icons_(static_cast<std::size_t>(count)),
      thread_([this, owner, count] {
          for (int which = 0; which < count; ++which) {
              // Stops at the first box that does not appear in time, leaving the later contents
              // and icons default.
              HWND box = e2e::waitForDialog(owner, kSmallCommandMs);
              if (!box) return;
              // Waits until the box shows text, so an empty read is not taken as its content.
              waitUntil([&] { return !e2e::messageBoxText(box).empty(); }, kDialogMs);
              contents_[which] = e2e::readMessageBox(box);
              icons_[which] = e2e::messageBoxIcon(box);
              e2e::answerDialog(box, IDOK);
          }
      }) {}

MessageAnswerer::~MessageAnswerer() {
    join();
}

void MessageAnswerer::join() {
    if (thread_.joinable()) thread_.join();
}

// Joins first, so it blocks until every expected box was answered or the waiting gave up.
const e2e::MessageBoxContent& MessageAnswerer::content(int which) {
    join();
    return contents_[static_cast<std::size_t>(which)];
}

LPCWSTR MessageAnswerer::icon(int which) {
    join();
    return icons_[static_cast<std::size_t>(which)];
}

void CommandWindowTest::SetUp() {
    ASSERT_TRUE(makeFolder(system_ / L"drivers"));
    ASSERT_TRUE(makeFolder(system_ / L"drivers\\etc"));
    usePlatform();
    hosts_ = resolveHostsPath();

    window_ = CreateWindowExW(0, L"STATIC", L"commands under test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                              300, 200, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(nullptr, window_);
    for (const int id : {kHostBoxId, kAddressBoxId, kNameBoxId}) {
        const ControlDescription& control = rowOf(id);
        boxes_.push_back(makeTextBox(window_, *control.box, control.rect, control.caption, control.id,
                                     WS_TABSTOP, nullptr));
    }
    ASSERT_EQ(3u, boxes_.size());
    for (const auto& box : boxes_) ASSERT_TRUE(box);
}

// The boxes are released while their parent window still exists.
void CommandWindowTest::TearDown() {
    boxes_.clear();
    if (window_) DestroyWindow(window_);
    platform_.reset();
}

// The old platform is reset before the new one is emplaced, and change edits the calls before they
// are installed.
void CommandWindowTest::usePlatform(void (*change)(PlatformCalls&)) {
    gSystemFolder = &systemPath_;
    PlatformCalls calls = nativePlatformCalls();
    calls.systemDirectory = []() -> std::optional<Path> { return *gSystemFolder; };
    // Windows reads the hosts file of that folder too.
    calls.resolverFolder = [](Path& folder) {
        folder = *gSystemFolder + L"\\drivers\\etc";
        return FileStatus{};
    };
    if (change) change(calls);
    platform_.reset();
    platform_.emplace(calls);
}

CommandTarget CommandWindowTest::target() {
    return CommandTarget{window_, *boxes_[0], *boxes_[1], *boxes_[2], state_};
}

// Only a command that starts loading the host box yields a ReadTail; continueBoxLoad is called
// until the load is no longer under way, and its outcome goes to finishRead.
void CommandWindowTest::run(Command command) {
    const CommandTarget on = target();
    const std::optional<ReadTail> read = runCommand(command, on);
    if (!read) return;
    LoadStep step{BoxLoad::underWay};
    while (step.load == BoxLoad::underWay) step = continueBoxLoad(on.hostBox);
    finishRead(on, *read, step.load);
}

std::string CommandWindowTest::hostBytes() {
    return readBoxText(*boxes_[0]).value_or("");
}

e2e::MessageBoxContent CommandWindowTest::runAnswering(Command command, LPCWSTR* icon) {
    MessageAnswerer answerer(window_);
    run(command);
    if (icon) *icon = answerer.icon();
    return answerer.content();
}

}  // namespace kelvane::test
