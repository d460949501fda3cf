// Tessaly worker client — the in-process named-notification centre.
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <functional>

namespace plat {

struct Notification {
    QString name;
    QVariant object; // the poster's payload object, if any
    QVariantMap userInfo;
};

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();

    using Handler = std::function<void(const Notification&)>;

    // Calls `handler` for every post of `name` while `observer` lives; removed automatically when the
    // observer is destroyed. Handlers run synchronously inside post(), in the order they were added.
    void addObserver(QObject* observer, const QString& name, Handler handler);
    // Removes the observer's handlers for `name` (all of them when `name` is empty).
    void removeObserver(QObject* observer, const QString& name = {});

    void post(const QString& name, const QVariant& object = {}, const QVariantMap& userInfo = {});

    int observerCount(const QString& name) const;

private:
    NotificationCenter();
    struct Impl;
    Impl* d;
};

} // namespace plat
