// Tessaly tests — running the event loop until something holds.
#pragma once

#include <functional>

namespace testsupport {

// Runs the event loop until `condition` holds or `timeoutMs` has passed; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Runs the event loop for `ms` milliseconds (lets queued completions and timers fire).
void spin(int ms = 0);

} // namespace testsupport
