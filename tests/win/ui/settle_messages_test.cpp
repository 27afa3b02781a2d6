// What Read and Save say of a journal a cut-short Save left beside the hosts file: for each
// outcome of settling it, the whole text, held against the tests' own copy of the program's
// words (expected_layout.h), with the path the user needs where there is one.
#include "ui/read_warnings.h"
#include "ui/settle_messages.h"

#include "expected_layout.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvane {
namespace {

using namespace kelvane::e2e;
using test::narrow;

// Fixed paths, written as they stand; the expected texts append them verbatim, so a message that
// changed a path in any way would not match.
const Path kJournal = L"C:\\windows\\system32\\\\drivers\\etc\\kelvane-save.journal";
const Path kKept = L"C:\\windows\\system32\\\\drivers\\etc\\hosts.kelvane-kept-0123456789abcdef.txt";

// A settling that ran to the given outcome, with its journal always at kJournal and keptAt left
// empty unless given, as for nothing, restored and inTheWay.
Settling settling(Settled settled, const Path& keptAt = Path()) {
    Settling found;
    found.settled = settled;
    found.journal = kJournal;
    found.keptAt = keptAt;
    return found;
}

// Starts from what settlingFailed makes of the status, then sets aboutJournal, left (asItWas
// unless given) and the journal path, so each case picks the combination whose words it checks.
Settling stopped(FileStatus status, bool aboutJournal, FileLeft left = FileLeft::asItWas) {
    Settling found = settlingFailed(status);
    found.aboutJournal = aboutJournal;
    found.left = left;
    found.journal = kJournal;
    return found;
}

// "<nothing>" stands for no message at all, so a case expecting "<nothing>" checks that the
// function gave none, and a failure prints a readable text.
std::wstring told(const std::optional<SettleMessage>& message) {
    return message ? wholeText(*message) : L"<nothing>";
}

// The system's code after a blank line, e.g. withCode(T, 32) gives T + "\n\n系统错误代码：32".
std::wstring withCode(std::wstring text, int code) {
    return text + L"\n\n系统错误代码：" + std::to_wstring(code);
}

TEST(SettleMessages, ReadSaysWhatSettlingDidAndWhereTheBytesAre) {
    struct Case {
        const char* what;
        Settling found;
        std::wstring atRead;
        std::wstring atSave;
        UINT icon;
    };
    // Each case gives the whole text at Read and at Save; icon is 0 for nothing because no message
    // is given there. inTheWay speaks at Read but not at Save.
    const Case cases[] = {
        {"nothing", settling(Settled::nothing), L"<nothing>", L"<nothing>", 0},
        {"restored", settling(Settled::restored), kRestoredAtReadMessage, kRestoredAtSaveMessage, MB_ICONINFORMATION},
        {"kept aside", settling(Settled::keptAside, kKept), kKeptAsideAtReadMessage + kKept,
         kKeptAsideAtSaveMessage + kKept, MB_ICONWARNING},
        {"kept in the journal", settling(Settled::keptAside, kJournal), kKeptAsideAtReadMessage + kJournal,
         kKeptAsideAtSaveMessage + kJournal, MB_ICONWARNING},
        {"set aside", settling(Settled::setAside, kKept), kSetAsideAtReadMessage + kKept, kSetAsideAtSaveMessage + kKept,
         MB_ICONWARNING},
        {"in the way", settling(Settled::inTheWay), kJournalInTheWayAtReadMessage + kJournal, L"<nothing>",
         MB_ICONWARNING},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(narrow(c.atRead), narrow(told(settledAtRead(c.found)))) << c.what;
        EXPECT_EQ(narrow(c.atSave), narrow(told(settledAtSave(c.found)))) << c.what;
        // The icon is checked only for Read's message, and only when there is one.
        if (const std::optional<SettleMessage> message = settledAtRead(c.found)) {
            EXPECT_EQ(c.icon, message->icon) << c.what;
        }
    }
}

// A Save that settling stopped says why, and where the journal is; the failures it does not
// explain keep their own words (nothing here).
TEST(SettleMessages, ASaveThatSettlingStoppedSaysWhyAndNamesTheJournal) {
    struct Case {
        const char* what;
        FileStatus status;
        FileLeft left;
        Settling found;
        std::wstring text;
    };
    // Kept aside, but the journal could not be moved (held, code 32); the expected Save text ends
    // with that code, taken from journalNotMoved.
    Settling notMoved = settling(Settled::keptAside, kKept);
    notMoved.journalNotMoved = {FileError::held, 32};
    // Restored, with the journal left behind; that case expects Save to say nothing.
    Settling removedRestored = settling(Settled::restored);
    removedRestored.journalNotMoved = {FileError::held, 32};
    // Status and left go into saveOutcome; found then replaces the outcome's settled, so each row
    // sets both the failure and what settling found.
    const Case cases[] = {
        {"a torn file found read-only", {FileError::readOnly, 0}, FileLeft::torn,
         stopped({FileError::readOnly, 0}, false, FileLeft::torn), kTornReadOnlyAtSaveMessage},
        {"a plain read-only file", {FileError::readOnly, 0}, FileLeft::asItWas, settling(Settled::nothing), L"<nothing>"},
        {"a torn file not put back: the torn file's words", {FileError::writeFailed, 31}, FileLeft::torn,
         stopped({FileError::writeFailed, 31}, false, FileLeft::torn), L"<nothing>"},
        {"the journal held", {FileError::held, 32}, FileLeft::asItWas, stopped({FileError::held, 32}, true),
         withCode(std::wstring(kNotSavedFileUnchangedMessage) + kJournalHeldCause + kJournalReadFirst + kJournal, 32)},
        {"the journal unreadable", {FileError::readFailed, 23}, FileLeft::asItWas,
         stopped({FileError::readFailed, 23}, true),
         withCode(std::wstring(kNotSavedFileUnchangedMessage) + kJournalUnreadableCause + kJournalReadFirst + kJournal,
                  23)},
        {"the file held", {FileError::held, 32}, FileLeft::asItWas, stopped({FileError::held, 32}, false), L"<nothing>"},
        {"out of memory for the journal", {FileError::outOfMemory, 0}, FileLeft::asItWas,
         stopped({FileError::outOfMemory, 0}, true), L"<nothing>"},
        {"something in the journal's place", {FileError::journalInTheWay, 0}, FileLeft::asItWas,
         settling(Settled::inTheWay), kJournalInTheWayAtSaveMessage + kJournal},
        {"a journal that could not be moved", {FileError::held, 32}, FileLeft::asItWas, notMoved,
         withCode(kJournalNotMovedAtSaveMessage + kJournal, 32)},
        {"a journal not removed after its file was put back", {FileError::settledFirst, 0}, FileLeft::asItWas,
         removedRestored, L"<nothing>"},
    };
    for (const Case& c : cases) {
        // The outcome is built from status and left first, and settled is set after, overwriting
        // whatever saveOutcome put there.
        SaveOutcome outcome = saveOutcome(c.status, c.left);
        outcome.settled = c.found;
        const std::optional<SettleMessage> message = saveStoppedBySettling(outcome);
        EXPECT_EQ(narrow(c.text), narrow(told(message))) << c.what;
        // Every message given when settling stopped a Save carries MB_ICONHAND.
        if (message) {
            EXPECT_EQ(static_cast<UINT>(MB_ICONHAND), message->icon) << c.what;
        }
    }
}

// Read that settling stopped: a torn file and a journal that could not be read have words of
// their own, the journal's path among them; the others are Read's usual warnings.
TEST(SettleMessages, AReadThatSettlingStoppedSaysWhyAndNamesTheJournal) {
    struct Case {
        const char* what;
        Settling found;
        std::wstring warning;
    };
    // readWarning builds the expected text from a cause and the code, with the tail every Read
    // warning shares; a code of 0 is passed as it stands.
    const Case cases[] = {
        {"a torn file not put back", stopped({FileError::writeFailed, 31}, false, FileLeft::torn),
         readWarning(kTornNotRestoredCause, 31)},
        {"a torn file found read-only", stopped({FileError::readOnly, 0}, false, FileLeft::torn),
         readWarning(kTornReadOnlyCause, 0)},
        {"a torn file, the journal held", stopped({FileError::held, 32}, true, FileLeft::torn),
         readWarning(kTornNotRestoredCause, 32)},
        {"the journal held", stopped({FileError::held, 32}, true),
         readWarning(std::wstring(kJournalHeldCause) + kJournalReadFirst + kJournal, 32)},
        {"the journal unreadable", stopped({FileError::readFailed, 23}, true),
         readWarning(std::wstring(kJournalUnreadableCause) + kJournalReadFirst + kJournal, 23)},
        {"the file held", stopped({FileError::held, 32}, false), readWarning(kHeldFileCause, 32)},
    };
    for (const Case& c : cases) {
        // The settling's own status goes in together with the settling, so the warning is chosen
        // from both the failure and what settling left.
        const std::optional<std::wstring> warning = readFailureWarning(c.found.status, c.found);
        EXPECT_EQ(narrow(c.warning), narrow(warning.value_or(L"<nothing>"))) << c.what;
    }
}

}  // namespace
}  // namespace kelvane
