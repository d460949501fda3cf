// Tessaly tests — the sandbox places every seeded order inside its county, the same way on every load, and
// the hall's answer carries the position.
#include "core/net/QXNetAPIManager.h"
#include "support/SandboxProcess.h"
#include "support/Wait.h"

#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

using testsupport::SandboxProcess;
using testsupport::waitUntil;

namespace {

// Fails the current test without stopping it unless the admin call answers 200. The body is parsed
// as a JSON object, so a body that is not an object gives an empty one, and later lookups read as
// empty strings and zeros.
QJsonObject adminGet(QNetworkAccessManager&, const SandboxProcess& sandbox, const QString& what) {
    QByteArray body;
    EXPECT_EQ(sandbox.admin("GET", what, &body), 200) << what.toStdString();
    return QJsonDocument::fromJson(body).object();
}

TEST(SandboxPositions, EverySeededOrderLiesInsideItsCountyTheSameOnEveryLoad) {
    QFile file(TESSALY_SOURCE_DIR "/sandbox/data/seed.json");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject seed = QJsonDocument::fromJson(file.readAll()).object();
    // Maps each county ID to its four-number box. The checks below read indexes 0 and 2 as the
    // inclusive longitude bounds and indexes 1 and 3 as the inclusive latitude bounds.
    QHash<QString, QJsonArray> boxes;
    for (const QJsonValue& v : seed.value("counties").toArray())
        boxes.insert(v.toObject().value("ID").toString(), v.toObject().value("BOX").toArray());

    SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    QNetworkAccessManager network;
    QHash<QString, QPair<double, double>> first;
    QSet<QPair<double, double>> distinct;
    // Makes two passes over the same seeded orders, with a reset after each. The first pass
    // records every position, and the second must reproduce each one exactly, so a position that
    // is drawn afresh on a load fails.
    for (int load = 0; load < 2; ++load) {
        for (const QJsonValue& v : seed.value("orders").toArray()) {
            const QString id = v.toObject().value("ID").toString();
            SCOPED_TRACE(id.toStdString());
            const QJsonObject order = adminGet(network, sandbox, "order?orderId=" + id);
            // An order whose county has no box gets an empty array here, and the size check stops
            // this order's run.
            const QJsonArray box = boxes.value(order.value("COUNTY_ID").toString());
            ASSERT_EQ(box.size(), 4) << "county without a box";
            const double lng = order.value("ADDRESS_LNG").toDouble(),
                         lat = order.value("ADDRESS_LAT").toDouble();
            EXPECT_GE(lng, box.at(0).toDouble());
            EXPECT_LE(lng, box.at(2).toDouble());
            EXPECT_GE(lat, box.at(1).toDouble());
            EXPECT_LE(lat, box.at(3).toDouble());
            if (load == 0) {
                first.insert(id, {lat, lng});
                distinct.insert({lat, lng});
            } else {
                // Compares with exact double equality, so even a rounding difference between loads
                // fails.
                EXPECT_EQ(first.value(id), qMakePair(lat, lng));
            }
        }
        adminGet(network, sandbox, "reset");
    }
    // Spread out: no two seeded orders on the same spot.
    EXPECT_EQ(distinct.size(), first.size());

    // The hall's answer carries them.
    bool done = false;
    QList<Order> orders;
    QXNetAPIManager::sharedManager().request_CommonOrderList(
        "1001", 1, 20, QXNetAPIManager::kAnyState, QXNetAPIManager::kAnyType, QXNetAPIManager::kAnyCounty,
        [&](const QList<Order>& list, const QXNetAPIManager::Error&) {
            orders = list;
            done = true;
        });
    ASSERT_TRUE(waitUntil([&] { return done; }, testsupport::machineTime(10000)));
    ASSERT_FALSE(orders.isEmpty());
    // An order in the list that the seed does not name is compared with the default (0, 0) pair
    // that first returns.
    for (const Order& o : orders) {
        EXPECT_EQ(o.addressLat, first.value(o.idStr).first) << o.idStr.toStdString();
        EXPECT_EQ(o.addressLng, first.value(o.idStr).second) << o.idStr.toStdString();
    }
}

} // namespace
