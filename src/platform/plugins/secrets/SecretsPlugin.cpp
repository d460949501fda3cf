// Tessaly worker client — the secrets plugin (libtessaly-secrets.so): the desktop's secret store (Secret
// Service over D-Bus) through QtKeychain, kept out of the executable so that a start with no store to ask
// never maps it.
#include "platform/foundation/FactoryPlugin.h"
#include "platform/foundation/PluginFactories.h"
#include "platform/foundation/SecretBackend.h"

#include <QObject>
#include <qt6keychain/keychain.h>

namespace {

// Only a missing entry is told apart from other failures. Every other error becomes Failed.
plat::SecretBackend::Outcome outcomeOf(const QKeychain::Job* job) {
    switch (job->error()) {
    case QKeychain::NoError:
        return plat::SecretBackend::Outcome::Done;
    case QKeychain::EntryNotFound:
        return plat::SecretBackend::Outcome::NotFound;
    default:
        return plat::SecretBackend::Outcome::Failed;
    }
}

// Implements SecretBackend on QKeychain jobs. Each call starts one asynchronous job and answers
// once, when it finishes.
class KeychainBackend : public plat::SecretBackend {
public:
    void read(const QString& service, const QString& key, QObject* owner, Answer answer) override {
        // The job is parented to `owner`, so it ends with the owner.
        auto* job = new QKeychain::ReadPasswordJob(service, owner);
        job->setKey(key);
        // Connected in the owner's context: once the owner is destroyed, `answer` is never called.
        QObject::connect(job, &QKeychain::Job::finished, owner,
                         [answer = std::move(answer)](QKeychain::Job* j) {
                             // The cast holds because this connection is made only to a
                             // ReadPasswordJob.
                             const auto* read = static_cast<QKeychain::ReadPasswordJob*>(j);
                             // The text comes from the job as it finished, whatever the outcome.
                             answer(outcomeOf(read), read->textData(), read->errorString());
                         });
        job->start();
    }
    void write(const QString& service, const QString& key, const QString& value, QObject* owner,
               Answer answer) override {
        auto* job = new QKeychain::WritePasswordJob(service, owner);
        job->setKey(key);
        job->setTextData(value);
        QObject::connect(job, &QKeychain::Job::finished, owner,
                         [answer = std::move(answer)](QKeychain::Job* j) {
                             // Write and remove answer with no text, only the outcome and the
                             // job's error string.
                             answer(outcomeOf(j), QString(), j->errorString());
                         });
        job->start();
    }
    void remove(const QString& service, const QString& key, QObject* owner, Answer answer) override {
        auto* job = new QKeychain::DeletePasswordJob(service, owner);
        job->setKey(key);
        QObject::connect(job, &QKeychain::Job::finished, owner,
                         [answer = std::move(answer)](QKeychain::Job* j) {
                             answer(outcomeOf(j), QString(), j->errorString());
                         });
        job->start();
    }
};

// Makes KeychainBackend available under the SecretBackend interface to this plugin's `create`.
TESSALY_PLUGIN_FACTORY(plat::SecretBackend, KeychainBackend)

} // namespace

class SecretsPlugin : public QObject, public plat::FactoryPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TessalyFactoryPlugin_iid)
    Q_INTERFACES(plat::FactoryPlugin)
public:
    void* create(const char* name) override { return plat::plugin::create(name); }
};

#include "SecretsPlugin.moc"
