// A file held open by a thread of this process, as another program would hold it. The platform
// checks sharing per handle, not per process: to the program under test, and to the store
// working in this very process, the hold is another program's.
#pragma once

#include "tests/support/owned.h"

#include <windows.h>

#include <string>

namespace kelvane::test {

// Holds the file with the given access and sharing from the moment this is made until
// releaseAfterMs have passed (INFINITE: until release() or the end of this).
class FileHold {
public:
    FileHold(const std::wstring& path, DWORD access, DWORD share, DWORD releaseAfterMs = INFINITE);
    ~FileHold();
    FileHold(const FileHold&) = delete;
    FileHold& operator=(const FileHold&) = delete;
    // The file was opened: the hold began.
    bool began() const { return began_; }
    // Lets go now, if it still holds; returns when the file is closed.
    void release();

private:
    static DWORD WINAPI releaseLater(void* hold);

    OwnedFileHandle file_;
    OwnedHandle stop_;
    OwnedHandle thread_;
    DWORD releaseAfterMs_;
    bool began_ = false;
};

}  // namespace kelvane::test
