// Tessaly tests — pages for the scripted server that web view tests load: a page that never comes and a
// page that goes on by itself.
#pragma once

#include "support/ScriptedServer.h"

#include <QByteArray>
#include <QString>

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

} // namespace testsupport
