// Another process holding a file open, as a scanner or a backup tool does: the store's helper
// program (store_helper.cpp), started for the hold.
#pragma once

#include "tests/support/owned.h"
#include "tests/support/process.h"
#include "tests/support/waits.h"

#include <windows.h>

#include <string>

namespace kelvane::test {

// Holds the file until this ends or holdMs have passed since it opened the file; exclusive
// shares it with nobody, otherwise others may read it.
class HeldFile {
public:
    HeldFile(const std::wstring& path, bool exclusive, DWORD holdMs = kSlowMs);
    ~HeldFile();
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    bool holding() const { return holding_; }

private:
    OwnedHandle ready_;
    OwnedHandle quit_;
    Process helper_;
    bool holding_ = false;
};

}  // namespace kelvane::test
