// Tessaly tests — real-name verification (load, checks, the multipart submission and where it leads),
// the deposit payment and the deposit refund.
#include "account/AccountProbes.h"
#include "account/DepositExplainViewController.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRealNameCells.h"
#include "account/UserRealNameSuccessViewController.h"
#include "core/model/QXUser.h"
#include "core/net/ThreeDES.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"

#include <gtest/gtest.h>

namespace {

using accountprobes::answer;
using testsupport::ScriptedAnswer;
using testsupport::waitUntil;

// The card number every passing case uses, 18 characters ending in X. The "16 digits" case is this
// number without its last two characters, and the submission test types all of it but the X before
// taking the photo.
const char* const kGoodCard = "32010219850101123X";

// Each test starts from a fresh run, with API calls routed to the scripted server and the shared
// user set to worker 1501 with atype 3. Tests that loop over cases call restart() and then SetUp()
// by hand, so each case gets a new screen, request log and user.
class RealName : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.clearRequests();
        QXUser& user = QXUser::sharedUser();
        user.uid = "1501";
        user.uName = "verify";
        // uWorker is replaced by an empty WORKER before atype is set, so each run starts from
        // atype 3. A successful submission is expected to lower it to 0.
        user.uWorker = WORKER{};
        user.uWorker->atype = 3;
        nav = accountprobes::showStack();
        // Every takePhoto() and every library pick in these tests gets this image. TearDown clears
        // it again so no scripted photo outlives its test.
        accountprobes::answerPhotos(accountprobes::photo());
    }
    void TearDown() override {
        // Scripted photos are cleared before the fresh run rather than after it.
        accountprobes::resetPhotos();
        frameprobes::freshRun();
    }

    // Opens the verification with the stored-data answer `auth`.
    void open(const QJsonObject& auth = {{"CODE", 1}}) {
        // The answer is scripted before the screen is shown because showing it sends
        // login/getWorkerAuth. open() then waits for that one request, for both cells and for
        // loading to end, so a test can touch the fields at once. The default {"CODE", 1} carries
        // no stored data.
        server.answerJson("login/getWorkerAuth", answer(auth));
        // Shown from the stack's first controller. The screen lives in its own navigation
        // controller presented over that one (see flowNav); the close and paid-deposit tests reach
        // it through its presenter.
        screen = UserRealName1ViewController::showLoginView(nav->viewControllers().first());
        ASSERT_NE(screen, nullptr);
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "login/getWorkerAuth"));
        ASSERT_TRUE(waitUntil([&] { return screen->fieldsCell() && screen->photoCell(); }));
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }
    // Replaces the whole text: focus, select-all and backspace empty the field, then insert() puts
    // the new text in as one commit.
    void type(plat::TextField* field, const QString& text) {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // What an input method commits (keyClicks takes only Latin-1 letters).
        field->insert(text);
    }
    // type() focuses each field in turn, so the card field holds the focus when fill() returns.
    void fill(const QString& name, const QString& card) {
        type(screen->fieldsCell()->nameField(), name);
        type(screen->fieldsCell()->cardField(), card);
    }
    // The photo taken with the camera ("手机拍照").
    void takePhoto() {
        // The library is button 0 of the sheet and the camera button 1; the library test presses
        // 0. The wait ends only when the screen marks its photo as new, which is the state the
        // submission's photo check asks for.
        frameprobes::tap(screen->photoCell()->cardBtn());
        plat::ActionSheet* sheet = accountprobes::openSheet();
        ASSERT_NE(sheet, nullptr);
        EXPECT_EQ(sheet->buttonTitle(0), "手机相册");
        EXPECT_EQ(sheet->buttonTitle(1), "手机拍照");
        sheet->pressButton(1);
        ASSERT_TRUE(waitUntil([&] { return screen->photo().isNew; }));
    }
    // Pages the flow opens (success, deposit, waiting) are pushed here, not on nav.
    plat::NavigationController* flowNav() const { return screen->navigationController(); }

    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    UserRealName1ViewController* screen = nullptr;
};

TEST_F(RealName, StoredDataFillsTheFormAndTheServerPhotoIsShown) {
    // CODE 0 with "AUTOYM", "CARD_ID" and "CRAD_ID_URL" is a whole stored answer. It fills both
    // fields, the shared user's CRAD_ID_URL and the photo cell's image address.
    ASSERT_NO_FATAL_FAILURE(open({{"CODE", 0},
                                  {"AUTOYM", "王建国"},
                                  {"CARD_ID", kGoodCard},
                                  {"CRAD_ID_URL", "http://127.0.0.1:1/id.jpg"}}));
    // The stored data is asked for with the user's uid as the workerId query value.
    EXPECT_EQ(server.lastRequest("login/getWorkerAuth").queryValue("workerId"), "1501");
    ASSERT_TRUE(waitUntil([&] { return screen->fieldsCell()->nameField()->text() == "王建国"; }));
    EXPECT_EQ(screen->fieldsCell()->cardField()->text(), kGoodCard);
    EXPECT_EQ(QXUser::sharedUser().CRAD_ID_URL, "http://127.0.0.1:1/id.jpg");
    EXPECT_EQ(screen->photoCell()->cardImage()->imageURL(), QUrl("http://127.0.0.1:1/id.jpg"));
    EXPECT_EQ(screen->title(), "实名认证");
    // A photo already on the server does not count.
    frameprobes::tap(screen->submitButton());
    EXPECT_TRUE(waitUntil([] { return frameprobes::messageShown("请上传手持身份证照片"); }));
    EXPECT_EQ(server.requests("center/authentication").size(), 0);
}

TEST_F(RealName, PartialOrFailedLoadsNeverLeaveFormAndFieldsApart) {
    // Old values on the shared user, so the test can tell whether the partial answer reached the
    // worker record.
    QXUser::sharedUser().AUTONYM = "旧名";
    QXUser::sharedUser().CARD_ID = "111";
    // A name and number without a photo: the form takes them and the fields show them.
    ASSERT_NO_FATAL_FAILURE(open({{"CODE", 0}, {"AUTOYM", "李四"}, {"CARD_ID", kGoodCard}}));
    ASSERT_TRUE(waitUntil([&] { return screen->fieldsCell()->nameField()->text() == "李四"; }));
    EXPECT_EQ(screen->name(), "李四");
    // Form and fields take the partial answer while the user record keeps its old name, so the
    // screen's name() and the name field agree, but neither matches AUTONYM.
    EXPECT_EQ(QXUser::sharedUser().AUTONYM, "旧名") << "the worker record changes only with a whole answer";
    EXPECT_FALSE(screen->photo().isNew);

    // Second half: an answer whose CODE is not 0 is not taken as data. Its name is ignored, and
    // both the field and name() fall back to the shared user's AUTONYM, set again after SetUp().
    frameprobes::restart();
    SetUp();
    QXUser::sharedUser().AUTONYM = "旧名";
    ASSERT_NO_FATAL_FAILURE(open({{"CODE", 3}, {"AUTOYM", "李四"}}));
    EXPECT_EQ(screen->fieldsCell()->nameField()->text(), "旧名");
    EXPECT_EQ(screen->name(), "旧名");
}

TEST_F(RealName, SubmissionChecksInOrder) {
    struct Case {
        const char* name;
        QString legalName, card;
        bool photo;
        const char* message;
    };
    // Every case passes all the checks that come before its own, which proves the order name,
    // card, format, photo. For example, "no photo" has a good name and card, so only the photo
    // check can stop it. A name of blanks alone counts as empty.
    const QList<Case> cases = {
        {"no name", "", kGoodCard, true, "真实姓名不能为空"},
        {"only blanks in the name", "  ", kGoodCard, true, "真实姓名不能为空"},
        {"no card", "王建国", "", true, "身份证号不能为空"},
        {"16 digits", "王建国", "3201021985010112", true, "身份证号码格式不正确"},
        {"no photo", "王建国", kGoodCard, false, "请上传手持身份证照片"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        ASSERT_NO_FATAL_FAILURE(fill(c.legalName, c.card));
        // Every case but "no photo" takes a photo, so the photo check passes whenever it is not
        // the one under test.
        if (c.photo)
            takePhoto();
        frameprobes::tap(screen->submitButton());
        EXPECT_TRUE(waitUntil([&] { return frameprobes::messageShown(c.message); }));
        // A failed check sends nothing to center/authentication.
        EXPECT_EQ(server.requests("center/authentication").size(), 0);
    }
}

TEST_F(RealName, SubmissionSendsWhatIsShownAsTheServerTakesIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    // NEED_DEPOSIT "N" means no deposit, so a successful submission should open the success page.
    server.answerJson("center/authentication", answer({{"RESULT", 0}, {"NEED_DEPOSIT", "N"}}));
    // The name carries a blank, and the card is the good number without its final X, which is
    // typed after the photo below.
    ASSERT_NO_FATAL_FAILURE(fill("王 建国", "32010219850101123"));
    ASSERT_NO_FATAL_FAILURE(takePhoto());
    // Back in the card field after the photo (whose tap ended its editing), the card field has the focus
    // when "submit" is tapped: the last letter typed counts.
    screen->fieldsCell()->cardField()->setFocus();
    // keyClicks works here because X is a Latin-1 letter.
    QTest::keyClicks(screen->fieldsCell()->cardField(), "X");
    ASSERT_TRUE(screen->fieldsCell()->cardField()->hasFocus());
    frameprobes::tap(screen->submitButton());
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/authentication"));
    const testsupport::RecordedRequest r = server.lastRequest("center/authentication");
    EXPECT_EQ(r.method, "POST");
    // The photo goes as a file part named cardIdUrl beside three text parts.
    EXPECT_EQ(accountprobes::partNames(r), (QStringList{"autonym", "cardId", "file:cardIdUrl", "workerId"}));
    EXPECT_EQ(r.field("autonym"), "王建国") << "blanks are taken out of the name";
    EXPECT_EQ(r.field("cardId"), "32010219850101123X");
    EXPECT_EQ(r.field("workerId"), "1501");
    ASSERT_EQ(r.partsNamed("cardIdUrl").size(), 1);
    // The photo part must decode as an image, not merely be present.
    EXPECT_FALSE(QImage::fromData(r.partsNamed("cardIdUrl").first().bytes).isNull());

    // The flow's stack grows to two: the form, then the success page.
    ASSERT_TRUE(waitUntil([&] { return flowNav()->viewControllers().size() == 2; }));
    EXPECT_NE(qobject_cast<UserRealNameSuccessViewController*>(flowNav()->viewControllers().last()), nullptr);
    // atype falls from the 3 set in SetUp.
    EXPECT_EQ(QXUser::sharedUser().uWorker->atype, 0u) << "in review";
}

TEST_F(RealName, RefusedOrUnansweredSubmissionKeepsTheForm) {
    // A refusal (RESULT 1) and a connection that closes unanswered must end the same way: same
    // message, form untouched.
    for (const ScriptedAnswer& a :
         {ScriptedAnswer::json(answer({{"RESULT", 1}})), ScriptedAnswer::dropped()}) {
        frameprobes::restart();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        server.answer("center/authentication", a);
        ASSERT_NO_FATAL_FAILURE(fill("王建国", kGoodCard));
        ASSERT_NO_FATAL_FAILURE(takePhoto());
        frameprobes::tap(screen->submitButton());
        // The longer wait leaves the dropped connection time to end as a failure.
        ASSERT_TRUE(waitUntil([] { return frameprobes::messageShown("用户资料提交失败请重试"); },
                              testsupport::machineTime(8000)));
        EXPECT_EQ(flowNav()->viewControllers().size(), 1);
        // The form is kept as it was: the taken photo still counts as new, the name is still there
        // and submit is enabled again, so the user can retry without redoing anything.
        EXPECT_TRUE(screen->photo().isNew);
        EXPECT_EQ(screen->fieldsCell()->nameField()->text(), "王建国");
        EXPECT_TRUE(screen->submitButton()->isEnabled());
    }
}

TEST_F(RealName, ADepositDueLeadsToThePaymentWithTheExactAmount) {
    struct Case {
        const char* name;
        QJsonValue needDeposit, money;
        const char* sent;
    };
    // NEED_DEPOSIT matches in either letter case. DEPOSIT_MONEY may be a number or text and is
    // passed on with two decimals: 300 becomes "300.00", the text "131072.01" stays as it is, and
    // the double 9999999.99 keeps its cents as "9999999.99".
    const QList<Case> cases = {
        {"lower-case y, number", "y", 300, "300.00"},
        {"text with a cent", "Y", "131072.01", "131072.01"},
        {"large amount", "Y", 9999999.99, "9999999.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        server.answerJson(
            "center/authentication",
            answer({{"RESULT", 0}, {"NEED_DEPOSIT", c.needDeposit}, {"DEPOSIT_MONEY", c.money}}));
        ASSERT_NO_FATAL_FAILURE(fill("王建国", kGoodCard));
        ASSERT_NO_FATAL_FAILURE(takePhoto());
        frameprobes::tap(screen->submitButton());
        UserRealDepositViewController* deposit = nullptr;
        // The assignment inside the lambda keeps the page found, so the checks below use the same
        // pointer the wait saw.
        ASSERT_TRUE(waitUntil([&] {
            return (deposit =
                        qobject_cast<UserRealDepositViewController*>(flowNav()->viewControllers().last()));
        }));
        EXPECT_EQ(deposit->money(), c.sent);
        EXPECT_EQ(deposit->workerId(), "1501");
        // The label shows the same two-decimal amount followed by the unit character.
        EXPECT_EQ(deposit->moneyLabel()->text(), QString(c.sent) + "元");
        // The page shows the shared user's uName set in SetUp.
        EXPECT_EQ(deposit->usernameLabel()->text(), "verify");
        EXPECT_EQ(deposit->title(), "支付保证金");
    }
}

TEST_F(RealName, CameraAndLibraryGoThroughTheirChecks) {
    ASSERT_NO_FATAL_FAILURE(open());
    // With camera access denied, the camera sheet button must show an alert and present no camera;
    // the presentation count before and after must match.
    plat::Camera::setResponderForTesting({});
    plat::Permissions::setCameraStatus(plat::AuthorizationStatus::Denied);
    const int shots = plat::Camera::presentationCount();
    frameprobes::tap(screen->photoCell()->cardBtn());
    accountprobes::openSheet()->pressButton(1);
    testsupport::spin(50);
    EXPECT_FALSE(plat::AlertView::openAlerts().isEmpty()) << "the refusal explains itself";
    EXPECT_EQ(plat::Camera::presentationCount(), shots);
    EXPECT_FALSE(screen->photo().isNew);
    // Open alerts are dismissed so the library part starts with none showing.
    for (plat::AlertView* a : plat::AlertView::openAlerts())
        a->dismiss();

    // With the library denied, no image picker is presented and the photo stays not new.
    plat::Permissions::setPhotoLibraryStatus(plat::AuthorizationStatus::Denied);
    plat::ImagePicker::clearPresentations();
    frameprobes::tap(screen->photoCell()->cardBtn());
    accountprobes::openSheet()->pressButton(0);
    testsupport::spin(50);
    EXPECT_TRUE(plat::ImagePicker::presentations().isEmpty());
    EXPECT_FALSE(screen->photo().isNew);
    for (plat::AlertView* a : plat::AlertView::openAlerts())
        a->dismiss();

    // Allowed: the library's photo becomes the new photo.
    plat::Permissions::reset();
    frameprobes::tap(screen->photoCell()->cardBtn());
    accountprobes::openSheet()->pressButton(0);
    ASSERT_TRUE(waitUntil([&] { return screen->photo().isNew; }));
    // The pixel colour proves the library's image (the fixture's accountprobes::photo()) became
    // the photo.
    EXPECT_EQ(screen->photo().image.pixelColor(1, 1), QColor(200, 60, 60));
}

TEST_F(RealName, APaidDepositIsPaidOnceAndTheWaitingPageLeadsOutOfTheFlow) {
    // The waiting page's own button and the bar's back button both end the flow: neither leads back to
    // the payment of a deposit that is paid.
    const QList<QPair<const char*, bool>> ways = {{"its button", false}, {"the bar's back button", true}};
    // Each way gets its own restart, so the toPay count starts from zero each time.
    for (const auto& [name, barBack] : ways) {
        SCOPED_TRACE(name);
        frameprobes::restart();
        SetUp();
        ASSERT_NO_FATAL_FAILURE(open());
        // The presenter is kept before the flow is dismissed, since flowNav() goes through the
        // screen.
        plat::ViewController* presenter = flowNav()->presentingViewController();
        server.answerJson("center/authentication",
                          answer({{"RESULT", 0}, {"NEED_DEPOSIT", "Y"}, {"DEPOSIT_MONEY", 300}}));
        // RESULT 1 from common/toPay is the paid outcome, as the Deposit tests show.
        server.answerJson("common/toPay", answer({{"RESULT", 1}}));
        ASSERT_NO_FATAL_FAILURE(fill("王建国", kGoodCard));
        ASSERT_NO_FATAL_FAILURE(takePhoto());
        frameprobes::tap(screen->submitButton());
        // QPointer, because the deposit page may be destroyed once the flow is dismissed; data()
        // then reads null and the check below still holds.
        QPointer<UserRealDepositViewController> deposit;
        ASSERT_TRUE(waitUntil([&] {
            return (deposit = qobject_cast<UserRealDepositViewController*>(flowNav()->topViewController()));
        }));
        type(deposit->pwdTextField(), "123456");
        frameprobes::tap(deposit->okBtn());
        UserRealNameSuccessViewController* waiting = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            return (waiting =
                        qobject_cast<UserRealNameSuccessViewController*>(flowNav()->topViewController()));
        }));
        // After payment the page records it, disables its button and ignores a direct okAction(),
        // so the toPay count stays at one.
        EXPECT_TRUE(deposit->isPaid());
        EXPECT_FALSE(deposit->okBtn()->isEnabled());
        deposit->okAction(); // whatever still reaches the payment sends nothing more
        testsupport::spin(100);
        EXPECT_EQ(server.requests("common/toPay").size(), 1);

        plat::NavigationController* flow = flowNav();
        QWidget* way = waiting->okButton();
        // For the bar route, the last left bar button's custom view is tapped in place of the
        // page's own button.
        if (barBack) {
            const auto items = waiting->navigationItem()->leftBarButtonItems();
            ASSERT_FALSE(items.isEmpty());
            way = items.last()->customView();
        }
        frameprobes::tap(way);
        EXPECT_NE(flow->topViewController(), deposit.data()) << "the payment is not shown again";
        // Either way, the whole presented flow is dismissed from its presenter.
        EXPECT_TRUE(waitUntil([&] { return presenter->presentedViewController() == nullptr; }));
        testsupport::spin(50);
        // Leaving sends no further payment.
        EXPECT_EQ(server.requests("common/toPay").size(), 1);
    }
}

TEST_F(RealName, CloseEndsTheWholeFlow) {
    ASSERT_NO_FATAL_FAILURE(open());
    plat::ViewController* presenter = flowNav()->presentingViewController();
    ASSERT_NE(presenter, nullptr);
    EXPECT_EQ(presenter->presentedViewController(), flowNav());
    // backAction() on the first screen dismisses the whole presented flow, not just one page.
    screen->backAction();
    EXPECT_TRUE(waitUntil([&] { return presenter->presentedViewController() == nullptr; }));
}

// The deposit page is pushed on its own, with worker 1501 and money "300.00" set directly and no
// verification before it.
class Deposit : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.clearRequests();
        QXUser::sharedUser().uid = "1501";
        QXUser::sharedUser().uName = "verify";
        nav = accountprobes::showStack();
        deposit = new UserRealDepositViewController;
        deposit->setWorkerId("1501");
        deposit->setMoney("300.00");
        nav->pushViewController(deposit, false);
    }
    void TearDown() override { frameprobes::freshRun(); }
    // Sets the password without key events and taps pay once.
    void pay(const QString& password) {
        deposit->pwdTextField()->setText(password);
        frameprobes::tap(deposit->okBtn());
    }
    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
    UserRealDepositViewController* deposit = nullptr;
};

TEST_F(Deposit, PaymentOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* message;
        bool paid;
    };
    const QList<Case> cases = {
        {"paid", ScriptedAnswer::json(answer({{"RESULT", 1}})), "保证金支付成功", true},
        {"refused with a message", ScriptedAnswer::json(answer({{"RESULT", 0}, {"MESSAGE", "支付密码错误"}})),
         "支付密码错误", false},
        {"refused without a message", ScriptedAnswer::json(answer({{"RESULT", 0}})), "支付失败，请重试",
         false},
        {"no answer", ScriptedAnswer::dropped(), "支付失败，请重试", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        EXPECT_EQ(deposit->moneyLabel()->text(), "300.00元");
        server.answer("common/toPay", c.answer);
        pay("123456");
        // A second tap while the first payment is still running; the count check below shows it
        // sent nothing.
        frameprobes::tap(deposit->okBtn());
        // A long wait covers the dropped-connection case.
        ASSERT_TRUE(
            waitUntil([&] { return frameprobes::messageShown(c.message); }, testsupport::machineTime(10000)));
        // Also when the connection closes unanswered: a payment is never sent again by itself.
        EXPECT_EQ(server.requests("common/toPay").size(), 1)
            << "a second tap while the first runs sends nothing";
        const testsupport::RecordedRequest r = server.lastRequest("common/toPay");
        EXPECT_EQ(r.queryValue("workerId"), "1501");
        EXPECT_EQ(r.queryValue("money"), "300.00");
        // The password goes in the query 3DES-encrypted, compared against the same
        // ThreeDES::encrypt3DES result, never as plain text.
        EXPECT_EQ(r.queryValue("payPwd"), ThreeDES::encrypt3DES("123456"));
        // The waiting page is pushed only on the paid outcome.
        const bool waiting =
            qobject_cast<UserRealNameSuccessViewController*>(nav->viewControllers().last()) != nullptr;
        EXPECT_EQ(waiting, c.paid);
        if (!c.paid) {
            EXPECT_EQ(deposit->pwdTextField()->text(), "123456") << "the password stays for another try";
            EXPECT_TRUE(deposit->okBtn()->isEnabled());
        }
    }
}

TEST_F(Deposit, AnEmptyPasswordSendsNothing) {
    pay("");
    EXPECT_TRUE(waitUntil([] { return frameprobes::messageShown("支付密码不能为空"); }));
    testsupport::spin(50);
    EXPECT_EQ(server.requests("common/toPay").size(), 0);
}

TEST_F(Deposit, RefundOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        QString toast; // empty: nothing shown
    };
    const QList<Case> cases = {
        {"0", ScriptedAnswer::json(answer({{"RESULT", 0}})), "申请失败"},
        {"1", ScriptedAnswer::json(answer({{"RESULT", 1}})), "申请成功"},
        {"2", ScriptedAnswer::json(answer({{"RESULT", 2}})), "您已经申请过了"},
        {"3", ScriptedAnswer::json(answer({{"RESULT", 3}})), "您还有未完成的订单，不能申请"},
        {"4", ScriptedAnswer::json(answer({{"RESULT", 4}})), ""},
        {"no answer", ScriptedAnswer::dropped(), "申请失败，请检查网络后重试"},
        {"RESULT unreadable", ScriptedAnswer::json(answer({{"RESULT", QJsonObject{{"value", 1}}}})),
         "申请失败，请检查网络后重试"},
        {"RESULT a fraction", ScriptedAnswer::json(answer({{"RESULT", 1.5}})), "申请失败，请检查网络后重试"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        auto* explain = new DepositExplainViewController;
        nav->pushViewController(explain, false);
        EXPECT_EQ(explain->title(), "提取保证金");
        server.answer("center/toRefund", c.answer);
        // Two taps in a row; only the first may send.
        frameprobes::tap(explain->refundButton());
        frameprobes::tap(explain->refundButton());
        // Waits until the page is no longer applying, then spins briefly so any late toast would
        // show before the checks.
        ASSERT_TRUE(waitUntil([&] { return !explain->isApplying(); }, testsupport::machineTime(10000)));
        testsupport::spin(20);
        // Also when the connection closes unanswered: the application is never sent again by itself.
        EXPECT_EQ(server.requests("center/toRefund").size(), 1)
            << "a second tap while the first runs sends nothing";
        EXPECT_EQ(server.lastRequest("center/toRefund").queryValue("workerId"), "1501");
        if (!c.toast.isEmpty()) {
            EXPECT_TRUE(frameprobes::toastShown(c.toast));
        }
        // Every known toast other than the expected one must be absent, so each outcome shows at
        // most one. For RESULT 4 the list has no match, and all five must be absent.
        const QStringList texts = {"申请失败", "申请成功", "您已经申请过了", "您还有未完成的订单，不能申请",
                                   "申请失败，请检查网络后重试"};
        for (const QString& t : texts) {
            if (t != c.toast) {
                EXPECT_FALSE(frameprobes::toastShown(t)) << t.toStdString();
            }
        }
        // No outcome leaves the explanation page.
        EXPECT_EQ(nav->viewControllers().last(), explain) << "the screen stays";
    }
}

} // namespace
