// How the store's outcomes read in test failures: the cause by name, with the system code.
#pragma once

#include "base/file_types.h"
#include "hosts/file_fingerprint.h"
#include "hosts/file_left.h"
#include "hosts/journal_format.h"
#include "hosts/settle_journal.h"

#include <ostream>

namespace kelvane {

// Every enumerator has a case and there is no default, so a compiler warning can flag one left
// out. "?" comes back only for a value outside the enumeration, such as one cast from an integer.
inline const char* fileErrorName(FileError error) {
    switch (error) {
        case FileError::none: return "none";
        case FileError::notFound: return "notFound";
        case FileError::alreadyExists: return "alreadyExists";
        case FileError::held: return "held";
        case FileError::accessDenied: return "accessDenied";
        case FileError::readOnly: return "readOnly";
        case FileError::notAFile: return "notAFile";
        case FileError::notSupported: return "notSupported";
        case FileError::tooLarge: return "tooLarge";
        case FileError::outOfMemory: return "outOfMemory";
        case FileError::readFailed: return "readFailed";
        case FileError::writeFailed: return "writeFailed";
        case FileError::notVerified: return "notVerified";
        case FileError::changedElsewhere: return "changedElsewhere";
        case FileError::settledFirst: return "settledFirst";
        case FileError::journalInTheWay: return "journalInTheWay";
        case FileError::other: return "other";
    }
    return "?";
}

// Declared in namespace kelvane, next to FileError, so argument-dependent lookup finds it when
// GoogleTest prints a value in a failed assertion.
inline std::ostream& operator<<(std::ostream& out, FileError error) {
    return out << fileErrorName(error);
}

// The cause prints through the FileError operator above, as in "notFound (system code 2)".
inline std::ostream& operator<<(std::ostream& out, const FileStatus& status) {
    return out << status.cause << " (system code " << status.systemCode << ")";
}

inline std::ostream& operator<<(std::ostream& out, FileLeft left) {
    switch (left) {
        case FileLeft::asItWas: return out << "asItWas";
        case FileLeft::replaced: return out << "replaced";
        case FileLeft::torn: return out << "torn";
    }
    return out << "?";
}

inline std::ostream& operator<<(std::ostream& out, Settled settled) {
    switch (settled) {
        case Settled::nothing: return out << "nothing";
        case Settled::restored: return out << "restored";
        case Settled::keptAside: return out << "keptAside";
        case Settled::setAside: return out << "setAside";
        case Settled::inTheWay: return out << "inTheWay";
    }
    return out << "?";
}

inline std::ostream& operator<<(std::ostream& out, JournalFinding finding) {
    switch (finding) {
        case JournalFinding::holdsNew: return out << "holdsNew";
        case JournalFinding::holdsOld: return out << "holdsOld";
        case JournalFinding::cutShort: return out << "cutShort";
        case JournalFinding::changedSince: return out << "changedSince";
    }
    return out << "?";
}

// Only a fingerprint in the bytes state has a size and a hash to show. The hash prints in hex, and
// std::dec puts the stream back to decimal for whatever is written after it.
inline std::ostream& operator<<(std::ostream& out, const FileFingerprint& fingerprint) {
    switch (fingerprint.state) {
        case FileFingerprint::State::missing: return out << "no file";
        case FileFingerprint::State::unknown: return out << "unknown content";
        case FileFingerprint::State::bytes: break;
    }
    return out << fingerprint.size << " bytes of hash " << std::hex << fingerprint.hash << std::dec;
}

// Equality by cause and system code, the two parts the operator above prints. So EXPECT_EQ can
// compare two statuses and show both in a failure.
inline bool operator==(const FileStatus& a, const FileStatus& b) {
    return a.cause == b.cause && a.systemCode == b.systemCode;
}

}  // namespace kelvane
