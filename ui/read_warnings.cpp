#include "ui/read_warnings.h"

#include "ui/messages.h"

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

}  // namespace

std::optional<std::wstring> readFailureWarning(const FileStatus& status) {
    if (status.ok() || status.cause == FileError::notFound) return std::nullopt;
    std::wstring warning = messages::kOtherCause;
    for (const CauseText& entry : kCauseTexts) {
        if (entry.cause == status.cause) warning = entry.text;
    }
    warning += L"\n\n";
    warning += messages::kBoxIsNotTheFile;
    if (status.systemCode != 0) {
        warning += L"\n\n";
        warning += messages::kSystemCode;
        warning += std::to_wstring(status.systemCode);
    }
    return warning;
}

}  // namespace kelvane
