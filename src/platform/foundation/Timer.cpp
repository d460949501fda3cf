// Tessaly worker client — one-shot and repeating timers on the main loop, with pause and resume.
#include "platform/foundation/Timer.h"

#include <QPointer>
#include <cmath>

namespace plat {

Timer::Timer(QObject* owner, double seconds, bool repeats, Callback callback)
    : QObject(owner), callback_(std::move(callback)), interval_(seconds), repeats_(repeats) {
    timer_.setTimerType(Qt::PreciseTimer);
    // The QTimer is single-shot even for repeating timers: onTimeout re-arms it each time, so a
    // delay from resumeAfter moves only the next fire and the schedule then goes back to
    // interval_.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Timer::onTimeout);
    startIn(seconds);
}

Timer* Timer::scheduled(QObject* owner, double seconds, bool repeats, Callback callback) {
    Q_ASSERT(owner);
    return new Timer(owner, seconds, repeats, std::move(callback));
}

void Timer::startIn(double seconds) {
    // Seconds become whole milliseconds, rounded and never negative: 1.2345 s gives lround(1234.5)
    // = 1235 ms, and -2 s gives 0 ms.
    timer_.start(std::max(0, int(std::lround(seconds * 1000.0))));
}

void Timer::onTimeout() {
    if (!valid_)
        return;
    // Re-arming comes before the callback, so a pause or invalidate called from the callback
    // overrides it.
    if (repeats_)
        startIn(interval_);
    else
        valid_ = false;
    // The callback may delete this timer, for example by deleting its owner; the QPointer shows
    // that, so no member is touched afterwards.
    QPointer<Timer> self(this);
    if (callback_)
        callback_(this);
    if (!self)
        return;
    Q_EMIT fired();
    if (self && !valid_)
        deleteLater();
}

void Timer::invalidate() {
    if (!valid_)
        return;
    valid_ = false;
    timer_.stop();
    deleteLater();
}

void Timer::pause() {
    if (!valid_)
        return;
    paused_ = true;
    timer_.stop();
}

void Timer::resume() {
    resumeAfter(0);
}

void Timer::resumeAfter(double seconds) {
    if (!valid_)
        return;
    paused_ = false;
    startIn(seconds);
}

void Timer::fire() {
    if (!valid_)
        return;
    // A one-shot fired by hand goes through onTimeout, so it ends invalid and deletes itself as on
    // a normal fire. A repeating one runs only the callback, leaving timer_ and its next fire
    // alone.
    if (!repeats_) {
        timer_.stop();
        onTimeout();
        return;
    }
    QPointer<Timer> self(this);
    if (callback_)
        callback_(this);
    if (self)
        Q_EMIT fired();
}

void after(QObject* owner, double seconds, std::function<void()> fn) {
    QPointer<QObject> guard(owner);
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000.0))), owner, [guard, fn = std::move(fn)] {
        if (guard)
            fn();
    });
}

} // namespace plat
