/*
 * Turns a failed read's status into the warning Read shows, by picking a cause text from
 * messages.h and appending the shared tail. The second overload first looks at what settling a
 * cut-short Save left, and falls back to the first overload when settling gives no text of its
 * own.
 */
#include "ui/read_warnings.h"

#include "ui/messages.h"

#include <utility>

namespace kelvane {
namespace {

struct CauseText {
    FileError cause;
    const wchar_t* text;
};

// The causes a user can act on, each in plain words; any other gets messages::kOtherCause.
constexpr CauseText kCauseTexts[] = {
    {FileError::held, messages::kHeldCause},
    {FileError::accessDenied, messages::kDeniedCause},
    {FileError::tooLarge, messages::kTooLargeCause},
    {FileError::readFailed, messages::kReadFailedCause},
    {FileError::readOnly, messages::kTornReadOnlyCause},
};

// The cause, that the box is not the file, then the system's code when there is one.
std::wstring warningOf(std::wstring cause, const FileStatus& status) {
    // For example, with a system code of 5 the text is the cause, a blank line, kBoxIsNotTheFile,
    // a blank line, then kSystemCode followed by "5".
    cause += L"\n\n";
    cause += messages::kBoxIsNotTheFile;
    if (status.systemCode != 0) {
        cause += L"\n\n";
        cause += messages::kSystemCode;
        cause += std::to_wstring(status.systemCode);
    }
    return cause;
}

}  // namespace

std::optional<std::wstring> readFailureWarning(const FileStatus& status) {
    if (status.ok() || status.cause == FileError::notFound) return std::nullopt;
    const wchar_t* cause = messages::kOtherCause;
    // The loop does not stop at a match: the last matching entry wins. The causes in the table are
    // distinct, so at most one entry matches.
    for (const CauseText& entry : kCauseTexts) {
        if (entry.cause == status.cause) cause = entry.text;
    }
    return warningOf(cause, status);
}

std::optional<std::wstring> readFailureWarning(const FileStatus& status, const Settling& settling) {
    if (settling.status.ok()) return readFailureWarning(status);
    // A torn read-only file falls through to the table's readOnly text, which says why it could
    // not be put back.
    if (settling.left == FileLeft::torn && settling.status.cause != FileError::readOnly) {
        return warningOf(messages::kTornNotRestoredCause, status);
    }
    if (settling.aboutJournal) {
        // The journal's cause comes first, then kJournalReadFirst and the journal's path; the read
        // status's system code follows these.
        std::wstring cause = status.cause == FileError::held ? messages::kJournalHeldCause : messages::kJournalUnreadableCause;
        cause += messages::kJournalReadFirst;
        cause += settling.journal;
        return warningOf(std::move(cause), status);
    }
    return readFailureWarning(status);
}

}  // namespace kelvane
