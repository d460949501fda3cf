// Tessaly tests — the worker's account against the sandbox, from the first screen by taps: real-name
// verification with a photo, the deposit and the approval; profile, avatar and vehicles; the refund.
#include "Journey.h"

#include "account/DepositExplainViewController.h"
#include "account/HomeMyViewController.h"
#include "account/MyCarListViewController.h"
#include "account/MyTruckImageViewController.h"
#include "account/MyTruckViewController.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "account/UserInformationDetailViewController.h"
#include "account/UserLoginViewController.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRealName1ViewController.h"
#include "account/UserRealNameCells.h"
#include "account/UserRealNameSuccessViewController.h"
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/InputWithUnitCell.h"
#include "app/QXInputView.h"
#include "app/QXOptionCell.h"
#include "app/QXOptionView.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "platform/foundation/Tags.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableView.h"
#include "support/SandboxProcess.h"

#include <QDir>
#include <QJsonDocument>
#include <QTest>
#include <gtest/gtest.h>
#include <httplib.h>
#include <memory>

using frameprobes::presentedChain;
using frameprobes::presentedRoot;
using testsupport::waitUntil;

namespace {

// Returns the navigation controller's top controller cast to T, or null when nav is null or the
// top is some other type; the tests poll this inside waitUntil to see when a push has landed.
template <class T> T* top(plat::NavigationController* nav) {
    return nav ? qobject_cast<T*>(nav->topViewController()) : nullptr;
}

// Scrolls the row to the top first so it is on screen. rectForRowAtIndexPath is in content
// coordinates, so the content offset is subtracted to click the row's centre in the table's own
// coordinates. A failed ASSERT here returns only from this helper.
void tapRow(plat::TableView* table, int row, int section = 0) {
    ASSERT_NE(table, nullptr);
    const plat::IndexPath ip{section, row};
    table->scrollToRowAtIndexPath(ip, plat::TableView::ScrollPosition::Top);
    const QRect rect = table->rectForRowAtIndexPath(ip);
    QTest::mouseClick(table, Qt::LeftButton, {}, rect.center() - table->contentOffset().toPoint());
}

// Taps the sheet's button titled `title`.
void tapSheet(const QString& title) {
    // Buttons are matched by their exact title, and the first match is tapped; if no button
    // matches, the test fails.
    plat::ActionSheet* sheet = journey::openSheet();
    ASSERT_NE(sheet, nullptr);
    for (plat::Button* b : sheet->buttonWidgets())
        if (b->title() == title)
            return frameprobes::tap(b);
    FAIL() << "no sheet button " << title.toStdString();
}

// Polls every top-level window for a visible descendant of type T. If several are visible, the
// last one found wins. On timeout this returns null, so callers assert on the result.
template <class T> T* openPopup() {
    T* popup = nullptr;
    waitUntil(
        [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = w->findChild<T*>(); found && found->isVisible())
                    popup = found;
            return popup != nullptr;
        },
        testsupport::machineTime(5000));
    return popup;
}

// No progress overlay is taking the taps (a screen's load has been answered).
bool idle() {
    // Text-mode overlays are toasts and do not block taps; any overlay in another mode counts as
    // busy.
    for (auto* overlay : plat::ProgressOverlay::overlaysOn())
        if (overlay->mode() != plat::ProgressOverlay::Text)
            return false;
    return true;
}

// Focuses the field, selects all and deletes it with Backspace, then commits the new text in one
// insert, as a paste or input method would.
void type(plat::TextField* field, const QString& text) {
    ASSERT_NE(field, nullptr);
    frameprobes::tap(field);
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    field->insert(text); // what the keyboard (or an input method) commits
}

class AccountJourney : public ::testing::Test {
protected:
    // The sandbox must already be running, and its log is printed if it is not. The admin client
    // sends the admin header on every request adminCall makes. The photo library points at the
    // sandbox's photos, and at least two are required because the tests choose indices 0 and 1.
    void SetUp() override {
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        admin = std::make_unique<httplib::Client>("127.0.0.1", sandbox.port());
        admin->set_default_headers({{testsupport::SandboxProcess::adminHeader().toStdString(), "1"}});
        frameprobes::freshRun();
        plat::UserDefaults::standard().setValue("kFirstUse", true);
        plat::PhotoLibrary::shared().setRootPath(QDir(TESSALY_SOURCE_DIR).filePath("sandbox/data/photos"));
        library = plat::PhotoLibrary::shared().assetURLs();
        ASSERT_GE(library.size(), 2);
    }
    // The picker responder is cleared so one test's chosen photo cannot answer another test's
    // picker, and the app delegate is destroyed before freshRun resets the rest.
    void TearDown() override {
        plat::ImagePicker::setResponderForTesting({});
        delegate.reset();
        frameprobes::freshRun();
    }

    // The application from its first screen; `account` logs in when the login screen asks.
    void start(const QString& account = QString()) {
        // Launches the app and requires the first-launch controller as its root, then waits until
        // it has presented. With no account, this stops there, which the restart relies on for the
        // silent login. Otherwise it fills the login screen with the account and the fixed
        // password, then waits for the shared user to get a uid.
        delegate = std::make_unique<AppDelegate>();
        delegate->didFinishLaunchingWithOptions();
        first = qobject_cast<FirstLaunchViewController*>(delegate->window()->rootViewController());
        ASSERT_NE(first, nullptr);
        ASSERT_TRUE(waitUntil([&] { return first->didPresent(); }, testsupport::machineTime(5000)));
        if (account.isEmpty())
            return;
        ASSERT_TRUE(
            waitUntil([&] { return (login = presentedLogin()) != nullptr; }, testsupport::machineTime(5000)));
        login->uidField()->setText(account);
        login->pwdField()->setText("123456");
        frameprobes::tap(frameprobes::find<plat::Button>(login->view(), "loginButton"));
        ASSERT_TRUE(
            waitUntil([&] { return !QXUser::sharedUser().uid.isEmpty(); }, testsupport::machineTime(10000)));
    }
    // Walks everything presented from the first screen and returns the first login controller
    // found at a presented root, or null if none is showing.
    UserLoginViewController* presentedLogin() {
        for (plat::ViewController* p : presentedChain(first))
            if (auto* l = presentedRoot<UserLoginViewController>(p))
                return l;
        return nullptr;
    }
    // The "我的" tab, then its header: the personal information.
    UserInformationDetailViewController* openPersonalInformation() {
        // Records the tab's navigation controller in myNav so later steps can read its top
        // controller. Returns null if the 我的 screen is not on top, or if the detail screen is not
        // pushed in time.
        plat::TabBarController* tabs = first->tabbarVc();
        tabs->tapTab(2);
        myNav = qobject_cast<plat::NavigationController*>(tabs->selectedViewController());
        auto* my = top<HomeMyViewController>(myNav);
        if (!my)
            return nullptr;
        frameprobes::tap(plat::viewWithTag(my->headView(), HomeMyViewController::kUpperAreaTag));
        UserInformationDetailViewController* detail = nullptr;
        waitUntil([&] { return (detail = top<UserInformationDetailViewController>(myNav)) != nullptr; },
                  testsupport::machineTime(5000));
        return detail;
    }
    // Finds the row by its title. Returns an empty string while the cell is not yet a detail cell,
    // so a waitUntil on the value just keeps polling.
    QString rowValue(UserInformationDetailViewController* detail, const QString& title) {
        auto* cell = qobject_cast<UserDetailInformationTableViewCell*>(
            detail->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{0, detail->rowOf(title)}));
        return cell ? cell->userValue()->text() : QString();
    }
    // Earlier screens can leave several leftBarButton buttons under the navigation view; the last
    // visible one is taken as the current back button.
    void tapBack(plat::NavigationController* nav) {
        plat::Button* back = nullptr;
        for (plat::Button* b : nav->view()->findChildren<plat::Button*>("leftBarButton"))
            if (b->isVisible())
                back = b;
        ASSERT_NE(back, nullptr);
        frameprobes::tap(back);
    }
    // Only sets what the next picker returns: the library URL at `index`, or an empty URL if the
    // index is out of range. It must be called before the tap that opens the picker.
    void choosePhoto(int index) {
        const QUrl url = library.value(index);
        plat::ImagePicker::setResponderForTesting(
            [url](const plat::ImagePicker&) { return std::optional<QList<QUrl>>(QList<QUrl>{url}); });
    }
    // Returns an empty object when there is no response or the status is not 200.
    QJsonObject adminCall(const QString& pathAndQuery) {
        auto res = admin->Post(pathAndQuery.toStdString());
        if (!res || res->status != 200)
            return {};
        return QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object();
    }

    // One sandbox process per test, because it is a fixture member; SetUp checks that it is
    // running.
    testsupport::SandboxProcess sandbox;
    std::unique_ptr<httplib::Client> admin;
    std::unique_ptr<AppDelegate> delegate;
    FirstLaunchViewController* first = nullptr;
    UserLoginViewController* login = nullptr;
    plat::NavigationController* myNav = nullptr;
    QList<QUrl> library;
};

TEST_F(AccountJourney, AWorkerAwaitingVerificationIsVerifiedAfterPayingTheDeposit) {
    // The "verify" account logs in unverified, so the verification screen is presented over the
    // login screen.
    ASSERT_NO_FATAL_FAILURE(start("verify"));
    // Not verified: the verification opens over the login screen.
    UserRealName1ViewController* realName = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (plat::ViewController* p : presentedChain(first))
                if ((realName = presentedRoot<UserRealName1ViewController>(p)))
                    return true;
            return false;
        },
        testsupport::machineTime(5000)));
    // The form must have its cells and finish loading with no HUD up before typing, or the taps
    // would land on the overlay.
    ASSERT_TRUE(waitUntil([&] { return realName->fieldsCell() && realName->photoCell(); },
                          testsupport::machineTime(5000)));
    ASSERT_TRUE(waitUntil([&] { return !realName->isLoading() && idle(); }, testsupport::machineTime(10000)));
    // The name is typed with a space; the stored record below checks that it is saved without the
    // space.
    ASSERT_NO_FATAL_FAILURE(type(realName->fieldsCell()->nameField(), "钱 多多"));
    ASSERT_NO_FATAL_FAILURE(type(realName->fieldsCell()->cardField(), "32010219900101123X"));
    choosePhoto(0);
    // The photo comes from the photo chosen above, through the "手机相册" sheet button; the wait
    // checks that it is marked new before submitting.
    frameprobes::tap(realName->photoCell()->cardBtn());
    ASSERT_NO_FATAL_FAILURE(tapSheet("手机相册"));
    ASSERT_TRUE(waitUntil([&] { return realName->photo().isNew; }, testsupport::machineTime(5000)));
    frameprobes::tap(realName->submitButton());

    // The sandbox asks this worker for a deposit of 300.
    plat::NavigationController* flow = realName->navigationController();
    // The deposit screen is pushed on the same navigation controller as the verification screen;
    // the sandbox log is printed if it never appears.
    UserRealDepositViewController* deposit = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (deposit = top<UserRealDepositViewController>(flow)) != nullptr; },
                          testsupport::machineTime(10000)))
        << sandbox.log().constData();
    EXPECT_EQ(deposit->moneyLabel()->text(), "300.00元");
    ASSERT_NO_FATAL_FAILURE(type(deposit->pwdTextField(), "123456"));
    frameprobes::tap(deposit->okBtn());
    UserRealNameSuccessViewController* waiting = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (waiting = top<UserRealNameSuccessViewController>(flow)) != nullptr; },
                          testsupport::machineTime(10000)));
    EXPECT_EQ(waiting->title(), "等待审核");
    // Confirming the waiting screen returns to the login screen with nothing presented over it,
    // and its back button then dismisses the login screen.
    frameprobes::tap(waiting->okButton());
    ASSERT_TRUE(waitUntil([&] { return presentedLogin() && login->presentedViewController() == nullptr; },
                          testsupport::machineTime(5000)));
    frameprobes::tap(login->navigationController()->view()->findChild<plat::Button*>("backButton"));
    ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }, testsupport::machineTime(5000)));

    // The worker is stored unapproved, with the 300.00 deposit.
    const QJsonObject stored = adminCall("/__admin/worker?workerId=1501");
    EXPECT_EQ(stored.value("AUTONYM").toString(), "钱多多");
    EXPECT_EQ(stored.value("IS_APPROVE").toInt(), 0);
    EXPECT_EQ(stored.value("MARGIN").toString(), "300.00");

    // In review first; then the sandbox approves.
    UserInformationDetailViewController* detail = openPersonalInformation();
    ASSERT_NE(detail, nullptr);
    // The detail screen first shows the review state. Once the sandbox approves, the screen is
    // left and opened again, and it then shows the new state.
    ASSERT_TRUE(waitUntil([&] { return rowValue(detail, "身份证信息") == "审核中"; },
                          testsupport::machineTime(10000)));
    EXPECT_EQ(rowValue(detail, "保证金"), "300.00元");
    EXPECT_EQ(adminCall("/__admin/approve?workerId=1501&state=1").value("IS_APPROVE").toInt(), 1);
    ASSERT_NO_FATAL_FAILURE(tapBack(myNav));
    detail = nullptr;
    ASSERT_TRUE(waitUntil([&] { return top<HomeMyViewController>(myNav) != nullptr; },
                          testsupport::machineTime(5000)));
    detail = openPersonalInformation();
    ASSERT_NE(detail, nullptr);
    EXPECT_TRUE(waitUntil([&] { return rowValue(detail, "身份证信息") == "已认证"; },
                          testsupport::machineTime(10000)));
}

TEST_F(AccountJourney, AvatarNicknameAndVehiclesPersistAcrossARestart) {
    // The "demo" account starts with the nickname 王师傅 and one vehicle.
    ASSERT_NO_FATAL_FAILURE(start("demo"));
    ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }, testsupport::machineTime(10000)));
    UserInformationDetailViewController* detail = openPersonalInformation();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return rowValue(detail, "昵称") == "王师傅"; }, testsupport::machineTime(10000)));

    // The avatar goes up at once.
    choosePhoto(1);
    // Row 0 is the avatar. The upload finishes when the shared user's image URL contains the
    // sandbox's upload path.
    tapRow(detail->layoutTableView(), 0);
    ASSERT_NO_FATAL_FAILURE(tapSheet("从相册选择"));
    ASSERT_TRUE(waitUntil([] { return QXUser::sharedUser().uHeadImage.contains("uploads?name="); },
                          testsupport::machineTime(5000)));

    // The nickname goes with "保存" as the field shows it: the tap on "保存" ends its editing, which
    // upper-cases it.
    auto* nickname = qobject_cast<UserDetailInformationTableViewCell*>(
        detail->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{0, detail->rowOf("昵称")}));
    ASSERT_NE(nickname, nullptr);
    // The nickname is typed in lower case; after the restart it comes back upper-cased, as saved.
    ASSERT_NO_FATAL_FAILURE(type(nickname->userValue(), "wang师傅"));
    frameprobes::tap(detail->view()->findChild<plat::Button*>("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return !detail->isSaving(); }, testsupport::machineTime(10000)));
    EXPECT_TRUE(frameprobes::toastShown("更新成功"));

    // A vehicle added with both photos.
    tapRow(detail->layoutTableView(), detail->rowOf("车辆信息"));
    MyCarListViewController* cars = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cars = top<MyCarListViewController>(myNav)) != nullptr; },
                          testsupport::machineTime(5000)));
    // The list starts with one vehicle, so a count of two later means the new one was added.
    ASSERT_TRUE(waitUntil([&] { return cars->carList().size() == 1; }, testsupport::machineTime(10000)));
    frameprobes::tap(cars->addButton());
    MyTruckViewController* form = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (form = top<MyTruckViewController>(myNav)) != nullptr; },
                          testsupport::machineTime(5000)));
    plat::TableView* table = form->layoutTableView();
    auto* plate = qobject_cast<UserDetailInformationTableViewCell*>(table->cellForRowAtIndexPath({0, 0}));
    ASSERT_NE(plate, nullptr);
    // The plate is typed in lower case and listed later as 苏B54321.
    ASSERT_NO_FATAL_FAILURE(type(plate->userValue(), "苏b54321"));
    tapRow(table, MyTruckViewController::TypeRow);
    auto* options = openPopup<QXOptionView>();
    ASSERT_NE(options, nullptr);
    // Option index 2 in the popup becomes carType 2 on the form's message.
    frameprobes::tap(qobject_cast<QXOptionCell*>(options->tbView()->cellForRowAtIndexPath({0, 2}))->button());
    ASSERT_TRUE(waitUntil([&] { return form->cMessage().carType == 2; }, testsupport::machineTime(5000)));
    tapRow(table, MyTruckViewController::SizeRow);
    auto* sizes = openPopup<QXInputView>();
    ASSERT_NE(sizes, nullptr);
    const QStringList values = {"4.2", "1.9", "1.8"};
    // The three size fields take length, width and height; the popup's confirm is only counted
    // once the last one, height, reaches the form.
    for (int i = 0; i < 3; ++i) {
        auto* row = qobject_cast<InputWithUnitCell*>(sizes->tbView()->cellForRowAtIndexPath({0, i}));
        ASSERT_NE(row, nullptr);
        frameprobes::tap(row->userValue());
        QTest::keyClicks(row->userValue(), values[i]);
    }
    frameprobes::tap(sizes->sureButton());
    ASSERT_TRUE(waitUntil([&] { return form->cMessage().height == "1.8"; }, testsupport::machineTime(5000)));
    auto* load =
        qobject_cast<InputWithUnitCell*>(table->cellForRowAtIndexPath({0, MyTruckViewController::LoadRow}));
    ASSERT_NE(load, nullptr);
    // The load field is empty, so keyClicks types straight into it without clearing first.
    frameprobes::tap(load->userValue());
    QTest::keyClicks(load->userValue(), "1.5");
    tapRow(table, MyTruckViewController::LicencePhotoRow);
    MyTruckImageViewController* photos = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (photos = top<MyTruckImageViewController>(myNav)) != nullptr; },
                          testsupport::machineTime(5000)));
    // Section 0 and section 1 each get their own library photo, and the upload list must grow by
    // one per section.
    for (int section = 0; section < 2; ++section) {
        choosePhoto(section);
        tapRow(photos->layoutTableView(), 0, section);
        ASSERT_NO_FATAL_FAILURE(tapSheet("从相册选择"));
        ASSERT_TRUE(waitUntil([&] { return photos->uploadImgParams()->size() == section + 1; },
                              testsupport::machineTime(5000)));
    }
    frameprobes::tap(photos->view()->findChild<plat::Button*>("saveButton"));
    ASSERT_TRUE(
        waitUntil([&] { return top<MyTruckViewController>(myNav) == form; }, testsupport::machineTime(5000)));
    EXPECT_EQ(form->valueText(MyTruckViewController::LicencePhotoRow), "已选择");
    EXPECT_EQ(form->valueText(MyTruckViewController::CarPhotoRow), "已选择");
    frameprobes::tap(form->view()->findChild<plat::Button*>("saveButton"));
    ASSERT_TRUE(waitUntil([&] { return top<MyCarListViewController>(myNav) == cars; },
                          testsupport::machineTime(5000)));
    ASSERT_TRUE(waitUntil([&] { return cars->carList().size() == 2; }, testsupport::machineTime(10000)));
    EXPECT_EQ(cars->carList().last().licencePlate, "苏B54321");

    // Edited: its photos show "已上传"; a new load is saved.
    tapRow(cars->tbView(), 0, 1);
    ASSERT_TRUE(waitUntil([&] { return (form = top<MyTruckViewController>(myNav)) != nullptr; },
                          testsupport::machineTime(5000)));
    EXPECT_FALSE(form->add());
    ASSERT_TRUE(waitUntil([&] { return form->valueText(MyTruckViewController::CarPhotoRow) == "已上传"; },
                          testsupport::machineTime(10000)));
    EXPECT_EQ(form->valueText(MyTruckViewController::LicencePhotoRow), "已上传");
    load = qobject_cast<InputWithUnitCell*>(
        form->layoutTableView()->cellForRowAtIndexPath({0, MyTruckViewController::LoadRow}));
    // The form's message takes the typed load as soon as it is entered, before saving.
    ASSERT_NO_FATAL_FAILURE(type(load->userValue(), "2.25"));
    EXPECT_EQ(form->cMessage().load, "2.25");
    frameprobes::tap(form->view()->findChild<plat::Button*>("saveButton"));
    // Submitting starts as soon as the tap is handled, so the flag is already set when this check
    // runs.
    ASSERT_TRUE(form->isSubmitting());
    ASSERT_TRUE(waitUntil([&] { return !form->isSubmitting(); }, testsupport::machineTime(10000)));
    EXPECT_TRUE(frameprobes::toastShown("更新成功"));
    EXPECT_EQ(top<MyTruckViewController>(myNav), form) << "an edited vehicle's form stays open";
    ASSERT_NO_FATAL_FAILURE(tapBack(myNav));
    ASSERT_TRUE(waitUntil([&] { return top<MyCarListViewController>(myNav) == cars; },
                          testsupport::machineTime(5000)));
    // Leaving the form reloads the list, and the second vehicle shows the new load.
    ASSERT_TRUE(
        waitUntil([&] { return cars->carList().value(1).load == "2.25"; }, testsupport::machineTime(10000)));
    ASSERT_NO_FATAL_FAILURE(tapBack(myNav));
    ASSERT_TRUE(
        waitUntil([&] { return (detail = top<UserInformationDetailViewController>(myNav)) != nullptr; },
                  testsupport::machineTime(5000)));
    EXPECT_TRUE(
        waitUntil([&] { return rowValue(detail, "车辆信息") == "已添加"; }, testsupport::machineTime(10000)));

    // Started again: the silent login, then what was changed comes back from the sandbox.
    const QString avatar = QXUser::sharedUser().uHeadImage;
    delegate.reset();
    frameprobes::restart();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(
        waitUntil([] { return QXUser::sharedUser().uid == "1001"; }, testsupport::machineTime(10000)));
    detail = openPersonalInformation();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(
        waitUntil([&] { return rowValue(detail, "昵称") == "WANG师傅"; }, testsupport::machineTime(10000)))
        << "saved as the field showed it";
    EXPECT_EQ(QXUser::sharedUser().uHeadImage, avatar);
    EXPECT_EQ(QXUser::sharedUser().uCar_List.size(), 2);
}

TEST_F(AccountJourney, TheRefundIsAskedForOnce) {
    // The "review" account has a 200.00 deposit. The wait for a row index past the first is what
    // shows that the deposit row has been listed.
    ASSERT_NO_FATAL_FAILURE(start("review"));
    ASSERT_TRUE(waitUntil([&] { return presentedLogin() == nullptr; }, testsupport::machineTime(10000)));
    UserInformationDetailViewController* detail = openPersonalInformation();
    ASSERT_NE(detail, nullptr);
    ASSERT_TRUE(waitUntil([&] { return detail->rowOf("保证金") > 0; }, testsupport::machineTime(10000)));
    EXPECT_EQ(rowValue(detail, "保证金"), "200.00元");
    tapRow(detail->layoutTableView(), detail->rowOf("保证金"));
    DepositExplainViewController* explain = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (explain = top<DepositExplainViewController>(myNav)) != nullptr; },
                          testsupport::machineTime(5000)));
    // The first refund request succeeds. After the button is enabled again, a second tap gets the
    // already-requested toast instead.
    frameprobes::tap(explain->refundButton());
    ASSERT_TRUE(
        waitUntil([] { return frameprobes::toastShown("申请成功"); }, testsupport::machineTime(10000)));
    ASSERT_TRUE(
        waitUntil([&] { return explain->refundButton()->isEnabled(); }, testsupport::machineTime(5000)));
    frameprobes::tap(explain->refundButton());
    EXPECT_TRUE(
        waitUntil([] { return frameprobes::toastShown("您已经申请过了"); }, testsupport::machineTime(10000)));
}

} // namespace
