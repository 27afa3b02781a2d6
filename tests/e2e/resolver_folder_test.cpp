// The folder Windows reads its hosts file from, where the registry names another: Read says so,
// and Save still writes the hosts file alone.
#include "command_fixture.h"

#include "tests/support/registry_value.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

// The system folder, of which the hosts file is drivers\\etc\\hosts.
const std::wstring kSystemFolder = folderOf(folderOf(folderOf(hostsFilePath())));

// Windows' resolver reads `hosts` in the folder that DataBasePath names, a value that Wine's
// registry carries too. Each test sets it in the prefix; it comes back as it was when the test
// ends, however it ends (the keeper is made before the program starts and ends after it).
class ResolverFolderTest : public CommandTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(value_.kept()) << "cannot read DataBasePath as it is";
        CommandTest::SetUp();
    }

    // Waits for each message in turn, checks it as a warning of the window's own and answers
    // it; then Read has returned without another.
    void expectMessages(const char* what, const std::vector<std::wstring>& messages) {
        for (const std::wstring& expected : messages) {
            HWND box = waitForDialog(window_, kSmallCommandMs);
            ASSERT_NE(nullptr, box) << what << ": expected the message " << narrow(expected);
            const MessageBoxContent content = readMessageBox(box);
            EXPECT_EQ(narrow(expected), narrow(content.text)) << what;
            EXPECT_EQ(std::wstring(kMessageCaption), content.caption) << what;
            EXPECT_EQ(IDI_WARNING, messageBoxIcon(box)) << what;
            EXPECT_FALSE(IsWindowEnabled(window_)) << what << ": the message must be modal";
            ASSERT_TRUE(answerDialog(box, IDOK)) << what;
        }
        ASSERT_TRUE(waitUntil([&] { return IsWindowEnabled(window_) != FALSE; }, kWindowStateMs)) << what;
        ASSERT_TRUE(waitUntilDrawn(window_)) << what;
        EXPECT_TRUE(dialogsOwnedBy(window_).empty()) << what << ": Read said more";
    }

    KeptRegistryValue value_{L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", L"DataBasePath"};
};

struct ResolverCase {
    const char* what;
    DWORD type;  // REG_SZ or REG_EXPAND_SZ; 0: no such value
    std::wstring value;
    // The folder Windows then reads, expanded, where it is not the hosts file's; empty where it is.
    std::wstring elsewhere;
    bool zeroByte;  // the hosts file holds one, which Read warns of too
};

void PrintTo(const ResolverCase& c, std::ostream* out) { *out << c.what; }

const ResolverCase kResolverCases[] = {
    {"the folder through SystemRoot in capitals with a trailing backslash", REG_EXPAND_SZ,
     L"%SystemRoot%\\System32\\DRIVERS\\ETC\\", L"", false},
    {"the folder in the long path form", REG_SZ, L"\\\\?\\" + kSystemFolder + L"\\drivers\\etc", L"", false},
    {"no value", 0, L"", L"", false},
    {"an empty value", REG_SZ, L"", L"", false},
    {"another folder", REG_SZ, folderOf(kSystemFolder), folderOf(kSystemFolder), false},
    {"another folder through SystemDrive, after the zero byte's warning", REG_EXPAND_SZ,
     L"%SystemDrive%\\kelvane-elsewhere\\etc", kSystemFolder.substr(0, 2) + L"\\kelvane-elsewhere\\etc", true},
};

class ResolverFolderCaseTest : public ResolverFolderTest, public ::testing::WithParamInterface<ResolverCase> {};

// The box shows the hosts file as ever; where Windows reads another folder, Read says so last,
// naming it. Save still writes the hosts file, and nothing else: not the registry, not there.
TEST_P(ResolverFolderCaseTest, ReadShowsTheHostsFileAndNamesAnotherFolderWindowsReads) {
    const ResolverCase& rc = GetParam();
    const std::string file = rc.zeroByte ? std::string("127.0.0.1 a\r\n\0tail", 18) : "127.0.0.1 a\r\n# end";
    putHostsFile(file);
    ASSERT_TRUE(rc.type ? value_.setText(rc.type, rc.value) : value_.remove()) << rc.what;
    const std::optional<std::wstring> set = value_.text();
    ASSERT_TRUE(setEditText(c_.hostBox, L"unsaved edits"));

    std::vector<std::wstring> messages;
    if (rc.zeroByte) messages.push_back(kZeroByteWarning);
    if (!rc.elsewhere.empty()) messages.push_back(resolverFolderWarning(rc.elsewhere));
    ASSERT_TRUE(click(c_.read));
    expectMessages(rc.what, messages);
    EXPECT_EQ(printable(file.substr(0, file.find('\0'))), printable(boxBytes(c_.hostBox))) << rc.what;
    if (rc.elsewhere.empty()) return;

    const std::wstring there = rc.elsewhere + L"\\hosts";
    const std::optional<std::string> thereBefore = readFile(there);
    const std::wstring text = L"0.0.0.0 saved.example";
    ASSERT_TRUE(setEditText(c_.hostBox, text));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer()) << rc.what;
    EXPECT_EQ(printable(ansiBytes(text)), printable(readFile(hostsPath_))) << rc.what;
    EXPECT_EQ(printable(thereBefore), printable(readFile(there))) << rc.what << ": Save wrote there";
    EXPECT_TRUE(set == value_.text()) << rc.what << ": the registry's value changed";
}

INSTANTIATE_TEST_SUITE_P(Values, ResolverFolderCaseTest, ::testing::ValuesIn(kResolverCases),
                         [](const auto& info) { return test::caseName(info.param.what); });

// A Read that cannot read the file says so first: that is about the box.
TEST_F(ResolverFolderTest, AfterAReadThatCannotReadTheFileSaysWhereWindowsReads) {
    putHostsFile("127.0.0.1 held\r\n");
    ASSERT_TRUE(value_.setText(REG_SZ, folderOf(kSystemFolder)));
    FileHold hold(hostsPath_, GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(hold.began());
    ASSERT_TRUE(click(c_.read));
    expectMessages("a file held for good",
                   {readWarning(kHeldFileCause, ERROR_SHARING_VIOLATION), resolverFolderWarning(folderOf(kSystemFolder))});
}

}  // namespace
}  // namespace kelvane::e2e
