// Tessaly worker client — work that must be done before the application object goes.
#include "platform/foundation/ApplicationExit.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>
#include <utility>

namespace plat {
namespace {

struct Ending {
    QPointer<QObject> context;
    std::function<void()> end;
};

QList<Ending>& endings() {
    static QList<Ending> list;
    return list;
}

void runEndings() {
    // Taken out first: an ending may register another, which then waits for the next occasion.
    const QList<Ending> due = std::exchange(endings(), {});
    for (const Ending& ending : due)
        if (ending.context && ending.end)
            ending.end();
}

} // namespace

void runBeforeApplicationEnds(QObject* context, std::function<void()> end) {
    static QPointer<QCoreApplication> hooked;
    QCoreApplication* app = QCoreApplication::instance();
    if (app && hooked != app) {
        hooked = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, &runEndings);
        // Post routines run first thing in the application object's destructor.
        qAddPostRoutine(&runEndings);
    }
    QList<Ending>& list = endings();
    list.removeIf([](const Ending& ending) { return !ending.context; });
    list.append({context, std::move(end)});
}

} // namespace plat
