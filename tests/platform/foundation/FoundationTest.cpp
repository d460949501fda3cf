// Tessaly tests — user defaults, notifications, timers, the open-URL registry, permissions, dates.
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Permissions.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/foundation/UserDefaults.h"
#include "support/Wait.h"

namespace {

TEST(UserDefaultsTest, KeepsValuesInAFileOnlyItsOwnerCanRead) {
    auto& defaults = plat::UserDefaults::standard();
    // The store is process-wide and kept in a file, so the test starts it empty.
    defaults.clearAll();
    // An unset string reads as null, and an unset bool reads as false.
    EXPECT_TRUE(defaults.stringValue("username").isNull());
    EXPECT_FALSE(defaults.boolValue("kFirstUse"));
    defaults.setValue("username", "13800138000");
    defaults.setValue("kFirstUse", true);
    EXPECT_EQ(defaults.stringValue("username"), "13800138000");
    EXPECT_TRUE(defaults.boolValue("kFirstUse"));
    const auto perms = QFile::permissions(defaults.filePath());
    // No group or other read or write bit is set on the file.
    EXPECT_EQ(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                       QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    defaults.remove("username");
    EXPECT_FALSE(defaults.contains("username"));
}

TEST(NotificationCenterTest, DeliversByNameAndForgetsObserversThatAreGone) {
    auto& center = plat::NotificationCenter::defaultCenter();
    auto* observer = new QObject;
    QStringList got;
    // One observer is registered for two names, so removing it by one name can be told apart from
    // removing the whole object.
    center.addObserver(observer, "kNotifyCityDidChange", [&](const plat::Notification& n) {
        got << n.name + ":" + n.userInfo.value("city").toString();
    });
    center.addObserver(observer, "KUSERINFORMATIONUPDATE",
                       [&](const plat::Notification& n) { got << n.name; });
    // The second argument stays empty; userInfo carries the city.
    center.post("kNotifyCityDidChange", {}, {{"city", "成都"}});
    // A name with no observer reaches nobody.
    center.post("unrelated");
    EXPECT_EQ(got, QStringList({"kNotifyCityDidChange:成都"}));
    center.removeObserver(observer, "kNotifyCityDidChange");
    center.post("kNotifyCityDidChange");
    EXPECT_EQ(got.size(), 1);
    // Deleting the observer drops its remaining registration without a call to removeObserver.
    delete observer;
    center.post("KUSERINFORMATIONUPDATE");
    EXPECT_EQ(got.size(), 1);
    EXPECT_EQ(center.observerCount("KUSERINFORMATIONUPDATE"), 0);
}

TEST(TimerTest, RepeatsAndStopsWithItsOwner) {
    auto* owner = new QObject;
    int fired = 0;
    // A QPointer, because the timer is deleted along with its owner.
    QPointer<plat::Timer> timer = plat::Timer::scheduled(owner, 0.02, true, [&](plat::Timer*) { ++fired; });
    EXPECT_TRUE(testsupport::waitUntil([&] { return fired >= 3; }, testsupport::machineTime(2000)));
    delete owner;
    EXPECT_TRUE(timer.isNull());
    const int before = fired;
    testsupport::spin(60);
    // No fire comes after the owner is gone.
    EXPECT_EQ(fired, before);
}

TEST(TimerTest, PauseThenResumeAfterMovesTheNextFireOnly) {
    QObject owner;
    QElapsedTimer clock;
    QList<qint64> at;
    plat::Timer* timer =
        plat::Timer::scheduled(&owner, 0.05, true, [&](plat::Timer*) { at << clock.elapsed(); });
    clock.start();
    // Paused right after scheduling, before the first 50 ms fire.
    timer->pause();
    testsupport::spin(120);
    EXPECT_TRUE(at.isEmpty()) << "paused timers do not fire";
    clock.restart();
    // The first fire waits 150 ms from here, then the 50 ms interval returns. That is why at[0]
    // must be at least 140 and the next gap between 40 and 140, with 10 ms of slack on each bound.
    timer->resumeAfter(0.15);
    EXPECT_TRUE(testsupport::waitUntil([&] { return at.size() >= 2; }, testsupport::machineTime(2000)));
    EXPECT_GE(at[0], 140);
    EXPECT_GE(at[1] - at[0], 40) << "then the normal interval again";
    EXPECT_LT(at[1] - at[0], 140);

    // An invalidated timer ignores pause and resume.
    timer->invalidate();
    // Resume on an invalidated timer must not bring it back.
    timer->resume();
    const int count = int(at.size());
    testsupport::spin(80);
    EXPECT_EQ(at.size(), count);
}

TEST(TimerTest, OneShotFiresOnceAndAfterSkipsAGoneOwner) {
    QObject owner;
    int fired = 0;
    // Not repeating and due in 10 ms. A repeating timer would fire several times within the 60 ms
    // spin.
    plat::Timer::scheduled(&owner, 0.01, false, [&](plat::Timer*) { ++fired; });
    auto* gone = new QObject;
    bool ran = false;
    // The call is skipped because its owner is deleted before the 10 ms run out.
    plat::after(gone, 0.01, [&] { ran = true; });
    delete gone;
    testsupport::spin(60);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(ran);
}

TEST(UrlOpenerTest, OpensOnlyWhatIsRegistered) {
    // The registry is process-wide, so it is reset at both ends of the test.
    plat::UrlOpener::resetForTests();
    // The settings URL opens with no registration.
    EXPECT_TRUE(plat::UrlOpener::canOpenUrl(plat::UrlOpener::settingsUrl()));
    EXPECT_FALSE(plat::UrlOpener::canOpenUrl(QUrl("weixin://")));
    EXPECT_FALSE(plat::UrlOpener::openUrl(QUrl("weixin://")));
    QUrl handled;
    plat::UrlOpener::registerScheme("weixin", [&](const QUrl& u) { handled = u; });
    EXPECT_TRUE(plat::UrlOpener::openUrl(QUrl("weixin://app")));
    EXPECT_EQ(handled, QUrl("weixin://app"));
    // An https URL opens without registration. opened() then holds both successful opens.
    EXPECT_TRUE(plat::UrlOpener::openUrl(QUrl("https://example.com/app")));
    EXPECT_EQ(plat::UrlOpener::opened().size(), 2);
    plat::UrlOpener::resetForTests();
}

TEST(PermissionsTest, StatesAreSettableAndReset) {
    plat::Permissions::setCameraStatus(plat::AuthorizationStatus::Denied);
    plat::Permissions::setCameraAvailable(false);
    EXPECT_EQ(plat::Permissions::cameraStatus(), plat::AuthorizationStatus::Denied);
    EXPECT_FALSE(plat::Permissions::cameraAvailable());
    plat::Permissions::reset();
    EXPECT_EQ(plat::Permissions::cameraStatus(), plat::AuthorizationStatus::NotDetermined);
    EXPECT_TRUE(plat::Permissions::cameraAvailable());
}

TEST(ClockTest, FixedMomentAndShanghaiFormats) {
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    plat::Clock::setFixed(moment);
    EXPECT_EQ(plat::Clock::nowSecs(), 1700000000);
    // The expected text is eight hours after the UTC moment, so formatDate renders Shanghai time.
    // parseDate reads the text back to the same seconds.
    EXPECT_EQ(plat::formatDate(plat::Clock::now(), "yyyy-MM-dd HH:mm:ss"), "2023-11-15 06:13:20");
    EXPECT_EQ(plat::parseDate("2023-11-15 06:13:20", "yyyy-MM-dd HH:mm:ss").toSecsSinceEpoch(), 1700000000);
    // An empty moment unfixes the clock, so real time returns.
    plat::Clock::setFixed({});
    EXPECT_NE(plat::Clock::nowSecs(), 1700000000);
}

} // namespace
