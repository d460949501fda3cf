// Tessaly worker client — the service client: signed JSON requests, photo uploads and signed web addresses.
#pragma once

#include "core/net/NetTypes.h"
#include "platform/net/HttpSessionManager.h"

#include <QImage>
#include <QNetworkRequest>
#include <QString>
#include <QVariantMap>

// The one road to the app API. Every request carries the signature fields "reqEncStr" and "reqTime"
// beside the caller's parameters. All calls from the main thread; completions come later on the main
// thread (see QXNetCompletion for what they carry).
class QXNetAPIClient : public plat::HttpSessionManager {
    Q_OBJECT
public:
    // Method codes of requestJsonDataWithPath.
    enum MethodType { Get = 0, Post = 1, Put = 2, Delete = 3 };

    // The process-wide client (created on first use; accepts "application/json", "text/plain",
    // "text/javascript", "text/json" and "text/html"; sends "Accept: application/json").
    static QXNetAPIClient& sharedJsonClient();

    explicit QXNetAPIClient(const QString& baseUrl, QObject* parent = nullptr);

    // Signed JSON request to the base address + `path`. Shows the progress overlay "正在获取数据..."
    // while it runs. Completion: (answer object, nullopt) on success; (undefined, error) on a transport,
    // status, content-type or JSON failure, on an empty answer or one that is not a JSON object, on a
    // transfer that breaks off, outlives the "net/timeout_ms" time-out or passes the "net/json_max_bytes"
    // cap, and on a non-zero "code" in the answer. An empty path or a method code outside 0-3 sends
    // nothing and never calls back (its overlay is taken away again). An operation that changes something
    // on the server (changesServerState) reaches it at most once: a connection that closes before the
    // answer fails it, and it is never sent again by itself. Its overlay takes every tap until the answer,
    // also when a screen starts it while loading (a load's overlay lets the screen's way back through).
    // A load (a read started inside a screen's plat::ViewController::LoadScope) that its screen abandons
    // never calls back. Inside an UnattendedScope (core/util/Toast.h) no overlay shows.
    void requestJsonDataWithPath(const QString& path, const QVariantMap& params, int methodType,
                                 QXNetCompletion block);
    // The same; `autoShowError` is handed to the envelope check, which does not read it.
    void requestJsonDataWithPath(const QString& path, const QVariantMap& params, int methodType,
                                 bool autoShowError, QXNetCompletion block);

    // Signed multipart POST of photos and fields. `imgParams` maps a field name to a QImage or to a
    // list of them (QList<QImage> or a QVariantList of QImage); other values are skipped. With
    // `isCompress` each photo is first compressed towards 200 KB. Shows "正在上传...." when there is a
    // photo. No envelope or status check: (answer object, nullopt) when a JSON object arrived, (undefined,
    // error) on a transport failure ("net/upload_timeout_ms" over the whole upload, "net/json_max_bytes"
    // for its answer) and for an answer that is empty or not a JSON object. An empty path does nothing.
    void uploadImagesToPath(const QString& path, const QVariantMap& imgParams, const QVariantMap& params,
                            QXNetCompletion block, bool isCompress);

    // Whether the operation at `path` (e.g. "center/grabOrder") changes something on the server: taking,
    // picking up, cancelling and completing orders, the customer's code, payments and refunds, account,
    // password, profile and vehicle submissions, feedback, messages, the login and the login-state
    // report, and the SMS code's send and check. Loads that only read may be sent again by the network
    // layer.
    static bool changesServerState(const QString& path);

    // Signed GET address for a web view: base + path + "?&k=v&k=v..." with the whole text escaped for
    // use in an address (values are not escaped one by one).
    static QNetworkRequest creatGetUrlRequest(const QString& path, const QVariantMap& params);

    // The caller's parameters with the signature fields added (a caller entry of the same name wins).
    static QVariantMap signedParams(const QVariantMap& params);

private:
    QString baseUrlText_; // the setting the base address was last parsed from
};
