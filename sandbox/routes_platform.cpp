// Tessaly worker client — sandbox operations of the platform's notices ("platform/...").
#include "Routes.h"
#include "Server.h"
#include "Store.h"

namespace sandbox {

QJsonObject platformGetNoticeList(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    QList<QJsonObject> rows;
    QJsonArray carousel;
    // Every notice goes to the list; only those with a picture also go to the carousel. "CAROUSEL"
    // is set on every item, even when the picture is empty.
    for (const QJsonObject& n : store.notices) {
        const QJsonObject item{{"ID", n.value("ID")},
                               {"TITLE", n.value("TITLE")},
                               {"CAROUSEL", store.publicUrl(n.value("CAROUSEL").toString())},
                               {"CREATE_TIME", n.value("CREATE_TIME")}};
        rows.append(item);
        if (!n.value("CAROUSEL").toString().isEmpty())
            carousel.append(item);
    }
    // Only "NOTIC_LIST" is paged by the request's parameters; the carousel always holds all
    // notices with pictures.
    return ok({{"RESULT", 0}, {"CAROUSEL_LIST", carousel}, {"NOTIC_LIST", page(rows, params)}});
}

QJsonObject platformGetNoticeDetail(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString id = param(params, "id");
    // The first notice with the id answers; "RESULT" 1 means no notice has it.
    for (const QJsonObject& n : store.notices)
        if (n.value("ID").toString() == id)
            return ok({{"RESULT", 0},
                       {"NOTIC_DETAIL",
                        QJsonObject{{"CONTENT", n.value("CONTENT")},
                                    {"TITLE", n.value("TITLE")},
                                    {"NAME", n.value("NAME")},
                                    {"CREATE_TIME", n.value("CREATE_TIME")},
                                    {"CAROUSEL", store.publicUrl(n.value("CAROUSEL").toString())}}}});
    return ok({{"RESULT", 1}});
}

// The notice's web page ("platform/toPlatform" with "id"): a small HTML page, empty body text for an
// unknown id.
QString platformNoticePage(const QVariantMap& params) {
    Store& store = Store::instance();
    Store::Lock lock(store);
    const QString id = param(params, "id");
    QString title = "公告", body = "该公告不存在", time;
    // The loop does not stop at a match, so the last notice with the id wins. An unknown id keeps
    // the title "公告", the text "该公告不存在" and an empty time.
    for (const QJsonObject& n : store.notices)
        if (n.value("ID").toString() == id) {
            title = n.value("TITLE").toString();
            body = n.value("CONTENT").toString();
            time = n.value("CREATE_TIME").toString();
        }
    // All three texts are HTML-escaped before they go in, so notice text cannot add markup. The
    // title fills %1 twice, as both page title and heading.
    return QString(
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
               "content=\"width=device-width\"><title>%1</title></head><body style=\"font-family:sans-serif;"
               "padding:12px\"><h3>%1</h3><p style=\"color:#888\">%2</p><p>%3</p></body></html>")
        .arg(title.toHtmlEscaped(), time.toHtmlEscaped(), body.toHtmlEscaped());
}

namespace {

const Registration routes([] {
    Server::json("platform/getNoticeList", [](const Request& r) { return platformGetNoticeList(r.params); });
    Server::json("platform/getNoticeDetail",
                 [](const Request& r) { return platformGetNoticeDetail(r.params); });
    Server::page(
        "platform/toPlatform",
        [](const Request& r) {
            return RawResponse{200, platformNoticePage(r.params).toUtf8(), "text/html; charset=utf-8"};
        },
        true);
});

} // namespace
} // namespace sandbox
