// Tessaly tests — the main action buttons of the screens share one look: the same red, a bold white
// title, and a grey face while they cannot be used.
#include "account/DepositExplainViewController.h"
#include "account/MyTruckImageViewController.h"
#include "account/MyTruckViewController.h"
#include "account/UserInformationDetailViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRealNameSuccessViewController.h"
#include "app/FrameProbes.h"
#include "app/UIPlaceHolderTextView.h"
#include "orders/SureGetGoodsViewController.h"
#include "orders/TaskResultViewController.h"
#include "orders/UpLoadImageViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "settings/MyFeedBackViewController.h"
#include "support/ScriptedServer.h"

#include <QImage>
#include <functional>
#include <gtest/gtest.h>

namespace {

// One row of the screen table: the label shown by SCOPED_TRACE on failure, a factory that builds a
// fresh controller, and the object name used to look the main button up inside that controller's
// view.
struct Screen {
    const char* name;
    std::function<plat::ViewController*()> make;
    const char* button; // the main button's object name
};

// The colour the button's face is painted with, read from its picture left of the title.
QColor faceColour(plat::Button* button) {
    // The button is rendered on its own and one pixel is read at a tenth of its width and half its
    // height; for a 300 by 44 button that is (30, 22). This is left of a centred title, so the
    // pixel belongs to the painted face and not to a letter.
    const QImage image = plat::renderWidget(button);
    return image.pixelColor(image.width() / 10, image.height() / 2);
}

class MainButtons : public ::testing::Test {
protected:
    // Every route the screens call that has no script gets the same JSON answer. The shared user
    // is given id "1001" before any screen is built.
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.setFallback(testsupport::ScriptedAnswer::json({{"code", 0}, {"CODE", 1}, {"RESULT", 1}}));
        QXUser::sharedUser().uid = "1001";
    }
    // freshRun is called again here so that the next test starts the same way this one did.
    void TearDown() override { frameprobes::freshRun(); }

    // A plain controller is the navigation root, so each screen is pushed rather than being the
    // root itself. The returned pointer is null when no button in the pushed view has the given
    // object name; callers check this with ASSERT_NE before they use it.
    plat::Button* open(const Screen& screen) {
        auto* nav = new plat::NavigationController(new plat::ViewController);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        plat::ViewController* shown = screen.make();
        nav->pushViewController(shown, false);
        // Lets the pushed screen lay out and finish its first requests against the scripted server
        // before its button is looked up.
        testsupport::spin(20);
        return shown->view()->findChild<plat::Button*>(screen.button);
    }

    testsupport::ScriptedServer server;
};

TEST_F(MainButtons, EveryScreenUsesTheSameRedAndABoldWhiteTitle) {
    const std::vector<Screen> screens = {
        {"login", [] { return new UserLoginViewController; }, "loginButton"},
        {"real name", [] { return new UserRealName1ViewController; }, "submitButton"},
        {"real name done", [] { return new UserRealNameSuccessViewController; }, "okButton"},
        {"deposit", [] { return new UserRealDepositViewController; }, "okBtn"},
        {"deposit refund", [] { return new DepositExplainViewController; }, "refundButton"},
        {"personal information", [] { return new UserInformationDetailViewController; }, "saveButton"},
        {"vehicle form",
         [] {
             auto* form = new MyTruckViewController;
             form->setAdd(true);
             return form;
         },
         "saveButton"},
        {"vehicle photos",
         [] {
             auto* photos = new MyTruckImageViewController;
             photos->setVcType(MyTruckImageViewController::Vehicle);
             return photos;
         },
         "saveButton"},
        {"proof photos", [] { return new UpLoadImageViewController; }, "saveButton"},
        {"pick-up", [] { return new SureGetGoodsViewController; }, "getGoodsFinishBtn"},
        {"feedback", [] { return new MyFeedBackViewController; }, "submitButton"},
    };
    // Components are fractions of 255, so this red is about 209, 38, 38. Both tests below compare
    // against it.
    const QColor red = plat::rgba(0.82, 0.15, 0.15);
    for (const Screen& screen : screens) {
        SCOPED_TRACE(screen.name);
        plat::Button* button = open(screen);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->backgroundColor(plat::Button::Normal), red);
        EXPECT_EQ(button->titleColor(plat::Button::Normal), QColor(Qt::white));
        // The check is at least DemiBold, so a DemiBold or a Bold title passes and a Normal one
        // fails.
        EXPECT_GE(button->titleFont().weight(), QFont::DemiBold);
        // Only an enabled button's painted face is checked here; a disabled one is painted grey,
        // as the next test requires.
        if (button->isEnabled()) {
            // Comparing name(), the "#rrggbb" form, matches the sampled pixel to the red by its
            // 8-bit channels and ignores alpha.
            EXPECT_EQ(faceColour(button).name(), red.name());
        }
        // Each screen starts from a fresh run, and the user id is then set again. Every screen
        // after the first therefore opens under the same conditions as the first one did.
        frameprobes::freshRun();
        QXUser::sharedUser().uid = "1001";
    }
}

TEST_F(MainButtons, ADisabledButtonLooksDisabled) {
    // The feedback's "提交" waits for a text.
    plat::Button* submit = open({"feedback", [] { return new MyFeedBackViewController; }, "submitButton"});
    ASSERT_NE(submit, nullptr);
    // open() returns only the button, so the feedback controller is taken back from the top of the
    // key window's navigation stack. Its text view is needed to drive the cases.
    auto* feedback = qobject_cast<MyFeedBackViewController*>(
        qobject_cast<plat::NavigationController*>(plat::Application::keyWindow()->rootViewController())
            ->topViewController());
    ASSERT_NE(feedback, nullptr);
    struct Case {
        const char* name;
        QString text;
        bool enabled;
    };
    // The cases run in this order on the same screen. "cleared" therefore checks that the button
    // turns off again after "typed" has turned it on.
    const std::vector<Case> cases = {{"empty", "", false}, {"typed", "很好用", true}, {"cleared", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        feedback->textView()->setText(c.text);
        EXPECT_EQ(submit->isEnabled(), c.enabled);
        const QColor face = faceColour(submit);
        // Counted as grey when red and green differ by less than 16 and green and blue differ by
        // less than 16. The red face (about 209, 38, 38) fails this by a wide margin.
        const bool grey =
            std::abs(face.red() - face.green()) < 16 && std::abs(face.green() - face.blue()) < 16;
        EXPECT_EQ(grey, !c.enabled) << face.name().toStdString();
        if (c.enabled) {
            EXPECT_EQ(face.name(), plat::rgba(0.82, 0.15, 0.15).name());
        }
    }
}

} // namespace
