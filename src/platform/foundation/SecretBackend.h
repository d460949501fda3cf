// Tessaly worker client — the desktop's secret store as the secrets plugin (libtessaly-secrets.so,
// QtKeychain) offers it: reads, writes and removals of one value each, answered from the event loop.
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace plat {

// QtKeychain lives in a plugin so that a start without a session bus (no store to ask) never maps it.
class SecretBackend {
public:
    static constexpr char kFactoryName[] = "secret-backend";
    enum class Outcome { Done, NotFound, Failed };
    // The outcome, the value read (reads only) and the store's words when it failed.
    using Answer = std::function<void(Outcome outcome, const QString& value, const QString& error)>;

    virtual ~SecretBackend() = default;
    // Each call starts one job, a child of `owner` (dropped with it); `answer` comes from the event loop.
    virtual void read(const QString& service, const QString& key, QObject* owner, Answer answer) = 0;
    virtual void write(const QString& service, const QString& key, const QString& value, QObject* owner,
                       Answer answer) = 0;
    virtual void remove(const QString& service, const QString& key, QObject* owner, Answer answer) = 0;
};

} // namespace plat
