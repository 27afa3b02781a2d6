// A file system of a few megabytes that a test can fill, under Wine: a tmpfs that the test
// mounts, as root, on a folder of its own, and unmounts when it is done, whatever happened.
#pragma once

#include "tests/support/files.h"

#include <string>

namespace kelvane::test {

class SmallDisk {
public:
    // Mounts a file system of `bytes` on a new folder under the temporary folder.
    SmallDisk(std::wstring_view name, unsigned long long bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    // Why there is none: Windows, no root, or an environment that refuses to mount.
    const std::string& problem() const { return problem_; }
    // A name on it.
    std::wstring operator/(std::wstring_view name) const { return folder_ / name; }
    // The bytes free on it now.
    unsigned long long freeBytes() const;

private:
    TempFolder folder_;
    std::string unixFolder_;
    bool mounted_ = false;
    std::string problem_;
};

}  // namespace kelvane::test
