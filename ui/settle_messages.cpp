/*
 * Turns the outcome of settling a journal, or of a Save it stopped, into a SettleMessage: up to
 * three constant texts, an optional path, a system code and a message-box icon. settledAtRead and
 * settledAtSave map each Settled value to its texts. saveStoppedBySettling checks the Save's
 * failure causes in a fixed order and keeps the first that matches. Nothing here allocates until
 * wholeText joins the parts into one string.
 */
#include "ui/settle_messages.h"

#include "ui/messages.h"

namespace kelvane {
namespace {

// Fills only the first text slot; the other two stay nullptr, so wholeText skips them.
SettleMessage message(const wchar_t* text, const Path* path, UINT icon) {
    SettleMessage told;
    told.texts[0] = text;
    told.path = path;
    told.icon = icon;
    return told;
}

// Where the old bytes, or the journal, are now.
const Path* keptAt(const Settling& settling) {
    // An empty keptAt gives no path, so the message then shows its text alone.
    return settling.keptAt.empty() ? nullptr : &settling.keptAt;
}

}  // namespace

std::optional<SettleMessage> settledAtRead(const Settling& settling) {
    switch (settling.settled) {
    case Settled::nothing: return std::nullopt;
    case Settled::restored: return message(messages::kRestoredAtRead, nullptr, MB_ICONINFORMATION);
    case Settled::keptAside: return message(messages::kKeptAsideAtRead, keptAt(settling), MB_ICONWARNING);
    case Settled::setAside: return message(messages::kSetAsideAtRead, keptAt(settling), MB_ICONWARNING);
    case Settled::inTheWay: return message(messages::kJournalInTheWayAtRead, &settling.journal, MB_ICONWARNING);
    }
    // Reached only for a value outside the listed enumerators.
    return std::nullopt;
}

std::optional<SettleMessage> settledAtSave(const Settling& settling) {
    switch (settling.settled) {
    case Settled::restored: return message(messages::kRestoredAtSave, nullptr, MB_ICONINFORMATION);
    case Settled::keptAside: return message(messages::kKeptAsideAtSave, keptAt(settling), MB_ICONWARNING);
    case Settled::setAside: return message(messages::kSetAsideAtSave, keptAt(settling), MB_ICONWARNING);
    case Settled::nothing:
    // At Save these two cases give no message here; saveStoppedBySettling handles a journal in the
    // way.
    case Settled::inTheWay: break;
    }
    return std::nullopt;
}

std::optional<SettleMessage> saveStoppedBySettling(const SaveOutcome& outcome) {
    const Settling& settling = outcome.settled;
    const FileStatus& status = outcome.status;
    // Running out of memory has its own words, whatever it stopped.
    if (status.ok() || status.cause == FileError::settledFirst || status.cause == FileError::outOfMemory) {
        return std::nullopt;
    }
    // A torn file that is read-only was not written by this Save: it was found so.
    if (outcome.left == FileLeft::torn && status.cause == FileError::readOnly && !settling.status.ok()) {
        return message(messages::kTornReadOnlyAtSave, nullptr, MB_ICONHAND);
    }
    // Every message from here on ends with the journal's path and carries the Save's system code.
    SettleMessage told = message(nullptr, &settling.journal, MB_ICONHAND);
    told.systemCode = status.systemCode;
    if (!settling.status.ok() && settling.aboutJournal) {
        told.texts = {messages::kNotSavedFileUnchanged,
                      status.cause == FileError::held ? messages::kJournalHeldCause : messages::kJournalUnreadableCause,
                      messages::kJournalReadFirst};
        return told;
    }
    if (status.cause == FileError::journalInTheWay) {
        told.texts[0] = messages::kJournalInTheWayAtSave;
        return told;
    }
    // A journal left unmoved is reported only when settling itself succeeded and did not restore
    // the file.
    if (settling.status.ok() && !settling.journalNotMoved.ok() && settling.settled != Settled::restored) {
        told.texts[0] = messages::kJournalNotMovedAtSave;
        return told;
    }
    return std::nullopt;
}

std::wstring wholeText(const SettleMessage& message) {
    std::wstring whole;
    // Null slots are skipped, so {A, nullptr, nullptr} with path P gives "A" followed by P.
    for (const wchar_t* text : message.texts) {
        if (text) whole += text;
    }
    if (message.path) whole += *message.path;
    // A code of 0 means there is none, and no code paragraph is added.
    if (message.systemCode != 0) {
        whole += L"\n\n";
        whole += messages::kSystemCode;
        whole += std::to_wstring(message.systemCode);
    }
    return whole;
}

}  // namespace kelvane
