// A value of the machine's registry (HKEY_LOCAL_MACHINE, its native view) that a test changes:
// what it held, or that it was missing, comes back when the keeper ends, whatever the test did.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvane::test {

class KeptRegistryValue {
public:
    KeptRegistryValue(std::wstring key, std::wstring name);
    ~KeptRegistryValue();
    KeptRegistryValue(const KeptRegistryValue&) = delete;
    KeptRegistryValue& operator=(const KeptRegistryValue&) = delete;

    // Whether the value was read as it was (or found missing), so that it can come back.
    bool kept() const { return kept_; }
    // Gives the value this text, of type REG_SZ or REG_EXPAND_SZ; false when it could not.
    bool setText(DWORD type, const std::wstring& text);
    bool remove();
    // The value's text as it is now, unexpanded; nothing when it is missing or no string.
    std::optional<std::wstring> text() const;

private:
    std::wstring key_;
    std::wstring name_;
    bool kept_ = false;
    // What it held: its type and bytes; nothing when it was missing.
    std::optional<std::pair<DWORD, std::vector<BYTE>>> original_;
};

}  // namespace kelvane::test
