// Tessaly worker client — renders the guide, login, home, "我的", the worker's orders, money records,
// feedback, settings, help, order hall, order detail and map screens to PNG files.
#include "account/UserLoginViewController.h"
#include "app/FirstLaunchViewController.h"
#include "core/model/QXUser.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/HomeTaskViewController.h"
#include "orders/MyTaskContainerViewController.h"
#include "orders/MyTaskFilterViewController.h"
#include "orders/TaskDetailViewController.h"
#include "orders/TaskMapViewController.h"
#include "platform/map/AnnotationView.h"
#include "platform/map/BubbleView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/Window.h"
#include "platform/widgets/ScrollView.h"
#include "settings/HomeLessionViewController.h"
#include "settings/MyFeedBackViewController.h"
#include "settings/MyMoneyRecordViewController.h"
#include "settings/MySettingViewController.h"
#include "settings/QXShareView.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineF>
#include <QThread>
#include <cstdio>
#include <functional>

namespace {

// Polls the condition while pumping the Qt event loop for up to 20 ms per pass, with a 5 ms sleep
// between passes. Returns true as soon as it holds, and once the deadline passes it checks one
// last time so a late success still counts.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return condition();
        // Pumping events here is what lets timers, network replies and UI updates run while the
        // tool waits, since main never enters app.exec().
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

// The condition is never true, so this just keeps the event loop running for the full ms before a
// shot is taken.
void settle(int ms) {
    waitUntil([] { return false; }, ms);
}

// Walks the chain of presented controllers from root and returns the first navigation controller
// whose bottom controller is a login screen, or null when none is presented.
UserLoginViewController* presentedLogin(plat::ViewController* root) {
    for (plat::ViewController* p = root->presentedViewController(); p; p = p->presentedViewController())
        if (auto* nav = qobject_cast<plat::NavigationController*>(p))
            if (!nav->viewControllers().isEmpty())
                if (auto* login = qobject_cast<UserLoginViewController*>(nav->viewControllers().first()))
                    return login;
    return nullptr;
}

// The file is named after the screen, so "home" becomes <out>/home.png. It prints a wrote or
// FAILED line either way, and callers add !result to the failure count.
bool shoot(const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name + ".png");
    const bool ok = plat::renderKeyWindowToPng(path);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

// Fatal steps (guide already seen, no login, failed login, empty hall) return 1 at once. Failed
// shots and a missing map only add to failures, so the rest still render.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tessaly");
    QApplication::setApplicationVersion(TESSALY_VERSION);
    QCommandLineParser parser;
    parser.setApplicationDescription("Renders screenshots of the Tessaly worker client.");
    parser.addHelpOption();
    parser.addOption({"out", "Folder for the PNG files.", "dir", "docs/screenshots"});
    parser.addOption({"account", "Account to log in with.", "name", "demo"});
    parser.addOption({"password", "Password to log in with.", "text", "123456"});
    parser.addOption({"screen", "Screen size in points.", "WxH", "375x667"});
    parser.process(app);
    // Runs after parser.process, which handles --help itself before any window is built.
    plat::Application::setup(QApplication::arguments());
    QDir dir(parser.value("out"));
    // mkpath(".") creates the output folder and any missing parents.
    if (!dir.mkpath(".")) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(dir.path()));
        return 1;
    }

    AppDelegate delegate;
    delegate.didFinishLaunchingWithOptions();
    plat::Application::instance()->setActive(true);
    auto* first = qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
    // The guide must still be showing after launch. If didPresent reports it was already seen, the
    // guide shots cannot be taken, so the run stops.
    settle(300);
    int failures = 0;
    if (first->didPresent()) {
        std::fprintf(stderr, "the guide was seen already: run with fresh settings\n");
        return 1;
    }
    failures += !shoot(dir, "guide");
    if (auto* scroll = first->view()->findChild<plat::ScrollView*>("guideScrollView")) {
        // Scrolls straight to the last guide page. With 3 pages on a 375-point-wide scroll view
        // the offset would be 375 × 2 = 750. The deceleration callback is then called by hand so
        // the controller reacts as if the user had swiped there.
        scroll->setContentOffset(QPointF(scroll->width() * (FirstLaunchViewController::kGuidePages - 1), 0));
        first->scrollViewDidEndDecelerating(scroll);
        settle(100);
        failures += !shoot(dir, "guide-last");
    }

    // Leaving the guide is what presents the login screen. The wait below gives it up to 5 s to
    // appear in the presented chain.
    first->scrollViewDisapper();
    UserLoginViewController* login = nullptr;
    if (!waitUntil([&] { return (login = presentedLogin(first)) != nullptr; }, 5000)) {
        std::fprintf(stderr, "no login screen appeared\n");
        return 1;
    }
    login->uidField()->setText(parser.value("account"));
    login->pwdField()->setText(parser.value("password"));
    settle(300);
    failures += !shoot(dir, "login");

    login->loginAction();
    // A login counts as done only when the login screen is gone and the shared user has a uid.
    // Both conditions have to hold within 8 s.
    if (!waitUntil([&] { return presentedLogin(first) == nullptr && !QXUser::sharedUser().uid.isEmpty(); },
                   8000)) {
        std::fprintf(stderr, "the login did not go through: is the sandbox running?\n");
        return 1;
    }
    settle(2000); // the home page's answer and pictures
    failures += !shoot(dir, "home");

    // "分享到", as the home page's "邀请好友" opens it.
    auto* share = new QXShareView;
    share->showInWindow();
    settle(300);
    failures += !shoot(dir, "share");
    // The share view is hidden again before switching tabs so it does not cover the later shots.
    share->iHiddenShareView();
    settle(100);

    first->tabbarVc()->tapTab(2);
    settle(2000);
    failures += !shoot(dir, "my");

    // The worker's own orders, as the order shortcuts' row opens them.
    if (auto* myNav =
            qobject_cast<plat::NavigationController*>(first->tabbarVc()->selectedViewController())) {
        auto* orders = new MyTaskContainerViewController;
        orders->setHidesBottomBarWhenPushed(true);
        myNav->pushViewController(orders, false);
        // The wait results are ignored here and for money and detail. If data never arrives, the
        // shot is still taken, just of an empty list.
        waitUntil([&] { return orders->tab(0) && !orders->tab(0)->taskList().isEmpty(); }, 5000);
        settle(1500);
        failures += !shoot(dir, "orders");
        // Popping without animation returns to the tab's root at once, so each following push
        // starts from the same screen.
        myNav->popToRootViewController(false);

        auto* money = new MyMoneyRecordViewController;
        money->setHidesBottomBarWhenPushed(true);
        myNav->pushViewController(money, false);
        waitUntil([&] { return !money->recordList().isEmpty(); }, 5000);
        settle(1000);
        failures += !shoot(dir, "money");
        myNav->popToRootViewController(false);

        auto* feedback = new MyFeedBackViewController;
        feedback->setHidesBottomBarWhenPushed(true);
        myNav->pushViewController(feedback, false);
        settle(500);
        failures += !shoot(dir, "feedback");
        myNav->popToRootViewController(false);

        auto* settings = new MySettingViewController;
        settings->setHidesBottomBarWhenPushed(true);
        myNav->pushViewController(settings, false);
        settle(500);
        failures += !shoot(dir, "settings");
        myNav->popToRootViewController(false);
    }

    // Help, as the home page's "知识课堂" tile opens it.
    first->tabbarVc()->tapTab(0);
    // Tab 0 is selected first, so selectedViewController is expected to be the home tab's
    // navigation controller.
    if (auto* homeNav =
            qobject_cast<plat::NavigationController*>(first->tabbarVc()->selectedViewController())) {
        auto* help = new HomeLessionViewController;
        help->setHidesBottomBarWhenPushed(true);
        homeNav->pushViewController(help, false);
        settle(1500);
        failures += !shoot(dir, "help");
        homeNav->popToRootViewController(false);
    }

    first->tabbarVc()->tapTab(1);
    // Searches every tab rather than only the selected one, taking the first navigation stack
    // whose bottom controller is the order hall. value(0) gives null on an empty stack instead of
    // failing.
    auto* hall = [&]() -> HomeTaskViewController* {
        for (plat::ViewController* tab : first->tabbarVc()->viewControllers())
            if (auto* nav = qobject_cast<plat::NavigationController*>(tab))
                if (auto* h = qobject_cast<HomeTaskViewController*>(nav->viewControllers().value(0)))
                    return h;
        return nullptr;
    }();
    // If hall is null, the check short-circuits and skips the wait. The detail and map steps below
    // need a non-empty list, so the run stops here.
    if (!hall || !waitUntil([&] { return !hall->taskList().isEmpty(); }, 5000)) {
        std::fprintf(stderr, "the order hall stayed empty\n");
        return 1;
    }
    settle(1000);
    failures += !shoot(dir, "hall");

    auto* detail = new TaskDetailViewController;
    // Opens the detail for the first order in the hall's list, marked with the provisional state.
    detail->setOrderId(hall->taskList().first().idStr);
    detail->setOState(Order::kStateProvisional);
    detail->setHidesBottomBarWhenPushed(true);
    hall->navigationController()->pushViewController(detail);
    waitUntil([&] { return detail->order().has_value(); }, 5000);
    settle(1500);
    failures += !shoot(dir, "detail");

    // The order map from the hall's "地图", as it opens around the worker among the nearby orders, with the card
    // of the pin nearest the middle (its bubble tapped).
    hall->navigationController()->popToRootViewController(false);
    // The map is expected to be pushed onto the hall's stack. The cast below on topViewController
    // confirms that before the map is used.
    hall->mapViewAction();
    settle(500);
    if (auto* map = qobject_cast<TaskMapViewController*>(hall->navigationController()->topViewController())) {
        const QPointF middle = QRectF(map->mapView()->rect()).center();
        plat::AnnotationView* nearest = nullptr;
        // Keeps the pin whose centre is closest to the middle of the map view. Because the
        // comparison is strict, a tie keeps the earlier pin: two pins both 40 points away leave
        // the first one chosen.
        for (plat::AnnotationView* pin : map->mapView()->liveAnnotationViews())
            if (!nearest || QLineF(QRectF(pin->geometry()).center(), middle).length() <
                                QLineF(QRectF(nearest->geometry()).center(), middle).length())
                nearest = pin;
        if (nearest) {
            map->mapView()->selectAnnotation(nearest->annotation());
            // Emitting the bubble's tapped signal stands in for a user tap on the selected pin's
            // bubble.
            Q_EMIT map->mapView()->bubble()->tapped();
        }
        settle(1500);
        failures += !shoot(dir, "map");
    } else {
        std::fprintf(stderr, "the order map did not open\n");
        ++failures;
    }
    // The exit status is 0 only when every shot was written and the map opened.
    return failures == 0 ? 0 : 1;
}
