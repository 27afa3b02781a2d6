// What Read tells the user about a hosts file it cannot show as it is, put together from the
// texts of messages.h.
#pragma once

#include "base/file_types.h"
#include "hosts/settle_journal.h"

#include <optional>
#include <string>

namespace kelvane {

// The warning for a read that failed: the cause in plain words, that the box does not show the
// hosts file, and that saving now would replace the file with what the box holds, then the
// system's error code when there is one. Nothing for a file that was read, and nothing for a
// missing one: Windows works without a hosts file.
std::optional<std::wstring> readFailureWarning(const FileStatus& status);

// The same for a Read that settling a cut-short Save may have stopped: a file torn that could not
// be put back, and a journal that could not be read, with its path, have words of their own.
std::optional<std::wstring> readFailureWarning(const FileStatus& status, const Settling& settling);

}  // namespace kelvane
