// Tessaly worker client — the home page, the root screen of the "首页" tab: banners, the notice ticker,
// the order offered to the worker with its countdown, and four shortcut tiles. Its first appearance
// decides how the worker logs in.
#pragma once

#include "account/UserLoginViewController.h"
#include "core/model/OrderRecords.h"
#include "orders/HomeItem.h"
#include "platform/ui/ViewController.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>
#include <optional>

class HomeViewController : public plat::ViewController,
                           public UserLoginDelegate,
                           public plat::TableViewDataSource,
                           public plat::TableViewDelegate {
    Q_OBJECT
public:
    enum Row { BannerRow = 0, TickerRow = 1, OrderRow = 2, TilesRow = 3, RowCount = 4 };
    // Tags of the banner row's two views.
    static constexpr int kCarouselTag = 999;
    static constexpr int kBannerImageTag = 888;
    // The bars around the page: the tab bar below, the status and navigation bars above.
    static constexpr int kTabBarHeight = 49;
    static constexpr int kTopBarsHeight = 64;

    explicit HomeViewController(QObject* parent = nullptr);
    ~HomeViewController() override;

    // Loads "home/index" for the current worker; nothing (and the pull ends) while nobody is logged in.
    void requestData();
    // Grabs `order` ("center/grabOrder"), shows the outcome as a toast and loads the page again.
    void acceptOrderAction(const Order& order);
    // The tiles' actions by index; an index outside 0-3 does nothing.
    void homeIconAction(int index);
    // The bar's two buttons, and the place picker (nested, from the provinces), which nothing calls.
    void newsTapAction();
    void scanTapAction();
    void selectCityAction();

    // Height of a row for the current screen size and system version.
    qreal getViewHeightByIndex(int row) const;

    void userLoginComplete(bool success, const QString& errorMsg) override;

    plat::TableView* tbView() const { return tbView_; }
    const QList<HomeItem>& homeItems() const { return homeItems_; }
    // The last "home/index" answer; none before the first and after a failed load.
    const std::optional<HomeMessage>& hMessage() const { return hMessage_; }
    bool firstLanuch() const { return firstLanuch_; }

    // Table data source and delegate.
    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    QWidget* loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    void configView();
    void configNavBar();
    void configTableView();
    plat::TableViewCell* bannerCell(plat::TableView* tableView);
    plat::TableViewCell* orderCell(plat::TableView* tableView);
    void takeHomeMessage(const std::optional<HomeMessage>& message);
    void openNotice(const QString& nId);

    QPointer<plat::TableView> tbView_;
    QList<HomeItem> homeItems_;
    std::optional<HomeMessage> hMessage_;
    bool firstLanuch_ = false;
};
