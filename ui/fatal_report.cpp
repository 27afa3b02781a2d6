#include "ui/fatal_report.h"

#include <windows.h>

#include <cstdlib>
#include <exception>
#include <new>

namespace kelvane {
namespace {

constexpr wchar_t kCaption[] = L"Kelvane";
constexpr wchar_t kOutOfMemory[] = L"内存不足，Kelvane 无法继续运行，必须退出。编辑框中未保存的修改已丢失。";
constexpr wchar_t kInternalFault[] = L"Kelvane 遇到了无法恢复的内部错误，必须退出。编辑框中未保存的修改已丢失。";

[[noreturn]] void reportAndEnd() noexcept {
    const wchar_t* text = kInternalFault;
    if (const std::exception_ptr failure = std::current_exception()) {
        try {
            std::rethrow_exception(failure);
        } catch (const std::bad_alloc&) {
            text = kOutOfMemory;
        } catch (...) {
        }
    }
    // No owner: the window may be in any state. The box may not appear when memory is gone;
    // the process ends all the same.
    MessageBoxW(nullptr, text, kCaption, MB_OK | MB_ICONERROR | MB_TASKMODAL | MB_SETFOREGROUND);
    std::_Exit(kFatalExitCode);
}

}  // namespace

void installFatalReport() noexcept {
    std::set_terminate(reportAndEnd);
}

}  // namespace kelvane
