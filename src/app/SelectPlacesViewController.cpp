// Tessaly worker client — the place picker.
#include "app/SelectPlacesViewController.h"

#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPlaces, "tessaly.app.places")

namespace {

const char* const kCellId = "cell";
// A failed load must not look like a level without places.
const char* const kLoadFailed = "加载失败，请重试";
const QColor kRowTextColor = plat::rgba(0.33, 0.33, 0.33);
// The title names the level being chosen.
const char* const kLevelTitles[] = {"选择省份", "选择城市", "选择区县"};

} // namespace

SelectPlacesViewController::SelectPlacesViewController(QObject* parent) : SuperViewController(parent) {}

SelectPlacesViewController::~SelectPlacesViewController() = default;

// The dynamic_cast finds out whether the delegate is also a QObject; if it is, a QPointer tracks
// it. delegateIsQObject_ is needed because a null QPointer alone cannot tell "never a QObject"
// apart from "already destroyed".
void SelectPlacesViewController::setDelegate(SelectPlacesDidFinishDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsQObject_ = delegateObject_ != nullptr;
}

// A QObject delegate that has been destroyed yields null. A delegate that is not a QObject is
// returned as it is, and its lifetime is the caller's concern.
SelectPlacesDidFinishDelegate* SelectPlacesViewController::delegate() const {
    if (delegateIsQObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void SelectPlacesViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    // The level title is used only when no title was set beforehand and sType_ is 0, 1 or 2; any
    // higher level keeps an empty title.
    if (title().isEmpty() && sType_ < std::size(kLevelTitles))
        setTitle(QString::fromUtf8(kLevelTitles[sType_]));
    QWidget* root = view();
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new plat::TableView(root);
    table->setObjectName("tbView");
    table->setDataSource(this);
    table->setDelegate(this);
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    table->setTableFooterView(new QWidget);
    layout->addWidget(table);
    tbView_ = table;
    // The load starts only after tbView_ exists, so its reply can reload the table.
    loadPlaces();
}

void SelectPlacesViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    leaving_ = false;
}

void SelectPlacesViewController::loadPlaces() {
    // Each load takes a new serial. A reply whose serial is no longer the latest is dropped, for
    // example load 1 answering after a reload has started load 2. A reply that arrives after this
    // screen is destroyed is dropped too.
    const quint64 serial = ++loadSerial_;
    QPointer<SelectPlacesViewController> self(this);
    // A level 1 or 2 without a parent id sends nothing and never completes: the list stays empty.
    QXNetAPIManager::sharedManager().request_Places(
        int(sType_), idStr_,
        [self, serial](const QList<Places>& places, const QXNetAPIManager::Error& error) {
            if (!self || serial != self->loadSerial_)
                return;
            // On error the previous rows are cleared, so a stale list is not shown under the
            // error. The no-data view then offers a reload that reaches noDataAction.
            if (error) {
                qCInfo(lcPlaces) << "places of level" << self->sType_ << "failed to load";
                self->loadFailed_ = true;
                self->list_.clear();
                if (self->tbView_)
                    self->tbView_->reloadData();
                showToast(kLoadFailed);
                self->showNoDataView(0);
                return;
            }
            self->loadFailed_ = false;
            self->hideNoDataView();
            self->list_ = places;
            if (self->tbView_)
                self->tbView_->reloadData();
        });
}

// Hides the reload view first, then starts a new load with a fresh serial, so any older reply
// still pending is ignored.
void SelectPlacesViewController::noDataAction(QObject*) {
    hideNoDataView();
    loadFailed_ = false;
    loadPlaces();
}

int SelectPlacesViewController::numberOfRowsInSection(plat::TableView*, int) {
    return int(list_.size());
}

plat::TableViewCell* SelectPlacesViewController::cellForRowAtIndexPath(plat::TableView* tableView,
                                                                       const plat::IndexPath& indexPath) {
    plat::TableViewCell* cell = tableView->dequeueReusableCellWithIdentifier(kCellId);
    if (!cell)
        cell = new plat::TableViewCell(plat::TableViewCell::CellStyle::Default, kCellId);
    QLabel* text = cell->textLabel();
    text->setObjectName("placeLabel");
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, kRowTextColor);
    text->setPalette(palette);
    // A row beyond list_ gets an empty text instead of an out-of-range access.
    text->setText(indexPath.row < list_.size() ? list_.at(indexPath.row).name : QString());
    return cell;
}

qreal SelectPlacesViewController::heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) {
    // The row height scales with the screen: 44 on a 480-high screen, or 667 × 44 / 480 ≈ 61.1 on
    // a 667-high one.
    return plat::Application::screenSize().height() * 44.0 / 480.0;
}

void SelectPlacesViewController::didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    // leaving_ drops a second tap made before the screen changes. The range check ignores a row
    // that is no longer in list_.
    if (leaving_ || indexPath.row < 0 || indexPath.row >= list_.size())
        return;
    const Places place = list_.at(indexPath.row);
    if (isNest_) {
        pickNested(place);
        return;
    }
    // Set before getName_ runs, so a tap that reaches this screen again during the callback is
    // ignored.
    leaving_ = true;
    if (getName_)
        getName_(place);
    if (plat::NavigationController* nav = navigationController()) {
        // The pick may already have closed this screen (the caller popped it).
        if (nav->topViewController() == this)
            nav->popViewController(true);
    }
}

void SelectPlacesViewController::pickNested(const Places& place) {
    // The picks go into the process-wide PlaceData one level at a time. Level 0 writes the
    // province, level 1 the city, and any other level the county.
    PlaceData& data = PlaceData::shareInstance();
    switch (sType_) {
    case 0:
        data.provinceId = place.idStr;
        data.provinceName = place.name;
        break;
    case 1:
        data.cityId = place.idStr;
        data.cityName = place.name;
        break;
    default:
        data.countryId = place.idStr;
        data.countryName = place.name;
        break;
    }
    if (sType_ >= 2) {
        SelectPlacesDidFinishDelegate* d = delegate();
        if (!d)
            return; // the county list stays: nobody takes the picks
        leaving_ = true;
        // Checks whether the delegate's handler destroyed this screen before its members are
        // touched again.
        QPointer<SelectPlacesViewController> self(this);
        d->selectPlacesDidFinish(data);
        if (!self)
            return;
        plat::NavigationController* nav = navigationController();
        // Pops straight back only when appointPopVc_ still exists and is in this stack. For
        // example, with screen A → provinces → cities → counties, one pop returns to A.
        if (appointPopVc_ && nav && nav->viewControllers().contains(appointPopVc_.data()))
            nav->popToViewController(appointPopVc_, true);
        else
            leaving_ = false; // nowhere to go back to: the county list stays and takes taps
        return;
    }
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Stays set while the next level is shown; viewWillAppear clears it when the user comes back.
    leaving_ = true;
    auto* next = new SelectPlacesViewController;
    next->setSType(sType_ + 1);
    next->setIdStr(place.idStr);
    next->setIsNest(isNest_);
    next->setAppointPopVc(appointPopVc_);
    // The three delegate fields are copied as they are rather than through setDelegate. This way a
    // QObject delegate that is already destroyed stays marked as such and is not cast again.
    next->delegate_ = delegate_;
    next->delegateObject_ = delegateObject_;
    next->delegateIsQObject_ = delegateIsQObject_;
    nav->pushViewController(next, true);
}
