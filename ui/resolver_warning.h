// What Read tells the user where Windows reads its hosts file from another folder than the one
// Kelvane edits (hosts/resolver_folder.h), put together from the text of messages.h.
#pragma once

#include <optional>
#include <string>

namespace kelvane {

// The warning naming that folder in full; nothing where Windows reads the hosts file's own
// folder, where the registry names none (Windows then reads its default one), where that
// cannot be told, and where there is no memory to tell it. Throws nothing.
std::optional<std::wstring> resolverFolderWarning() noexcept;

}  // namespace kelvane
