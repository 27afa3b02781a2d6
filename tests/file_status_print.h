// How the store's outcomes read in test failures: the cause by name, with the system code.
#pragma once

#include "hosts/file_types.h"

#include <ostream>

namespace kelvane {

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
        case FileError::readFailed: return "readFailed";
        case FileError::writeFailed: return "writeFailed";
        case FileError::notVerified: return "notVerified";
        case FileError::changedElsewhere: return "changedElsewhere";
        case FileError::other: return "other";
    }
    return "?";
}

inline std::ostream& operator<<(std::ostream& out, FileError error) {
    return out << fileErrorName(error);
}

inline std::ostream& operator<<(std::ostream& out, const FileStatus& status) {
    return out << status.cause << " (system code " << status.systemCode << ")";
}

inline bool operator==(const FileStatus& a, const FileStatus& b) {
    return a.cause == b.cause && a.systemCode == b.systemCode;
}

}  // namespace kelvane
