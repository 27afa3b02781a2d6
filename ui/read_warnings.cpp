#include "ui/read_warnings.h"

namespace kelvane {
namespace {

struct CauseText {
    FileError cause;
    const wchar_t* text;
};

// The causes a user can act on, each in plain words; any other gets kOtherCause.
constexpr CauseText kCauseTexts[] = {
    {FileError::held,
     L"Host 文件正被另一个程序占用（可能是杀毒软件、防火墙或备份工具），等待片刻后仍无法读取。"},
    {FileError::accessDenied,
     L"系统拒绝读取 Host 文件（拒绝访问）：可能是安全软件在保护它，或者它的权限不允许读取。"},
    {FileError::tooLarge, L"Host 文件太大，Kelvane 无法把它完整读入内存。"},
    {FileError::readFailed, L"读取 Host 文件时出错，没能读到完整的内容。"},
    // Only settling a cut-short Save writes at a Read, and it writes no read-only file.
    {FileError::readOnly,
     L"Kelvane 上次保存 Host 文件时被中断，文件只写入了一部分；它带有只读属性，Kelvane 无法把它恢复。"
     L"去掉它的只读属性后再读取，Kelvane 会把它恢复为那次保存之前的内容。"},
};
constexpr wchar_t kOtherCause[] = L"无法读取 Host 文件。";
constexpr wchar_t kBoxIsNotTheFile[] =
    L"编辑框中现在显示的不是 Host 文件的内容。此时保存，会用编辑框中的内容替换整个 Host 文件。";
constexpr wchar_t kSystemCode[] = L"系统错误代码：";
constexpr wchar_t kZeroByte[] = L"Host 文件中含有空字节，只读取了它之前的内容。保存将丢弃其后的部分。";

}  // namespace

std::optional<std::wstring> readFailureWarning(const FileStatus& status) {
    if (status.ok() || status.cause == FileError::notFound) return std::nullopt;
    std::wstring warning = kOtherCause;
    for (const CauseText& entry : kCauseTexts) {
        if (entry.cause == status.cause) warning = entry.text;
    }
    warning += L"\n\n";
    warning += kBoxIsNotTheFile;
    if (status.systemCode != 0) {
        warning += L"\n\n";
        warning += kSystemCode;
        warning += std::to_wstring(status.systemCode);
    }
    return warning;
}

const wchar_t* zeroByteWarning() {
    return kZeroByte;
}

}  // namespace kelvane
