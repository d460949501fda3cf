// Tessaly tests — the worker's position: from a test's source, from the "lat,lng" setting and from an NMEA
// log, reported to the delegate from the event loop.
#include "platform/map/LocationService.h"
#include "platform/foundation/Config.h"
#include "platform/map/FixedPositionSource.h"
#include "support/Wait.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using plat::LocationService;
using testsupport::waitUntil;

namespace {

// Counts the start, stop and heading callbacks and keeps every position and error in order, so a
// test can wait for a given count and then check what arrived.
class Listener : public plat::LocationServiceDelegate {
public:
    void willStartLocatingUser() override { ++starts; }
    void didStopLocatingUser() override { ++stops; }
    void didUpdateUserHeading(const plat::UserLocation&) override { ++headings; }
    void didUpdateUserLocation(const plat::UserLocation& location) override { positions.append(location); }
    void didFailToLocateUserWithError(const QString& error) override { errors.append(error); }
    int starts = 0, stops = 0, headings = 0;
    QList<plat::UserLocation> positions;
    QStringList errors;
};

class LocationServiceTest : public ::testing::Test {
protected:
    // The source factory and the config overrides outlive a single test, so both are cleared here;
    // otherwise one test's source or position setting would leak into the next.
    void TearDown() override {
        LocationService::setSourceFactoryForTesting({});
        config::clearOverrides();
    }
};

TEST_F(LocationServiceTest, ReportsComeFromTheEventLoopAndStopWithTheService) {
    QPointer<plat::FixedPositionSource> source;
    // The service hands in the parent for its source; the QPointer lets the test drive that source
    // later and turns null if the service deletes it.
    LocationService::setSourceFactoryForTesting([&](QObject* parent) {
        source = new plat::FixedPositionSource(QGeoCoordinate(), parent);
        return source.data();
    });
    Listener listener;
    LocationService service;
    service.setDelegate(&listener);
    service.startUserLocationService();
    EXPECT_EQ(listener.starts, 0); // not inside the call
    // The start report arrives only once the event loop runs, so the test spins until it does.
    ASSERT_TRUE(waitUntil([&] { return listener.starts == 1; }));
    EXPECT_TRUE(service.isRunning());
    // The source was made with an invalid coordinate, so a running service still has no location
    // until one is set.
    EXPECT_FALSE(service.userLocation().hasLocation());
    EXPECT_TRUE(listener.positions.isEmpty());

    source->setPosition(QGeoCoordinate(32.05, 118.79));
    ASSERT_TRUE(waitUntil([&] { return listener.positions.size() == 1; }));
    EXPECT_EQ(listener.positions.first().coordinate(), QGeoCoordinate(32.05, 118.79));
    EXPECT_EQ(service.userLocation().coordinate(), QGeoCoordinate(32.05, 118.79));
    EXPECT_EQ(listener.headings, 0);

    QGeoPositionInfo moving(QGeoCoordinate(32.06, 118.80), QDateTime::currentDateTime());
    moving.setAttribute(QGeoPositionInfo::Direction, 90);
    // Emitting the signal directly, with a Direction attribute, yields both a heading and a
    // position report, and the counts are checked at once, with no wait.
    Q_EMIT source->positionUpdated(moving);
    EXPECT_EQ(listener.headings, 1);
    EXPECT_EQ(listener.positions.size(), 2);

    service.stopUserLocationService();
    ASSERT_TRUE(waitUntil([&] { return listener.stops == 1; }));
    // After the stop report, a new position from the same source must not reach the listener;
    // spinning the loop gives any queued delivery its chance to show.
    source->setPosition(QGeoCoordinate(1, 1));
    testsupport::spin(20);
    EXPECT_EQ(listener.positions.size(), 2);
}

TEST_F(LocationServiceTest, ThePositionSettingIsReadAsLatLng) {
    struct Case {
        const char* text;
        bool valid;
        double lat, lng;
    } cases[] = {{"32.0603,118.7969", true, 32.0603, 118.7969},
                 {" -33.8688 , 151.2093 ", true, -33.8688, 151.2093},
                 {"118.7969,32.0603", false, 0, 0}, // latitude out of range: written the wrong way round
                 {"32.06", false, 0, 0},
                 {"north,east", false, 0, 0},
                 {"", false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The parser and the settings factory see the same text, so a source exists exactly when
        // the text parses.
        const QGeoCoordinate got = plat::FixedPositionSource::parse(c.text);
        EXPECT_EQ(got.isValid(), c.valid);
        if (c.valid) {
            EXPECT_EQ(got, QGeoCoordinate(c.lat, c.lng));
        }
        config::setOverride("location/position", c.text);
        // With no parent the test owns the source; null means the setting was rejected.
        std::unique_ptr<QGeoPositionInfoSource> source(LocationService::createSourceFromSettings(nullptr));
        EXPECT_EQ(source != nullptr, c.valid);
    }

    // With a valid setting and no test factory, the service builds its source from the setting.
    config::setOverride("location/position", "32.0603,118.7969");
    Listener listener;
    LocationService service;
    service.setDelegate(&listener);
    service.startUserLocationService();
    ASSERT_TRUE(waitUntil([&] { return !listener.positions.isEmpty(); }));
    EXPECT_EQ(listener.positions.first().coordinate(), QGeoCoordinate(32.0603, 118.7969));
}

TEST_F(LocationServiceTest, AnNmeaLogIsReplayed) {
    QTemporaryDir dir;
    const QString path = dir.filePath("drive.nmea");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 32°03.618' N 118°47.814' E = 32.0603, 118.7969.
    file.write("$GPRMC,081500.00,A,3203.618,N,11847.814,E,0.0,0.0,131226,,,A*5C\r\n"
               "$GPRMC,081501.00,A,3203.620,N,11847.816,E,0.0,0.0,131226,,,A*54\r\n");
    file.close();
    config::setOverride("location/nmea_file", path);
    Listener listener;
    LocationService service;
    service.setDelegate(&listener);
    service.startUserLocationService();
    // Replaying a log takes longer than a fixed source, hence the longer wait; the tolerance
    // allows for minutes given to three decimals.
    ASSERT_TRUE(waitUntil([&] { return !listener.positions.isEmpty(); }, testsupport::machineTime(5000)));
    EXPECT_NEAR(listener.positions.first().coordinate().latitude(), 32.0603, 1e-4);
    EXPECT_NEAR(listener.positions.first().coordinate().longitude(), 118.7969, 1e-4);

    // A log path that does not exist gives no source rather than one that never reports.
    config::setOverride("location/nmea_file", dir.filePath("missing.nmea"));
    std::unique_ptr<QGeoPositionInfoSource> none(LocationService::createSourceFromSettings(nullptr));
    EXPECT_EQ(none, nullptr);
}

} // namespace
