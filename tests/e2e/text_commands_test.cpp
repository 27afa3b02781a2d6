// The commands that change the box alone, Initialize, Clear and Add: the box's text after them,
// and, for Add on a long list, the box left as reading the whole text would leave it.
#include "command_fixture.h"

#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane::e2e {
namespace {

// A box's first text, as the program starts.
std::wstring firstText(HWND MainWindowControls::*box) { return expectedControl(box).text; }

// What Add appends to the large box with the small boxes as they start.
const std::wstring kFirstEntry = L"\r\n" + firstText(&MainWindowControls::addressBox) + L"\t" +
                                 firstText(&MainWindowControls::nameBox);

TEST_F(CommandTest, InitializeThenSaveWritesTheTemplate) {
    ASSERT_TRUE(clickAndFinish(c_.initialize));
    EXPECT_EQ(printable(goldenTemplate()), printable(boxBytes(c_.hostBox)));
    EXPECT_EQ(std::optional<std::wstring>(kSavedMessage), saveAndAnswer());
    EXPECT_EQ(printable(goldenTemplate()), printable(readFile(hostsPath_)));
}

TEST_F(CommandTest, ClearEmptiesTheBoxAndLeavesTheFile) {
    putHostsFile("127.0.0.1 stays\r\n");
    ASSERT_TRUE(setEditText(c_.hostBox, L"something"));
    ASSERT_TRUE(clickAndFinish(c_.clear));
    EXPECT_EQ(L"", boxText(c_.hostBox));
    EXPECT_EQ(printable(std::string("127.0.0.1 stays\r\n")), printable(readFile(hostsPath_)));
}

// ---- Add

struct AddCase {
    const char* what;
    const wchar_t* before;
    const wchar_t* address;  // nullptr: the box's first text
    const wchar_t* name;
    int clicks;
    std::wstring after;
};

class AddTest : public CommandTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddTest, AppendsOneEntryLinePerClick) {
    const AddCase& ac = GetParam();
    ASSERT_TRUE(setEditText(c_.hostBox, ac.before));
    if (ac.address) {
        ASSERT_TRUE(setEditText(c_.addressBox, ac.address));
    }
    if (ac.name) {
        ASSERT_TRUE(setEditText(c_.nameBox, ac.name));
    }
    const std::wstring address = boxText(c_.addressBox);
    const std::wstring name = boxText(c_.nameBox);
    for (int i = 0; i < ac.clicks; ++i) ASSERT_TRUE(clickAndFinish(c_.add)) << ac.what;
    EXPECT_EQ(ac.after, boxText(c_.hostBox)) << ac.what;
    EXPECT_EQ(address, boxText(c_.addressBox)) << ac.what << ": the address box changed";
    EXPECT_EQ(name, boxText(c_.nameBox)) << ac.what << ": the name box changed";
}

INSTANTIATE_TEST_SUITE_P(
    Entries, AddTest,
    ::testing::Values(
        AddCase{"first texts into an empty box", L"", nullptr, nullptr, 1, kFirstEntry},
        AddCase{"twice", L"", nullptr, nullptr, 2, kFirstEntry + kFirstEntry},
        AddCase{"after a line end", L"# top\r\n", nullptr, nullptr, 1, L"# top\r\n" + kFirstEntry},
        AddCase{"exactly as typed", L"x", L" 10.0.0.1 ", L"a b.example ", 1,
                L"x\r\n 10.0.0.1 \ta b.example "},
        AddCase{"empty boxes", L"x", L"", L"", 1, L"x\r\n\t"}));

// ---- Add on a long list

// What the user can tell of the large box from outside: selection, view, undo state, modified
// flag, line count, and its pixels, the scroll bar's among them (Wine gives no scroll bar
// position across processes).
struct BoxView {
    DWORD selStart = 99;
    DWORD selEnd = 99;
    LRESULT firstVisible = -1;
    LRESULT canUndo = -1;
    LRESULT modified = -1;
    LRESULT lineCount = -1;
    std::vector<COLORREF> pixels;
};

// Where two captures of the large box differ, for the failure message.
std::string differingPixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b) {
    const long width = expectedControl(&MainWindowControls::hostBox).rect.right -
                       expectedControl(&MainWindowControls::hostBox).rect.left;
    if (a.size() != b.size() || width <= 0) return "captures of different sizes";
    long count = 0, left = width, top = LONG_MAX, right = -1, bottom = -1;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == b[i]) continue;
        const long x = static_cast<long>(i) % width, y = static_cast<long>(i) / width;
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
    return std::to_string(count) + " pixels in x " + std::to_string(left) + ".." +
           std::to_string(right) + ", y " + std::to_string(top) + ".." + std::to_string(bottom);
}

struct LongAddCase {
    const char* what;
    bool list;            // the list first, or nothing
    std::string ending;   // the file's last bytes
    const wchar_t* address;  // nullptr: the box's first text
    const wchar_t* name;
};

void PrintTo(const LongAddCase& c, std::ostream* out) { *out << c.what; }

class AddToALongListTest : public CommandTest, public ::testing::WithParamInterface<LongAddCase> {
protected:
    BoxView view() {
        BoxView v;
        sent(c_.hostBox, EM_GETSEL, reinterpret_cast<WPARAM>(&v.selStart),
             reinterpret_cast<LPARAM>(&v.selEnd));
        v.firstVisible = sent(c_.hostBox, EM_GETFIRSTVISIBLELINE);
        v.canUndo = sent(c_.hostBox, EM_CANUNDO);
        v.modified = sent(c_.hostBox, EM_GETMODIFY);
        v.lineCount = sent(c_.hostBox, EM_GETLINECOUNT);
        // Drawn afresh, frame and scroll bar too: a frame still to be drawn shows in no update
        // region that could be waited for.
        if (bringToFront(window_) &&
            RedrawWindow(c_.hostBox, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME) &&
            waitUntilDrawn(window_, kLongListCommandMs)) {
            v.pixels = settledScreenPixels(outerRect(c_.hostBox));
        }
        return v;
    }

    // Saves, answers the message and gives the file's bytes.
    std::optional<std::string> saved() {
        if (!saveAndAnswer()) return std::nullopt;
        return readFile(hostsPath_);
    }
};

TEST_P(AddToALongListTest, LeavesTheBoxAsReadingTheWholeTextDoes) {
    const LongAddCase& lc = GetParam();
    const std::string before = (lc.list ? longList() : std::string()) + lc.ending;
    if (lc.address) {
        ASSERT_TRUE(setEditText(c_.addressBox, lc.address));
    }
    if (lc.name) {
        ASSERT_TRUE(setEditText(c_.nameBox, lc.name));
    }
    // The new line: CR LF, the address, TAB, the name, in the code page's bytes.
    const std::string after =
        before + "\r\n" + boxBytes(c_.addressBox) + "\t" + boxBytes(c_.nameBox);

    putHostsFile(before);
    ASSERT_TRUE(readWhole(before));
    ASSERT_TRUE(editAsAUser(c_.hostBox, L"", kLongListCommandMs));
    if (lc.list) {
        ASSERT_TRUE(sent(c_.hostBox, EM_CANUNDO)) << "nothing to undo before Add";
        ASSERT_TRUE(sent(c_.hostBox, EM_GETMODIFY)) << "the box is not modified before Add";
        ASSERT_GT(sent(c_.hostBox, EM_GETFIRSTVISIBLELINE), 0) << "the view is at the top";
    }
    ASSERT_TRUE(clickAndFinish(c_.add, kLongListCommandMs)) << lc.what;
    const BoxView added = view();
    const std::optional<std::string> addedBytes = saved();

    // The oracle: the same text put into the box whole, by Read of a file that holds it.
    putHostsFile(after);
    ASSERT_TRUE(editAsAUser(c_.hostBox, L"", kLongListCommandMs));
    ASSERT_TRUE(readWhole(after));
    const BoxView read = view();
    const std::optional<std::string> readBytes = saved();

    ASSERT_TRUE(addedBytes && readBytes) << lc.what << ": Save showed no message";
    EXPECT_TRUE(*readBytes == after) << lc.what << ": Read then Save changed the bytes";
    EXPECT_TRUE(*addedBytes == after)
        << lc.what << ": expected " << after.size() << " bytes ending in "
        << printable(after.substr(after.size() > 40 ? after.size() - 40 : 0)) << ", got "
        << addedBytes->size() << " ending in "
        << printable(addedBytes->substr(addedBytes->size() > 40 ? addedBytes->size() - 40 : 0));
    EXPECT_EQ(read.selStart, added.selStart) << lc.what << ": selection start";
    EXPECT_EQ(read.selEnd, added.selEnd) << lc.what << ": selection end";
    EXPECT_EQ(0u, added.selStart) << lc.what;
    EXPECT_EQ(read.firstVisible, added.firstVisible) << lc.what << ": first visible line";
    EXPECT_EQ(read.canUndo, added.canUndo) << lc.what << ": undo";
    EXPECT_EQ(read.modified, added.modified) << lc.what << ": modified flag";
    EXPECT_EQ(read.lineCount, added.lineCount) << lc.what << ": lines";
    EXPECT_FALSE(added.pixels.empty()) << lc.what << ": the box could not be seen";
    EXPECT_TRUE(read.pixels == added.pixels)
        << lc.what << ": the box looks different, " << differingPixels(read.pixels, added.pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, AddToALongListTest,
    ::testing::Values(
        LongAddCase{"a lone lead byte", true, "# \x81", nullptr, nullptr},
        LongAddCase{"a byte that does not decode alone", true, "\xff", nullptr, nullptr},
        LongAddCase{"CR alone", true, "\r", nullptr, nullptr},
        LongAddCase{"an empty box", false, "", nullptr, nullptr},
        LongAddCase{"an empty address and name", true, "", L"", L""},
        LongAddCase{"a Chinese name", true, "# \xd6\xd0\r\n", L"10.0.0.1", L"\u4e2d\u6587.example"}),
    [](const auto& info) { return test::caseName(info.param.what); });

}  // namespace
}  // namespace kelvane::e2e
