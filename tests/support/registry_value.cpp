/*
 * Keeps a value under HKEY_LOCAL_MACHINE for the length of a test: the constructor reads its type
 * and bytes, or notes that it is missing, and the destructor writes them back or deletes the
 * value. Every read and write opens the key afresh in the 64-bit view. Restoring happens only when
 * that first read succeeded, so a value that could not be read stays as the test left it.
 */
#include "tests/support/registry_value.h"

#include "tests/support/owned.h"

#include <cstring>
#include <utility>

namespace kelvane::test {

namespace {

// A key of HKLM opened for these rights, in the native view whatever this program's bits;
// holds nothing when it cannot be opened.
OwnedRegistryKey openKey(const std::wstring& key, REGSAM rights) {
    OwnedRegistryKey open;
    // KEY_WOW64_64KEY picks the 64-bit view even in a 32-bit build, so both builds see the same
    // key.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, rights | KEY_WOW64_64KEY, open.put()) != ERROR_SUCCESS) {
        open.release();
    }
    return open;
}

// The value's type and bytes; nothing when it is missing. `read` is false when it could not
// be read, missing or not.
std::optional<std::pair<DWORD, std::vector<BYTE>>> readValue(const std::wstring& key, const std::wstring& name,
                                                            bool& read) {
    read = false;
    const OwnedRegistryKey open = openKey(key, KEY_QUERY_VALUE);
    if (!open) return std::nullopt;
    DWORD type = 0;
    DWORD size = 0;
    // The first query passes no buffer, to learn the type and the size; ERROR_FILE_NOT_FOUND means
    // the value is missing, and a missing value still counts as read.
    LSTATUS status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND) {
        read = true;
        return std::nullopt;
    }
    if (status != ERROR_SUCCESS) return std::nullopt;
    std::vector<BYTE> bytes(size);
    status = RegQueryValueExW(open.get(), name.c_str(), nullptr, &type, bytes.data(), &size);
    if (status != ERROR_SUCCESS) return std::nullopt;
    // The second query sets size to the bytes actually written, so the buffer is trimmed to match.
    bytes.resize(size);
    read = true;
    return std::make_pair(type, std::move(bytes));
}

bool writeValue(const std::wstring& key, const std::wstring& name, DWORD type, const void* bytes, std::size_t size) {
    const OwnedRegistryKey open = openKey(key, KEY_SET_VALUE);
    return open && RegSetValueExW(open.get(), name.c_str(), 0, type, static_cast<const BYTE*>(bytes),
                                  static_cast<DWORD>(size)) == ERROR_SUCCESS;
}

}  // namespace

KeptRegistryValue::KeptRegistryValue(std::wstring key, std::wstring name)
    : key_(std::move(key)), name_(std::move(name)) {
    original_ = readValue(key_, name_, kept_);
}

KeptRegistryValue::~KeptRegistryValue() {
    // When the first read failed, nothing is known to restore, so the value stays as the test left
    // it.
    if (!kept_) return;
    if (original_) {
        writeValue(key_, name_, original_->first, original_->second.data(), original_->second.size());
    } else {
        remove();
    }
}

bool KeptRegistryValue::setText(DWORD type, const std::wstring& text) {
    // The size counts the terminating zero that REG_SZ data holds: "ab" is written as 6 bytes.
    return writeValue(key_, name_, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

bool KeptRegistryValue::remove() {
    const OwnedRegistryKey open = openKey(key_, KEY_SET_VALUE);
    if (!open) return false;
    const LSTATUS status = RegDeleteValueW(open.get(), name_.c_str());
    // A value that is already missing counts as removed.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

std::optional<std::wstring> KeptRegistryValue::text() const {
    bool read = false;
    const auto value = readValue(key_, name_, read);
    if (!value || (value->first != REG_SZ && value->first != REG_EXPAND_SZ)) return std::nullopt;
    // The bytes become wide characters two at a time, so an odd trailing byte is dropped; the text
    // then ends at its first zero. For example, the 6 bytes of "ab" with its terminator give "ab".
    std::wstring text(value->second.size() / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(&text[0], value->second.data(), text.size() * sizeof(wchar_t));
    const std::size_t end = text.find(L'\0');
    if (end != std::wstring::npos) text.resize(end);
    return text;
}

}  // namespace kelvane::test
