/*
 * Hides the registry key that the code's own messages name as the proxy of IShellWindows for as
 * long as the object lives. The constructor reads the key's default value, deletes the key and
 * keeps the value; on any failure it records why in problem_ and keeps nothing. The destructor
 * recreates the key and writes the kept value back, but only if a value was kept.
 */
#include "unreachable_shell.h"

#include "tests/support/owned.h"

#include <windows.h>

namespace kelvane::e2e {
namespace {

using OwnedKey = Owned<HKEY, &RegCloseKey>;

constexpr wchar_t kProxyKey[] =
    L"Interface\\{85CB6900-4D95-11CF-960C-0080C7F4EE85}\\ProxyStubClsid32";

}  // namespace

UnreachableShell::UnreachableShell() {
    OwnedKey key;
    LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, kProxyKey, 0, KEY_QUERY_VALUE, key.put());
    if (status != ERROR_SUCCESS) {
        problem_ = "no proxy registered for IShellWindows: error " + std::to_string(status);
        return;
    }
    wchar_t proxy[64] = {};
    // One wchar_t is held back so the zeroed last slot always ends the string, even if the stored
    // value has no terminator.
    DWORD size = sizeof proxy - sizeof(wchar_t);
    DWORD type = 0;
    status = RegQueryValueExW(key.get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(proxy), &size);
    if (status != ERROR_SUCCESS || type != REG_SZ) {
        problem_ = "the proxy of IShellWindows cannot be read: error " + std::to_string(status);
        return;
    }
    key.reset();
    status = RegDeleteKeyW(HKEY_CLASSES_ROOT, kProxyKey);
    if (status != ERROR_SUCCESS) {
        problem_ = "the proxy of IShellWindows cannot be removed: error " + std::to_string(status);
        return;
    }
    // The value is kept only once the delete has succeeded, so the destructor restores only a key
    // this object removed.
    proxy_ = proxy;
}

UnreachableShell::~UnreachableShell() {
    if (!proxy_) return;
    OwnedKey key;
    if (RegCreateKeyExW(HKEY_CLASSES_ROOT, kProxyKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    // The byte count includes the terminating null: a 38-character value is written as (38 + 1) *
    // 2 = 78 bytes.
    RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(proxy_->c_str()),
                   static_cast<DWORD>((proxy_->size() + 1) * sizeof(wchar_t)));
}

}  // namespace kelvane::e2e
