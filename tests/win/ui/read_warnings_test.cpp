// Read's warnings: which outcomes speak, and what every warning says besides its cause.
#include "ui/read_warnings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

namespace kelvane {
namespace {

constexpr wchar_t kBoxIsNotTheFile[] =
    L"\n\n编辑框中现在显示的不是 Host 文件的内容。此时保存，会用编辑框中的内容替换整个 Host 文件。";

TEST(ReadWarnings, AFileThatWasReadOrIsMissingGivesNone) {
    EXPECT_FALSE(readFailureWarning(FileStatus{}));
    EXPECT_FALSE(readFailureWarning(FileStatus{FileError::notFound, 2}));
    EXPECT_FALSE(readFailureWarning(FileStatus{FileError::notFound, 3}));
}

// Each cause a user can act on has words of its own; every warning says that the box is not
// the file, and ends with the system's code when there is one.
TEST(ReadWarnings, NameTheCauseAndWarnAgainstSaving) {
    const std::wstring codeLine = L"\n\n系统错误代码：";
    std::set<std::wstring> causeLines;
    for (FileError cause : {FileError::held, FileError::accessDenied, FileError::tooLarge,
                            FileError::readFailed, FileError::other}) {
        for (std::uint32_t code : {0u, 32u}) {
            const std::optional<std::wstring> warning = readFailureWarning(FileStatus{cause, code});
            ASSERT_TRUE(warning) << static_cast<int>(cause);
            const std::wstring tail =
                std::wstring(kBoxIsNotTheFile) + (code ? codeLine + std::to_wstring(code) : L"");
            ASSERT_GT(warning->size(), tail.size());
            EXPECT_EQ(tail, warning->substr(warning->size() - tail.size())) << static_cast<int>(cause);
            causeLines.insert(warning->substr(0, warning->size() - tail.size()));
        }
    }
    EXPECT_EQ(5u, causeLines.size()) << "two causes share their words";
}

TEST(ReadWarnings, CausesWithoutWordsOfTheirOwnShareTheGeneralOne) {
    const std::optional<std::wstring> other = readFailureWarning(FileStatus{FileError::other, 1});
    for (FileError cause : {FileError::notSupported, FileError::notAFile, FileError::writeFailed}) {
        EXPECT_EQ(other, readFailureWarning(FileStatus{cause, 1})) << static_cast<int>(cause);
    }
}

}  // namespace
}  // namespace kelvane
