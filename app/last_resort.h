#pragma once
// The last resort of orlenta-panel: whatever escapes the program is reported on standard error
// and ends it with an exit status, never with an abort (which a service would restart in a
// loop, and which tells nobody what went wrong).

#include <functional>

namespace orlenta::app {

// An exception no part of the panel handled: a fault of the panel itself (sysexits'
// EX_SOFTWARE), distinct from 1 (findings, a failed expectation) and 2 (an unusable folder).
inline constexpr int kInternalError = 70;

// Runs the program and returns its status; a Failure that escapes it ends it with status 2 and
// its description, any other exception with kInternalError and "internal error: ...".
int lastResort(const std::function<int()>& program) noexcept;

}  // namespace orlenta::app
