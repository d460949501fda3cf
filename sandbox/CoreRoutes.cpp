// tessaly-sandbox — the routes of the service core: the client version check.
#include "Server.h"

#include <QJsonDocument>

namespace {

// What the version check offers: nothing (the installed client is current), an optional or a compulsory
// upgrade. Set by "--client-version KIND" and "/__admin/client-version?kind=KIND".
enum class Offer { None, Optional, Compulsory };

Offer& offer() {
    static Offer value = [] {
        const QStringList args = sandbox::Server::arguments();
        const qsizetype i = args.indexOf("--client-version");
        if (i >= 0 && i + 1 < args.size()) {
            const QString kind = args.at(i + 1);
            if (kind == "optional")
                return Offer::Optional;
            if (kind == "compulsory")
                return Offer::Compulsory;
        }
        return Offer::None;
    }();
    return value;
}

QString offerText(Offer o) {
    return o == Offer::Optional ? "optional" : o == Offer::Compulsory ? "compulsory" : "none";
}

QByteArray compact(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

const sandbox::Registration coreRoutes([] {
    // "FLAG" other than 0 means no upgrade is offered; 0 offers version 1.1.0, "UPGRADE" 1 compulsorily.
    sandbox::Server::json("common/clientVersion", [](const sandbox::Request&) {
        if (offer() == Offer::None)
            return QJsonObject{{"code", 0},    {"FLAG", 1}, {"VERSION_CODE", "4"}, {"NAME", "1.0.0"},
                               {"UPGRADE", 0}, {"URL", ""}, {"DESCRIPTION", ""}};
        return QJsonObject{{"code", 0},
                           {"FLAG", 0},
                           {"VERSION_CODE", "5"},
                           {"NAME", "1.1.0"},
                           {"UPGRADE", offer() == Offer::Compulsory ? 1 : 0},
                           {"URL", ""},
                           {"DESCRIPTION", "1.1.0 版本：订单大厅加载更快，修复已知问题。"}};
    });
    // "/__admin/client-version": GET tells the offer, POST "?kind=none|optional|compulsory" sets it.
    sandbox::Server::admin("client-version", [](const sandbox::Request& r) {
        if (r.method == "POST") {
            const QString kind = r.param("kind");
            if (kind == "none")
                offer() = Offer::None;
            else if (kind == "optional")
                offer() = Offer::Optional;
            else if (kind == "compulsory")
                offer() = Offer::Compulsory;
            else
                return sandbox::RawResponse{
                    400, compact({{"code", 400}, {"msg", "kind 须为 none、optional 或 compulsory"}}),
                    "application/json"};
        }
        return sandbox::RawResponse{200, compact({{"code", 0}, {"kind", offerText(offer())}}),
                                    "application/json"};
    });
});

} // namespace
