// The store's platform calls on Windows, all through the W functions, with every buffer sized
// by what the call says it needs, so that no path is cut.
#include "hosts/platform.h"

#include "base/path_parts.h"
#include "win32/system_library.h"
#include "win32/owned_handles.h"

#include <windows.h>
#include <aclapi.h>
#include <shellapi.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace kelvane {

namespace {

HANDLE toHandle(FileHandle file) {
    return static_cast<HANDLE>(file);
}

FileError causeOf(DWORD code) {
    switch (code) {
        case ERROR_SUCCESS: return FileError::none;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND: return FileError::notFound;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS: return FileError::alreadyExists;
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return FileError::held;
        case ERROR_ACCESS_DENIED: return FileError::accessDenied;
        case ERROR_NOT_SUPPORTED:
        case ERROR_INVALID_FUNCTION: return FileError::notSupported;
        default: return FileError::other;
    }
}

// The outcome of a call that failed with this code; never ok, even for a code of 0.
FileStatus failure(DWORD code) {
    FileStatus status{causeOf(code), code};
    if (status.ok()) status.cause = FileError::other;
    return status;
}

// Taken right after the call, before anything else can change the thread's last error.
FileStatus outcome(BOOL succeeded) {
    return succeeded ? FileStatus{} : failure(GetLastError());
}

// The security calls answer with an error code instead of setting the thread's last error.
FileStatus outcomeOf(DWORD error) {
    return error == ERROR_SUCCESS ? FileStatus{} : failure(error);
}

FileStatus received(HANDLE handle, FileHandle& file) {
    if (handle == INVALID_HANDLE_VALUE) {
        const FileStatus status = failure(GetLastError());
        file = nullptr;
        return status;
    }
    file = static_cast<FileHandle>(handle);
    return {};
}

FileAttributes attributesFrom(DWORD bits) {
    FileAttributes result;
    result.readOnly = (bits & FILE_ATTRIBUTE_READONLY) != 0;
    result.directory = (bits & FILE_ATTRIBUTE_DIRECTORY) != 0;
    result.hidden = (bits & FILE_ATTRIBUTE_HIDDEN) != 0;
    result.system = (bits & FILE_ATTRIBUTE_SYSTEM) != 0;
    result.archive = (bits & FILE_ATTRIBUTE_ARCHIVE) != 0;
    result.notContentIndexed = (bits & FILE_ATTRIBUTE_NOT_CONTENT_INDEXED) != 0;
    result.reparsePoint = (bits & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    return result;
}

std::optional<Path> systemDirectory() {
    SystemFolder folder = systemFolder();
    if (folder.path.empty()) return std::nullopt;
    return std::move(folder.path);
}

std::optional<Path> moduleFileName() {
    // A full buffer means the name was cut: grow until it fits.
    for (DWORD size = MAX_PATH; size <= 0x10000; size *= 2) {
        Path name(size, L'\0');
        const DWORD length = GetModuleFileNameW(nullptr, &name[0], size);
        if (length == 0) return std::nullopt;
        if (length < size) {
            name.resize(length);
            return name;
        }
    }
    return std::nullopt;
}

bool setCurrentDirectory(const Path& directory) {
    return SetCurrentDirectoryW(directory.c_str()) != FALSE;
}

// Windows answers for a symbolic link itself, one that leads nowhere included. Wine follows a
// Unix symbolic link and finds no file behind one that leads nowhere; a search for its name
// then ends with ERROR_NO_MORE_FILES where a name that is not there gives ERROR_FILE_NOT_FOUND.
FileStatus fileAttributes(const Path& path, FileAttributes& attributes) {
    const DWORD bits = GetFileAttributesW(path.c_str());
    if (bits != INVALID_FILE_ATTRIBUTES) {
        attributes = attributesFrom(bits);
        return {};
    }
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND) {
        WIN32_FIND_DATAW found;
        const OwnedSearch search(FindFirstFileExW(
            path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
        if (!search && GetLastError() == ERROR_NO_MORE_FILES) {
            attributes = FileAttributes();
            attributes.reparsePoint = true;
            return {};
        }
    }
    return failure(error);
}

FileStatus setFileAttributes(const Path& path, const FileAttributes& attributes) {
    DWORD bits = 0;
    if (attributes.readOnly) bits |= FILE_ATTRIBUTE_READONLY;
    if (attributes.hidden) bits |= FILE_ATTRIBUTE_HIDDEN;
    if (attributes.system) bits |= FILE_ATTRIBUTE_SYSTEM;
    if (attributes.archive) bits |= FILE_ATTRIBUTE_ARCHIVE;
    if (attributes.notContentIndexed) bits |= FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    return outcome(SetFileAttributesW(path.c_str(), bits == 0 ? FILE_ATTRIBUTE_NORMAL : bits));
}

FileStatus fileSecurity(const Path& path, ByteString& bytes) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const FileStatus status = outcomeOf(GetNamedSecurityInfoW(
        path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        nullptr, nullptr, nullptr, nullptr, &descriptor));
    if (!status.ok()) return status;
    // A self-relative descriptor is one block of bytes: copy it and free the system's.
    const OwnedLocal<PSECURITY_DESCRIPTOR> owned(descriptor);
    bytes.assign(static_cast<const char*>(descriptor), GetSecurityDescriptorLength(descriptor));
    return {};
}

FileStatus setFileSecurity(const Path& path, const ByteString& descriptor, unsigned parts) {
    // An aligned copy: the descriptor's parts are read in place.
    std::vector<DWORD> aligned((descriptor.size() + sizeof(DWORD) - 1) / sizeof(DWORD));
    if (!descriptor.empty()) std::memcpy(aligned.data(), descriptor.data(), descriptor.size());
    const PSECURITY_DESCRIPTOR source = aligned.data();

    SECURITY_INFORMATION information = 0;
    PSID owner = nullptr;
    PACL dacl = nullptr;
    if (parts & securityOwner) {
        BOOL defaulted = FALSE;
        if (!GetSecurityDescriptorOwner(source, &owner, &defaulted)) return failure(GetLastError());
        if (owner != nullptr) information |= OWNER_SECURITY_INFORMATION;
    }
    if (parts & securityDacl) {
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        if (!GetSecurityDescriptorDacl(source, &present, &dacl, &defaulted) ||
            !GetSecurityDescriptorControl(source, &control, &revision)) {
            return failure(GetLastError());
        }
        if (present) {
            information |= DACL_SECURITY_INFORMATION;
            information |= (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION
                                                         : UNPROTECTED_DACL_SECURITY_INFORMATION;
        }
    }
    if (information == 0) return {};
    Path name = path;  // the call takes a non-const string
    return outcomeOf(SetNamedSecurityInfoW(&name[0], SE_FILE_OBJECT, information, owner, nullptr,
                                           dacl, nullptr));
}

std::vector<Path> listFiles(const Path& folder, const Path& prefix) {
    std::vector<Path> names;
    WIN32_FIND_DATAW found;
    const Path pattern = folder + prefix + L"*";
    const OwnedSearch find(FindFirstFileExW(
        pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
    if (!find) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(found.cFileName);
    } while (FindNextFileW(find.get(), &found));
    return names;
}

// With the drive letter (VOLUME_NAME_DOS), in the \\?\ form, which the W calls take at any
// length. Under Wine a Unix symbolic link is followed to the file it names.
FileStatus finalPathIn(HANDLE file, DWORD form, Path& path) {
    // The call answers a too-small buffer with the size it needs, terminator included.
    DWORD size = MAX_PATH;
    for (int attempt = 0; attempt < 4; ++attempt) {
        Path found(size, L'\0');
        const DWORD length =
            GetFinalPathNameByHandleW(file, &found[0], size, form | VOLUME_NAME_DOS);
        if (length == 0) return failure(GetLastError());
        if (length < size) {
            found.resize(length);
            path = found;
            return {};
        }
        size = length;
    }
    return failure(ERROR_INSUFFICIENT_BUFFER);
}

bool sameName(const Path& a, const Path& b) {
    return a.size() <= INT_MAX && b.size() <= INT_MAX &&
           CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// The name itself, not what a link at it leads to. Windows opens a link itself with
// FILE_FLAG_OPEN_REPARSE_POINT, and its attributes say what it is; Wine follows a Unix link all
// the same, and only the final path shows that the file lies elsewhere or has another name.
FileStatus openOwnName(const Path& path, DWORD access, DWORD share, FileHandle& file) {
    file = nullptr;
    OwnedFileHandle opened(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!opened) return failure(GetLastError());
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened.get(), &info)) return failure(GetLastError());
    if (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) {
        return {FileError::notAFile, 0};
    }
    Path folder = folderPrefixOf(path);
    if (folder.empty()) folder = L".";
    const OwnedFileHandle folderOpened(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                             nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                             nullptr));
    if (!folderOpened) return failure(GetLastError());
    Path folderPath;
    Path filePath;
    FileStatus status = finalPathIn(folderOpened.get(), FILE_NAME_OPENED, folderPath);
    if (status.ok()) status = finalPathIn(opened.get(), FILE_NAME_OPENED, filePath);
    if (!status.ok()) return status;
    if (folderPath.empty() || folderPath.back() != kPathSeparator) folderPath += kPathSeparator;
    if (!sameName(folderPath + leafOf(path), filePath)) {
        return {FileError::notAFile, 0};
    }
    file = static_cast<FileHandle>(opened.release());
    return {};
}

FileStatus openFile(const Path& path, FileOpen mode, FileHandle& file) {
    DWORD access = GENERIC_READ;
    DWORD share = FILE_SHARE_READ;
    switch (mode) {
    case FileOpen::readSharingRead: break;
    case FileOpen::attributesOnly:
        access = FILE_READ_ATTRIBUTES;
        share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
        break;
    case FileOpen::readWriteExclusive:
        access = GENERIC_READ | GENERIC_WRITE;
        share = 0;
        break;
    case FileOpen::readOwnName: return openOwnName(path, GENERIC_READ, FILE_SHARE_READ, file);
    case FileOpen::writeOwnName: return openOwnName(path, GENERIC_WRITE, 0, file);
    }
    return received(CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    file);
}

FileStatus createNewFile(const Path& path, FileHandle& file) {
    return received(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr),
                    file);
}

FileStatus fileSize(FileHandle file, std::int64_t& size) {
    LARGE_INTEGER value;
    if (!GetFileSizeEx(toHandle(file), &value)) return failure(GetLastError());
    size = static_cast<std::int64_t>(value.QuadPart);
    return {};
}

FileStatus openFileInfo(FileHandle file, OpenFileInfo& info) {
    BY_HANDLE_FILE_INFORMATION found;
    if (!GetFileInformationByHandle(toHandle(file), &found)) return failure(GetLastError());
    info.attributes = attributesFrom(found.dwFileAttributes);
    info.names = found.nNumberOfLinks;
    info.identity.volume = found.dwVolumeSerialNumber;
    info.identity.file = (std::uint64_t{found.nFileIndexHigh} << 32) | found.nFileIndexLow;
    return {};
}

// Some file systems (network shares, some filter drivers) cannot normalize a name.
FileStatus finalPath(FileHandle file, Path& path) {
    if (finalPathIn(toHandle(file), FILE_NAME_NORMALIZED, path).ok()) return {};
    return finalPathIn(toHandle(file), FILE_NAME_OPENED, path);
}

FileStatus setFilePosition(FileHandle file, std::int64_t position) {
    LARGE_INTEGER distance;
    distance.QuadPart = position;
    return outcome(SetFilePointerEx(toHandle(file), distance, nullptr, FILE_BEGIN));
}

FileStatus readFile(FileHandle file, void* buffer, std::uint32_t size, std::uint32_t& done) {
    DWORD read = 0;
    const FileStatus status = outcome(ReadFile(toHandle(file), buffer, size, &read, nullptr));
    done = read;
    return status;
}

FileStatus writeFile(FileHandle file, const void* data, std::uint32_t size, std::uint32_t& done) {
    DWORD written = 0;
    const FileStatus status = outcome(WriteFile(toHandle(file), data, size, &written, nullptr));
    done = written;
    return status;
}

FileStatus truncateFile(FileHandle file) {
    return outcome(SetEndOfFile(toHandle(file)));
}

FileStatus flushFile(FileHandle file) {
    return outcome(FlushFileBuffers(toHandle(file)));
}

// A folder opened for writing, as a file system asks of a program that flushes it.
FileStatus flushFolder(const Path& folder) {
    const OwnedFileHandle opened(CreateFileW(folder.c_str(), GENERIC_READ | GENERIC_WRITE,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!opened) return failure(GetLastError());
    return outcome(FlushFileBuffers(opened.get()));
}

FileStatus closeFile(FileHandle file) {
    return outcome(CloseHandle(toHandle(file)));
}

// MoveFileExW onto an existing file is one rename on NTFS and one rename() under Wine: unlike
// ReplaceFileW, which Wine does as a delete and a rename, nothing lies between.
FileStatus renameFile(const Path& from, const Path& to, bool replace) {
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    return outcome(MoveFileExW(from.c_str(), to.c_str(), flags));
}

FileStatus deleteFile(const Path& path) {
    return outcome(DeleteFileW(path.c_str()));
}

// What ipconfig /flushdns does. dnsapi.dll is loaded from the system folder at the first call
// and stays for the next Save; nothing here allocates.
void flushResolverCache() {
    using FlushFunction = BOOL(WINAPI*)();
    static bool looked = false;
    static FlushFunction flush = nullptr;
    if (!looked) {
        looked = true;
        const SystemLibrary dnsapi = loadSystemLibrary(L"dnsapi.dll");
        if (dnsapi.module) flush = libraryFunction<FlushFunction>(dnsapi.module, "DnsFlushResolverCache");
    }
    if (flush) flush();
}

// HKLM\SYSTEM is one key for 32-bit and 64-bit programs alike; KEY_WOW64_64KEY asks for the
// native view all the same, and 32-bit Windows ignores it.
FileStatus resolverFolder(Path& folder) {
    OwnedRegistryKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                                   L"SYSTEM\\CurrentControlSet\\Services\\Tcpip\\Parameters", 0,
                                   KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put());
    if (status != ERROR_SUCCESS) return failure(static_cast<DWORD>(status));
    // Unexpanded, whatever its type; the terminator is the call's. The value may grow between
    // the calls.
    const DWORD kinds = RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND;
    Path value;
    DWORD bytes = 0;
    status = RegGetValueW(key.get(), nullptr, L"DataBasePath", kinds, nullptr, nullptr, &bytes);
    while (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        value.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(value.size() * sizeof(wchar_t));
        status = RegGetValueW(key.get(), nullptr, L"DataBasePath", kinds, nullptr, &value[0], &size);
        if (status == ERROR_SUCCESS) break;
        bytes = size;
    }
    if (status == ERROR_UNSUPPORTED_TYPE) return {FileError::notSupported, ERROR_UNSUPPORTED_TYPE};
    if (status != ERROR_SUCCESS) return failure(static_cast<DWORD>(status));
    const std::size_t end = value.find(L'\0');
    if (end != Path::npos) value.resize(end);
    // Both types are expanded: a REG_SZ without variables comes back as it is. The call takes
    // no more than kLongestPath characters.
    if (value.size() > kLongestPath) return {FileError::tooLarge, 0};
    for (DWORD size = static_cast<DWORD>(value.size()) + 1; size <= kLongestPath + 1;) {
        Path expanded(size, L'\0');
        const DWORD needed = ExpandEnvironmentStringsW(value.c_str(), &expanded[0], size);
        if (needed == 0) return failure(GetLastError());
        if (needed <= size) {
            expanded.resize(needed - 1);
            folder = expanded;
            return {};
        }
        size = needed;
    }
    return {FileError::tooLarge, 0};
}

// Turns WOW64's file system redirection off for the thread while it lives, where the process
// runs under WOW64; a program native to its Windows has none to turn off.
class NativeFileSystemView {
public:
    NativeFileSystemView() : off_(Wow64DisableWow64FsRedirection(&previous_) != FALSE) {}
    ~NativeFileSystemView() {
        if (off_) Wow64RevertWow64FsRedirection(previous_);
    }
    NativeFileSystemView(const NativeFileSystemView&) = delete;
    NativeFileSystemView& operator=(const NativeFileSystemView&) = delete;

private:
    PVOID previous_ = nullptr;
    bool off_;
};

// The DNS Client service, which reads the hosts file, is a native process. Under WOW64 a 32-bit
// program's System32 is SysWOW64 (drivers\etc alone is exempt): only the native view is the service's.
FileStatus folderIdentity(const Path& folder, FileIdentity& identity) {
    OwnedFileHandle opened;
    {
        const NativeFileSystemView native;
        opened.reset(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!opened) return failure(GetLastError());
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(opened.get(), &info)) return failure(GetLastError());
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return {};
}

ShellCopyOutcome shellFileCopy(const std::wstring& sources, const std::wstring& destinations) {
    // No owner and no flags: the shell keeps its progress, replace question and error messages.
    SHFILEOPSTRUCTW operation{};
    operation.hwnd = nullptr;
    operation.wFunc = FO_COPY;
    operation.pFrom = sources.c_str();
    operation.pTo = destinations.c_str();
    operation.fFlags = 0;
    ShellCopyOutcome outcome;
    outcome.status = SHFileOperationW(&operation);
    outcome.aborted = operation.fAnyOperationsAborted != FALSE;
    return outcome;
}

PlatformCalls makeWin32Calls() {
    PlatformCalls calls{};
    calls.systemDirectory = systemDirectory;
    calls.moduleFileName = moduleFileName;
    calls.setCurrentDirectory = setCurrentDirectory;
    calls.processId = []() -> std::uint32_t { return GetCurrentProcessId(); };
    calls.fileAttributes = fileAttributes;
    calls.setFileAttributes = setFileAttributes;
    calls.fileSecurity = fileSecurity;
    calls.setFileSecurity = setFileSecurity;
    calls.listFiles = listFiles;
    calls.sameName = sameName;
    calls.openFile = openFile;
    calls.createNewFile = createNewFile;
    calls.fileSize = fileSize;
    calls.openFileInfo = openFileInfo;
    calls.finalPath = finalPath;
    calls.setFilePosition = setFilePosition;
    calls.readFile = readFile;
    calls.writeFile = writeFile;
    calls.truncateFile = truncateFile;
    calls.flushFile = flushFile;
    calls.flushFolder = flushFolder;
    calls.closeFile = closeFile;
    calls.renameFile = renameFile;
    calls.deleteFile = deleteFile;
    calls.sleep = [](std::uint32_t milliseconds) { Sleep(milliseconds); };
    calls.flushResolverCache = flushResolverCache;
    calls.resolverFolder = resolverFolder;
    calls.folderIdentity = folderIdentity;
    calls.shellFileCopy = shellFileCopy;
    return calls;
}

}  // namespace

const PlatformCalls& nativePlatformCalls() {
    static const PlatformCalls calls = makeWin32Calls();
    return calls;
}

}  // namespace kelvane
