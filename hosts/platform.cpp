#include "hosts/platform.h"

namespace kelvane {

namespace {

PlatformCalls& callsInForce() {
    static PlatformCalls calls = nativePlatformCalls();
    return calls;
}

}  // namespace

#if !defined(_WIN32)
// Systems without the Windows API have no hosts file of this kind and no shell to copy it: every
// entry is notSupported, so every store operation fails.
const PlatformCalls& nativePlatformCalls() {
    static const PlatformCalls calls;
    return calls;
}
#endif

const PlatformCalls& platformCalls() {
    return callsInForce();
}

PlatformCalls installPlatformCalls(const PlatformCalls& calls) {
    PlatformCalls previous = callsInForce();
    callsInForce() = calls;
    return previous;
}

}  // namespace kelvane
