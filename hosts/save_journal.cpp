#include "hosts/save_journal.h"

#include "hosts/hosts_store.h"

#include <cstring>
#include <new>
#include <vector>

namespace kelvane {

namespace {

constexpr char kMagic[16] = "KELVANE JOURNAL";
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kFixedHeader = 56;  // up to the name
// No file name is longer: the longest path Windows takes.
constexpr std::uint32_t kLongestName = 32767;

void put(ByteString& out, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint64_t take(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
    return value;
}

// Writes the file over from its start with the bytes, ends it there and flushes it, then reads
// it back through the same handle.
FileStatus overwrite(FileHandle file, std::string_view bytes, std::vector<char>& block,
                     HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    try {
        FileStatus status = calls.setFilePosition(file, 0);
        if (status.ok()) status = writeAll(file, bytes);
        if (status.ok()) status = calls.truncateFile(file);
        if (status.ok()) status = calls.flushFile(file);
        if (!status.ok()) return failedAs(FileError::writeFailed, status);
        return holdsExactlyThrough(file, bytes, block, retries);
    } catch (const std::bad_alloc&) {
        // Nothing above allocates; a platform that does must not leave the file half written.
        return {FileError::tooLarge, 0};
    }
}

}  // namespace

ByteString journalHeader(const Path& name, const FileFingerprint& oldFile, const FileFingerprint& newFile) {
    ByteString header(kMagic, sizeof kMagic);
    put(header, kVersion, 4);
    put(header, name.size(), 4);
    put(header, static_cast<std::uint64_t>(oldFile.size), 8);
    put(header, oldFile.hash, 8);
    put(header, static_cast<std::uint64_t>(newFile.size), 8);
    put(header, newFile.hash, 8);
    for (const wchar_t unit : name) put(header, static_cast<std::uint16_t>(unit), 2);
    put(header, contentHash(header), 8);
    return header;
}

std::optional<SaveJournal> parseJournal(std::string_view bytes) {
    if (bytes.size() < kFixedHeader + 8 || bytes.compare(0, sizeof kMagic, std::string_view(kMagic, sizeof kMagic)) != 0) {
        return std::nullopt;
    }
    if (take(bytes, 16, 4) != kVersion) return std::nullopt;
    const std::uint64_t nameUnits = take(bytes, 20, 4);
    if (nameUnits == 0 || nameUnits > kLongestName) return std::nullopt;
    const std::size_t headerSize = kFixedHeader + 2 * static_cast<std::size_t>(nameUnits);
    if (bytes.size() < headerSize + 8 || take(bytes, headerSize, 8) != contentHash(bytes.substr(0, headerSize))) {
        return std::nullopt;
    }
    SaveJournal journal;
    journal.oldFile = {true, static_cast<std::int64_t>(take(bytes, 24, 8)), take(bytes, 32, 8)};
    journal.newFile = {true, static_cast<std::int64_t>(take(bytes, 40, 8)), take(bytes, 48, 8)};
    for (std::size_t unit = 0; unit < nameUnits; ++unit) {
        journal.name.push_back(static_cast<wchar_t>(take(bytes, kFixedHeader + 2 * unit, 2)));
    }
    journal.oldBytes = bytes.substr(headerSize + 8);
    if (journal.oldFile.size < 0 ||
        static_cast<std::uint64_t>(journal.oldFile.size) != journal.oldBytes.size() ||
        fingerprintOf(journal.oldBytes) != journal.oldFile) {
        return std::nullopt;
    }
    return journal;
}

FileStatus rewriteUnderJournal(OpenFile& held, const Path& folder, const Path& name,
                               std::string_view oldBytes, std::string_view bytes,
                               HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path journalPath = folder + kSaveJournalName;
    const ByteString header = journalHeader(name, fingerprintOf(oldBytes), fingerprintOf(bytes));
    // Everything the writing over needs is had before it begins.
    std::vector<char> block(kReadBlock);

    // The journal goes on every way out but one: a failure that could not put the old bytes
    // back, which the next Read or Save settles. It goes while the file is still held, so that
    // nobody meets the file changed and the journal gone at once.
    FileRemover removeJournal;
    {
        OpenFile journal;
        FileStatus status = calls.createNewFile(journalPath, journal.receive());
        if (!status.ok()) return status;
        removeJournal.track(journalPath);
        status = writeAll(journal.get(), header);
        if (status.ok()) status = writeAll(journal.get(), oldBytes);
        if (status.ok()) status = failedAs(FileError::writeFailed, calls.flushFile(journal.get()));
        if (!status.ok()) return status;
        status = journal.close();
        if (!status.ok()) return failedAs(FileError::writeFailed, status);
        // The journal's name must outlive a power cut as its bytes do; where the platform
        // cannot say so, the file's own flush is all there is.
        calls.flushFolder(folder);
    }

    const FileStatus status = overwrite(held.get(), bytes, block, retries);
    if (!status.ok() && !overwrite(held.get(), oldBytes, block, retries).ok()) removeJournal.keep();
    return status;
}

FileStatus settleJournal(const Path& folder, HoldRetries& retries) {
    const PlatformCalls& calls = platformCalls();
    const Path journalPath = folder + kSaveJournalName;
    ByteString bytes;
    {
        OpenFile journal;
        FileStatus status = openRidingOutHolds(journalPath, FileOpen::readSharingRead, journal, retries);
        if (status.cause == FileError::notFound) return {};
        if (!status.ok()) return status;
        std::int64_t size = 0;
        status = calls.fileSize(journal.get(), size);
        if (!status.ok()) return failedAs(FileError::readFailed, status);
        if (size < 0 || size > kMaxFileBytes + (1 << 20)) return {FileError::tooLarge, 0};
        bytes.resize(static_cast<std::size_t>(size));
        if (size > 0) status = readExactly(journal.get(), &bytes[0], bytes.size(), retries);
        if (!status.ok()) return status;
    }
    const std::optional<SaveJournal> journal = parseJournal(bytes);
    // Not whole: the Save that made it ended before it wrote over a byte of the file.
    if (!journal) return calls.deleteFile(journalPath);

    OpenFile file;
    FileStatus status = openRidingOutHolds(folder + journal->name, FileOpen::readWriteExclusive, file, retries);
    // The file is gone since: nothing of it is half written any more.
    if (status.cause == FileError::notFound) return calls.deleteFile(journalPath);
    if (!status.ok()) return status;
    std::vector<char> block(kReadBlock);
    FileFingerprint found;
    status = fingerprintThrough(file.get(), block, retries, found);
    if (!status.ok()) return status;
    if (found != journal->newFile && found != journal->oldFile) {
        status = overwrite(file.get(), journal->oldBytes, block, retries);
        if (!status.ok()) return status;
    }
    status = calls.deleteFile(journalPath);
    if (status.ok()) calls.flushFolder(folder);
    return status;
}

}  // namespace kelvane
