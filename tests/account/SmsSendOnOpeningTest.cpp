// Tessaly tests — the SMS code that step 2 sends as it opens: the worker stays on the step until the send is
// answered, and a failed send says so even when its screen is gone by then.
#include "account/RegisterProbes.h"
#include "account/UserRegister2ViewController.h"
#include "core/model/QXUser.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/ProgressOverlay.h"

#include <QPointer>
#include <QTest>

namespace {

using namespace registerprobes;
using testsupport::waitUntil;

const QString kSendFailed = "短信验证码发送失败，请重试。";

// A tap as a finger makes it: through the window, where a progress overlay may take it.
void fingerTap(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    QWidget* window = widget->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(window, widget->rect().center()));
    testsupport::spin(0);
}

bool spinnerUp() {
    for (plat::ProgressOverlay* overlay : plat::ProgressOverlay::overlaysOn(nullptr))
        if (overlay->mode() == plat::ProgressOverlay::Indeterminate && overlay->isUp())
            return true;
    return false;
}

class SmsSendOnOpening : public ScreenTest {
protected:
    QPointer<UserRegister2ViewController> openStep2() {
        QXUser::sharedUser().useType = 0;
        QXUser::sharedUser().phone = "13912345678";
        auto* step = new UserRegister2ViewController;
        step->setCaptchaString("aB3d");
        step->setUuid("u-1");
        step->setType("0");
        return push(step);
    }
    static QWidget* backButton(plat::ViewController* screen) {
        const auto items = screen->navigationItem()->leftBarButtonItems();
        return items.isEmpty() ? nullptr : items.last()->customView();
    }
};

TEST_F(SmsSendOnOpening, TheStepIsKeptUntilTheSendIsAnsweredAndAFailureIsToldEvenWhenItIsGone) {
    struct Case {
        const char* name;
        bool screenGoes; // the step goes (not by a tap) before the answer arrives
    };
    const QList<Case> cases = {{"back tapped while the send is on its way", false},
                               {"the step gone before the answer", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        ScriptedAnswer late = result(1);
        late.delayMs = 800;
        server.answer("common/getNoteMsg", late);
        QPointer<UserRegister2ViewController> step = openStep2();
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "common/getNoteMsg"));
        ASSERT_TRUE(spinnerUp());
        fingerTap(backButton(step));
        EXPECT_EQ(nav->topViewController(), step.data()) << "the back button waits for the send";
        if (c.screenGoes) {
            nav->popViewController(false);
            ASSERT_TRUE(waitUntil([&] { return step.isNull(); }, testsupport::machineTime(5000)));
        }
        EXPECT_TRUE(waitMessage(kSendFailed));
        EXPECT_EQ(server.requests("common/getNoteMsg").size(), 1);
        if (!c.screenGoes) {
            ASSERT_TRUE(waitUntil([] { return !spinnerUp(); }, testsupport::machineTime(5000)));
            fingerTap(backButton(step));
            EXPECT_EQ(nav->topViewController(), root) << "answered, the step can be left";
        }
    }
}

} // namespace
