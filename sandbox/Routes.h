// Tessaly worker client — helpers the sandbox's operation files share.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>

namespace sandbox {

// A worker of skill `skill` may grab an order of `orderType`: the same number, and "2" (delivery with
// installation) also covers plain delivery (0) and installation (1).
bool skillAllowsOrder(const QString& skill, int orderType);

// One file part of a multipart upload.
struct UploadedFile {
    QString name;     // the form field name
    QString filename; // as sent
    QByteArray bytes;
};

// "center/finshOrder": the fields and the photo parts of the completion upload.
QJsonObject centerFinishOrder(const QVariantMap& fields, const QList<UploadedFile>& files);

} // namespace sandbox
