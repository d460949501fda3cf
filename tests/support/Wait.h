// Tessaly tests — running the event loop until something holds.
#pragma once

#include <functional>

namespace testsupport {

// A wait that bounds a fault, not a speed: `ms` as a quiet machine needs it, stretched for a loaded
// machine (and again under the sanitizers). For waits on a process to start, a first web page, an
// answer or an acknowledgement to arrive; never for a limit that is itself the behaviour under test.
int machineTime(int ms);

// Runs the event loop until `condition` holds or `timeoutMs` has passed; true when it held.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = machineTime(5000));

// Runs the event loop for at most `turns` turns that wait for nothing, and is true once `condition` holds:
// for what must happen "at once", from what is already queued, never from a timer or an answer. It does
// not count time, so a loaded machine cannot make it fail.
bool holdsAtOnce(const std::function<bool()>& condition, int turns = 3);

// Runs the event loop for `ms` milliseconds (lets queued completions and timers fire).
void spin(int ms = 0);

} // namespace testsupport
