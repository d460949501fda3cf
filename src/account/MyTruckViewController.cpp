// Tessaly worker client — the vehicle form: adding a vehicle, or editing one of the worker's vehicles.
#include "account/MyTruckViewController.h"

#include "account/AccountForms.h"
#include "account/MyCarListViewController.h"
#include "account/UserDetailInformationTableViewCell.h"
#include "app/InputWithUnitCell.h"
#include "app/QXInputView.h"
#include "app/QXOptionView.h"
#include "core/model/AccountShared.h"
#include "core/model/RecordMapper.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/TextField.h"

#include <cmath>

namespace {

// The width the row height is laid out for: rows scale with the screen width, so on a 375-wide
// screen a row is 44 × 375 / 320 = 51.5625 high.
constexpr double kDesignWidth = 320;
// Height of the save bar under the table; the table gets the space below the navigation bar minus
// this.
constexpr int kBarHeight = 60;
// Upper bound that checkInput applies to each compartment side and to the load; 99.99 itself
// passes.
constexpr double kMaxValue = 99.99;
// Shown beside the load field only while the load text is non-empty.
const char* const kLoadUnit = "(吨)";
const QString kCarInfoPath = QStringLiteral("center/carInfo");
const QString kUserInfoPath = QStringLiteral("center/userInfo");

// The index picked in this list is stored as the record's carType, and valueText shows it through
// QXHelper::textByCarType.
const QStringList kCarTypes = {QStringLiteral("大型货车"), QStringLiteral("中型货车"),
                               QStringLiteral("小型货车"), QStringLiteral("小型面包"),
                               QStringLiteral("其他")};
// The compartment row shows index 0 for comType 0 and index 1 for any other value.
const QStringList kCompartments = {QStringLiteral("敞篷"), QStringLiteral("厢车")};
const QStringList kInsurance = {QStringLiteral("无"), QStringLiteral("有")};

// Whitespace-only text counts as empty, so a plate of "  " fails checkInput.
bool blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// False when no photo map exists yet; in add mode this decides whether a photo row shows "已选择".
bool hasPhoto(const UploadImageParams& params, const char* key) {
    return params && params->contains(QLatin1String(key));
}

} // namespace

MyTruckViewController::MyTruckViewController(QObject* parent) : SuperViewController(parent) {}

MyTruckViewController::~MyTruckViewController() = default;

// Sets up the row titles and placeholders, loads the record to edit and builds the table.
void MyTruckViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(add_ ? QStringLiteral("添加车辆") : QStringLiteral("车辆信息"));
    // Both lists are indexed by Row, so their order must follow PlateRow … CarPhotoRow; the
    // lookups use value(), which gives an empty string for an index past the end.
    userNameArray_ = {QStringLiteral("车牌号"), QStringLiteral("车型"),      QStringLiteral("车厢长宽高"),
                      QStringLiteral("载重"),   QStringLiteral("车厢类型"),  QStringLiteral("是否有保险"),
                      QStringLiteral("行车证"), QStringLiteral("与车辆合影")};
    placeHolders_ = {QStringLiteral("请输入车牌号"),
                     QStringLiteral("请选择车型"),
                     QStringLiteral("请输入车厢数值(m)"),
                     QStringLiteral("请输入核准载重量(吨)"),
                     QStringLiteral("请选择"),
                     QStringLiteral("请选择"),
                     QStringLiteral("请上传图片"),
                     QStringLiteral("请上传图片")};
    // Add mode starts from an empty record. Edit mode copies the vehicle at carIndex_ from the
    // shared user's list. An index outside the list leaves cMessage_ as it was.
    const QList<CarMessage>& cars = QXUser::sharedUser().uCar_List;
    if (add_)
        cMessage_ = CarMessage{};
    else if (carIndex_ >= 0 && carIndex_ < cars.size())
        cMessage_ = cars[carIndex_];
    // The first call to layoutTableView builds the table and the save bar.
    layoutTableView()->reloadData();
}

// Runs on every appearance, so coming back from the photo page, which uploads at once in edit
// mode, brings in the new photo addresses.
void MyTruckViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    getUserMoreInformation();
}

// Built once and cached in layoutTableView_; later calls return the same table. The save bar is
// placed directly under it, at y = height.
plat::TableView* MyTruckViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    const int height = heightBelowNavigationBar() - kBarHeight;
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("layoutTableView"));
    table->setGeometry(0, 0, screen.width(), height);
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    table->setSeparatorColor(QColor(0xdd, 0xdd, 0xdd));
    table->setShowsVerticalScrollIndicator(false);
    table->setTableFooterView(new QWidget);
    table->setDataSource(this);
    table->setDelegate(this);
    layoutTableView_ = table;

    plat::Button* save = account::addSaveBar(view(), height, kBarHeight, 7);
    // The save button's clicks go to submitAction.
    connect(save, &plat::Button::clicked, this, &MyTruckViewController::submitAction);
    return table;
}

qreal MyTruckViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    return 44 * plat::Application::screenSize().width() / kDesignWidth;
}

// Worked example: sides "2.5", "1.8" and "1.6" show as "2.5/1.8/1.6(m)".
QString MyTruckViewController::valueText(int row) const {
    const CarMessage& car = cMessage_;
    switch (row) {
    case PlateRow:
        return car.licencePlate;
    case TypeRow:
        return QXHelper::textByCarType(car.carType);
    case SizeRow:
        // If any side is empty the row shows nothing, so its placeholder appears.
        if (car.length.isEmpty() || car.width.isEmpty() || car.height.isEmpty())
            return QString();
        return QStringLiteral("%1/%2/%3(m)").arg(car.length, car.width, car.height);
    case LoadRow:
        return car.load;
    case CompartmentRow:
        return kCompartments.value(car.comType == 0 ? 0 : 1);
    case InsuranceRow:
        return kInsurance.value(car.insuType == 0 ? 0 : 1);
    // In add mode there is no server record yet, so the photo rows reflect the shared photo map.
    // In edit mode they reflect the addresses the server holds.
    case LicencePhotoRow:
        if (add_)
            return hasPhoto(uploadImgParams_, "carLicenceUrl") ? QStringLiteral("已选择") : QString();
        return car.carLicenceUrl.isEmpty() ? QString() : QStringLiteral("已上传");
    case CarPhotoRow:
        if (add_)
            return hasPhoto(uploadImgParams_, "carImgUrl") ? QStringLiteral("已选择") : QString();
        return car.carImgUrl.isEmpty() ? QString() : QStringLiteral("已上传");
    default:
        return QString();
    }
}

plat::TableViewCell* MyTruckViewController::cellForRowAtIndexPath(plat::TableView*,
                                                                  const plat::IndexPath& indexPath) {
    const int row = indexPath.row;
    // A fixed form: every row keeps a cell of its own.
    if (row == LoadRow) {
        if (!loadCell_) {
            loadCell_ = new InputWithUnitCell(QString());
            loadCell_->setSelectionStyle(plat::TableViewCell::SelectionStyle::None);
            loadCell_->userValue()->setTextColor(QColor(0x99, 0x99, 0x99));
            // Every change writes straight into cMessage_, so submitAction and checkInput read the
            // record, not the field.
            connect(loadCell_->userValue(), &plat::TextField::textDidChange, this,
                    [this](const QString& text) {
                        // An erased load is empty, not the last typed value.
                        cMessage_.load = text;
                        loadCell_->unitLabel()->setText(text.isEmpty() ? QString("")
                                                                       : QString::fromUtf8(kLoadUnit));
                    });
        }
        loadCell_->setIndexPath(indexPath);
        loadCell_->setInputValid(true);
        loadCell_->userName()->setText(userNameArray_.value(row));
        loadCell_->userValue()->setPlaceholderText(placeHolders_.value(row));
        loadCell_->userValue()->setKeyboardType(plat::TextField::DecimalPad);
        // Signals are blocked while the record's value is put back into the field, so refilling it
        // does not fire textDidChange and write the record again.
        loadCell_->userValue()->blockSignals(true);
        loadCell_->userValue()->setText(cMessage_.load);
        loadCell_->userValue()->blockSignals(false);
        loadCell_->unitLabel()->setText(cMessage_.load.isEmpty() ? QString("")
                                                                 : QString::fromUtf8(kLoadUnit));
        return loadCell_;
    }
    // Pads cells_ with nulls up to kRowCount so cells_[row] is valid for any row; the LoadRow slot
    // stays null because that row has its own cell.
    while (cells_.size() < kRowCount)
        cells_.append(nullptr);
    // A reference into the list, so the new cell assigned below stays stored for the next reload.
    UserDetailInformationTableViewCell*& cell = cells_[row];
    if (!cell) {
        cell = new UserDetailInformationTableViewCell;
        cell->setObjectName(QStringLiteral("Cell%1").arg(row));
        cell->userValue()->setTextColor(QColor(0x99, 0x99, 0x99));
        if (row == PlateRow) {
            // An erased plate is empty, not the last typed value.
            connect(cell->userValue(), &plat::TextField::textDidChange, this,
                    [this](const QString& text) { cMessage_.licencePlate = text; });
        }
    }
    cell->setIndexPath(indexPath);
    // Only the plate is typed in. Every other row is read-only with an arrow, and taps on it reach
    // didSelectRowAtIndexPath.
    cell->setInputValid(row == PlateRow);
    // Reset on each reuse, so each row gets the default keyboard.
    cell->userValue()->setKeyboardType(plat::TextField::Default);
    cell->userName()->setText(userNameArray_.value(row));
    cell->userValue()->setPlaceholderText(placeHolders_.value(row));
    cell->userValue()->blockSignals(true);
    cell->userValue()->setText(valueText(row));
    cell->userValue()->blockSignals(false);
    return cell;
}

// Clearing the focus ends the plate's editing first, which upper-cases it in the cell, before any
// popup or page opens.
void MyTruckViewController::didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    // Ends the editing in the list: the focused field gives up its focus.
    if (QWidget* focused = view()->focusWidget())
        focused->clearFocus();
    switch (indexPath.row) {
    case TypeRow:
        // The popup opens with the record's current value selected. The chosen index is written
        // back as quint64.
        return showOptions(kCarTypes, int(cMessage_.carType),
                           [this](int i) { cMessage_.carType = quint64(i); });
    case CompartmentRow:
        return showOptions(kCompartments, int(cMessage_.comType),
                           [this](int i) { cMessage_.comType = quint64(i); });
    case InsuranceRow:
        return showOptions(kInsurance, int(cMessage_.insuType),
                           [this](int i) { cMessage_.insuType = quint64(i); });
    case SizeRow:
        return showSizeInput();
    case LicencePhotoRow:
    case CarPhotoRow:
        return openPhotoPage();
    default:
        return;
    }
}

// QXHelper::getCustomerView supplies the popup; if it is not a QXOptionView nothing happens. The
// callback dismisses the popup first. It writes the choice and reloads only if the page still
// exists, which the QPointer checks.
void MyTruckViewController::showOptions(const QStringList& options, int selected,
                                        std::function<void(int)> chosen) {
    auto* popup =
        qobject_cast<QXOptionView*>(QXHelper::getCustomerView(QStringLiteral("QXOptionView"), this));
    if (!popup)
        return;
    popup->setOptions(options);
    popup->setSelectIndex(selected);
    QPointer<MyTruckViewController> self(this);
    QPointer<QXOptionView> weakPopup(popup);
    popup->setBlock([self, weakPopup, chosen](int index) {
        if (weakPopup)
            plat::PopupPresenter::dismiss(weakPopup);
        if (!self)
            return;
        chosen(index);
        if (self->layoutTableView_)
            self->layoutTableView_->reloadData();
    });
    plat::PopupPresenter::present(popup);
}

void MyTruckViewController::showSizeInput() {
    auto* popup = qobject_cast<QXInputView*>(QXHelper::getCustomerView(QStringLiteral("QXInputView"), this));
    if (!popup)
        return;
    popup->setUnit(QStringLiteral("(m)"));
    popup->setNames({QStringLiteral("车厢长"), QStringLiteral("车厢宽"), QStringLiteral("车厢高")});
    popup->setPlacHolders({QStringLiteral("请输入车厢长(0~99.99)"), QStringLiteral("请输入车厢宽(0~99.99)"),
                           QStringLiteral("请输入车厢高(0~99.99)")});
    // A null side is passed as an empty string, so the popup never receives a null value.
    popup->setValues({cMessage_.length.isNull() ? QString("") : cMessage_.length,
                      cMessage_.width.isNull() ? QString("") : cMessage_.width,
                      cMessage_.height.isNull() ? QString("") : cMessage_.height});
    QPointer<MyTruckViewController> self(this);
    QPointer<QXInputView> weakPopup(popup);
    popup->setBlock([self, weakPopup](const QStringList& values) {
        // With fewer than three values the callback ignores the input and leaves the popup open.
        if (values.size() < 3)
            return;
        if (weakPopup)
            plat::PopupPresenter::dismiss(weakPopup);
        if (!self)
            return;
        // Sides are stored trimmed. checkInput later reads them by their leading number.
        self->cMessage_.length = values[0].trimmed();
        self->cMessage_.width = values[1].trimmed();
        self->cMessage_.height = values[2].trimmed();
        if (self->layoutTableView_)
            self->layoutTableView_->reloadData();
    });
    plat::PopupPresenter::present(popup);
}

// The photo page gets a copy of the record. In add mode it also gets the shared photo map: if none
// exists yet, a fresh one is created. The form adopts that map only when the page's block fires on
// "保存". Later openings pass the same map again.
void MyTruckViewController::openPhotoPage() {
    auto* page = new MyTruckImageViewController;
    page->setVcType(MyTruckImageViewController::Vehicle);
    page->setCMessage(cMessage_);
    page->setAdd(add_);
    if (add_) {
        page->setUploadImgParams(uploadImgParams_ ? uploadImgParams_ : std::make_shared<QVariantMap>());
        QPointer<MyTruckViewController> self(this);
        // After the page hands the photos back, the reload switches the photo rows to "已选择".
        page->setBlock([self](const UploadImageParams& params) {
            if (!self)
                return;
            self->uploadImgParams_ = params;
            if (self->layoutTableView_)
                self->layoutTableView_->reloadData();
        });
    }
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
}

// The checks run in this order: plate, the presence of the three sides, their values, the presence
// of the load, its format. The first failure shows its toast and returns false.
bool MyTruckViewController::checkInput() const {
    const CarMessage& car = cMessage_;
    if (blank(car.licencePlate)) {
        showToast(QStringLiteral("请输入车牌号"));
        return false;
    }
    if (blank(car.length) || blank(car.width) || blank(car.height)) {
        showToast(QStringLiteral("请输入车厢长宽高"));
        return false;
    }
    // A size is read by the number it begins with, as the C library reads it ("100m" is 100, "abc" 0),
    // also one the server sent; one that reads as infinite or as no number ("1e400", "nan") is no size.
    for (const QString& side : {car.length, car.width, car.height}) {
        const double size = model::leadingNumber(side);
        // For example "100" reads as 100, which is above 99.99 and fails. "2.5m" reads as 2.5 and
        // passes.
        if (!std::isfinite(size) || size > kMaxValue) {
            showToast(QStringLiteral("请检查输入车厢长宽高(0~99.99)"));
            return false;
        }
    }
    if (blank(car.load)) {
        showToast(QStringLiteral("请输入载重"));
        return false;
    }
    // The load is typed freely (or pasted): only a plain decimal number up to 99.99 passes.
    const QString load = car.load.trimmed();
    // The trimmed text must pass QXInputView::isDecimalNumber and be at most 99.99. "12.5" passes;
    // "120" fails.
    if (!QXInputView::isDecimalNumber(load) || load.toDouble() > kMaxValue) {
        showToast(QStringLiteral("请检查输入载重(0~99.99)"));
        return false;
    }
    return true;
}

void MyTruckViewController::submitAction() {
    // submitting_ stays set until handleSubmit, so repeated taps send only one request.
    if (submitting_)
        return;
    // What the fields show is what the record holds (they write it on every change); the plate's
    // editing ends here so that it is upper-cased as on any other end of its editing.
    if (QWidget* focused = view()->focusWidget())
        focused->clearFocus();
    if (!checkInput())
        return;
    const CarMessage& car = cMessage_;
    // The plate is sent trimmed and upper-cased. Sides and load are sent as the stored strings.
    // Type, insurance and compartment are sent as the stored indices.
    QVariantMap params{{"type", car.carType},      {"length", car.length},
                       {"width", car.width},       {"height", car.height},
                       {"load", car.load},         {"licencePlate", car.licencePlate.trimmed().toUpper()},
                       {"nsurance", car.insuType}, {"carCompartment", car.comType}};
    const QString action = add_ ? QStringLiteral("提交") : QStringLiteral("更新");
    // Adding names the worker; editing names the vehicle by its id.
    if (add_)
        params.insert("workerId", QXUser::sharedUser().uid);
    else
        params.insert("id", car.carId);
    submitting_ = true;
    // The HUD reads "提交中..." when adding and "更新中..." when editing. The same word is used in the
    // result toast.
    showHUD(QStringLiteral("%1中...").arg(action));
    // Adding carries the photos chosen on the photo page; an existing vehicle's photos go up there.
    const QVariantMap images = add_ && uploadImgParams_ ? *uploadImgParams_ : QVariantMap();
    QPointer<MyTruckViewController> self(this);
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        kCarInfoPath, images, params,
        [self, action](const QJsonValue& answer, const std::optional<NetError>& error) {
            // The HUD is hidden even if the page is gone. A transport error reaches handleSubmit
            // as an empty answer.
            hiddenHUD();
            if (self)
                self->handleSubmit(error ? std::nullopt : account::answerObject(answer), action);
        },
        false);
}

void MyTruckViewController::handleSubmit(const std::optional<QJsonObject>& answer, const QString& action) {
    // Cleared before the code check, so a failed request can be retried.
    submitting_ = false;
    // Any code other than 0 counts as a failure.
    if (QXHelper::validCode(answer) != 0) {
        showToast(QStringLiteral("%1失败").arg(action));
        return;
    }
    showToast(QStringLiteral("%1成功").arg(action));
    // Only after adding does the page pop back to the list. After an update it stays open.
    if (add_) {
        if (plat::NavigationController* nav = navigationController())
            nav->popViewController(true);
    }
}

void MyTruckViewController::getUserMoreInformation() {
    // Add mode has no server record, so nothing is fetched.
    if (add_)
        return;
    QPointer<MyTruckViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kUserInfoPath, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            // The answer is dropped if the page is gone or account::takeVehicleAnswer rejects it.
            if (!self || !account::takeVehicleAnswer(account::answerObject(answer)))
                return;
            // The edited vehicle is found again by its id: the list may have changed order meanwhile.
            for (const CarMessage& car : QXUser::sharedUser().uCar_List) {
                // A vehicle with an empty id never matches. Only the two photo addresses are
                // copied, so the form's unsaved edits to other fields stay.
                if (!car.carId.isEmpty() && car.carId == self->cMessage_.carId) {
                    self->cMessage_.carImgUrl = car.carImgUrl;
                    self->cMessage_.carLicenceUrl = car.carLicenceUrl;
                    break;
                }
            }
            if (self->layoutTableView_)
                self->layoutTableView_->reloadData();
        },
        true);
}
