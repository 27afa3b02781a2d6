/*
 * Tests the hosts-text helpers, which build byte strings from pieces and never change the bytes
 * they are given. joinTexts concatenates pieces in order, and absent or empty pieces add nothing.
 * appendEntryLine puts CR LF, the address, a tab and the name after the current text and adds no
 * final line end, so appends chain one line at a time. hostsTemplate must equal the golden file
 * byte for byte and keep its line structure.
 */
#include "hosts/hosts_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kelvane {
namespace {

// Splits on CR LF pairs only, so a lone CR stays inside its line. A text ending in CR LF gives no
// empty last piece: "a\r\nb" gives {"a", "b"} and "a\r\n" gives {"a"}.
std::vector<std::string> splitLines(const HostsText& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Adding 2 steps past both bytes of the pair, so the next search starts on the following line.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start != text.size()) lines.push_back(text.substr(start));  // a last line without CR LF
    return lines;
}

TEST(JoinTexts, JoinsPiecesInOrderAndAbsentPiecesAddNothing) {
    const MaybeText absent;
    const MaybeText present = HostsText("\xC4\xDA");
    // The literal is split after "\xDA" because a hex escape would otherwise take the following
    // 'c' as another hex digit.
    EXPECT_EQ("ab\xC4\xDA" "c", joinTexts({"a", absent, "", "b", present, std::string("c")}));
    EXPECT_EQ("", joinTexts({absent}));
    EXPECT_EQ("only", joinTexts({"only"}));
}

TEST(JoinTexts, ResultHoldsExactlyTheSumOfThePieces) {
    const std::string big(100000, 'x');
    const HostsText joined = joinTexts({big, "\r\n", big});
    // 100000 + 2 + 100000 = 200002 bytes, so the join loses and adds nothing even for large
    // pieces.
    EXPECT_EQ(2 * big.size() + 2, joined.size());
}

struct AppendCase {
    const char* what;
    std::string current;
    std::string address;
    std::string name;
    std::string expected;
};

TEST(AppendEntryLine, Cases) {
    const AppendCase cases[] = {
        {"empty current text", "", "127.0.0.1", "a.example", "\r\n127.0.0.1\ta.example"},
        {"empty address and name", "x", "", "", "x\r\n\t"},
        {"current ending in CR LF", "# a\r\n", "1.2.3.4", "h", "# a\r\n\r\n1.2.3.4\th"},
        {"taken exactly as typed", "a", " 1.2.3.4 ", "www.***.com", "a\r\n 1.2.3.4 \twww.***.com"},
        {"an entry already present", "1.1.1.1\th", "1.1.1.1", "h", "1.1.1.1\th\r\n1.1.1.1\th"},
        {"code page 936 bytes", "\xD5\xE2", "\xCA\xC7", "\xC4\xDA", "\xD5\xE2\r\n\xCA\xC7\t\xC4\xDA"},
    };
    // The case's label goes with any failure, so it shows which row broke.
    for (const AppendCase& c : cases) {
        EXPECT_EQ(c.expected, appendEntryLine(c.current, c.address, c.name)) << c.what;
    }
}

TEST(EntryLine, IsWhatAppendEntryLinePutsAfterTheText) {
    EXPECT_EQ("\r\n127.0.0.1\twww.***.com", entryLine("127.0.0.1", "www.***.com"));
    EXPECT_EQ("\r\n\t", entryLine(MaybeText(), ""));
    EXPECT_EQ("\r\n\xCA\xC7\t\xC4\xDA", entryLine("\xCA\xC7", "\xC4\xDA"));
    // A text ending in a lone lead byte or a CR keeps that byte; the line still starts a line.
    EXPECT_EQ("a\x81\r\n1\tn", appendEntryLine("a\x81", "1", "n"));
    // The CR LF is appended after the lone CR, so the text ends "\r\r\n".
    EXPECT_EQ("a\r\r\n1\tn", appendEntryLine("a\r", "1", "n"));
}

TEST(AppendEntryLine, AbsentCurrentTextCountsAsEmpty) {
    EXPECT_EQ("\r\n10.0.0.1\tn", appendEntryLine(MaybeText(), "10.0.0.1", "n"));
}

TEST(AppendEntryLine, TwoAppendsGiveTwoLinesAndNoFinalLineEnd) {
    const HostsText once = appendEntryLine("# top", "1.1.1.1", "one");
    EXPECT_EQ("# top\r\n1.1.1.1\tone\r\n2.2.2.2\ttwo", appendEntryLine(once, "2.2.2.2", "two"));
}

// The one golden copy of the template (tests/golden/hosts_template, code page 936 bytes).
std::string goldenTemplate() {
    // Binary mode keeps CR LF bytes as they are; a missing file gives an empty string, which the
    // next test reports.
    std::ifstream in(KELVANE_GOLDEN_DIR "/hosts_template", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HostsTemplate, IsTheGoldenCopy) {
    const std::string golden = goldenTemplate();
    ASSERT_FALSE(golden.empty()) << "no golden copy at " << KELVANE_GOLDEN_DIR;
    EXPECT_EQ(golden, hostsTemplate());
}

// What holds of the template whatever its stock wording: 23 lines each ending in CR LF, the first
// beginning "# ", the last "# ::1 localhost".
TEST(HostsTemplate, HasTwentyThreeCrLfLinesFromACommentToTheLocalhostLine) {
    const HostsText text = hostsTemplate();
    const std::vector<std::string> lines = splitLines(text);
    ASSERT_EQ(23u, lines.size());
    std::size_t pairs = 0;
    // Counting the pairs on their own, 23 pairs and 23 lines mean every line, the last included,
    // ends in CR LF.
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++pairs;
    EXPECT_EQ(23u, pairs);
    EXPECT_EQ("\r\n", text.substr(text.size() - 2)) << "the last line ends in CR LF";
    EXPECT_EQ("# ", text.substr(0, 2));
    // back() is the real last line because a final CR LF leaves no empty piece.
    EXPECT_EQ("# ::1 localhost", lines.back());
}

}  // namespace
}  // namespace kelvane
