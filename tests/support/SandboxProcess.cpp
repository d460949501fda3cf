// Tessaly tests — runs the built tessaly-sandbox on a free port for the duration of a test.
#include "support/SandboxProcess.h"

#include "platform/foundation/Config.h"
#include "support/Wait.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace testsupport {
namespace {

// A quiet machine's start to the port line: about 0.3 s, 0.7 s under the sanitizers.
constexpr int kStartMs = 2500;
// A quiet machine's answer to an admin request.
constexpr int kAnswerMs = 2000;

} // namespace

SandboxProcess::SandboxProcess(const QStringList& extraArgs, const QString& prefix, int startTimeoutMs)
    : process_(std::make_unique<QProcess>()) {
    prefix_ = prefix;
    while (prefix_.startsWith('/'))
        prefix_.remove(0, 1);
    if (!prefix_.isEmpty() && !prefix_.endsWith('/'))
        prefix_ += '/';

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& key : config::knownKeys())
        if (key != "api/base_url")
            env.insert(config::environmentName(key), config::value(key));
    // The sandbox serves under the path of the base address; host and port come from --port.
    env.insert(config::environmentName("api/base_url"), "http://127.0.0.1/" + prefix_);
    process_->setProcessEnvironment(env);
    process_->setProcessChannelMode(QProcess::SeparateChannels);
    process_->start(QStringLiteral(TESSALY_SANDBOX_BIN), QStringList{"--port", "0"} + extraArgs);
    // Counted from the start of the process, over both its start and its reading of the seed or state.
    QDeadlineTimer deadline(startTimeoutMs > 0 ? startTimeoutMs : machineTime(kStartMs));
    if (!process_->waitForStarted(int(deadline.remainingTime()))) {
        log_ += "sandbox did not start: " + process_->errorString().toUtf8() + "\n";
        return;
    }

    static const QRegularExpression ready(R"(tessaly-sandbox listening on 127\.0\.0\.1:(\d+))");
    QByteArray out;
    while (port_ < 0 && !deadline.hasExpired() && process_->state() == QProcess::Running) {
        process_->waitForReadyRead(50);
        out += process_->readAllStandardOutput();
        log_ += process_->readAllStandardError();
        const auto match = ready.match(QString::fromUtf8(out));
        if (match.hasMatch())
            port_ = match.captured(1).toInt();
    }
    if (port_ < 0) {
        // A sandbox that stopped by itself said why on its way out: all of it is in the log.
        log_ += process_->readAllStandardError();
        log_ += "sandbox printed no port: " + out + "\n";
        return;
    }
    config::setOverride("api/base_url", baseUrl());
}

SandboxProcess::~SandboxProcess() {
    if (port_ >= 0)
        config::setOverride("api/base_url", QString());
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        if (!process_->waitForFinished(machineTime(3000))) {
            process_->kill();
            process_->waitForFinished(machineTime(3000));
        }
    }
}

bool SandboxProcess::isRunning() const {
    return port_ >= 0 && process_->state() == QProcess::Running;
}

int SandboxProcess::port() const {
    return port_;
}

QString SandboxProcess::baseUrl() const {
    return QString("http://127.0.0.1:%1/%2").arg(port_).arg(prefix_);
}

QString SandboxProcess::rootUrl() const {
    return QString("http://127.0.0.1:%1/").arg(port_);
}

QByteArray SandboxProcess::adminHeader() {
    return "X-Tessaly-Admin";
}

int SandboxProcess::admin(const QByteArray& method, const QString& what, QByteArray* body) const {
    QNetworkAccessManager nam;
    QNetworkRequest request(QUrl(rootUrl() + "__admin/" + what));
    request.setRawHeader(adminHeader(), "1");
    QNetworkReply* reply = nam.sendCustomRequest(request, method, QByteArray(""));
    waitUntil([&] { return reply->isFinished(); }, machineTime(kAnswerMs));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (body)
        *body = reply->readAll();
    delete reply;
    return status;
}

QByteArray SandboxProcess::log() const {
    log_ += process_->readAllStandardError();
    return log_;
}

} // namespace testsupport
