/*
 * Makes a copy of the browser recorder the shell's http open command while the object lives, and
 * puts the registry back when it ends. The constructor copies the recorder into its own folder,
 * notes the first key on the handler's path that it will create and the default value as it stood,
 * then writes the recorder's command line. The destructor uses that note either to delete the keys
 * it made or to restore or remove the old value. Any failure stops the constructor early and
 * leaves its reason in problem_.
 */
#include "recorded_browser.h"

#include "tests/support/owned.h"
#include "tests/support/waits.h"
#include "tests/support/wine.h"

#include <utility>

namespace kelvane::e2e {
namespace {

using OwnedKey = Owned<HKEY, &RegCloseKey>;

constexpr wchar_t kHandlerKey[] = L"http\\shell\\open\\command";

bool keyExists(const std::wstring& path) {
    OwnedKey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_READ, key.put()) ==
           ERROR_SUCCESS;
}

// The first key on the handler's path that is not there; nothing when all are.
std::optional<std::wstring> firstMissingKey() {
    const std::wstring path = kHandlerKey;
    // Checks each prefix in turn: "http", "http\\shell", "http\\shell\\open", then the whole path
    // once find gives npos, since substr up to npos takes all of it.
    for (size_t end = path.find(L'\\');; end = path.find(L'\\', end + 1)) {
        const std::wstring prefix = path.substr(0, end);
        if (!keyExists(prefix)) return prefix;
        if (end == std::wstring::npos) return std::nullopt;
    }
}

std::string errorText(const char* what, LSTATUS status) {
    return std::string(what) + " failed with " + std::to_string(status);
}

}  // namespace

RecordedBrowser::RecordedBrowser() {
    if (!folder_.made()) {
        problem_ = "no folder for the recorder";
        return;
    }
    const std::wstring recorder = folder_ / L"browser_recorder.exe";
    log_ = recorder + L".log";
    // TRUE makes the copy fail rather than overwrite a recorder that is already there.
    if (!CopyFileW(test::buildPathOnWindows(KELVANE_BROWSER_RECORDER).c_str(), recorder.c_str(),
                   TRUE)) {
        problem_ = "the recorder was not copied: error " + std::to_string(GetLastError());
        return;
    }

    Kept kept;
    // Must run before RegCreateKeyExW, which creates every missing key on the path.
    kept.madeKey = firstMissingKey();
    OwnedKey key;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, kHandlerKey, 0, nullptr, 0,
                                     KEY_QUERY_VALUE | KEY_SET_VALUE, nullptr, key.put(), nullptr);
    if (status != ERROR_SUCCESS) {
        problem_ = errorText("RegCreateKeyExW", status);
        return;
    }
    DWORD size = 0;
    // A first query with no buffer learns the size; ERROR_FILE_NOT_FOUND means there was no
    // default value, so data stays empty and the destructor deletes the value.
    status = RegQueryValueExW(key.get(), nullptr, nullptr, &kept.type, nullptr, &size);
    if (status == ERROR_SUCCESS) {
        std::vector<BYTE> data(size);
        status = RegQueryValueExW(key.get(), nullptr, nullptr, &kept.type, data.data(), &size);
        if (status != ERROR_SUCCESS) {
            problem_ = errorText("RegQueryValueExW", status);
            return;
        }
        data.resize(size);
        kept.data = std::move(data);
    } else if (status != ERROR_FILE_NOT_FOUND) {
        problem_ = errorText("RegQueryValueExW", status);
        return;
    }
    // From here the destructor undoes the change, even if the write below fails.
    kept_ = std::move(kept);

    const std::wstring command = L"\"" + recorder + L"\" \"%1\"";
    status = RegSetValueExW(key.get(), nullptr, 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) problem_ = errorText("RegSetValueExW", status);
}

RecordedBrowser::~RecordedBrowser() {
    if (!kept_) return;
    if (kept_->madeKey) {
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kept_->madeKey->c_str());
        RegDeleteKeyW(HKEY_CLASSES_ROOT, kept_->madeKey->c_str());
        // Removing the keys this object made takes the recorder's value with them.
        return;
    }
    OwnedKey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kHandlerKey, 0, KEY_SET_VALUE, key.put()) !=
        ERROR_SUCCESS) {
        return;
    }
    if (kept_->data) {
        RegSetValueExW(key.get(), nullptr, 0, kept_->type, kept_->data->data(),
                       static_cast<DWORD>(kept_->data->size()));
    } else {
        RegDeleteValueW(key.get(), nullptr);
    }
}

std::vector<BrowserStart> RecordedBrowser::waitForStarts(size_t count, DWORD timeoutMs) const {
    // The wait's result is ignored: at the deadline the caller gets whatever starts exist,
    // possibly fewer than count.
    test::waitUntil([&] { return starts().size() >= count; }, timeoutMs);
    return starts();
}

}  // namespace kelvane::e2e
