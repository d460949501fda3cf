// Tessaly worker client — the notice list: a banner row over the platform's notices, 20 a page.
#pragma once

#include "app/PagedList.h"
#include "app/SuperViewController.h"
#include "core/model/OrderRecords.h"

#include <QList>

namespace plat {
class TableView;
}

// Row 0 is the banner row (the carousel of page 1's banner items that have a picture, or the fixed
// "banner" picture); notice i is row i + 1. Each request carries a number and only the newest answer is
// taken; a page counts once it has arrived, and a pull-down empties the lists only when page 1 arrives.
class NoticeViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kCarouselTag = 999;
    static constexpr int kBannerImageTag = 888;

    explicit NoticeViewController(QObject* parent = nullptr);
    ~NoticeViewController() override;

    const QList<MessageItem>& messageList() const { return notices_.items(); }
    const QList<MessageItem>& carouselList() const { return carouselList_; }
    int curPage() const { return notices_.curPage(); }
    bool canLoadMore() const { return notices_.canLoadMore(); }
    bool haveCarouse() const { return haveCarouse_; }
    plat::TableView* tbView() const { return tbView_; }

    // Asks "platform/getNoticeList" for `page`.
    void requestData(int page);

protected:
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

private:
    class Source;
    friend class Source;
    void configView();
    void takePage(int page, const QList<MessageItem>& carousel, const QList<MessageItem>& notices,
                  bool failed);
    void openNotice(const QString& nId);

    PagedList<MessageItem> notices_{kPageSize};
    QList<MessageItem> carouselList_;
    bool haveCarouse_ = true;
    plat::TableView* tbView_ = nullptr;
    Source* source_ = nullptr;
};
