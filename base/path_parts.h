// A path taken apart at its last backslash: the folder and the name in it. UTF-16 has no
// double-byte characters, so the last backslash is always a separator.
#pragma once

#include "base/file_types.h"

#include <cstddef>

namespace kelvane {

inline constexpr wchar_t kPathSeparator = L'\\';

// Where the name after the folder begins: just after the last backslash; 0 for a bare name.
inline std::size_t leafStart(const Path& path) {
    const std::size_t cut = path.rfind(kPathSeparator);
    return cut == Path::npos ? 0 : cut + 1;
}

// The folder part with its trailing backslash; empty for a bare name.
inline Path folderPrefixOf(const Path& path) {
    return path.substr(0, leafStart(path));
}

// The folder part without its trailing backslash; empty for a bare name.
inline Path folderOf(const Path& path) {
    const std::size_t start = leafStart(path);
    return path.substr(0, start == 0 ? 0 : start - 1);
}

// The name after the folder part; the whole of a bare name.
inline Path leafOf(const Path& path) {
    return path.substr(leafStart(path));
}

}  // namespace kelvane
