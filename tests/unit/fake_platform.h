// An in-memory platform for the store: folders, files, symbolic and hard links, handles with
// Windows' sharing rules, another process that holds files open, any single step made to fail,
// and the program ended at any call (killed, or by a power cut that loses what was not
// flushed). While it lives it is the table the store calls.
#pragma once

#include "hosts/platform.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace kelvane::fake {

// Where an entry lies in the platform table: what tells one entry from another.
template <typename Call>
std::size_t entryOffset(Call PlatformCalls::*entry) {
    static const PlatformCalls table;
    return static_cast<std::size_t>(reinterpret_cast<const char*>(&(table.*entry)) -
                                    reinterpret_cast<const char*>(&table));
}

// How a step fails.
enum class Fault {
    fails,      // the call fails
    cutShort,   // a read or a write succeeds with one byte fewer than asked (none of one byte)
    ownerOnly,  // only the owner is refused, as for a process without the privilege
};

// A step of the store is a call through one entry of the platform table, named by its member
// (&PlatformCalls::renameFile); failAt makes every call through it fail, the way `fault` says.
class Step {
public:
    template <typename Call>
    Step(Call PlatformCalls::*entry, Fault fault = Fault::fails)
        : entry_(entryOffset(entry)), fault_(fault) {}

    bool operator<(const Step& other) const {
        return std::tie(entry_, fault_) < std::tie(other.entry_, other.fault_);
    }
    // The entry's own name, and how it fails where that is not plainly: for test messages.
    std::string name() const;

private:
    std::size_t entry_;
    Fault fault_;
};

inline std::ostream& operator<<(std::ostream& out, const Step& step) {
    return out << step.name();
}

// The steps that fail in a way of their own.
inline const Step shortRead{&PlatformCalls::readFile, Fault::cutShort};
inline const Step shortWrite{&PlatformCalls::writeFile, Fault::cutShort};
inline const Step ownerRefused{&PlatformCalls::setFileSecurity, Fault::ownerOnly};

// How another process holds a file open.
enum class Hold { none, reading, exclusive };

struct File {
    ByteString bytes;
    FileAttributes attributes;
    ByteString security = "owner:Administrators;dacl:hosts";
    Hold heldElsewhere = Hold::none;
    // The hold ends after this many calls have run into it; 0: it lasts.
    int holdEndsAfterTries = 0;
    // Opening it is denied, for reading and writing alike.
    bool denied = false;
    // Another process has locked a range of it: this many reads run into the lock, then it is
    // lifted.
    int lockedReads = 0;
    // The size the platform reports instead of the bytes' (a file too large to hold here).
    std::optional<std::int64_t> reportedSize;
    // Its bytes as they were at its last flush (at its making: none): what a power cut may
    // leave of any page written since.
    ByteString durable;
    // Which file it is (FileIdentity): made anew for a file made anew, kept by a rename.
    std::uint64_t id = 0;
};

struct Handle {
    Path path;    // the file's entry in FakePlatform::files
    Path opened;  // the name it was opened by, after symbolic links: what finalPath gives
    bool reading = false;
    bool writing = false;
    bool data = true;  // false for a handle that asked for no access to the bytes
    std::size_t position = 0;
};

// How the program ends at a call (see FakePlatform::endAtCall).
enum class End {
    kill,       // the call and every one after it do nothing
    tornWrite,  // the same, but a write that is the call puts the first half of its bytes
    powerCut,   // a kill, and at the restart what was not flushed may be lost (cutPower)
};

// Size of the pages a power cut keeps or loses whole: the system's cache writes whole pages.
inline constexpr std::size_t kPowerCutPage = 4096;

struct FakePlatform {
    FakePlatform();
    ~FakePlatform();
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    void addFolder(const Path& folder) { folders.insert(folder); }
    // The file's folder is added with it.
    void addFile(const Path& path, const ByteString& bytes, bool readOnly = false);
    // A symbolic link at `link` to `target`, which calls by path follow as Windows and Wine do;
    // a rename onto the link or a delete of it acts on the link itself.
    void addSymlink(const Path& link, const Path& target);
    // Another name for the existing file at `path`, in a folder that is added with it.
    void addHardLink(const Path& path, const Path& otherName);
    // The bytes under a name, through links; nothing when it names no file.
    std::optional<ByteString> bytesAt(const Path& name) const;
    // The number of names the file under this name has.
    int namesOf(const Path& name) const;
    // Every file with its bytes: what a failed Save must leave exactly as it was.
    std::map<Path, ByteString> snapshot() const;
    // Another process holds the file; after `tries` calls have run into the hold it lets go
    // (0: never).
    void holdElsewhere(const Path& path, Hold hold, int tries = 0);
    void failAt(const Step& step) { failing.insert(step); }
    bool fails(const Step& step) const { return failing.count(step) != 0; }

    // The program ends at file call number `call` (counted from 1 in `calls`): from that call
    // on, nothing reaches the files and every call fails.
    void endAtCall(int call, End how) {
        endingCall = call;
        ending = how;
    }
    // A new run of the program: its handles are gone, and the calls work again. After a
    // program ended by End::powerCut, the power was cut as it ended (cutPower).
    void restart();
    // The power fails now. Every page of a file written since its last flush keeps its new
    // bytes where bit (page % 64) of `pagesKept` is set and goes back to its flushed bytes
    // otherwise (zeros where the file grew); its length is the new one where bit 0 is set. A
    // name made or removed in a folder since the folder's last flush is lost, so that the file
    // is gone, or back with what was flushed of it. Renames are written through.
    void cutPower();
    std::uint64_t pagesKept = 0;

    std::set<Path> folders;
    std::map<Path, File> files;
    // The names a power cut leaves: the files of each folder as at the folder's last flush.
    std::map<Path, File> durableFiles;
    std::uint64_t nextFileId = 1;
    std::map<Path, Path> symlinks;   // link name -> target name
    std::map<Path, Path> hardLinks;  // further name -> the file's entry in `files`
    std::map<std::size_t, Handle> handles;
    std::size_t nextHandle = 1;
    std::set<Step> failing;

    // The file calls made so far, counted whatever they did.
    int calls = 0;
    int endingCall = 0;  // 0: the program runs on
    End ending = End::kill;
    bool ended = false;
    // This one file call fails (0: none), and the calls after it work.
    int failingCall = 0;
    // This one file call throws std::bad_alloc (0: none), as an allocation in it would: the
    // calls that hand back what they allocate (security, a final path, a listing) only.
    int throwingCall = 0;

    // Reads that give one byte fewer than asked before the reads give all.
    int readsCutShort = 0;
    // Every wait the store asked for, in milliseconds, in order.
    std::vector<std::uint32_t> waits;
    int resolverFlushes = 0;
    // A file system that keeps no security (FAT): reading it fails as not supported.
    bool securityUnsupported = false;
    // Another process opens the target between our release and the rename, this many times;
    // at the first refusal it may write the file too (changeAtRenameRefusal: its new bytes), and
    // go on holding it with no sharing for this many more calls that run into the hold.
    int renameRefusals = 0;
    std::optional<ByteString> changeAtRenameRefusal;
    int holdAfterChangeTries = 0;
    // What a filter driver turns the renamed file's bytes into; nothing: it leaves them.
    std::optional<ByteString> bytesAfterRename;
    // A filter driver that turns every byte written into the file under this name (in place)
    // into 'X', for the next `spoiledWrites` writes (-1: all of them).
    std::optional<Path> spoilsWritesTo;
    int spoiledWrites = -1;
    // A disk that fails the next `brokenWrites` writes into the file under this name once it has
    // written their first page, as a failing sector would.
    std::optional<Path> breaksWritesTo;
    int brokenWrites = 0;
    // Deleting a file is refused as held this many times (a scanner holding it), then works.
    int deleteRefusals = 0;
    // Another process acts as each open call is made, before the call is answered: it may
    // change a file just before the program holds it.
    std::function<void(const Path& path, FileOpen mode)> beforeOpen;
    // Whether the disk refuses a write into the file of this entry at this position (a sector
    // that fails), before anything is written.
    std::function<bool(const Path& entry, std::size_t position)> refusesWrite;

    // DataBasePath as the platform gives it, expanded; nothing: the value is missing. Where
    // resolverFolderFailure is not ok, reading it answers that instead.
    std::optional<Path> resolverFolder;
    FileStatus resolverFolderFailure;
    // Other names that the file system takes for a folder of `folders` (a short name, another
    // case, the \\?\ form): name -> the folder's name there.
    std::map<Path, Path> folderSpellings;
    // Names that cannot be opened, and why; they answer so whatever they name.
    std::map<Path, FileStatus> unopenable;

    std::optional<Path> systemDirectory;
    std::optional<Path> moduleFileName;
    std::optional<Path> currentDirectory;

    ShellCopyOutcome shellOutcome;
    // What the shell's copy was handed.
    int shellCalls = 0;
    std::wstring shellSources;
    std::wstring shellDestinations;

private:
    FakePlatform* outer_;  // a fake made while another lives gives it back when it ends
    std::unique_ptr<ScopedPlatformCalls> installed_;
};

}  // namespace kelvane::fake
