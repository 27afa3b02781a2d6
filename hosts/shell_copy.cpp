#include "hosts/hosts_store.h"

#include "hosts/platform.h"

#include <string>

namespace kelvane {

int shellCopy(const Path& destination, const Path& source) {
    if (source.empty()) return 0;
    // The shell takes lists of zero-terminated paths, ended by one more zero.
    std::wstring from = source;
    from.push_back(L'\0');
    from.push_back(L'\0');
    std::wstring to = destination;
    to.push_back(L'\0');
    to.push_back(L'\0');
    const ShellCopyOutcome outcome = platformCalls().shellFileCopy(from, to);
    return outcome.status == 0 && !outcome.aborted ? 1 : 0;
}

}  // namespace kelvane
