#include "fake_platform.h"

#include "base/path_parts.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <iterator>
#include <new>

namespace kelvane::fake {

namespace {

// The instance every entry acts on: set by the constructor, restored by the destructor, null when
// no fake is alive.
FakePlatform* fake = nullptr;

FileHandle toFileHandle(std::size_t id) {
    // A handle is its id in `handles`, carried as a pointer value; handleOf turns it back.
    return reinterpret_cast<FileHandle>(static_cast<std::uintptr_t>(id));
}

Handle* handleOf(FileHandle file) {
    const auto found = fake->handles.find(reinterpret_cast<std::uintptr_t>(file));
    // An unknown or closed handle gives null, which each entry turns into a failure.
    return found == fake->handles.end() ? nullptr : &found->second;
}

// The name after every symbolic link on the way.
Path followSymlinks(const FakePlatform& platform, Path name) {
    // At most 8 hops, so a cycle of links still ends: with a -> b and b -> a, eight hops bring the
    // name back to a.
    for (int hops = 0; hops < 8; ++hops) {
        const auto link = platform.symlinks.find(name);
        if (link == platform.symlinks.end()) break;
        name = link->second;
    }
    return name;
}

// The entry in `files` that a name reaches, through symbolic links and further hard names.
Path entryOf(const FakePlatform& platform, const Path& name) {
    const Path followed = followSymlinks(platform, name);
    // One lookup suffices because addHardLink stores each hard name against an entry already
    // resolved.
    const auto hard = platform.hardLinks.find(followed);
    return hard == platform.hardLinks.end() ? followed : hard->second;
}

Path entryOf(const Path& name) {
    return entryOf(*fake, name);
}

bool nameTaken(const Path& name) {
    // A name is taken if it is a file entry, a link, a hard name or a folder.
    return fake->files.count(name) || fake->symlinks.count(name) || fake->hardLinks.count(name) ||
           fake->folders.count(name);
}

// Another name of the entry takes the file over, so that the entry's own name can go.
void detachEntry(const Path& entry) {
    // The first hard name found to point at the entry becomes the new entry: it gets a copy of the
    // file, the other hard names are pointed at it, and it leaves hardLinks because it now lives
    // in files. With entry A and hard names B and C, files[B] becomes A's file and C points at B.
    // The caller then removes or overwrites A.
    Path heir;
    for (auto& [name, target] : fake->hardLinks) {
        if (target != entry) continue;
        if (heir.empty()) {
            heir = name;
            fake->files[heir] = fake->files[entry];
        }
        target = heir;
    }
    if (!heir.empty()) fake->hardLinks.erase(heir);
}

bool isOpen(const Path& entry) {
    // Only handles with access to the bytes count, so an attributes-only handle never blocks
    // another open, a rename or a delete.
    return std::any_of(fake->handles.begin(), fake->handles.end(), [&](const auto& handle) {
        return handle.second.path == entry && handle.second.data;
    });
}

bool openForWriting(const Path& entry) {
    return std::any_of(fake->handles.begin(), fake->handles.end(), [&](const auto& handle) {
        return handle.second.path == entry && handle.second.writing;
    });
}

FileHandle newHandle(const Path& entry, const Path& opened, bool reading, bool writing, bool data) {
    // Ids only grow during a fake's life, so a closed handle's id is never handed out again; each
    // new handle starts at position 0.
    const std::size_t id = fake->nextHandle++;
    fake->handles[id] = Handle{entry, opened, reading, writing, data, 0};
    return toFileHandle(id);
}

// The Windows error code that goes with each cause the fake reports.
std::uint32_t systemCodeOf(FileError error) {
    switch (error) {
        case FileError::notFound: return 2;        // ERROR_FILE_NOT_FOUND
        case FileError::accessDenied: return 5;    // ERROR_ACCESS_DENIED
        case FileError::held: return 32;           // ERROR_SHARING_VIOLATION
        case FileError::alreadyExists: return 80;  // ERROR_FILE_EXISTS
        case FileError::notSupported: return 50;   // ERROR_NOT_SUPPORTED
        default: return 31;                        // ERROR_GEN_FAILURE
    }
}

// What a failing call gives back, with the code Windows would give.
FileStatus failWith(FileError error) {
    return {error, systemCodeOf(error)};
}

// Counts a file call and answers for it when it may not act: the program has ended, or this
// is the call made to fail, or to throw as an allocation in it would (where the platform's
// call hands back something it allocated).
std::optional<FileStatus> refused(bool allocates = false) {
    // The order matters: the ending is checked before the throw and the failure, so once the
    // program has ended every call fails. With endingCall 3, calls 1 and 2 act and call 3 and all
    // later ones fail. failingCall fails only the call with exactly that number, and throwingCall
    // throws only if that call passes allocates.
    ++fake->calls;
    if (fake->endingCall != 0 && fake->calls >= fake->endingCall) fake->ended = true;
    if (fake->ended) return failWith(FileError::other);
    if (allocates && fake->calls == fake->throwingCall) throw std::bad_alloc();
    if (fake->calls == fake->failingCall) return failWith(FileError::other);
    return std::nullopt;
}

// The hold of another process stops a call; counts it and lets go when its time has come.
bool blockedByHold(File& file, bool onlyExclusive) {
    // A reader passes onlyExclusive, so a shared hold lets it in. With holdEndsAfterTries 2, the
    // first and second tries are blocked, the second clears the hold, and the third gets through;
    // zero or less means the hold never ends by itself.
    if (file.heldElsewhere == Hold::none) return false;
    if (onlyExclusive && file.heldElsewhere != Hold::exclusive) return false;
    if (file.holdEndsAfterTries > 0 && --file.holdEndsAfterTries == 0) file.heldElsewhere = Hold::none;
    return true;
}

// The names of the entries the fake gives, by where they lie in the table.
std::map<std::size_t, const char*>& entryNames() {
    // A function-local static, so the map exists before makeFakeCalls fills it, whatever order
    // statics are built in.
    static std::map<std::size_t, const char*> names;
    return names;
}

// An entry of the fake table, named after itself where it is given: a test fails a step by its
// entry, and its messages call the step by the entry's name.
#define KELVANE_FAKE_ENTRY(entry) \
    (entryNames()[entryOffset(&PlatformCalls::entry)] = #entry, calls.entry)

PlatformCalls makeFakeCalls() {
    PlatformCalls calls;
    // Calls like this one, setCurrentDirectory, processId, sameName, sleep and the resolver and
    // folder entries skip refused: they are not counted and keep working after the program has
    // ended.
    KELVANE_FAKE_ENTRY(systemDirectory) = []() { return fake->systemDirectory; };
    KELVANE_FAKE_ENTRY(moduleFileName) = []() { return fake->moduleFileName; };
    KELVANE_FAKE_ENTRY(setCurrentDirectory) = [](const Path& directory) {
        fake->currentDirectory = directory;
        return true;
    };
    KELVANE_FAKE_ENTRY(processId) = []() -> std::uint32_t { return 4242; };
    // Folders and links are answered by their own names before any link is followed.
    KELVANE_FAKE_ENTRY(fileAttributes) = [](const Path& path, FileAttributes& attributes) {
        if (const auto no = refused()) return *no;
        if (fake->fails(&PlatformCalls::fileAttributes)) return failWith(FileError::other);
        if (fake->folders.count(path)) {
            attributes = FileAttributes();
            attributes.directory = true;
            return FileStatus{};
        }
        // As Windows answers: the link's own attributes, not its file's.
        if (fake->symlinks.count(path)) {
            attributes = FileAttributes();
            attributes.archive = true;
            attributes.reparsePoint = true;
            return FileStatus{};
        }
        // A hard name or a followed link reaches the entry's attributes; a name reaching no file
        // is notFound.
        const auto found = fake->files.find(entryOf(path));
        if (found == fake->files.end()) return failWith(FileError::notFound);
        attributes = found->second.attributes;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(setFileAttributes) = [](const Path& path, const FileAttributes& attributes) {
        if (const auto no = refused()) return *no;
        const auto found = fake->files.find(entryOf(path));
        // A missing file is reported as a general failure here, not notFound.
        if (fake->fails(&PlatformCalls::setFileAttributes) || found == fake->files.end()) {
            return failWith(FileError::other);
        }
        found->second.attributes = attributes;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(fileSecurity) = [](const Path& path, ByteString& descriptor) {
        // Passes allocates, so a throwingCall may land here; an unsupported store is reported
        // before the file is even looked up.
        if (const auto no = refused(true)) return *no;
        if (fake->securityUnsupported) return failWith(FileError::notSupported);
        const auto found = fake->files.find(entryOf(path));
        if (fake->fails(&PlatformCalls::fileSecurity) || found == fake->files.end()) {
            return failWith(FileError::other);
        }
        descriptor = found->second.security;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(setFileSecurity) = [](const Path& path, const ByteString& descriptor, unsigned parts) {
        // In the fake, a descriptor is text of the form owner, ";", DACL.
        if (const auto no = refused()) return *no;
        const auto found = fake->files.find(entryOf(path));
        if (fake->fails(&PlatformCalls::setFileSecurity) || found == fake->files.end()) {
            return failWith(FileError::other);
        }
        // ownerRefused fails only calls that set the owner, and with accessDenied.
        if ((parts & securityOwner) && fake->fails(ownerRefused)) {
            return failWith(FileError::accessDenied);
        }
        // The owner stays the creator's unless it is set: what follows ";" is the DACL.
        const std::size_t cut = descriptor.find(';');
        const ByteString dacl = descriptor.substr(cut);
        // With the stored "owner:Administrators;dacl:inherited" and a new "owner:X;dacl:Y" setting
        // only the DACL, the result is "owner:Administrators;dacl:Y"; setting only the owner gives
        // "owner:X;dacl:inherited", since an unset DACL goes back to inherited.
        const ByteString owner = (parts & securityOwner)
                                     ? descriptor.substr(0, cut)
                                     : found->second.security.substr(0, found->second.security.find(';'));
        found->second.security = owner + ((parts & securityDacl) ? dacl : ";dacl:inherited");
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(sameName) = [](const Path& a, const Path& b) {
        // Names match case-insensitively, one character at a time through towupper, and only at
        // equal length.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
                   return std::towupper(static_cast<std::wint_t>(x)) == std::towupper(static_cast<std::wint_t>(y));
               });
    };
    KELVANE_FAKE_ENTRY(listFiles) = [](const Path& folder, const Path& prefix) {
        std::vector<Path> names;
        // A refused or failing listing answers with no names, so it looks like an empty folder
        // rather than an error.
        if (refused(true) || fake->fails(&PlatformCalls::listFiles)) return names;
        // Only file entries are listed, not links, hard names or folders, in the map's order of
        // full paths; an empty prefix matches every leaf.
        for (const auto& entry : fake->files) {
            const Path& path = entry.first;
            if (folderPrefixOf(path) != folder) continue;
            const Path name = leafOf(path);
            if (name.compare(0, prefix.size(), prefix) == 0) names.push_back(name);
        }
        return names;
    };
    // Like Wine run as root, opening for writing ignores the read-only attribute.
    KELVANE_FAKE_ENTRY(openFile) = [](const Path& path, FileOpen mode, FileHandle& file) {
        if (const auto no = refused()) return *no;
        file = nullptr;
        // The hook runs after the call is counted and before every check, so a test can change the
        // files just as the open happens.
        if (fake->beforeOpen) fake->beforeOpen(path, mode);
        if (fake->fails(&PlatformCalls::openFile)) return failWith(FileError::other);
        const bool ownName = mode == FileOpen::readOwnName || mode == FileOpen::writeOwnName;
        // Opening by the name itself refuses a link with notAFile and no system code.
        if (ownName && fake->symlinks.count(path)) return FileStatus{FileError::notAFile, 0};
        // A folder is opened as a file only by its own name, and found to be none.
        if (fake->folders.count(path)) return ownName ? FileStatus{FileError::notAFile, 0} : failWith(FileError::accessDenied);
        const Path entry = entryOf(path);
        const auto found = fake->files.find(entry);
        if (found == fake->files.end()) return failWith(FileError::notFound);
        // `opened` keeps the name after its symbolic links but before hard names; finalPath
        // reports it.
        const Path opened = followSymlinks(*fake, path);
        // Asking for no access to the bytes meets no denial of it and no sharing rule.
        if (mode == FileOpen::attributesOnly) {
            file = newHandle(entry, opened, false, false, false);
            return FileStatus{};
        }
        // Denial comes after the attributes-only case, so a denied file can still be opened for
        // its attributes.
        if (found->second.denied) return failWith(FileError::accessDenied);
        const bool reading = mode == FileOpen::readSharingRead || mode == FileOpen::readOwnName;
        const bool writing = mode == FileOpen::readWriteExclusive || mode == FileOpen::writeOwnName;
        // A reader is stopped by an exclusive hold or by a writer; a writer is stopped by any hold
        // or by any handle with byte access. With one reader open, a second reader gets in, but a
        // writer is held.
        if (blockedByHold(found->second, reading) || (reading ? openForWriting(entry) : isOpen(entry))) {
            return failWith(FileError::held);
        }
        // writeOwnName opens for writing alone; readWriteExclusive opens for both.
        file = newHandle(entry, opened, mode != FileOpen::writeOwnName, writing, true);
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(createNewFile) = [](const Path& path, FileHandle& file) {
        if (const auto no = refused()) return *no;
        file = nullptr;
        if (fake->fails(&PlatformCalls::createNewFile)) return failWith(FileError::other);
        // The parent must already be a folder the fake knows, or the name is notFound.
        if (!fake->folders.count(folderOf(path))) return failWith(FileError::notFound);
        if (nameTaken(path)) return failWith(FileError::alreadyExists);
        File created;
        created.attributes.archive = true;
        created.security = "owner:Administrators;dacl:inherited";
        created.id = fake->nextFileId++;
        // The new file is not put in durableFiles, so a power cut before a folder flush or a
        // rename onto it loses it.
        fake->files[path] = created;
        // The creator's handle may write but not read.
        file = newHandle(path, path, false, true, true);
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(fileSize) = [](FileHandle file, std::int64_t& size) {
        if (const auto no = refused()) return *no;
        const Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::fileSize) || !handle) return failWith(FileError::other);
        const File& found = fake->files[handle->path];
        // reportedSize lets a test make the size differ from the bytes actually held.
        size = found.reportedSize.value_or(static_cast<std::int64_t>(found.bytes.size()));
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(openFileInfo) = [](FileHandle file, OpenFileInfo& info) {
        if (const auto no = refused()) return *no;
        const Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::openFileInfo) || !handle) return failWith(FileError::other);
        info.attributes = fake->files[handle->path].attributes;
        info.names = static_cast<std::uint32_t>(fake->namesOf(handle->path));
        // Files are on volume 1 and folderIdentity puts folders on volume 2, so a file and a
        // folder never share an identity.
        info.identity = {1, fake->files[handle->path].id};
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(finalPath) = [](FileHandle file, Path& path) {
        if (const auto no = refused(true)) return *no;
        const Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::finalPath) || !handle) return failWith(FileError::other);
        path = handle->opened;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(readFile) = [](FileHandle file, void* buffer, std::uint32_t size,
                                      std::uint32_t& done) {
        if (const auto no = refused()) return *no;
        done = 0;
        Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::readFile) || !handle || !handle->reading) {
            return failWith(FileError::other);
        }
        File& found = fake->files[handle->path];
        // Each of the next lockedReads reads fails as a lock violation and uses up one.
        if (found.lockedReads > 0) {
            --found.lockedReads;
            return FileStatus{FileError::held, 33};  // ERROR_LOCK_VIOLATION
        }
        const ByteString& bytes = found.bytes;
        std::size_t count = std::min<std::size_t>(size, bytes.size() - handle->position);
        // A shortRead fault and readsCutShort each drop one byte, so both together shorten a read
        // by two; with 10 bytes left and a 4096-byte buffer, a shortRead gives 9. An empty read is
        // never shortened.
        if (count > 0 && fake->fails(shortRead)) --count;
        if (count > 0 && fake->readsCutShort > 0) {
            --count;
            --fake->readsCutShort;
        }
        std::memcpy(buffer, bytes.data() + handle->position, count);
        handle->position += count;
        done = static_cast<std::uint32_t>(count);
        return FileStatus{};
    };
    // A write cut short by the end of the program puts the first half of its pages, page
    // boundaries counted from the file's start, and leaves a file it grows as far as that.
    KELVANE_FAKE_ENTRY(writeFile) = [](FileHandle file, const void* data, std::uint32_t size,
                                       std::uint32_t& done) {
        done = 0;
        // Found before refused counts the call: it is true only for the call that is about to end
        // the program.
        const bool tears = fake->ending == End::tornWrite && !fake->ended &&
                           fake->calls + 1 == fake->endingCall;
        if (const auto no = refused()) {
            Handle* handle = handleOf(file);
            if (tears && handle && handle->writing) {
                ByteString& bytes = fake->files[handle->path].bytes;
                // The cut is rounded down to a page boundary from the file's start: if
                // kPowerCutPage were 4096, writing 10000 bytes at position 0 gives (0 + 5000) /
                // 4096 * 4096 = 4096, so one page lands. Neither done nor the position moves.
                const std::size_t half = (handle->position + size / 2) / kPowerCutPage * kPowerCutPage;
                if (half > handle->position) {
                    bytes.replace(handle->position, half - handle->position,
                                  static_cast<const char*>(data), half - handle->position);
                }
            }
            return *no;
        }
        Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::writeFile) || !handle || !handle->writing) {
            return failWith(FileError::other);
        }
        // The hook can refuse a write by the entry's name and the position it would write at.
        if (fake->refusesWrite && fake->refusesWrite(handle->path, handle->position)) {
            return failWith(FileError::other);
        }
        std::size_t count = size;
        // A shortWrite fault drops the last byte and reports the shorter count.
        if (fake->fails(shortWrite) && count > 0) --count;
        ByteString& bytes = fake->files[handle->path].bytes;
        // For brokenWrites calls to the broken file, the first page of the data lands but the call
        // fails; done and the position stay where they were.
        if (fake->breaksWritesTo && entryOf(*fake->breaksWritesTo) == handle->path && fake->brokenWrites > 0) {
            --fake->brokenWrites;
            const std::size_t page = std::min<std::size_t>(count, kPowerCutPage);
            bytes.replace(handle->position, page, static_cast<const char*>(data), page);
            return failWith(FileError::other);
        }
        bytes.replace(handle->position, count, static_cast<const char*>(data), count);
        // The write is reported as whole while its bytes become 'X'. A negative spoiledWrites
        // spoils every write, and a positive one counts down to zero.
        if (fake->spoilsWritesTo && entryOf(*fake->spoilsWritesTo) == handle->path &&
            fake->spoiledWrites != 0) {
            bytes.replace(handle->position, count, count, 'X');
            if (fake->spoiledWrites > 0) --fake->spoiledWrites;
        }
        handle->position += count;
        done = static_cast<std::uint32_t>(count);
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(truncateFile) = [](FileHandle file) {
        if (const auto no = refused()) return *no;
        const Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::truncateFile) || !handle || !handle->writing) {
            return failWith(FileError::other);
        }
        // Resizes to the handle's position, which drops any bytes past it.
        fake->files[handle->path].bytes.resize(handle->position);
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(flushFile) = [](FileHandle file) {
        if (const auto no = refused()) return *no;
        const Handle* handle = handleOf(file);
        if (fake->fails(&PlatformCalls::flushFile) || !handle || !handle->writing) {
            return failWith(FileError::other);
        }
        File& flushed = fake->files[handle->path];
        // Only the file's bytes become durable; which names survive a power cut is up to
        // flushFolder and durableFiles.
        flushed.durable = flushed.bytes;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(flushFolder) = [](const Path& folder) {
        if (const auto no = refused()) return *no;
        // The folder comes with a trailing separator that is cut off, so "C:\a\" names the folder
        // "C:\a".
        const Path name = folder.substr(0, folder.size() - 1);
        if (fake->fails(&PlatformCalls::flushFolder) || !fake->folders.count(name)) {
            return failWith(FileError::other);
        }
        // Names in this folder that no longer exist lose their durable record first; then every
        // current file in it is recorded as it is now.
        for (auto it = fake->durableFiles.begin(); it != fake->durableFiles.end();) {
            it = folderOf(it->first) == name && !fake->files.count(it->first) ? fake->durableFiles.erase(it)
                                                                             : std::next(it);
        }
        for (const auto& [path, file] : fake->files) {
            if (folderOf(path) == name) fake->durableFiles[path] = file;
        }
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(setFilePosition) = [](FileHandle file, std::int64_t position) {
        if (const auto no = refused()) return *no;
        Handle* handle = handleOf(file);
        // Only handles with access to the bytes may move, and a negative position is refused.
        if (fake->fails(&PlatformCalls::setFilePosition) || !handle || !handle->data || position < 0) {
            return failWith(FileError::other);
        }
        handle->position = static_cast<std::size_t>(position);
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(closeFile) = [](FileHandle file) {
        // The handle is dropped before the call is counted, so even a refused or failing close
        // lets it go, and a second close of it fails.
        const bool known = fake->handles.erase(reinterpret_cast<std::uintptr_t>(file)) != 0;
        if (const auto no = refused()) return *no;
        if (!known || fake->fails(&PlatformCalls::closeFile)) return failWith(FileError::other);
        return FileStatus{};
    };
    // One step: the target names the old file until the new one takes its place. A rename
    // acts on the name: onto a link it replaces the link, onto one name of several it takes
    // that name from the others.
    KELVANE_FAKE_ENTRY(renameFile) = [](const Path& from, const Path& to, bool replace) {
        if (const auto no = refused()) return *no;
        if (fake->fails(&PlatformCalls::renameFile)) return failWith(FileError::other);
        // The source must be a file entry's own name, not a link or a hard name.
        const auto source = fake->files.find(from);
        if (source == fake->files.end()) return failWith(FileError::notFound);
        if (!fake->folders.count(folderOf(to))) return failWith(FileError::notFound);
        if (nameTaken(to)) {
            if (!replace) return failWith(FileError::alreadyExists);
            // The checks below apply only when the target is a file entry; a taken link or hard
            // name is replaced without them.
            const auto target = fake->files.find(to);
            if (target != fake->files.end()) {
                if (target->second.attributes.readOnly) return failWith(FileError::accessDenied);
                // While renameRefusals lasts, a rename onto an existing file is denied. Its first
                // refusal can also replace the target's bytes, flushed too, as if another program
                // wrote it, and can start an exclusive hold lasting holdAfterChangeTries tries.
                if (fake->renameRefusals > 0) {
                    --fake->renameRefusals;
                    if (fake->changeAtRenameRefusal) {
                        target->second.bytes = target->second.durable = *fake->changeAtRenameRefusal;
                        fake->changeAtRenameRefusal.reset();
                        if (fake->holdAfterChangeTries > 0) {
                            target->second.heldElsewhere = Hold::exclusive;
                            target->second.holdEndsAfterTries = fake->holdAfterChangeTries;
                        }
                    }
                    return failWith(FileError::accessDenied);
                }
                if (blockedByHold(target->second, false) || isOpen(to)) {
                    return failWith(FileError::accessDenied);
                }
            }
        }
        // An open source blocks the rename as held, whereas an open target is denied.
        if (isOpen(from)) return failWith(FileError::held);
        File moved = source->second;
        fake->files.erase(source);
        // Lets a test make the renamed file's content differ from what was written.
        if (fake->bytesAfterRename) moved.bytes = moved.durable = *fake->bytesAfterRename;
        // The target name stops being a link or a hard name, and any other names of the old target
        // keep the old file through detachEntry before the moved file takes the name.
        fake->symlinks.erase(to);
        fake->hardLinks.erase(to);
        detachEntry(to);
        fake->files[to] = moved;
        // Written through: the rename outlives a power cut.
        fake->durableFiles.erase(from);
        fake->durableFiles[to] = moved;
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(deleteFile) = [](const Path& path) {
        if (const auto no = refused()) return *no;
        if (fake->fails(&PlatformCalls::deleteFile)) return failWith(FileError::other);
        // A link or hard name is removed alone and leaves the file it reaches in place.
        if (fake->symlinks.erase(path) || fake->hardLinks.erase(path)) return FileStatus{};
        const auto found = fake->files.find(path);
        if (found == fake->files.end()) return failWith(FileError::notFound);
        if (isOpen(path) || blockedByHold(found->second, false)) {
            return failWith(FileError::held);
        }
        // While deleteRefusals lasts, an otherwise possible delete is refused as held.
        if (fake->deleteRefusals > 0) {
            --fake->deleteRefusals;
            return failWith(FileError::held);
        }
        // Until the folder is flushed, a power cut brings the file back as it was flushed.
        if (fake->durableFiles.count(path)) fake->durableFiles[path] = found->second;
        // Another hard name inherits the file, so deleting one name of several keeps the file
        // under the others.
        detachEntry(path);
        fake->files.erase(path);
        return FileStatus{};
    };
    // Records the wait instead of waiting, so tests run at once and can check the delays asked
    // for.
    KELVANE_FAKE_ENTRY(sleep) = [](std::uint32_t milliseconds) { fake->waits.push_back(milliseconds); };
    KELVANE_FAKE_ENTRY(flushResolverCache) = []() { ++fake->resolverFlushes; };
    KELVANE_FAKE_ENTRY(resolverFolder) = [](Path& folder) {
        // A failure a test sets comes first; with no folder set, the answer is notFound.
        if (!fake->resolverFolderFailure.ok()) return fake->resolverFolderFailure;
        if (!fake->resolverFolder) return failWith(FileError::notFound);
        folder = *fake->resolverFolder;
        return FileStatus{};
    };
    // A folder is its place among `folders`, on a volume of its own; a file, its id.
    KELVANE_FAKE_ENTRY(folderIdentity) = [](const Path& name, FileIdentity& identity) {
        const auto failing = fake->unopenable.find(name);
        // A test can make a name fail here with any status it chooses.
        if (failing != fake->unopenable.end()) return failing->second;
        const auto spelled = fake->folderSpellings.find(name);
        // folderSpellings maps another spelling of a name onto the folder it means.
        const Path& folder = spelled == fake->folderSpellings.end() ? name : spelled->second;
        const auto found = fake->folders.find(folder);
        if (found != fake->folders.end()) {
            // The id is the folder's position in the ordered set, so adding a folder that sorts
            // before it changes its identity.
            identity = {2, static_cast<std::uint64_t>(std::distance(fake->folders.begin(), found))};
            return FileStatus{};
        }
        const auto file = fake->files.find(entryOf(name));
        if (file == fake->files.end()) return failWith(FileError::notFound);
        identity = {1, file->second.id};
        return FileStatus{};
    };
    KELVANE_FAKE_ENTRY(shellFileCopy) = [](const std::wstring& sources, const std::wstring& destinations) {
        // The arguments are kept for the test to inspect and the preset outcome is returned;
        // nothing is copied.
        ++fake->shellCalls;
        fake->shellSources = sources;
        fake->shellDestinations = destinations;
        return fake->shellOutcome;
    };
    return calls;
}

#undef KELVANE_FAKE_ENTRY

const PlatformCalls& fakeCalls() {
    // Built once; since each entry reaches the current fake through the file-scope pointer, one
    // table serves every instance.
    static const PlatformCalls calls = makeFakeCalls();
    return calls;
}

}  // namespace

std::string Step::name() const {
    // Building the table fills entryNames, so a step can be named before any fake exists.
    fakeCalls();  // names the entries
    const auto found = entryNames().find(entry_);
    std::string name = found == entryNames().end() ? "an entry the fake leaves out" : found->second;
    switch (fault_) {
    case Fault::fails: break;
    case Fault::cutShort: name += ", cut short"; break;
    case Fault::ownerOnly: name += ", the owner only"; break;
    }
    return name;
}

// The outer fake is kept and restored by the destructor, and the table stays installed for as long
// as installed_ lives; the destructor releases it first.
FakePlatform::FakePlatform() : outer_(fake) {
    fake = this;
    installed_ = std::make_unique<ScopedPlatformCalls>(fakeCalls());
}

FakePlatform::~FakePlatform() {
    installed_.reset();
    fake = outer_;
}

void FakePlatform::restart() {
    // A program that ended by a power cut loses its unflushed state before the next run; a
    // torn-write ending keeps what its writes left.
    if (ended && ending == End::powerCut) cutPower();
    // Open handles, the call count and the ending, failing and throwing calls are reset, while
    // other settings, such as refusal counts and holds, carry over.
    handles.clear();
    calls = 0;
    endingCall = 0;
    ended = false;
    failingCall = 0;
    throwingCall = 0;
}

namespace {

// What a power cut leaves of a file written since its last flush (FakePlatform::cutPower).
ByteString tornAtPowerCut(const File& file, std::uint64_t pagesKept) {
    const ByteString& now = file.bytes;
    const ByteString& flushed = file.durable;
    if (now == flushed) return now;
    // Bit i of pagesKept says whether page i (counting modulo 64) keeps the new bytes, and bit 0
    // also picks the length. With flushed "AAAA", now "BBBBBB" and a page longer than 6 bytes,
    // pagesKept 1 gives "BBBBBB" and 0 gives "AAAA"; with now "BB" and pagesKept 0 the result is
    // "AAAA".
    ByteString left((pagesKept & 1) ? now.size() : flushed.size(), '\0');
    for (std::size_t at = 0; at < left.size(); ++at) {
        const bool kept = (pagesKept >> (at / kPowerCutPage % 64)) & 1;
        // A page kept reads as the file was before the flush lost where the write made it
        // shorter; a page lost reads as flushed, zeros where the file grew.
        if (kept && at < now.size()) {
            left[at] = now[at];
        } else if (at < flushed.size()) {
            left[at] = flushed[at];
        }
    }
    return left;
}

}  // namespace

void FakePlatform::cutPower() {
    std::map<Path, File> left;
    // Only names with a durable record survive; a file created and never flushed into its folder
    // is gone.
    for (const auto& [path, kept] : durableFiles) {
        const auto now = files.find(path);
        // The current file is used only if that name still holds the same file; otherwise the
        // durable record comes back.
        File file = now != files.end() && now->second.id == kept.id ? now->second : kept;
        // A name that no longer exists is torn with no page kept, so it returns exactly as last
        // flushed. The result becomes both the bytes and their flushed state.
        file.bytes = file.durable = tornAtPowerCut(file, now != files.end() ? pagesKept : 0);
        left[path] = file;
    }
    files = left;
    durableFiles = left;
    handles.clear();
}

void FakePlatform::addFile(const Path& path, const ByteString& bytes, bool readOnly) {
    // A file added here is also recorded as durable and its folder is created, as though both were
    // already flushed.
    folders.insert(folderOf(path));
    File file;
    file.bytes = bytes;
    file.durable = bytes;
    file.attributes.readOnly = readOnly;
    file.attributes.archive = true;
    file.id = nextFileId++;
    files[path] = file;
    durableFiles[path] = file;
}

void FakePlatform::addSymlink(const Path& link, const Path& target) {
    folders.insert(folderOf(link));
    // The target need not exist; a link to nothing reaches no file.
    symlinks[link] = target;
}

void FakePlatform::addHardLink(const Path& path, const Path& otherName) {
    folders.insert(folderOf(otherName));
    // The hard name points at the entry that `path` reaches, so later lookups take a single step.
    hardLinks[otherName] = entryOf(*this, path);
}

std::optional<ByteString> FakePlatform::bytesAt(const Path& name) const {
    // Follows links and hard names and gives the current bytes, not the flushed ones.
    const auto found = files.find(entryOf(*this, name));
    if (found == files.end()) return std::nullopt;
    return found->second.bytes;
}

int FakePlatform::namesOf(const Path& name) const {
    const Path entry = entryOf(*this, name);
    if (!files.count(entry)) return 0;
    // The entry's own name plus each hard name pointing at it; zero when the name reaches no file.
    return 1 + static_cast<int>(std::count_if(hardLinks.begin(), hardLinks.end(),
                                               [&](const auto& link) { return link.second == entry; }));
}

std::map<Path, ByteString> FakePlatform::snapshot() const {
    std::map<Path, ByteString> bytes;
    // Keyed by entry names only: links and hard names do not appear.
    for (const auto& [path, file] : files) bytes[path] = file.bytes;
    return bytes;
}

void FakePlatform::holdElsewhere(const Path& path, Hold hold, int tries) {
    // Writing through operator[] creates an empty file at `path` if it has none; tries of zero or
    // less make a hold that never ends by itself.
    files[path].heldElsewhere = hold;
    files[path].holdEndsAfterTries = tries;
}

}  // namespace kelvane::fake
