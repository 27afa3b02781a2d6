// The desktop's shell out of every program's reach over COM while this lives, as it is for an
// elevated program that cannot reach the user's Explorer: the registration of the proxy of
// IShellWindows (ProxyStubClsid32 under HKCR\Interface\{85CB6900-...}) is taken away, so that
// CoCreateInstance(CLSID_ShellWindows) in another process fails (E_NOINTERFACE under Wine 8),
// and put back as it was. The registration is the whole prefix's (Wine's) or machine's: a test
// holds its seat's desktop lock while it takes it away.
#pragma once

#include <optional>
#include <string>

namespace kelvane::e2e {

class UnreachableShell {
public:
    UnreachableShell();
    ~UnreachableShell();
    UnreachableShell(const UnreachableShell&) = delete;
    UnreachableShell& operator=(const UnreachableShell&) = delete;

    // Empty once the registration is gone; otherwise what stood in the way.
    const std::string& problem() const { return problem_; }

private:
    std::optional<std::wstring> proxy_;  // the proxy's class, until it is put back
    std::string problem_;
};

}  // namespace kelvane::e2e
