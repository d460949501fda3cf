// Tessaly worker client — the in-process named-notification centre.
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>
#include <vector>

namespace plat {

struct NotificationCenter::Impl {
    struct Entry {
        QPointer<QObject> observer;
        const QObject* key; // identity even after the observer is gone
        QString name;
        Handler handler;
        quint64 id;
    };
    std::vector<Entry> entries;
    quint64 nextId = 1;
};

NotificationCenter::NotificationCenter() : d(new Impl) {}

NotificationCenter& NotificationCenter::defaultCenter() {
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(QObject* observer, const QString& name, Handler handler) {
    if (!observer || !handler)
        return;
    d->entries.push_back({observer, observer, name, std::move(handler), d->nextId++});
}

void NotificationCenter::removeObserver(QObject* observer, const QString& name) {
    std::erase_if(d->entries, [&](const Impl::Entry& e) {
        return e.key == observer && (name.isEmpty() || e.name == name);
    });
}

void NotificationCenter::post(const QString& name, const QVariant& object, const QVariantMap& userInfo) {
    std::erase_if(d->entries, [](const Impl::Entry& e) { return e.observer.isNull(); });
    // Handlers may add or remove observers; run over the ids present at the time of the post.
    std::vector<quint64> ids;
    for (const auto& e : d->entries)
        if (e.name == name)
            ids.push_back(e.id);
    const Notification note{name, object, userInfo};
    for (quint64 id : ids) {
        auto it = std::find_if(d->entries.begin(), d->entries.end(),
                               [id](const Impl::Entry& e) { return e.id == id; });
        if (it == d->entries.end() || it->observer.isNull())
            continue;
        Handler handler = it->handler; // the entry may go away while it runs
        handler(note);
    }
}

int NotificationCenter::observerCount(const QString& name) const {
    int n = 0;
    for (const auto& e : d->entries)
        if (e.name == name && !e.observer.isNull())
            ++n;
    return n;
}

} // namespace plat
