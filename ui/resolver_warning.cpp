/*
 * Compares the folder the resolver reads its hosts file from with the path being edited, and
 * builds a warning only when they differ. Running out of memory gives no warning.
 */
#include "ui/resolver_warning.h"

#include "hosts/hosts_store.h"
#include "hosts/resolver_folder.h"
#include "ui/messages.h"

#include <new>

namespace kelvane {

std::optional<std::wstring> resolverFolderWarning() noexcept {
    try {
        const ResolverFolderCheck check = checkResolverFolder(resolveHostsPath());
        if (check.outcome() != ResolverFolder::another) return std::nullopt;
        return messages::kResolverReadsElsewhere + check.folder;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

}  // namespace kelvane
