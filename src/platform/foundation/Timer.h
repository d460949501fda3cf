// Tessaly worker client — one-shot and repeating timers on the main loop, with pause and resume.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace plat {

// A main-loop timer owned by a QObject (it stops and is deleted with its owner). The fire date can be
// moved: pause() moves it to the distant future, resume() to now, resumeAfter(s) to now + s; after a
// moved fire, a repeating timer goes on at its normal interval. An invalidated timer ignores all of it.
class Timer : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(Timer*)>;

    // Starts a timer that first fires `seconds` from now. `owner` must not be null.
    static Timer* scheduled(QObject* owner, double seconds, bool repeats, Callback callback);

    void invalidate(); // stops for good; the timer deletes itself later
    bool isValid() const { return valid_; }
    bool repeats() const { return repeats_; }
    double interval() const { return interval_; }
    bool isPaused() const { return paused_; }

    void pause();
    void resume();
    void resumeAfter(double seconds);
    // Fires now, out of schedule (repeating timers keep their schedule).
    void fire();

Q_SIGNALS:
    void fired();

private:
    Timer(QObject* owner, double seconds, bool repeats, Callback callback);
    void onTimeout();
    void startIn(double seconds);

    QTimer timer_;
    Callback callback_;
    double interval_;
    bool repeats_;
    bool valid_ = true;
    bool paused_ = false;
};

// Runs `fn` once after `seconds` on the main loop, unless `owner` is gone by then.
void after(QObject* owner, double seconds, std::function<void()> fn);

} // namespace plat
