// Tessaly worker client — "我的资金": the worker's money movements, 20 a page, and the "提现" hand-over to
// the finance platform.
#pragma once

#include "app/PagedList.h"
#include "app/SuperViewController.h"
#include "core/model/ServiceRecords.h"
#include "platform/widgets/TableView.h"

#include <QList>
#include <QPointer>

namespace plat {
class Button;
}

class MyMoneyRecordViewController : public SuperViewController,
                                    public plat::TableViewDataSource,
                                    public plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // The finance app's address; when nothing can open it the finance platform's web page is shown.
    static constexpr const char* kFinanceAppUrl = "qxrovk://";

    explicit MyMoneyRecordViewController(QObject* parent = nullptr);
    ~MyMoneyRecordViewController() override;

    const QList<MoneyRecord>& recordList() const { return records_.items(); }
    // The page last loaded (a page counts once its answer has arrived).
    int curPage() const { return records_.curPage(); }
    bool canLoadMore() const { return records_.canLoadMore(); }
    plat::TableView* tableView() const { return tableView_; }
    plat::Button* withdrawButton() const { return withdrawButton_; }

    // Loads `page`; only the answer to the newest request is taken.
    void requestData(int page);
    // "提现": the finance app, else the finance platform's web page in the in-app browser.
    void openKZFinance();

    int numberOfRowsInSection(plat::TableView* tableView, int section) override;
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;

private:
    void configView();
    void loadMore();
    void takePage(int page, const QList<MoneyRecord>& records, bool failed);

    QPointer<plat::TableView> tableView_;
    plat::Button* withdrawButton_ = nullptr;
    PagedList<MoneyRecord> records_{kPageSize};
};
