// What Read and Save tell of a journal that a cut-short Save left beside the hosts file, of what
// settling it did (hosts/settle_journal.h) and of a Save it stopped, put together from the texts
// of messages.h. A message is chosen without allocating; only its whole text allocates.
#pragma once

#include "hosts/hosts_store.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace kelvane {

struct SettleMessage {
    // Its texts one after another (nullptr: none), then the path, then the system's code when
    // there is one.
    std::array<const wchar_t*, 3> texts{};
    const Path* path = nullptr;
    std::uint32_t systemCode = 0;
    UINT icon = MB_ICONWARNING;
};

// What Read tells after it has read the file: what settling did, or what stands in the
// journal's place. Nothing for nothing.
std::optional<SettleMessage> settledAtRead(const Settling& settling);

// What a Save that stopped after settling (settledFirst) tells of what settling did.
std::optional<SettleMessage> settledAtSave(const Settling& settling);

// What a Save tells that settling or the journal's place stopped: a torn file found read-only,
// the journal held or unreadable, something in the journal's place, a journal that could not
// be moved. Nothing for the other failures.
std::optional<SettleMessage> saveStoppedBySettling(const SaveOutcome& outcome);

// The whole text: the texts, the path, and "系统错误代码：N" on a paragraph of its own.
std::wstring wholeText(const SettleMessage& message);

}  // namespace kelvane
