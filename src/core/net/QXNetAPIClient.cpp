// Tessaly worker client — the service client: signed JSON requests, photo uploads and signed web addresses.
#include "core/net/QXNetAPIClient.h"

#include "core/net/MultipartRequest.h"
#include "core/net/NetHelper.h"
#include "core/net/Sha1Sign.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/net/UrlSession.h"
#include "platform/ui/ViewController.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSet>
#include <QUrl>
#include <optional>

Q_LOGGING_CATEGORY(lcClient, "tessaly.net.client", QtInfoMsg)

namespace {

const QString kLoadingText = QStringLiteral("正在获取数据...");
const QString kUploadingText = QStringLiteral("正在上传....");

// Characters that may stand in an address path or query as they are.
const QByteArray kAddressSafe = "!$&'()*+,-./:;=?@_~";
// The same inside one query key or value, less what separates keys and values ("&", "=", "+", "?").
const QByteArray kQueryValueSafe = "!$'()*,-./:;@_~";

// The operations that change something on the server; every photo upload does too.
const QSet<QString>& stateChangingPaths() {
    static const QSet<QString> paths{
        QStringLiteral("center/grabOrder"),      QStringLiteral("center/updateCargoTime"),
        QStringLiteral("center/cancelOrder"),    QStringLiteral("center/checkNoteMsg"),
        QStringLiteral("center/finshOrder"),     QStringLiteral("center/raiseGoodsDone"),
        QStringLiteral("common/toPay"),          QStringLiteral("center/toRefund"),
        QStringLiteral("login/registerWorker"),  QStringLiteral("login/completeWorker"),
        QStringLiteral("login/resetPwd"),        QStringLiteral("login/modifyPwd"),
        QStringLiteral("center/authentication"), QStringLiteral("login/modifyWorker"),
        QStringLiteral("center/carInfo"),        QStringLiteral("center/feedback"),
        QStringLiteral("center/deleteUserMsg"),  QStringLiteral("center/bindConfirm"),
        QStringLiteral("login/logState"),        QStringLiteral("common/getNoteMsg"),
        QStringLiteral("login/index"),           QStringLiteral("common/checkNoteMsg"),
    };
    return paths;
}

QString escapedPath(const QString& path) {
    return QString::fromLatin1(QUrl::toPercentEncoding(path, kAddressSafe));
}

// Photos of an upload in key order; a list value gives its elements in order under the same key.
void collectImages(const QVariantMap& imgParams, QList<QImage>* images, QStringList* names) {
    for (auto it = imgParams.constBegin(); it != imgParams.constEnd(); ++it) {
        const QVariant& value = it.value();
        if (value.canView<QImage>() && value.metaType() == QMetaType::fromType<QImage>()) {
            images->append(value.value<QImage>());
            names->append(it.key());
        } else if (value.metaType() == QMetaType::fromType<QList<QImage>>()) {
            for (const QImage& image : value.value<QList<QImage>>()) {
                images->append(image);
                names->append(it.key());
            }
        } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
            for (const QVariant& element : value.toList()) {
                if (element.metaType() != QMetaType::fromType<QImage>())
                    continue;
                images->append(element.value<QImage>());
                names->append(it.key());
            }
        }
    }
}

} // namespace

QXNetAPIClient& QXNetAPIClient::sharedJsonClient() {
    // Lives for the whole run; never destroyed, so late completions still find it.
    static QXNetAPIClient* client = new QXNetAPIClient(NetHelper::baseURLStr());
    return *client;
}

QXNetAPIClient::QXNetAPIClient(const QString& baseUrl, QObject* parent)
    : plat::HttpSessionManager(QUrl(baseUrl), parent) {
    setRequestHeader("Accept", "application/json");
    setAcceptableContentTypes(
        {"application/json", "text/plain", "text/javascript", "text/json", "text/html"});
}

bool QXNetAPIClient::changesServerState(const QString& path) {
    QStringView route(path);
    while (route.startsWith(u'/'))
        route = route.sliced(1);
    return stateChangingPaths().contains(route.toString());
}

QVariantMap QXNetAPIClient::signedParams(const QVariantMap& params) {
    QVariantMap out = Sha1Sign::sha1SignParams(params);
    for (auto it = params.constBegin(); it != params.constEnd(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

void QXNetAPIClient::requestJsonDataWithPath(const QString& path, const QVariantMap& params, int methodType,
                                             QXNetCompletion block) {
    requestJsonDataWithPath(path, params, methodType, false, std::move(block));
}

void QXNetAPIClient::requestJsonDataWithPath(const QString& path, const QVariantMap& params, int methodType,
                                             bool autoShowError, QXNetCompletion block) {
    const bool changes = changesServerState(path);
    // A load whose screen has abandoned it (left by a way out that keeps the screen alive) ends unseen.
    const plat::ViewController::LoadTicket load =
        changes ? plat::ViewController::LoadTicket() : plat::ViewController::currentLoad();
    const HUDShowing hud = [&] {
        // A change keeps the worker on its screen until it is answered, even when the screen starts it
        // while loading (whose overlays let the way back through): leaving would drop its outcome.
        std::optional<plat::ViewController::LoadScope> notALoad;
        if (changes)
            notALoad.emplace(nullptr);
        return showHUD(kLoadingText);
    }();
    if (path.isEmpty() || methodType < Get || methodType > Delete) {
        // Nothing will be sent, so nothing would ever take this overlay away.
        hiddenHUD(hud);
        return;
    }
    // Follows the setting, so a changed base address (tests, a config reload) takes effect at once.
    const QString base = NetHelper::baseURLStr();
    if (base != baseUrlText_) {
        setBaseUrl(QUrl(base));
        baseUrlText_ = base;
    }
    setTimeoutInterval(NetHelper::requestTimeoutMs());
    setMaxAnswerBytes(NetHelper::maxJsonAnswerBytes());
    const QVariantMap parameters = signedParams(params);
    const QString relative = escapedPath(path);

    auto success = [hud, load, block, autoShowError](const plat::HttpTask&, const QJsonValue& answer) {
        hiddenHUD(hud);
        if (load.isAbandoned())
            return;
        const std::optional<NetError> error = NetHelper::handleResponse(answer, autoShowError);
        if (!block)
            return;
        if (error)
            block(QJsonValue(QJsonValue::Undefined), error);
        else
            block(answer, std::nullopt);
    };
    auto failure = [hud, load, block](const plat::HttpTask&, const NetError& error) {
        hiddenHUD(hud);
        if (load.isAbandoned())
            return;
        if (block)
            block(QJsonValue(QJsonValue::Undefined), error);
    };
    const plat::Delivery delivery = changes ? plat::Delivery::AtMostOnce : plat::Delivery::MayRepeat;
    switch (methodType) {
    case Get:
        GET(relative, parameters, success, failure, delivery);
        break;
    case Post:
        POST(
            relative, parameters, [](qint64, qint64) {}, success, failure, delivery);
        break;
    case Put:
        PUT(relative, parameters, success, failure, delivery);
        break;
    case Delete:
        DELETE(relative, parameters, success, failure, delivery);
        break;
    }
}

void QXNetAPIClient::uploadImagesToPath(const QString& path, const QVariantMap& imgParams,
                                        const QVariantMap& params, QXNetCompletion block, bool isCompress) {
    if (path.isEmpty())
        return;
    HUDShowing hud;
    if (!imgParams.isEmpty()) {
        plat::ViewController::LoadScope notALoad(nullptr); // an upload changes something: see above
        hud = showHUD(kUploadingText);
    }

    QList<QImage> images;
    QStringList names;
    collectImages(imgParams, &images, &names);
    if (isCompress)
        for (QImage& image : images)
            image = QXHelper::compressImage(image, 200);

    const QUrl url(NetHelper::baseURLStr() + escapedPath(path), QUrl::TolerantMode);
    plat::UrlRequest request =
        MultipartRequest::creatPostRequestWithParems(signedParams(params), images, names, url);
    request.maxAnswerBytes = NetHelper::maxJsonAnswerBytes();
    qCDebug(lcClient) << "upload" << path << images.size() << "photos";
    plat::UrlSession::upload(request,
                             [hud, block](const QByteArray& data, int, const std::optional<NetError>& error) {
                                 hiddenHUD(hud);
                                 if (!block)
                                     return;
                                 if (error) {
                                     block(QJsonValue(QJsonValue::Undefined), error);
                                     return;
                                 }
                                 const QJsonValue answer = NetHelper::objectAnswer(data);
                                 if (answer.isUndefined())
                                     block(answer, NetHelper::unreadableAnswerError(data));
                                 else
                                     block(answer, std::nullopt);
                             });
}

QNetworkRequest QXNetAPIClient::creatGetUrlRequest(const QString& path, const QVariantMap& params) {
    const QVariantMap parameters = signedParams(params);
    // Each key and value is escaped on its own, so a value holding "&", "=", "+" or "#" stays one value.
    QByteArray query;
    for (auto it = parameters.constBegin(); it != parameters.constEnd(); ++it)
        query += "&" + QUrl::toPercentEncoding(it.key(), kQueryValueSafe) + "=" +
                 QUrl::toPercentEncoding(plat::parameterText(it.value()), kQueryValueSafe);
    const QByteArray address = QUrl::toPercentEncoding(NetHelper::baseURLStr() + path, kAddressSafe);
    return QNetworkRequest(QUrl::fromEncoded(address + "?" + query, QUrl::StrictMode));
}
