/*
 * Reads the folder named as the resolver's from the platform and compares it with the hosts file's
 * folder, returning a ResolverFolderCheck whose cause outcome() maps to same, another, noValue or
 * cannotTell. compare tries both folders' identities first and falls back on names normalized by
 * comparableName only when an open fails. checkResolverFolder turns an allocation failure anywhere
 * in that path into noMemory.
 */
#include "hosts/resolver_folder.h"

#include "base/path_parts.h"
#include "hosts/platform.h"

#include <new>
#include <string>
#include <utility>

namespace kelvane {

namespace {

using Cause = ResolverFolderCause;

bool startsWith(const Path& name, const wchar_t* prefix) {
    return name.compare(0, std::char_traits<wchar_t>::length(prefix), prefix) == 0;
}

// A folder's name as Windows takes it before it opens it, for a comparison of names: without
// the \\?\ or \\.\ prefix (\\?\UNC\ is \\), / as \, each separator once but the two of a
// share's name, and no trailing one. Case is left to sameName.
Path comparableName(Path name) {
    // The prefix test goes through sameName, so its case is left to the platform; erasing six
    // characters from index 2 keeps the leading two backslashes, so \\?\UNC\srv\share becomes
    // \\srv\share.
    if (platformCalls().sameName(name.substr(0, 8), L"\\\\?\\UNC\\")) {
        name.erase(2, 6);
    } else if (startsWith(name, L"\\\\?\\") || startsWith(name, L"\\\\.\\")) {
        // For example \\?\C:\dir becomes C:\dir; this test is case-sensitive.
        name.erase(0, 4);
    }
    Path comparable;
    for (wchar_t c : name) {
        if (c == L'/') c = kPathSeparator;
        const bool repeated = c == kPathSeparator && !comparable.empty() && comparable.back() == kPathSeparator;
        // A separator that repeats the previous one is dropped unless the name so far is that
        // single first separator, so \\srv\\a becomes \\srv\a, keeping a share's leading pair.
        if (!repeated || comparable.size() == 1) comparable.push_back(c);
    }
    while (comparable.size() > 1 && comparable.back() == kPathSeparator) comparable.pop_back();
    return comparable;
}

ResolverFolderCheck checked(Cause cause, Path folder = Path(), FileStatus status = {}) {
    ResolverFolderCheck check;
    check.cause = cause;
    check.folder = std::move(folder);
    check.status = status;
    return check;
}

ResolverFolderCheck compare(const Path& hostsPath) {
    const PlatformCalls& calls = platformCalls();
    Path folder;
    const FileStatus read = calls.resolverFolder(folder);
    if (read.cause == FileError::notFound) return checked(Cause::valueMissing, Path(), read);
    if (read.cause == FileError::tooLarge) return checked(Cause::valueTooLong, Path(), read);
    if (!read.ok()) return checked(Cause::valueUnreadable, Path(), read);
    if (folder.empty()) return checked(Cause::valueEmpty);
    if (folder.size() > kLongestPath) return checked(Cause::valueTooLong);

    const Path hostsFolder = folderOf(hostsPath);
    FileIdentity named;
    FileIdentity own;
    const FileStatus namedOpen = calls.folderIdentity(folder, named);
    const FileStatus ownOpen = calls.folderIdentity(hostsFolder, own);
    if (namedOpen.ok() && ownOpen.ok()) {
        return checked(named == own ? Cause::sameIdentity : Cause::otherIdentity, std::move(folder));
    }
    // Where both opens failed, this is the value's folder's status, as the header promises.
    const FileStatus failed = namedOpen.ok() ? ownOpen : namedOpen;
    // Names are compared only once an open has failed, so identity decides whenever both open.
    if (calls.sameName(comparableName(folder), comparableName(hostsFolder))) {
        return checked(Cause::sameName, std::move(folder), failed);
    }
    // Both are opened alike: one folder under two names would open under both or under neither.
    if (namedOpen.ok() != ownOpen.ok()) return checked(Cause::onlyOneOpens, std::move(folder), failed);
    return checked(Cause::neitherOpens, std::move(folder), failed);
}

}  // namespace

ResolverFolder ResolverFolderCheck::outcome() const {
    switch (cause) {
    case Cause::sameIdentity:
    case Cause::sameName: return ResolverFolder::same;
    case Cause::otherIdentity:
    case Cause::onlyOneOpens: return ResolverFolder::another;
    case Cause::valueMissing:
    case Cause::valueEmpty:
    case Cause::valueTooLong:
    case Cause::valueUnreadable: return ResolverFolder::noValue;
    case Cause::neitherOpens:
    // These and any value outside the enum fall through to cannotTell.
    case Cause::noMemory: break;
    }
    return ResolverFolder::cannotTell;
}

ResolverFolderCheck checkResolverFolder(const Path& hostsPath) noexcept {
    try {
        return compare(hostsPath);
    } catch (const std::bad_alloc&) {
        return checked(Cause::noMemory);
    }
}

}  // namespace kelvane
