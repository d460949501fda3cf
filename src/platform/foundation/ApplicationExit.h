// Tessaly worker client — work that must be done before the application object goes.
#pragma once

#include <QObject>
#include <functional>

namespace plat {

// Runs `end` once, before the application object is destroyed: when the application quits (aboutToQuit),
// or, in a process that never quits its event loop (a test program, a return from main without exec),
// first thing in the application object's destructor, before any of it is taken down. Skipped when
// `context` is gone by then. For what a thread of its own keeps running (Qt's network managers): such a
// thread delivers its events through the application object and must end before it.
void runBeforeApplicationEnds(QObject* context, std::function<void()> end);

} // namespace plat
