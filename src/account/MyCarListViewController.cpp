// Tessaly worker client — the worker's vehicles by licence plate, and the way to add one.
#include "account/MyCarListViewController.h"

#include "account/MyTruckViewController.h"
#include "core/model/AccountShared.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QLabel>

namespace {
// Row heights scale from this width. At a screen width of 375, a row is 44 * 375 / 320 = 51.5625.
constexpr double kDesignWidth = 320;
const QString kUserInfoPath = QStringLiteral("center/userInfo");
} // namespace

// Writes only when validCode is 0; otherwise it returns false and the shared user is untouched.
// The head image comes straight from the raw JSON "WORKER"/"HEADIMGURL" through getNotNullString,
// not from the parsed worker.
bool account::takeVehicleAnswer(const std::optional<QJsonObject>& answer) {
    if (QXHelper::validCode(answer) != 0)
        return false;
    const QXUserCar info = QXUserCar::fromJson(*answer);
    // An answer with no worker replaces the current worker and its atype with a
    // default-constructed WORKER rather than keeping the old one.
    const WORKER worker = info.uWorker.value_or(WORKER{});
    QXUser& user = QXUser::sharedUser();
    user.atype = worker.atype;
    user.uWorker = worker;
    user.uCar_List = info.CAR_LIST;
    user.uHeadImage = SuperViewController::getNotNullString(
        answer->value("WORKER").toObject().value("HEADIMGURL").toVariant());
    return true;
}

MyCarListViewController::MyCarListViewController(QObject* parent) : SuperViewController(parent) {}

MyCarListViewController::~MyCarListViewController() = default;

void MyCarListViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // Starts from the shared user's vehicles, so the table shows the last known list before the
    // request made on appearance answers.
    carList_ = QXUser::sharedUser().uCar_List;
    setTitle(QStringLiteral("车辆信息"));
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("tbView"));
    table->setGeometry(0, 0, screen.width(), heightBelowNavigationBar());
    table->setBackgroundColor(QColor(240, 240, 240));
    table->setDataSource(this);
    table->setDelegate(this);
    tbView_ = table;

    // The header is a 40-point grey band with its label inset 20 points.
    auto* header = new QWidget;
    header->resize(screen.width(), 40);
    auto* headerLabel = new plat::Label(QStringLiteral("   车辆信息"), header);
    headerLabel->setTextColor(Qt::darkGray);
    headerLabel->setAttribute(Qt::WA_StyledBackground, true);
    headerLabel->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    headerLabel->setGeometry(20, 0, screen.width(), 40);
    table->setTableHeaderView(header);

    // The footer button is 210 wide and centred: at width 320 it starts at x = 55. The icon and
    // caption ignore the mouse, so a tap anywhere on the button reaches the button itself.
    auto* footer = new QWidget;
    footer->resize(screen.width(), 60);
    auto* add = new plat::Button(footer);
    add->setObjectName(QStringLiteral("addButton"));
    add->setGeometry((screen.width() - 210) / 2, 10, 210, 40);
    add->setBackgroundColor(plat::rgba(0.2, 0.65, 0.3));
    add->setCornerRadius(10);
    auto* icon = new plat::ImageView(plat::imageNamed(QStringLiteral("add"), {25, 25}), add);
    icon->setGeometry(40, 7, 25, 25);
    icon->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* caption = new plat::Label(QStringLiteral("添加车辆信息"), add);
    caption->setTextColor(Qt::white);
    // The caption starts after the icon (40 + 25) plus a 10-point gap, at x = 75.
    caption->setGeometry(40 + 25 + 10, 7, 150, 25);
    caption->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(add, &plat::Button::clicked, this, &MyCarListViewController::addAction);
    addButton_ = add;
    table->setTableFooterView(footer);
    table->reloadData();
}

void MyCarListViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // Refetches on every appearance, so coming back from the vehicle form shows what it changed.
    getUserMoreInformation();
}

void MyCarListViewController::getUserMoreInformation() {
    QPointer<MyCarListViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kUserInfoPath, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self || !account::takeVehicleAnswer(account::answerObject(answer)))
                return;
            // carList_ is copied from the shared user that takeVehicleAnswer just filled, so the
            // screen and the shared user agree. The table reloads only if it still exists.
            self->carList_ = QXUser::sharedUser().uCar_List;
            if (self->tbView_)
                self->tbView_->reloadData();
        },
        true);
}

qreal MyCarListViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    return 44 * plat::Application::screenSize().width() / kDesignWidth;
}

plat::TableViewCell* MyCarListViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                    const plat::IndexPath& indexPath) {
    // Cells are reused under "cell". Their styling is applied only when a cell is created, since a
    // reused cell keeps it.
    auto* cell = tableView->dequeueReusableCellWithIdentifier(QStringLiteral("cell"));
    if (!cell) {
        cell = new plat::TableViewCell(plat::TableViewCell::CellStyle::Default, QStringLiteral("cell"));
        cell->setAccessoryType(plat::TableViewCell::AccessoryType::DisclosureIndicator);
        QPalette pal = cell->textLabel()->palette();
        pal.setColor(QPalette::WindowText, plat::rgba(0.33, 0.33, 0.33));
        cell->textLabel()->setPalette(pal);
    }
    // Each vehicle is its own one-row section, so the section index picks the car. value() gives a
    // default CarMessage, with an empty plate, for an index outside the list.
    cell->textLabel()->setText(
        QStringLiteral("车牌号:%1").arg(carList_.value(indexPath.section).licencePlate));
    return cell;
}

void MyCarListViewController::didSelectRowAtIndexPath(plat::TableView* tableView,
                                                      const plat::IndexPath& indexPath) {
    tableView->deselectRowAtIndexPath(indexPath, true);
    auto* form = new MyTruckViewController;
    // The form receives the section index as the index of the car in the current worker's list.
    form->setCarIndex(indexPath.section);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(form, true);
}

void MyCarListViewController::addAction() {
    auto* form = new MyTruckViewController;
    // Add mode: the form is given no car index.
    form->setAdd(true);
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(form, true);
}
