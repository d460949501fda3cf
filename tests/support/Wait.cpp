// Tessaly tests — running the event loop until something holds.
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>

namespace testsupport {

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired()) return condition();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(1);
    }
    return true;
}

bool holdsAtOnce(const std::function<bool()>& condition, int turns) {
    for (int turn = 0; turn < turns && !condition(); ++turn) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return condition();
}

int machineTime(int ms) {
    // A loaded machine (four test processes a CPU) runs a start several times slower than a quiet one;
    // the sanitizers slow everything about three times more.
#ifdef TESSALY_TESTS_SANITIZED
    constexpr int kFactor = 12;
#else
    constexpr int kFactor = 4;
#endif
    return ms * kFactor;
}

void spin(int ms) {
    QDeadlineTimer deadline(ms);
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (!deadline.hasExpired());
}

} // namespace testsupport
