// Tessaly worker client — a list the server hands out page by page: the pages taken so far, whether another
// may follow, the page on its way, and the number of the newest request, so that an answer overtaken by a
// newer request (a pull, a filter change, a later page) is dropped and pages are never mixed, skipped or
// doubled. A page counts only once its answer has arrived.
#pragma once

#include "platform/widgets/TableView.h"

#include <QList>

template <class T> class PagedList {
public:
    explicit PagedList(int pageSize) : pageSize_(pageSize) {}

    const QList<T>& items() const { return items_; }
    // The page last taken (1 before any).
    int curPage() const { return curPage_; }
    bool canLoadMore() const { return canLoadMore_; }
    // The page on its way, 0 when none.
    int loadingPage() const { return loadingPage_; }

    // Back to an empty list that may load.
    void reset() {
        items_.clear();
        curPage_ = 1;
        canLoadMore_ = true;
    }
    // Starts loading `page`; the ticket names the request for isCurrent().
    quint64 begin(int page) {
        loadingPage_ = page;
        return ++serial_;
    }
    bool isCurrent(quint64 ticket) const { return ticket == serial_; }
    // A page 1 on its way decides what the list holds, and nothing loaded has no next page: "more" waits.
    bool nextPageWaits() const { return loadingPage_ == 1 || items_.isEmpty(); }
    int nextPage() const { return curPage_ + 1; }

    // Takes the answer to `page`: a page that arrived counts (page 1 replaces the list; a short page is the
    // last); a failed one leaves the list as it was.
    void take(int page, const QList<T>& got, bool failed) {
        loadingPage_ = 0;
        if (failed)
            return;
        curPage_ = page;
        canLoadMore_ = got.size() >= pageSize_;
        if (page == 1)
            items_.clear();
        items_.append(got);
    }

    // Ends the table's pull (after page 1) and its load-more footer, saying "no more" after the last page.
    void endLoading(plat::TableView* table, int page) const {
        if (!table)
            return;
        if (page == 1)
            table->endRefreshing();
        if (canLoadMore_)
            table->endLoadingMore();
        else
            table->endRefreshingWithNoMoreData();
    }

private:
    int pageSize_;
    QList<T> items_;
    int curPage_ = 1;
    bool canLoadMore_ = true;
    int loadingPage_ = 0;
    quint64 serial_ = 0;
};
