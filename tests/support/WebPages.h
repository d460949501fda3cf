// Tessaly tests — pages for the scripted server that web view tests load: a page that never comes, a
// page that goes on by itself, a server's error page, an address that refuses connections; and what a web
// view shows.
#pragma once

#include "support/ScriptedServer.h"

#include <QByteArray>
#include <QColor>
#include <QHostAddress>
#include <QImage>
#include <QString>
#include <QTcpServer>
#include <QWidget>
#include <algorithm>

namespace testsupport {

inline ScriptedAnswer html(const QByteArray& body) {
    return ScriptedAnswer::text("<html><body>" + body + "</body></html>", "text/html; charset=utf-8");
}

// Headers, then nothing: a page that never comes.
inline ScriptedAnswer stalledPage() {
    ScriptedAnswer a = html("<p>never</p>");
    a.fault = ScriptedAnswer::Fault::Stall;
    return a;
}

// A page that, `afterMs` after it loaded, goes on to `target` by itself in the given way ("link", "form",
// else a script).
inline QByteArray leavesBy(const QString& way, const QString& target, int afterMs = 100) {
    const QByteArray t = target.toUtf8();
    const QByteArray after = QByteArray::number(afterMs);
    if (way == "link")
        return "<a id='go' href='" + t +
               "'>go</a>"
               "<script>setTimeout(function(){document.getElementById('go').click();}," + after + ");</script>";
    if (way == "form")
        return "<form id='go' method='post' action='" + t +
               "'><input name='q' value='1'></form>"
               "<script>setTimeout(function(){document.getElementById('go').submit();}," + after + ");</script>";
    return "<script>setTimeout(function(){location.href='" + t + "';}," + after + ");</script>";
}

// A server's answer with the status 500 and a page of its own, blue all over.
inline ScriptedAnswer serverErrorPage() {
    return ScriptedAnswer::text("<html><body style='background:#2040c0'><h1>Internal Server Error</h1></body></html>",
                                "text/html; charset=utf-8", 500);
}

// The base address of a local port that nothing listens on: connections to it are refused.
inline QString refusingBaseUrl() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QString("http://127.0.0.1:%1/").arg(port);
}

// The colour in the middle of what the view shows (its own pixels, without what the window lays over it).
inline QColor shownColour(QWidget* view) {
    const QImage shot = view->grab().toImage();
    return shot.isNull() ? QColor() : QColor(shot.pixel(shot.width() / 2, shot.height() / 2));
}

// True when the view shows nothing: all its pixels one light grey or white (no text, no colour).
inline bool showsBlank(QWidget* view) {
    const QImage shot = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shot.isNull())
        return false;
    for (int y = 0; y < shot.height(); y += 3) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 3) {
            const int lo = std::min({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
            const int hi = std::max({qRed(line[x]), qGreen(line[x]), qBlue(line[x])});
            if (lo < 200 || hi - lo > 16)
                return false;
        }
    }
    return true;
}

} // namespace testsupport
