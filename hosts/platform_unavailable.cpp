// Systems without the Windows API have no hosts file of this kind and no shell to copy it:
// every call reports failure, so every store operation fails.
#include "hosts/platform.h"

namespace kelvane {

namespace {

// The outcome every file call below answers with: notSupported with 0 as the system code, so each
// caller sees a failure with a cause, never an ok status.
constexpr FileStatus kUnavailable{FileError::notSupported, 0};

// Fills the table entry by entry. Calls that give no outcome answer nothing: an absent folder or
// module name, false, process id 0, an empty list. Sleep and the resolver flush do nothing, so no
// step waits or touches a cache.
PlatformCalls makeUnavailableCalls() {
    PlatformCalls calls{};
    calls.systemDirectory = []() -> std::optional<Path> { return std::nullopt; };
    calls.moduleFileName = []() -> std::optional<Path> { return std::nullopt; };
    // false tells the caller the current folder stayed as it was.
    calls.setCurrentDirectory = [](const Path&) { return false; };
    calls.processId = []() -> std::uint32_t { return 0; };
    calls.fileAttributes = [](const Path&, FileAttributes&) { return kUnavailable; };
    calls.setFileAttributes = [](const Path&, const FileAttributes&) { return kUnavailable; };
    calls.fileSecurity = [](const Path&, ByteString&) { return kUnavailable; };
    calls.setFileSecurity = [](const Path&, const ByteString&, unsigned) { return kUnavailable; };
    // An empty list: a scan of a folder finds no files with the prefix, so nothing is picked up
    // from it.
    calls.listFiles = [](const Path&, const Path&) { return std::vector<Path>(); };
    calls.openFile = [](const Path&, FileOpen, FileHandle&) { return kUnavailable; };
    calls.createNewFile = [](const Path&, FileHandle&) { return kUnavailable; };
    calls.fileSize = [](FileHandle, std::int64_t&) { return kUnavailable; };
    calls.openFileInfo = [](FileHandle, OpenFileInfo&) { return kUnavailable; };
    calls.finalPath = [](FileHandle, Path&) { return kUnavailable; };
    calls.setFilePosition = [](FileHandle, std::int64_t) { return kUnavailable; };
    calls.readFile = [](FileHandle, void*, std::uint32_t, std::uint32_t&) { return kUnavailable; };
    calls.writeFile = [](FileHandle, const void*, std::uint32_t, std::uint32_t&) {
        return kUnavailable;
    };
    calls.truncateFile = [](FileHandle) { return kUnavailable; };
    calls.flushFile = [](FileHandle) { return kUnavailable; };
    calls.flushFolder = [](const Path&) { return kUnavailable; };
    calls.closeFile = [](FileHandle) { return kUnavailable; };
    calls.renameFile = [](const Path&, const Path&, bool) { return kUnavailable; };
    calls.deleteFile = [](const Path&) { return kUnavailable; };
    calls.sleep = [](std::uint32_t) {};
    calls.flushResolverCache = []() {};
    calls.resolverFolder = [](Path&) { return kUnavailable; };
    calls.folderIdentity = [](const Path&, FileIdentity&) { return kUnavailable; };
    // Status 1 is not 0, so the caller reads the copy as not finished without an error. aborted
    // stays false because no user cancelled anything.
    calls.shellFileCopy = [](const std::wstring&, const std::wstring&) {
        return ShellCopyOutcome{1, false};
    };
    calls.activeWindow = []() -> WindowHandle { return nullptr; };
    calls.foregroundWindow = []() -> WindowHandle { return nullptr; };
    calls.programWindows = []() { return std::vector<WindowHandle>(); };
    calls.isWindow = [](WindowHandle) { return false; };
    calls.parentWindow = [](WindowHandle) -> WindowHandle { return nullptr; };
    calls.isWindowEnabled = [](WindowHandle) { return false; };
    calls.enableWindow = [](WindowHandle, bool) {};
    calls.setForegroundWindow = [](WindowHandle) {};
    calls.setActiveWindow = [](WindowHandle) {};
    return calls;
}

}  // namespace

// Built once, on the first call, as a function-local static and kept for the program's life. The
// table in force starts as a copy of it, so installPlatformCalls never changes this one.
const PlatformCalls& nativePlatformCalls() {
    static const PlatformCalls calls = makeUnavailableCalls();
    return calls;
}

}  // namespace kelvane
