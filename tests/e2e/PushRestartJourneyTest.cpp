// Tessaly tests — the sandbox restarts under a running client (same port, same state file): the client's
// push channel finds it again, and the next push is asked about like the ones before the restart.
#include "Journey.h"
#include "messages/PushManager.h"
#include "orders/TaskDetailViewController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using journey::admin;
using journey::openAlert;
using journey::tapAlertButton;
using testsupport::machineTime;
using testsupport::SandboxProcess;
using testsupport::waitUntil;

// The sandbox holds this device's token, bound to a connected push client.
bool deviceConnected(const SandboxProcess& sandbox, const QString& token) {
    for (const QJsonValue& c : admin(sandbox, "GET", "push").value("clients").toArray())
        if (c["deviceToken"].toString() == token && c["connected"].toBool())
            return true;
    return false;
}

class PushRestartJourney : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        PushManager::shareInstance().reset();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        for (plat::AlertView* alert : plat::AlertView::openAlerts())
            alert->dismiss();
        delegate.reset();
        PushManager::shareInstance().reset();
        sandbox.reset();
        frameprobes::freshRun();
    }
    QStringList stateArgs() const { return {"--state", dir.filePath("sandbox-state.json")}; }

    QTemporaryDir dir;
    std::unique_ptr<SandboxProcess> sandbox;
    std::unique_ptr<AppDelegate> delegate;
};

TEST_F(PushRestartJourney, APushAfterTheSandboxRestartedIsAskedAbout) {
    sandbox = std::make_unique<SandboxProcess>(stateArgs());
    ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
    FirstLaunchViewController* first = journey::startAndLogIn(delegate, "demo", "123456");
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, machineTime(10000)));
    const QString token = PushManager::shareInstance().deviceToken();
    ASSERT_FALSE(token.isEmpty());
    ASSERT_TRUE(waitUntil([&] { return deviceConnected(*sandbox, token); }, machineTime(8000)));

    // A push before the restart, asked about and put aside.
    const QJsonObject before = admin(*sandbox, "POST", "push?kind=order&id=2002");
    ASSERT_EQ(before.value("code").toInt(), 0) << QJsonDocument(before).toJson().constData();
    ASSERT_TRUE(waitUntil([] { return openAlert() != nullptr; }, machineTime(5000)));
    EXPECT_EQ(openAlert()->message(), "有新的订单,是否查看");
    tapAlertButton(openAlert(), "取消");
    ASSERT_TRUE(waitUntil([] { return openAlert() == nullptr; }));

    // The sandbox stops and starts again on its port with its state file; the client keeps running.
    const int port = sandbox->port();
    sandbox.reset();
    sandbox = std::make_unique<SandboxProcess>(stateArgs() + QStringList{"--port", QString::number(port)});
    ASSERT_TRUE(sandbox->isRunning()) << sandbox->log().constData();
    ASSERT_EQ(sandbox->port(), port);
    // The channel registers again and binds its token to the new run's client: at its next try, which the
    // service answers 404, without waiting out the pause grown while the sandbox was away.
    ASSERT_TRUE(waitUntil([&] { return deviceConnected(*sandbox, token); }, machineTime(10000)));

    const QJsonObject after = admin(*sandbox, "POST", "push?kind=order&id=2002");
    ASSERT_EQ(after.value("code").toInt(), 0) << QJsonDocument(after).toJson().constData();
    ASSERT_TRUE(waitUntil([] { return openAlert() != nullptr; }, machineTime(5000)))
        << "the push reached the worker";
    EXPECT_EQ(openAlert()->title(), "通知");
    EXPECT_EQ(openAlert()->message(), "有新的订单,是否查看");
    tapAlertButton(openAlert(), "查看");
    EXPECT_EQ(first->tabbarVc()->selectedIndex(), 1);
    auto* nav = qobject_cast<plat::NavigationController*>(first->tabbarVc()->viewControllers().value(1));
    ASSERT_NE(nav, nullptr);
    auto* detail = qobject_cast<TaskDetailViewController*>(nav->viewControllers().last());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->orderId(), "2002");
}

} // namespace
