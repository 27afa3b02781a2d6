// The program's last word when something it cannot recover from happens (above all, running
// out of memory): a short message of its own, then the process ends. Every boundary that the
// system calls into (the window procedures) and every store operation is noexcept, so such a
// failure ends in std::terminate right where it arose, without unwinding through the system's
// frames; the handler installed here is what std::terminate then runs.
#pragma once

namespace kelvane {

// The process's exit code after the report.
inline constexpr int kFatalExitCode = 3;

// Makes the report the terminate handler. Called first thing at start-up.
void installFatalReport() noexcept;

}  // namespace kelvane
