// Tessaly worker client — pausing and resuming timers (an invalidated timer is left alone).
#pragma once

namespace plat {
class Timer;
}

namespace TimerAddition {
void pauseTimer(plat::Timer* timer);
void resumeTimer(plat::Timer* timer);
void resumeTimerAfterTimeInterval(plat::Timer* timer, double seconds);
} // namespace TimerAddition
