// Read's warnings: which outcomes speak, and what every warning says besides its cause.
#include "ui/read_warnings.h"

#include "expected_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace kelvane {
namespace {

TEST(ReadWarnings, AFileThatWasReadOrIsMissingGivesNone) {
    EXPECT_FALSE(readFailureWarning(FileStatus{}));
    EXPECT_FALSE(readFailureWarning(FileStatus{FileError::notFound, 2}));
    EXPECT_FALSE(readFailureWarning(FileStatus{FileError::notFound, 3}));
}

// Each cause a user can act on has words of its own; every warning says that the box is not
// the file, and ends with the system's code when there is one.
TEST(ReadWarnings, NameTheCauseAndWarnAgainstSaving) {
    std::set<std::wstring> causeLines;
    for (FileError cause : {FileError::held, FileError::accessDenied, FileError::tooLarge,
                            FileError::readFailed, FileError::readOnly, FileError::other}) {
        for (std::uint32_t code : {0u, 32u}) {
            const std::optional<std::wstring> warning = readFailureWarning(FileStatus{cause, code});
            ASSERT_TRUE(warning) << static_cast<int>(cause);
            // Every warning as it would read without a cause of its own.
            const std::wstring tail = e2e::readWarning(L"", code);
            ASSERT_GT(warning->size(), tail.size());
            EXPECT_EQ(tail, warning->substr(warning->size() - tail.size())) << static_cast<int>(cause);
            causeLines.insert(warning->substr(0, warning->size() - tail.size()));
        }
    }
    EXPECT_EQ(6u, causeLines.size()) << "two causes share their words";
}

TEST(ReadWarnings, CausesWithoutWordsOfTheirOwnShareTheGeneralOne) {
    const std::optional<std::wstring> other = readFailureWarning(FileStatus{FileError::other, 1});
    for (FileError cause : {FileError::notSupported, FileError::notAFile, FileError::writeFailed}) {
        EXPECT_EQ(other, readFailureWarning(FileStatus{cause, 1})) << static_cast<int>(cause);
    }
}

}  // namespace
}  // namespace kelvane
