// Tessaly worker client — pausing and resuming timers.
#include "core/util/TimerAddition.h"

#include "platform/foundation/Timer.h"

namespace TimerAddition {

void pauseTimer(plat::Timer* timer) {
    // A null pointer or an invalidated timer gets no call; resumeTimer and
    // resumeTimerAfterTimeInterval below guard the same way.
    if (timer && timer->isValid())
        timer->pause();
}

void resumeTimer(plat::Timer* timer) {
    if (timer && timer->isValid())
        timer->resume();
}

void resumeTimerAfterTimeInterval(plat::Timer* timer, double seconds) {
    if (timer && timer->isValid())
        timer->resumeAfter(seconds);
}

} // namespace TimerAddition
