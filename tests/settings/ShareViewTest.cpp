// Tessaly tests — "分享到": the four buttons with their apps installed or missing, QQ's answers, the ways the
// panel closes, its layout, and the home page's "邀请好友" tile opening it.
#include "settings/QXShareView.h"

#include "app/FrameProbes.h"
#include "orders/HomeCell.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Tags.h"
#include "platform/sdk/SdkJournal.h"
#include "platform/sdk/ShareKits.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarController.h"
#include "platform/widgets/Gestures.h"
#include "platform/widgets/GridView.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

#include <QJsonArray>
#include <QPointer>
#include <functional>
#include <gtest/gtest.h>

using testsupport::waitUntil;

namespace {

// Config keys that each case overrides to say WeChat, QQ or Weibo is installed or missing. The
// tests set them to "true", "false", "1" and "yes", so the panel must accept more than one
// spelling of installed.
const QString kWeChatInstalled = QStringLiteral("share/wechat_installed");
const QString kQQInstalled = QStringLiteral("share/qq_installed");
const QString kWeiboInstalled = QStringLiteral("share/weibo_installed");

// Looked up on every call rather than cached, because LaysItsGridOutOverTheScreen resets the key
// window for each screen size and an old pointer would then point at the wrong window.
plat::Window* window() {
    return plat::Application::keyWindow();
}

// A finger's tap on `widget`'s centre: whatever lies on top at that point of the window gets it.
void tapOn(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    // The centre is mapped into window coordinates because tap delivers the touch to whatever
    // widget is topmost there. A covered widget therefore does not get the tap.
    widgetstest::tap(window(), widget->mapTo(window(), widget->rect().center()));
}

// Only journal entries whose call name starts with "send" are kept, so kit registration and
// isAppInstalled queries are left out. Tests clear the journal before each case so the count
// covers one panel only.
QList<plat::sdk::SdkCall> sends() {
    QList<plat::sdk::SdkCall> out;
    for (const plat::sdk::SdkCall& call : plat::sdk::Journal::calls())
        if (call.call.startsWith("send"))
            out << call;
    return out;
}

void clearToasts() {
    // Dismissed without animation (false), then the event loop is spun once so the overlays are
    // gone before the next case checks that overlaysOn is empty.
    for (plat::ProgressOverlay* o : plat::ProgressOverlay::overlaysOn(window()))
        o->dismiss(false);
    testsupport::spin(0);
}

void closeAlerts() {
    // Run in TearDown so that an alert left open by a failed case cannot show up in the next
    // test's openAlerts().
    for (plat::AlertView* alert : plat::AlertView::openAlerts())
        alert->dismiss();
    testsupport::spin(0);
}

class SharePanel : public ::testing::Test {
protected:
    void SetUp() override {
        // The state is reset, then the three kits are registered the way start-up does it so the
        // panel's sends reach them. A bare root view controller leaves the window empty for the
        // panel to cover.
        frameprobes::freshRun();
        // The kits as the start-up registers them.
        plat::WeChatApi::registerApp(config::value("sdk/wechat_app_id"));
        plat::WeiboSdk::registerApp(config::value("sdk/weibo_app_key"));
        plat::TencentOAuth oauth(config::value("sdk/qq_app_id"), nullptr);
        window()->setRootViewController(new plat::ViewController);
        window()->makeKeyAndVisible();
    }
    void TearDown() override {
        // Alerts are closed before the reset, and overrides are cleared last, so the next test
        // starts from the default settings.
        closeAlerts();
        frameprobes::freshRun();
        config::clearOverrides();
    }

    // A panel as the screens open it.
    QXShareView* open() {
        auto* panel = new QXShareView;
        panel->showInWindow();
        // A QPointer becomes null once the panel object is deleted, and closed() relies on that.
        shown = panel;
        return panel;
    }
    bool closed() {
        // Waits for the panel to be destroyed, not merely hidden, so every closing path is checked
        // to delete it.
        return waitUntil([&] { return shown.isNull(); });
    }

    QPointer<QXShareView> shown;
};

TEST_F(SharePanel, EachButtonSharesOrSaysTheAppIsMissing) {
    // Tags 70000–70003 are the four buttons in grid order. An empty kit means nothing is sent,
    // which holds for missing apps and also for Weibo when it is installed. The scene is checked
    // only for WeChat: 0 for 70000 and 1 for 70001.
    struct Case {
        int tag;
        QString setting;
        bool installed;
        QString toast; // shown when the app is missing
        QString kit;   // the kit handed the link; empty: none
        int scene;     // WeChat's scene
    };
    // The default is read because this test never overrides share/page_url, so the panel's link
    // must equal it.
    const QString page = config::defaultValue("share/page_url");
    const Case cases[] = {
        {70000, kWeChatInstalled, false, "您的手机未安装微信", {}, 0},
        {70001, kWeChatInstalled, false, "您的手机未安装微信", {}, 0},
        {70002, kQQInstalled, false, "您的手机未安装QQ", {}, 0},
        {70003, kWeiboInstalled, false, "您的手机未安装微博应用", {}, 0},
        {70000, kWeChatInstalled, true, {}, "wechat", 0},
        {70001, kWeChatInstalled, true, {}, "wechat", 1},
        {70002, kQQInstalled, true, {}, "qq", 0},
        {70003, kWeiboInstalled, true, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 installed=%2").arg(c.tag).arg(c.installed).toStdString());
        // The override lasts for this case only; clearOverrides at the end of the loop restores
        // the defaults for the next row.
        config::setOverride(c.setting, c.installed ? "true" : "false");
        plat::sdk::Journal::clear();
        QXShareView* panel = open();
        // The content stays empty until a button is tapped, so a fresh panel per case also checks
        // that it is filled lazily.
        EXPECT_TRUE(panel->shareContent().isEmpty()) << "filled on the first tap only";
        tapOn(panel->shareButton(c.tag));
        // Every button closes the panel, whether it then shares or shows a toast.
        ASSERT_TRUE(closed());
        for (QWidget* overlay : window()->overlays())
            EXPECT_EQ(qobject_cast<QXShareView*>(overlay), nullptr);

        if (!c.toast.isEmpty())
            EXPECT_TRUE(frameprobes::toastShown(c.toast));
        else
            EXPECT_TRUE(plat::ProgressOverlay::overlaysOn(window()).isEmpty()) << "no toast";
        EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());

        // Exactly one sendReq reaches the chosen kit, titled "Tessaly上线啦" with an empty
        // description. WeChat gets pageUrl, scene and a thumbnail; QQ gets url and previewImageUrl
        // instead.
        const auto handed = sends();
        if (c.kit.isEmpty()) {
            EXPECT_TRUE(handed.isEmpty());
        } else {
            ASSERT_EQ(handed.size(), 1);
            EXPECT_EQ(handed[0].name(), c.kit + ".sendReq");
            const QVariantMap a = handed[0].args;
            EXPECT_EQ(a.value("title").toString(), "Tessaly上线啦");
            EXPECT_EQ(a.value("description").toString(), "");
            if (c.kit == "wechat") {
                EXPECT_EQ(a.value("pageUrl").toString(), page);
                EXPECT_EQ(a.value("scene").toInt(), c.scene);
                EXPECT_FALSE(a.value("textOnly").toBool());
                EXPECT_GT(a.value("thumbnailBytes").toInt(), 0) << "the application's icon";
            } else {
                EXPECT_EQ(a.value("url").toString(), page);
                const QUrl preview(a.value("previewImageUrl").toString());
                EXPECT_EQ(preview, QUrl(config::defaultValue("share/qq_preview_image_url")));
                // Besides matching the configured default, the preview must be an absolute address
                // with a host.
                EXPECT_TRUE(preview.isValid() && !preview.isRelative() && !preview.host().isEmpty());
            }
        }
        // Toasts from a missing-app row are removed here, or the "no toast" check of a later
        // installed row would see them.
        clearToasts();
        config::clearOverrides();
    }
}

TEST_F(SharePanel, SharedAddressesFollowTheSettings) {
    // "1" and "yes" must both count as installed.
    config::setOverride(kWeChatInstalled, "1");
    config::setOverride(kQQInstalled, "yes");
    // The overridden page address must reach WeChat's pageUrl and QQ's url, and the overridden
    // image must reach QQ's previewImageUrl.
    config::setOverride("share/page_url", "https://invite.tessaly.example/w/1001");
    config::setOverride("share/qq_preview_image_url", "https://cdn.tessaly.example/logo-512.png");
    tapOn(open()->shareButton(QXShareView::kWeChatSessionTag));
    ASSERT_TRUE(closed());
    tapOn(open()->shareButton(QXShareView::kQQTag));
    ASSERT_TRUE(closed());
    // The journal is not cleared between the two panels, so handed[0] is the WeChat send and
    // handed[1] the QQ one.
    const auto handed = sends();
    ASSERT_EQ(handed.size(), 2);
    EXPECT_EQ(handed[0].args.value("pageUrl").toString(), "https://invite.tessaly.example/w/1001");
    EXPECT_EQ(handed[1].args.value("url").toString(), "https://invite.tessaly.example/w/1001");
    EXPECT_EQ(handed[1].args.value("previewImageUrl").toString(), "https://cdn.tessaly.example/logo-512.png");

    // A link whose picture is already a web address keeps it for QQ.
    QXShareView* panel = open();
    // The defaults with "img" replaced by an absolute address. QQ must then use this picture
    // instead of the configured preview.
    QVariantMap content = QXShareView::defaultShareContent();
    content.insert("img", "https://cdn.tessaly.example/own.png");
    panel->setShareContent(content);
    tapOn(panel->shareButton(QXShareView::kQQTag));
    ASSERT_TRUE(closed());
    EXPECT_EQ(sends().last().args.value("previewImageUrl").toString(), "https://cdn.tessaly.example/own.png");
}

TEST_F(SharePanel, QQAnswersShowTheirAlert) {
    struct Case {
        int code;
        QString message; // empty: no alert
    };
    // Codes -1 and 1–6 each give one alert, with 3, 4 and 5 sharing "发送参数错误". Codes 0 and 9 give
    // none.
    const Case cases[] = {
        {-1, "发送失败"},
        {1, "未安装手Q"},
        {2, "API接口不支持"},
        {3, "发送参数错误"},
        {4, "发送参数错误"},
        {5, "发送参数错误"},
        {6, "App未注册"},
        {0, {}},
        {9, {}},
    };
    config::setOverride(kQQInstalled, "true");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The kit's send result is set per case, so for example code 6 must produce an alert whose
        // message is "App未注册".
        config::setOverride(plat::QQApi::sendResultKey(), QString::number(c.code));
        tapOn(open()->shareButton(QXShareView::kQQTag));
        // The panel closes before the alert is checked, so the alert stands on its own.
        ASSERT_TRUE(closed());
        const auto alerts = plat::AlertView::openAlerts();
        if (c.message.isEmpty()) {
            EXPECT_TRUE(alerts.isEmpty());
        } else {
            ASSERT_EQ(alerts.size(), 1);
            EXPECT_EQ(alerts[0]->title(), "Error");
            EXPECT_EQ(alerts[0]->message(), c.message);
            ASSERT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitle(alerts[0]->cancelButtonIndex()), "取消");
            // The worker closes it with its one button.
            tapOn(alerts[0]->buttonWidgets().value(0));
            EXPECT_TRUE(waitUntil([] { return plat::AlertView::openAlerts().isEmpty(); }));
        }
    }
}

TEST_F(SharePanel, TapsOutsideTheButtonsAndTheCloseButtonCloseIt) {
    // All three apps count as installed, so a tap that reached a share button would send. An empty
    // journal therefore shows the tap closed the panel instead.
    config::setOverride(kWeChatInstalled, "true");
    config::setOverride(kQQInstalled, "true");
    config::setOverride(kWeiboInstalled, "true");
    struct Case {
        const char* name;
        std::function<QPoint(QXShareView*)> where; // in window coordinates
    };
    const Case cases[] = {
        {"white panel between the title and the close button",
         [](QXShareView* p) {
             // Fifteen points down the middle of the 30-point title row. On a 300-wide panel that
             // is x=150, right of the title's 10..110 span and left of the close button.
             return p->panelView()->mapTo(window(), QPoint(p->panelView()->width() / 2, 15));
         }},
        {"title",
         [](QXShareView* p) { return p->titleLabel()->mapTo(window(), p->titleLabel()->rect().center()); }},
        {"backdrop above the panel", [](QXShareView*) { return QPoint(5, 5); }},
        {"backdrop below the panel",
         [](QXShareView* p) {
             // The panel covers the window from (0,0), so panelView geometry is already in window
             // coordinates, and 20 points below its bottom is backdrop.
             return QPoint(window()->width() / 2, p->panelView()->geometry().bottom() + 20);
         }},
        {"close button",
         [](QXShareView* p) { return p->closeButton()->mapTo(window(), p->closeButton()->rect().center()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::sdk::Journal::clear();
        QXShareView* panel = open();
        const QPoint point = c.where(panel);
        // Confirms the point belongs to the panel, so the tap tests the panel's own handling and
        // nothing beneath it.
        QWidget* hit = widgetstest::leafAt(window(), point);
        EXPECT_TRUE(hit == panel || panel->isAncestorOf(hit)) << "the panel lies over everything";
        widgetstest::tap(window(), point);
        ASSERT_TRUE(closed());
        EXPECT_TRUE(sends().isEmpty());
        // No isAppInstalled query means no share path was entered at all.
        EXPECT_TRUE(plat::sdk::Journal::names().filter("isAppInstalled").isEmpty()) << "no share was asked";
        EXPECT_TRUE(plat::ProgressOverlay::overlaysOn(window()).isEmpty());
    }
    // A tap on a share button's icon or caption is the button's.
    QXShareView* panel = open();
    // A tap on Moments' icon must share with scene 1, just like a tap on the button itself.
    tapOn(panel->findChild<QWidget*>("shareIcon70001"));
    ASSERT_TRUE(closed());
    ASSERT_EQ(sends().size(), 1);
    EXPECT_EQ(sends()[0].args.value("scene").toInt(), 1);
}

TEST_F(SharePanel, LaysItsGridOutOverTheScreen) {
    struct Case {
        QSize screen;
        QRect panel;
        QSize button;
    };
    // Two columns and two rows under a 30-point title, centred on the screen. At 375×667:
    // 2×150=300 wide, 30+2×105=240 high, x=(375−300)/2=37.5≈38 and y=(667−240)/2=213.5≈214. At
    // 414: 2×166=332≈331, within the 1-point tolerance.
    const Case cases[] = {
        {{375, 667}, {38, 214, 300, 240}, {150, 105}},
        {{414, 736}, {41, 236, 331, 265}, {166, 118}},
    };
    const QSize original = plat::Application::screenSize();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen.width());
        plat::Application::setScreenSize(c.screen);
        // A new key window is made so that it takes the new screen size.
        plat::Application::resetKeyWindow();
        window()->setRootViewController(new plat::ViewController);
        window()->makeKeyAndVisible();
        QXShareView* panel = open();
        EXPECT_EQ(panel->geometry(), QRect(QPoint(0, 0), c.screen));
        EXPECT_EQ(panel->backgroundView()->geometry(), panel->rect());
        EXPECT_NEAR(panel->panelView()->x(), c.panel.x(), 1);
        EXPECT_NEAR(panel->panelView()->y(), c.panel.y(), 1);
        EXPECT_NEAR(panel->panelView()->width(), c.panel.width(), 1);
        EXPECT_NEAR(panel->panelView()->height(), c.panel.height(), 1);
        EXPECT_EQ(panel->titleLabel()->text(), "分享到");
        EXPECT_EQ(panel->titleLabel()->geometry(), QRect(10, 0, 100, 30));
        // QRect's right() is inclusive, so a close button flush with the panel's right edge has
        // its corner at width−1.
        EXPECT_EQ(panel->closeButton()->geometry().topRight(), QPoint(panel->panelView()->width() - 1, 0));
        const QStringList captions = {"微信好友", "朋友圈", "QQ", "新浪微博"};
        for (int i = 0; i < 4; ++i) {
            const int tag = 70000 + i;
            plat::Button* button = panel->shareButton(tag);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(plat::tag(button), tag);
            EXPECT_EQ(button->objectName(), QString("shareButton%1").arg(tag));
            EXPECT_NEAR(button->width(), c.button.width(), 1);
            EXPECT_NEAR(button->height(), c.button.height(), 1);
            // The column is i%2 and the row is i/2. For example, on the 375 screen button 3 sits
            // at x=150, y=30+105=135.
            EXPECT_NEAR(button->x(), (i % 2) * c.button.width(), 1);
            EXPECT_NEAR(button->y(), i < 2 ? 30 : 30 + c.button.height(), 1);
            auto* icon = button->findChild<plat::ImageView*>(QString("shareIcon%1").arg(tag));
            auto* caption = button->findChild<plat::Label*>(QString("shareCaption%1").arg(tag));
            ASSERT_TRUE(icon && caption);
            EXPECT_EQ(caption->text(), captions[i]);
            EXPECT_EQ(icon->width(), 48) << "the artwork over 3.5";
            EXPECT_EQ(icon->y(), icon->height() / 2);
            EXPECT_NEAR(QRectF(icon->geometry()).center().x(), button->width() / 2.0, 1);
            EXPECT_NEAR(QRectF(caption->geometry()).center().x(), button->width() / 2.0, 1);
            // bottom() is inclusive, so +1 puts the caption directly under the icon.
            EXPECT_EQ(caption->y(), icon->geometry().bottom() + 1);
            EXPECT_LE(caption->geometry().bottom(), button->height());
        }
        panel->iHiddenShareView();
        ASSERT_TRUE(closed());
    }
    // Restores the screen size for later tests.
    plat::Application::setScreenSize(original);
}

// The home page's "邀请好友" tile, tapped as a worker would.
TEST(SharePanelFromHome, InviteTileOpensThePanel) {
    frameprobes::freshRun();
    testsupport::ScriptedServer server;
    server.useAsApiBase();
    // The scripted answer gives the home page a successful index with empty lists, so it can build
    // its table.
    server.answerJson("home/index", {{"code", 0},
                                     {"ORDER_CNT", 3},
                                     {"WAGES_SUM", "10.00"},
                                     {"MESSAGE_LIST", QJsonArray{}},
                                     {"CAROUSEL_LIST", QJsonArray{}}});
    QXUser::sharedUser().uid = "1001";
    plat::UserDefaults::standard().setValue("username", QString("demo"));
    plat::UserDefaults::standard().setValue("userpwd", QString("cipher"));
    auto* home = new HomeViewController;
    auto* tabs = new plat::TabBarController;
    tabs->setViewControllers({new plat::NavigationController(home),
                              new plat::NavigationController(new plat::ViewController),
                              new plat::NavigationController(new plat::ViewController)});
    window()->setRootViewController(tabs);
    window()->makeKeyAndVisible();
    // hMessage gets a value once the home/index answer has been handled.
    ASSERT_TRUE(waitUntil([&] { return home->hMessage().has_value(); }));
    plat::GridViewCell* tile = nullptr;
    // Retried until both exist: row 3 of the table must be a HomeCell, and item 1 of its grid is
    // the invite tile.
    ASSERT_TRUE(waitUntil([&] {
        auto* tiles =
            dynamic_cast<HomeCell*>(home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(3, 0)));
        tile =
            tiles ? tiles->collectionView()->cellForItemAtIndexPath(plat::IndexPath::forItem(1, 0)) : nullptr;
        return tile != nullptr;
    }));
    tapOn(tile);
    QXShareView* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* overlay : window()->overlays())
            if (auto* p = qobject_cast<QXShareView*>(overlay))
                panel = p;
        return panel != nullptr;
    }));
    EXPECT_TRUE(panel->isVisible());
    // The tile opens an overlay instead of switching tabs or pushing a screen.
    EXPECT_EQ(tabs->selectedIndex(), 0);
    EXPECT_EQ(home->navigationController()->viewControllers().size(), 1);
    // Each tap opens a new panel; a tap on the backdrop closes it.
    QPointer<QXShareView> first = panel;
    // (5,5) is backdrop above the panel, as in the earlier closing cases.
    widgetstest::tap(window(), QPoint(5, 5));
    ASSERT_TRUE(waitUntil([&] { return first.isNull(); }));
    // Run at the end because a plain TEST has no fixture TearDown.
    frameprobes::freshRun();
}

} // namespace
