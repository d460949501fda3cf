// Tessaly worker client — toasts, the progress overlay and the network watch.
#include "core/util/Toast.h"

#include <QLoggingCategory>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/net/Reachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

Q_LOGGING_CATEGORY(lcToast, "tessaly.util.toast")

namespace {
constexpr double kToastSeconds = 1.0;
constexpr int kOverlayMargin = 10;
constexpr double kOverlayFontSize = 15;
constexpr char kShowingProperty[] = "hudShowing";
} // namespace

void showToast(const QString& text) {
    if (text.isEmpty())
        return;
    auto* toast = plat::ProgressOverlay::showOn(plat::Application::keyWindow(), plat::ProgressOverlay::Text);
    toast->setObjectName("toast");
    toast->setDetailsText(text);
    toast->setDetailsFont(plat::systemFont(kOverlayFontSize));
    toast->setMargin(kOverlayMargin);
    // Lower than the centre, so a toast never hides the buttons of an alert shown with it.
    toast->setVerticalOffset(plat::Application::keyWindow()->height() / 4);
    toast->setRemoveOnHide(true);
    toast->dismissAfter(kToastSeconds);
}

namespace {
int g_unattended = 0; // live UnattendedScopes
} // namespace

UnattendedScope::UnattendedScope() {
    ++g_unattended;
}

UnattendedScope::~UnattendedScope() {
    --g_unattended;
}

HUDShowing showHUD(const QString& text) {
    if (g_unattended > 0)
        return {};
    // One overlay per window serves request after request (shown, hidden, shown again); a second one
    // is made only while the first is up.
    auto* hud = plat::ProgressOverlay::showReusedOn(
        plat::Application::keyWindow(), plat::ProgressOverlay::Indeterminate, QStringLiteral("hud"));
    plat::setTag(hud, kHUDTag);
    // Put up by a screen's load: the screen can still be left, which abandons the load.
    hud->setLeavableScreen(plat::ViewController::loadingScreen());
    static const QFont font = plat::systemFont(kOverlayFontSize);
    hud->setLabelFont(font);
    hud->setMargin(kOverlayMargin);
    hud->setLabelText(text.isEmpty() ? QStringLiteral("正在获取数据...") : text);
    static quint64 lastSerial = 0;
    const quint64 serial = ++lastSerial;
    hud->setProperty(kShowingProperty, serial);
    return HUDShowing{hud, serial};
}

void hiddenHUD(const HUDShowing& showing) {
    plat::ProgressOverlay* hud = showing.overlay;
    if (hud && hud->isUp() && hud->property(kShowingProperty).toULongLong() == showing.serial)
        hud->dismiss(false);
}

void hiddenHUD() {
    const QObjectList children = plat::Application::keyWindow()->children(); // a copy: removal edits it
    for (QObject* child : children) {
        auto* overlay = qobject_cast<plat::ProgressOverlay*>(child);
        if (overlay && overlay->isUp() && plat::tag(overlay) == kHUDTag)
            overlay->dismiss(false); // a reusable one is hidden, any other removed
    }
}

void startMonitorNet() {
    plat::Reachability& reachability = plat::Reachability::shared();
    reachability.setStatusChangeBlock([](plat::Reachability::Status status) {
        qCInfo(lcToast) << "network status" << int(status);
        if (status == plat::Reachability::Status::Unknown ||
            status == plat::Reachability::Status::NotReachable)
            showToast(QStringLiteral("网络无法连接"));
    });
    reachability.startMonitoring();
}

bool isNetworkEnabled() {
    return plat::Reachability::shared().isReachable();
}
