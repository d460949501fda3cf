// Tessaly tests — permission checks and the alerts they show.
#include "core/util/AuthorizationHelper.h"
#include "platform/foundation/Permissions.h"
#include "platform/foundation/UrlOpener.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiFixture.h"

namespace {

// Permission and URL-opener stubs keep state across tests, so both are reset before each test.
class AuthorizationHelperTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        plat::Permissions::reset();
        plat::UrlOpener::resetForTests();
    }
    void TearDown() override {
        plat::Permissions::reset();
        UiTest::TearDown();
    }
};

// A status that is not yet determined returns true without an alert, because the system prompt
// will ask.
TEST_F(AuthorizationHelperTest, DeniedPhotoLibraryLeadsToTheSettingsPage) {
    EXPECT_TRUE(AuthorizationHelper::checkPhotoLibraryAuthorizationStatus())
        << "not determined: the system asks";
    EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());
    plat::Permissions::setPhotoLibraryStatus(plat::AuthorizationStatus::Denied);
    EXPECT_FALSE(AuthorizationHelper::checkPhotoLibraryAuthorizationStatus());
    const auto alerts = plat::AlertView::openAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0]->title(), "提示");
    EXPECT_EQ(alerts[0]->message(), "请在iPhone的“设置->隐私->照片”中打开本应用的访问权限");
    EXPECT_EQ(alerts[0]->buttonTitle(0), "取消");
    EXPECT_EQ(alerts[0]->buttonTitle(1), "设置");
    // The second button is the settings one. Tapping it must open the settings URL exactly once.
    tapOn(alerts[0]->buttonWidgets().at(1));
    EXPECT_EQ(plat::UrlOpener::opened(), QList<QUrl>({plat::UrlOpener::settingsUrl()}));
}

// Rows cover each branch: no camera, a system whose status cannot be queried, a refused status and
// a granted one.
TEST_F(AuthorizationHelperTest, CameraChecks) {
    struct Case {
        const char* name;
        bool available, queryable;
        plat::AuthorizationStatus status;
        bool expected;
        QString message;
    };
    const std::vector<Case> cases = {
        {"no camera", false, true, plat::AuthorizationStatus::Authorized, false, "该设备不支持拍照"},
        {"old system", true, false, plat::AuthorizationStatus::Denied, true, ""},
        {"restricted", true, true, plat::AuthorizationStatus::Restricted, false,
         "请在iPhone的“设置->隐私->相机”中打开本应用的访问权限"},
        {"authorized", true, true, plat::AuthorizationStatus::Authorized, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts from the previous row are dismissed first, so the count below reflects only this
        // row's call.
        for (auto* a : plat::AlertView::openAlerts())
            a->dismiss();
        plat::Permissions::setCameraAvailable(c.available);
        plat::Permissions::setCameraStatusQueryable(c.queryable);
        plat::Permissions::setCameraStatus(c.status);
        EXPECT_EQ(AuthorizationHelper::checkCameraAuthorizationStatus(), c.expected);
        const auto alerts = plat::AlertView::openAlerts();
        // An empty expected message means the row must raise no alert at all.
        ASSERT_EQ(alerts.size(), c.message.isEmpty() ? 0 : 1);
        if (alerts.isEmpty())
            continue;
        EXPECT_EQ(alerts[0]->message(), c.message);
        // The no-camera alert has a single acknowledge button and no settings button, since there
        // is nothing to enable.
        if (!c.available) {
            EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
            EXPECT_EQ(alerts[0]->buttonTitle(0), "知道了");
        }
    }
}

} // namespace
