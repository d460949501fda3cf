// Tessaly tests — the vehicle list and form (checks, the multipart bodies per mode, the edited vehicle
// found again by its id) and the licence and vehicle photo page.
#include "account/AccountProbes.h"
#include "account/MyCarListViewController.h"
#include "account/MyTruckImageTableViewCell.h"
#include "account/MyTruckImageViewController.h"
#include "account/MyTruckViewController.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "app/InputWithUnitCell.h"
#include "app/QXInputView.h"
#include "core/model/QXUser.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

using accountprobes::answer;
using testsupport::waitUntil;

// Builds one CAR_LIST entry. Sizes and load are text, type, insurance and compartment are numbers,
// and the licence URL is empty unless given. NSURANCE is the key as the records spell it.
QJsonObject carJson(const QString& id, const QString& plate, const QString& licenceUrl = {}) {
    return {{"ID", id},
            {"LICENCE_PLATE", plate},
            {"TYPE", 1},
            {"LENGTH", "4.2"},
            {"WIDTH", "1.9"},
            {"HEIGHT", "1.8"},
            {"LOAD", "1.5"},
            {"NSURANCE", 1},
            {"CAR_COMPARTMENT", 1},
            {"CAR_LICENCE_URL", licenceUrl},
            {"CAR_IMG_URL", ""}};
}

// A center/userInfo answer with CODE 0, worker 1001 approved, and the given vehicles as CAR_LIST,
// passed through accountprobes::answer.
QJsonObject userInfo(const QJsonArray& cars) {
    return answer(
        {{"CODE", 0}, {"WORKER", QJsonObject{{"ID", "1001"}, {"IS_APPROVE", 1}}}, {"CAR_LIST", cars}});
}

// SetUp sets uid 1001, which add-mode saves send as workerId. It shows the navigation stack and
// scripts the photo picker to return accountprobes::photo(). TearDown undoes the picker script
// before resetting the probes.
class Vehicles : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        server.useAsApiBase();
        server.clearRequests();
        QXUser::sharedUser().uid = "1001";
        nav = accountprobes::showStack();
        accountprobes::answerPhotos(accountprobes::photo());
    }
    void TearDown() override {
        accountprobes::resetPhotos();
        frameprobes::freshRun();
    }
    // setAdd chooses add or edit mode. carIndex picks the vehicle in QXUser::uCar_List for edit
    // mode. The form is pushed without animation, so it is on top as soon as this returns.
    MyTruckViewController* openForm(bool add, int carIndex = 0) {
        auto* form = new MyTruckViewController;
        form->setAdd(add);
        form->setCarIndex(carIndex);
        nav->pushViewController(form, false);
        return form;
    }
    // qobject_cast gives nullptr when the row has no cell yet or holds another cell type. Tests
    // wait for LoadRow to be non-null before filling.
    template <class Cell> Cell* row(MyTruckViewController* form, int r) {
        return qobject_cast<Cell*>(form->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{0, r}));
    }
    // Clears the field with a real backspace, then inserts the text as one keyboard commit. An
    // empty text only clears. The ASSERT here ends only this helper, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void type(plat::TextField* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        // What the keyboard commits (keyClicks takes only Latin-1 letters).
        field->insert(text);
    }
    void fill(MyTruckViewController* form, const QString& plate, const QString& load) {
        type(row<UserDetailInformationTableViewCell>(form, MyTruckViewController::PlateRow)->userValue(),
             plate);
        type(row<InputWithUnitCell>(form, MyTruckViewController::LoadRow)->userValue(), load);
    }
    void tapSave(plat::ViewController* screen) {
        frameprobes::tap(screen->view()->findChild<plat::Button*>("saveButton"));
    }

    testsupport::ScriptedServer server;
    plat::NavigationController* nav = nullptr;
};

// The save checks run in a fixed order and only the first failure shows. For example, "load above
// the limit" has a good plate and size 4, so 99.991 reaches the load range check. A plate of three
// spaces counts as no plate.
TEST_F(Vehicles, FormChecksInOrder) {
    struct Case {
        const char* name;
        QString plate, load;
        QString size; // empty: no sizes entered
        const char* toast;
    };
    const QList<Case> cases = {
        {"nothing yet", "", "", "", "请输入车牌号"},
        {"blank plate", "   ", "1", "4", "请输入车牌号"},
        {"no sizes", "苏A1", "1", "", "请输入车厢长宽高"},
        {"a stored length of 100", "苏A1", "1", "100", "请检查输入车厢长宽高(0~99.99)"},
        {"no load", "苏A1", "", "99.99", "请输入载重"},
        {"load above the limit", "苏A1", "99.991", "4", "请检查输入载重(0~99.99)"},
        {"all good", "苏A1", "99.99", "99.99", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        MyTruckViewController* form = nullptr;
        // center/userInfo answers CODE 1 with no CAR_LIST, so the form has only the stored record
        // with its length of 100 to show.
        if (c.size == "100") {
            // The size popup refuses 100 itself; a stored record may still hold it.
            CarMessage stored = CarMessage::fromJson(carJson("301", "苏A1"));
            stored.length = "100";
            QXUser::sharedUser().uCar_List = {stored};
            server.answerJson("center/userInfo", answer({{"CODE", 1}}));
            form = openForm(false, 0);
        } else {
            form = openForm(true);
        }
        ASSERT_TRUE(waitUntil([&] { return row<InputWithUnitCell>(form, MyTruckViewController::LoadRow); }));
        ASSERT_NO_FATAL_FAILURE(fill(form, c.plate, c.load));
        // The first popup field gets the case's size and the other two get 1. For 99.99 the size
        // row must read "99.99/1/1(m)".
        if (!c.size.isEmpty() && c.size != "100") {
            // The size popup as the worker fills it.
            form->didSelectRowAtIndexPath(form->layoutTableView(),
                                          plat::IndexPath{0, MyTruckViewController::SizeRow});
            QXInputView* popup = nullptr;
            // The popup is not inside the form's view, so every top-level widget is searched for
            // it.
            ASSERT_TRUE(waitUntil([&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if ((popup = w->findChild<QXInputView*>()))
                        return true;
                return false;
            }));
            for (int i = 0; i < 3; ++i)
                type(qobject_cast<InputWithUnitCell*>(popup->tbView()->cellForRowAtIndexPath({0, i}))
                         ->userValue(),
                     i == 0 ? c.size : "1");
            frameprobes::tap(popup->sureButton());
            // height being set shows the popup's values reached the form's record.
            ASSERT_TRUE(waitUntil([&] { return !form->cMessage().height.isEmpty(); }));
            EXPECT_EQ(form->valueText(MyTruckViewController::SizeRow), QString("%1/1/1(m)").arg(c.size));
        }
        server.answerJson("center/carInfo", answer({{"CODE", 0}}));
        tapSave(form);
        // For refused cases the 30 ms spin gives a request time to appear, and none may.
        if (c.toast) {
            EXPECT_TRUE(waitUntil([&] { return frameprobes::toastShown(c.toast); }));
            testsupport::spin(30);
            EXPECT_EQ(server.requests("center/carInfo").size(), 0);
        } else {
            EXPECT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/carInfo"));
        }
    }
}

// Stored sizes are read by their leading number only. "100m" is 100 and refused, and "99.99米" is
// 99.99 and passes. Text with no number reads as 0. Values beyond the double range, inf and nan
// are refused, while an underflow such as "1e-400" reads as 0. Accepted sizes are sent unchanged.
TEST_F(Vehicles, AStoredVehiclesSizesAreReadByTheirLeadingNumber) {
    struct Case {
        const char* name;
        QString length, width, height;
        bool refused; // "请检查输入车厢长宽高(0~99.99)"
    };
    const QList<Case> cases = {
        {"a unit after the number", "100m", "1.9", "1.8", true},
        {"a unit on the width", "4.2", "120cm", "1.8", true},
        {"an exponent on the height", "4.2", "1.9", "1e3", true},
        {"a unit within the limit", "99.99米", "1.9m", "1.8 m", false},
        {"no number at all counts as 0", "abc", "1.9", "1.8", false},
        {"a length beyond any number", "1e400", "1.9", "1.8", true},
        {"a width below any number", "4.2", "-1e400", "1.8", true},
        {"an infinite height", "4.2", "1.9", "inf", true},
        {"a length that is not a number", "nan", "1.9", "1.8", true},
        {"a size too small to hold counts as 0", "1e-400", "1.9", "1.8", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        CarMessage stored = CarMessage::fromJson(carJson("301", "苏A1"));
        stored.length = c.length;
        stored.width = c.width;
        stored.height = c.height;
        QXUser::sharedUser().uCar_List = {stored};
        server.answerJson("center/userInfo", answer({{"CODE", 1}}));
        server.answerJson("center/carInfo", answer({{"CODE", 0}}));
        MyTruckViewController* form = openForm(false, 0);
        ASSERT_TRUE(waitUntil([&] { return row<InputWithUnitCell>(form, MyTruckViewController::LoadRow); }));
        // The refresh is awaited and handled before saving, so the save runs against the record
        // the form ends up with.
        ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/userInfo"));
        testsupport::spin(50);
        tapSave(form);
        if (c.refused) {
            EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("请检查输入车厢长宽高(0~99.99)"); }));
            testsupport::spin(30);
            EXPECT_EQ(server.requests("center/carInfo").size(), 0);
        } else {
            ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/carInfo"));
            EXPECT_EQ(server.lastRequest("center/carInfo").field("length"), c.length) << "sent as it is";
        }
    }
}

// A new record starts on the first choice of each picker and with no size.
TEST_F(Vehicles, ANewRecordShowsTheFirstChoices) {
    MyTruckViewController* form = openForm(true);
    EXPECT_EQ(form->title(), "添加车辆");
    EXPECT_EQ(form->valueText(MyTruckViewController::TypeRow), "大型货车");
    EXPECT_EQ(form->valueText(MyTruckViewController::CompartmentRow), "敞篷");
    EXPECT_EQ(form->valueText(MyTruckViewController::InsuranceRow), "无");
    EXPECT_EQ(form->valueText(MyTruckViewController::SizeRow), "");
}

// Add mode: the plate is sent in upper case, "su a 1" becoming "SU A 1". Both photos travel with
// the save and the form closes. Edit mode sends "id" instead of "workerId", has no file parts, and
// the form stays open.
TEST_F(Vehicles, AddingCarriesThePhotosAndEditingDoesNot) {
    MyTruckViewController* form = openForm(true);
    ASSERT_TRUE(waitUntil([&] { return row<InputWithUnitCell>(form, MyTruckViewController::LoadRow); }));
    ASSERT_NO_FATAL_FAILURE(fill(form, "su a 1", "1.5"));
    EXPECT_EQ(row<UserDetailInformationTableViewCell>(form, 0)->userValue()->text(), "su a 1");
    // Photo page in add mode: both photos go back to the form, nothing is uploaded.
    form->didSelectRowAtIndexPath(form->layoutTableView(),
                                  plat::IndexPath{0, MyTruckViewController::CarPhotoRow});
    auto* photos = qobject_cast<MyTruckImageViewController*>(nav->topViewController());
    ASSERT_NE(photos, nullptr);
    EXPECT_EQ(photos->title(), "车辆信息");
    EXPECT_EQ(photos->nameArray(), (QStringList{"行车证", "师傅与车辆合影"}));
    // Each pass chooses one section's photo through the sheet's second button. The picker was
    // scripted in SetUp, and the map grows by one per section.
    for (int section = 0; section < 2; ++section) {
        photos->choosePhoto(section);
        accountprobes::openSheet()->pressButton(1);
        ASSERT_TRUE(waitUntil([&] { return photos->uploadImgParams()->size() == section + 1; }));
    }
    // Saving the photo page in add mode returns to the form without any request, and both photo
    // rows show as chosen.
    tapSave(photos);
    ASSERT_EQ(nav->topViewController(), form);
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_EQ(form->valueText(MyTruckViewController::LicencePhotoRow), "已选择");
    EXPECT_EQ(form->valueText(MyTruckViewController::CarPhotoRow), "已选择");

    form->didSelectRowAtIndexPath(form->layoutTableView(),
                                  plat::IndexPath{0, MyTruckViewController::SizeRow});
    QXInputView* popup = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if ((popup = w->findChild<QXInputView*>()))
                return true;
        return false;
    }));
    for (int i = 0; i < 3; ++i)
        type(qobject_cast<InputWithUnitCell*>(popup->tbView()->cellForRowAtIndexPath({0, i}))->userValue(),
             "2");
    frameprobes::tap(popup->sureButton());
    server.answerJson("center/carInfo", answer({{"CODE", 0}}));
    tapSave(form);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/carInfo"));
    testsupport::RecordedRequest r = server.lastRequest("center/carInfo");
    // The expected part names are listed alphabetically, with file parts prefixed "file:".
    EXPECT_EQ(accountprobes::partNames(r),
              (QStringList{"carCompartment", "file:carImgUrl", "file:carLicenceUrl", "height", "length",
                           "licencePlate", "load", "nsurance", "type", "width", "workerId"}));
    EXPECT_EQ(r.field("licencePlate"), "SU A 1");
    EXPECT_EQ(r.field("workerId"), "1001");
    EXPECT_EQ(r.field("type"), "0");
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("提交成功"); }));
    EXPECT_TRUE(waitUntil([&] { return nav->topViewController() != form; }))
        << "an added vehicle's form closes";

    // Editing: "id" and the action word "更新", no image parts; the form stays.
    server.clearRequests();
    // The stored list and the refresh answer hold the same vehicle, so the edit works on vehicle
    // 301 either way.
    QXUser::sharedUser().uCar_List = {CarMessage::fromJson(carJson("301", "苏A12345"))};
    server.answerJson("center/userInfo", userInfo({carJson("301", "苏A12345")}));
    form = openForm(false, 0);
    ASSERT_TRUE(waitUntil([&] { return row<InputWithUnitCell>(form, MyTruckViewController::LoadRow); }));
    EXPECT_EQ(form->title(), "车辆信息");
    type(row<InputWithUnitCell>(form, MyTruckViewController::LoadRow)->userValue(), "2.5");
    server.answerJson("center/carInfo", answer({{"CODE", 0}}));
    tapSave(form);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/carInfo"));
    r = server.lastRequest("center/carInfo");
    EXPECT_EQ(accountprobes::partNames(r),
              (QStringList{"carCompartment", "height", "id", "length", "licencePlate", "load", "nsurance",
                           "type", "width"}));
    EXPECT_EQ(r.field("id"), "301");
    EXPECT_EQ(r.field("load"), "2.5");
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("更新成功"); }));
    EXPECT_EQ(nav->topViewController(), form);
}

// The form opens on index 1, vehicle 302. The refresh puts 302 first, and the form must keep to
// 302 by its id and take its licence URL from the refreshed copy.
TEST_F(Vehicles, ErasedFieldsAreEmptyAndTheEditedVehicleIsFoundByItsId) {
    QXUser::sharedUser().uCar_List = {CarMessage::fromJson(carJson("301", "苏A1")),
                                      CarMessage::fromJson(carJson("302", "苏A2"))};
    // The refreshed list has another order: the form keeps to vehicle 302.
    server.answerJson("center/userInfo",
                      userInfo({carJson("302", "苏A2", "http://h/302.jpg"), carJson("301", "苏A1", "")}));
    MyTruckViewController* form = openForm(false, 1);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/userInfo"));
    ASSERT_TRUE(waitUntil([&] { return form->cMessage().carLicenceUrl == "http://h/302.jpg"; }));
    EXPECT_EQ(form->cMessage().carId, "302");
    EXPECT_EQ(form->valueText(MyTruckViewController::LicencePhotoRow), "已上传");

    // Erased fields must leave empty strings in the record, so saving is refused at the plate
    // check.
    type(row<UserDetailInformationTableViewCell>(form, 0)->userValue(), "");
    type(row<InputWithUnitCell>(form, MyTruckViewController::LoadRow)->userValue(), "");
    EXPECT_EQ(form->cMessage().licencePlate, "");
    EXPECT_EQ(form->cMessage().load, "");
    tapSave(form);
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("请输入车牌号"); }));

    // A load pasted in that is no number is refused.
    type(row<UserDetailInformationTableViewCell>(form, 0)->userValue(), "苏A2");
    // setText stands for a paste: the text reaches the record as it is, and the load check then
    // refuses it.
    row<InputWithUnitCell>(form, MyTruckViewController::LoadRow)->userValue()->setText("1.2.3");
    EXPECT_EQ(form->cMessage().load, "1.2.3");
    tapSave(form);
    EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("请检查输入载重(0~99.99)"); }));
    testsupport::spin(30);
    EXPECT_EQ(server.requests("center/carInfo").size(), 0);
}

// Each vehicle has its own section, so IndexPath{1, 0} is the second one. Its cell shows the plate
// after a fixed prefix, and selecting it opens the form with carIndex 1.
TEST_F(Vehicles, ListShowsPlatesAndOpensTheForm) {
    server.answerJson("center/userInfo", userInfo({carJson("301", "苏A1"), carJson("302", "苏A2")}));
    auto* list = new MyCarListViewController;
    nav->pushViewController(list, false);
    ASSERT_TRUE(waitUntil([&] { return list->carList().size() == 2; }));
    EXPECT_EQ(list->title(), "车辆信息");
    plat::TableViewCell* cell = list->tbView()->cellForRowAtIndexPath(plat::IndexPath{1, 0});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->textLabel()->text(), "车牌号:苏A2");
    list->didSelectRowAtIndexPath(list->tbView(), plat::IndexPath{1, 0});
    auto* form = qobject_cast<MyTruckViewController*>(nav->topViewController());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->carIndex(), 1);
    EXPECT_EQ(form->cMessage().licencePlate, "苏A2");
}

// Only section 0 is chosen, so one file part is sent. A save with nothing chosen only shows a
// toast. CODE 1 keeps the page for another try, and CODE 0 closes it.
TEST_F(Vehicles, PhotoPageUploadsWhatWasChosen) {
    struct Case {
        const char* name;
        int vcType;
        QString route;
        QStringList parts;
    };
    const QList<Case> cases = {
        {"vehicle licence only",
         MyTruckImageViewController::Vehicle,
         "center/carInfo",
         {"file:carLicenceUrl", "id"}},
        {"driving licence",
         MyTruckImageViewController::DrivingLicence,
         "login/modifyWorker",
         {"file:drivingLicenceUrl", "workerId"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frameprobes::restart();
        SetUp();
        auto* page = new MyTruckImageViewController;
        page->setVcType(c.vcType);
        page->setCMessage(CarMessage::fromJson(carJson("301", "苏A1")));
        nav->pushViewController(page, false);
        tapSave(page);
        EXPECT_TRUE(waitUntil([] { return frameprobes::toastShown("请先选择图片"); }));
        page->choosePhoto(0);
        accountprobes::openSheet()->pressButton(0);
        ASSERT_TRUE(waitUntil([&] { return page->uploadImgParams()->size() == 1; }));
        server.answerJson(c.route, answer({{"CODE", 1}}));
        tapSave(page);
        ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("上传失败"); }));
        EXPECT_EQ(nav->topViewController(), page) << "the photos stay for another try";
        server.answerJson(c.route, answer({{"CODE", 0}}));
        tapSave(page);
        ASSERT_TRUE(waitUntil([] { return frameprobes::toastShown("上传成功"); }));
        EXPECT_NE(nav->topViewController(), page);
        EXPECT_EQ(accountprobes::partNames(server.lastRequest(c.route)), c.parts);
    }
}

} // namespace

namespace {

// Photos of different shapes must get tiles of one size at one x position. Each photo must fill
// its tile, which is checked by sampling the four corners 2 pixels in against the fill colour.
TEST_F(Vehicles, PhotoTilesHaveOneSizeWhateverThePhotosShape) {
    struct Case {
        const char* name;
        QSize licence, withVehicle;
    };
    const std::vector<Case> cases = {
        {"landscape and portrait", {800, 600}, {600, 900}},
        {"wide and square", {1600, 900}, {700, 700}},
        {"card and tall", {856, 540}, {500, 1200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* page = new MyTruckImageViewController;
        page->setVcType(MyTruckImageViewController::Vehicle);
        page->setAdd(true);
        // The photos are put into the page's map under photoKey, so no picker is needed.
        auto params = std::make_shared<QVariantMap>();
        QImage licence(c.licence, QImage::Format_RGB32);
        licence.fill(Qt::darkBlue);
        QImage withVehicle(c.withVehicle, QImage::Format_RGB32);
        withVehicle.fill(Qt::darkGreen);
        params->insert(MyTruckImageViewController::photoKey(MyTruckImageViewController::Vehicle, 0), licence);
        params->insert(MyTruckImageViewController::photoKey(MyTruckImageViewController::Vehicle, 1),
                       withVehicle);
        page->setUploadImgParams(params);
        nav->pushViewController(page, false);
        testsupport::spin(10);
        QList<plat::ImageView*> tiles;
        for (int section = 0; section < 2; ++section) {
            auto* cell = qobject_cast<MyTruckImageTableViewCell*>(
                page->layoutTableView()->cellForRowAtIndexPath(plat::IndexPath{section, 0}));
            ASSERT_NE(cell, nullptr);
            tiles << cell->identifyImage();
        }
        EXPECT_EQ(tiles[0]->size(), tiles[1]->size());
        EXPECT_EQ(tiles[0]->x(), tiles[1]->x());
        // The photo covers its whole tile: its colour reaches every corner.
        const QColor colours[] = {QColor(Qt::darkBlue), QColor(Qt::darkGreen)};
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const QImage shown = plat::renderWidget(tiles[i]);
            for (QPoint corner : {QPoint(2, 2), QPoint(shown.width() - 3, 2), QPoint(2, shown.height() - 3),
                                  QPoint(shown.width() - 3, shown.height() - 3)})
                EXPECT_EQ(shown.pixelColor(corner).name(), colours[i].name())
                    << corner.x() << "," << corner.y();
        }
        // These cases share one fixture without restarting, so the page is popped before the next
        // case pushes its own.
        nav->popToRootViewController(false);
    }
}

} // namespace
