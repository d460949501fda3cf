// Tessaly tests — runs the built tessaly-sandbox on a free port for the duration of a test.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QProcess;

namespace testsupport {

// Starts tessaly-sandbox (the binary named by TESSALY_SANDBOX_BIN) with "--port 0" plus `extraArgs`
// (e.g. {"--fault", "home/index=status500"}), waits until it prints its port and points this test process
// at it (config override "api/base_url" = baseUrl()). Every other setting (signing constant, unique value,
// Triple-DES key...) is handed to the sandbox as it stands in this process, so both sides agree.
// The destructor stops the sandbox and removes the override. The start may take `startTimeoutMs`, by
// default what a process start takes on a loaded machine (testsupport::machineTime()).
class SandboxProcess {
public:
    explicit SandboxProcess(const QStringList& extraArgs = {}, const QString& prefix = "app/",
                            int startTimeoutMs = 0);
    ~SandboxProcess();
    SandboxProcess(const SandboxProcess&) = delete;
    SandboxProcess& operator=(const SandboxProcess&) = delete;

    bool isRunning() const; // false when it did not start (see log())
    int port() const;
    // "http://127.0.0.1:<port>/<prefix>", e.g. "http://127.0.0.1:40123/app/".
    QString baseUrl() const;
    // "http://127.0.0.1:<port>/" (for the admin endpoint "__admin/fault").
    QString rootUrl() const;
    // Everything the sandbox wrote to stderr so far (one line per request).
    QByteArray log() const;

    // The header every admin request carries (the sandbox refuses admin requests without it).
    static QByteArray adminHeader();
    // An admin request, e.g. admin("POST", "fault?path=home/index&kind=stall"): "__admin/" + `what`
    // under rootUrl(), with the admin header. Returns the HTTP status (0 without an answer); the body
    // goes to `body` when given.
    int admin(const QByteArray& method, const QString& what, QByteArray* body = nullptr) const;

private:
    std::unique_ptr<QProcess> process_;
    int port_ = -1;
    QString prefix_;
    mutable QByteArray log_;
};

} // namespace testsupport
