// Tessaly worker client — the order hall: the open orders offered to the worker, 20 a page, filtered by
// order type and by county of the worker's service city.
#pragma once

#include "app/PagedList.h"
#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"
#include "core/model/ServiceRecords.h"

#include <QList>
#include <QPointer>
#include <QStringList>
#include <limits>

namespace plat {
class TableView;
class DropDownMenu;
class EmptyDataView;
} // namespace plat

// The root screen of the "订单" tab (a plain `new HomeTaskViewController`, put in a navigation controller).
// Reloads page 1 on every appearance; "kNotifyCityDidChange" rebuilds the county filter.
class HomeTaskViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kMenuTag = 1000;
    static constexpr qint64 kAllCounties = std::numeric_limits<qint64>::max();
    static constexpr quint64 kAllTypes = std::numeric_limits<quint64>::max();

    explicit HomeTaskViewController(QObject* parent = nullptr);
    ~HomeTaskViewController() override;

    // The orders loaded so far, in answer order, page after page.
    const QList<Order>& taskList() const { return tasks_.items(); }
    int curPage() const { return tasks_.curPage(); }
    bool canLoadMore() const { return tasks_.canLoadMore(); }
    quint64 oType() const { return oType_; }
    qint64 countryId() const { return countryId_; }
    const QList<Places>& placeList() const { return placeList_; }
    const QStringList& data1() const { return data1_; }
    const QStringList& data2() const { return data2_; }

    plat::TableView* tableView() const { return tbView_; }
    plat::DropDownMenu* menu() const;

    // Loads `page` with the current filters. Only the answer to the newest request is taken; the page
    // counts as loaded (curPage) only when its answer arrives.
    void requestData(int page);
    // Fetches the counties of the worker's service city.
    void requestPlacesData();
    // Rebuilds the filter menu, puts the county filter back to "全部", fetches the counties of the new
    // city and reloads page 1 (queued on the main loop).
    void workerCityDidChange();
    // The "地图" button: pushes the order map with the orders loaded so far (the map keeps its own copy).
    void mapViewAction();
    // A filter choice: column 0 the order type, column 1 the county.
    void didSelectFilter(int column, int row);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    class Source;
    friend class Source;
    void configView();
    void rebuildMenu(bool reloadList);
    void takePage(int page, const QList<Order>& orders, bool failed);
    void reloadFirstPage();
    void loadMore();
    void openOrder(int row);

    PagedList<Order> tasks_{kPageSize};
    qint64 countryId_ = kAllCounties;
    quint64 oType_ = kAllTypes;
    QList<Places> placeList_;
    QStringList data1_;
    QStringList data2_;
    int currentData1Index_ = 0;
    int currentData2Index_ = 0;

    plat::TableView* tbView_ = nullptr;
    Source* source_ = nullptr;
    plat::EmptyDataView* emptyView_ = nullptr;
    // The city whose counties were asked for last, and the serial of that fetch.
    QString placesCityId_;
    quint64 placesSerial_ = 0;
    bool placesPending_ = false; // the counties are asked for and not yet answered
};
