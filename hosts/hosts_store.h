// The file side of the hosts document, its one front: where the hosts file and its backup lie
// (hosts_paths.cpp), the conversions between the working text and the file's bytes, and the
// three file operations: Read and Save (hosts_store.cpp), the shell's copy (shell_copy.cpp).
// Nothing here shows anything. Read and Save throw nothing: their result says what went wrong,
// running out of memory included (outOfMemory).
#pragma once

#include "base/file_types.h"
#include "file_fingerprint.h"
#include "hosts/file_left.h"
#include "hosts_text.h"
#include "settle_journal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvane {

// A byte string that may be absent; every consumer reads absent as empty.
using MaybeBytes = std::optional<ByteString>;

// Handed on wherever a byte string is needed and none is at hand.
const ByteString& emptyByteString() noexcept;

// Once at start-up: takes the running program's file name, keeps the folder it lies in and
// makes that folder the current directory.
void fixProgramDirectory();

// The folder fixed at start-up, without a trailing separator; absent when it is empty.
std::optional<Path> programDirectory();

// The system folder with one trailing backslash; absent when the platform gives none.
std::optional<Path> systemDirectory();

// systemDirectory() + "\drivers\etc\hosts" (so two backslashes stand before "drivers").
Path resolveHostsPath();

// programDirectory() + "\Host_Bak".
Path resolveBackupPath();

// A file's bytes, or why they could not be had. The bytes are empty unless the status is ok;
// the fingerprint is theirs then, missingFile() for notFound, unknownContent() otherwise.
struct FileBytes {
    ByteString bytes;
    FileStatus status;
    FileFingerprint fingerprint = unknownContent();
    // What settling a Save cut short found first, whatever the status.
    Settling settled;
};

// The whole content of an existing file, read while others may read it but nobody may write
// it; a short hold by another process is waited out (store_steps.h). An empty file gives no
// bytes and status ok; a missing one notFound. A file is never given in part: a read that ends
// early is readFailed, a file beyond kMaxFileBytes tooLarge, and one whose bytes the memory
// left cannot hold outOfMemory. A Save that was cut short on the file is settled first
// (settle_journal.h): where that stops, so does the Read, with its status.
FileBytes readFileBytes(const Path& path) noexcept;

// The bytes before the first zero byte; absent when there are none. Taken by value: a caller
// that is done with its bytes moves them in, and a file of megabytes is not copied.
MaybeText bytesToText(MaybeBytes bytes) noexcept;

// The text's bytes without its terminator; absent for the empty text. Taken by value, as above.
MaybeBytes textToBytes(MaybeText text) noexcept;

// What a Save came to. `left` is true of the file whatever the status. `holds` is what the file
// is known to hold now where the caller cannot tell it from the bytes and the status: what was
// found for changedElsewhere, what settling left for settledFirst, and what was seen (or, where
// nothing could be read, written) of a new file that could not be read back as written.
struct SaveOutcome {
    FileStatus status;
    FileLeft left = FileLeft::asItWas;
    std::optional<FileFingerprint> holds;
    // What settling a Save cut short found first. Where it wrote anything, this Save stops
    // there with settledFirst, so that the caller can say what happened before it saves.
    Settling settled;
};

// A Save that came to this status and left the file so, knowing it to hold `holds` where given.
SaveOutcome saveOutcome(const FileStatus& status, FileLeft left = FileLeft::asItWas,
                        std::optional<FileFingerprint> holds = std::nullopt);

// The file's content becomes the bytes; then the file is read back. ok when it holds exactly
// those bytes. A Save that was cut short on the file is settled first; where settling stops,
// wrote anything, kept anything aside or left a journal it meant to move, nothing else is done
// (settledFirst, or settling's cause), and a file written over in place fails with
// journalInTheWay while something else stands at its journal's name.
//
// With `expected`, the file must still hold what it held then (missingFile(): no file): the
// bytes it holds are compared under the same hold that the write takes, and again before each
// retry of a rename that another program's hold refused; a file changed since is
// changedElsewhere, with nothing written and what it holds now in `holds`.
//
// The path may be a symbolic link: the file it finally names is the one replaced, and the link
// stays. That file's new bytes are written beside it, given its attributes and security, and
// take its place in one rename, so that at every instant it is the whole old or the whole new
// file. A failure before the rename leaves it exactly as it was, and no temporary file stays
// behind. A file with more than one name (hard links) would be split from its other names by a
// rename, and a link whose file cannot be named would become a plain file: such a file is
// written over in place instead, held by us alone, under a journal (save_journal.h), so that it
// too is the old or the new file whole once a failure is reported or a cut-short Save settled.
// A link that leads nowhere is notFound: nothing is made, the link stays. (save_target.h,
// save_by_rename.h, save_in_place.h.)
SaveOutcome writeFileBytes(const Path& path, std::string_view bytes,
                           const std::optional<FileFingerprint>& expected = std::nullopt) noexcept;

// writeFileBytes of the hosts file, and after a success the resolver forgets its cached names,
// so that the saved entries count at once.
SaveOutcome writeHostsFileBytes(const Path& path, std::string_view bytes,
                                const std::optional<FileFingerprint>& expected = std::nullopt) noexcept;

// The shell copies the source onto the destination with its own progress, replace and error
// dialogs, which run message loops of their own: what the caller's windows do meanwhile is the
// caller's business. 1 only when the copy finished with nothing aborted; 0 without asking the
// shell for an empty source. Running out of memory throws before the shell is asked.
int shellCopy(const Path& destination, const Path& source);

}  // namespace kelvane
