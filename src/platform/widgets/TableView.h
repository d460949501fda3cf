// Tessaly worker client — virtualized table view with sections, reusable cells and pull controls.
#pragma once

#include "platform/widgets/IndexPath.h"
#include "platform/widgets/ScrollView.h"
#include "platform/widgets/TableViewCell.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointer>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;

namespace plat {

class TableView;

// What the table shows. A screen (or cell with an inner table) derives from it and answers:
//
//     int numberOfRowsInSection(plat::TableView*, int section) override { return taskList.size(); }
//     plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tv, const plat::IndexPath& ip) override {
//         auto* cell = tv->dequeueReusableCell<TaskCell>("TaskCell");   // nullptr when none is free...
//         if (!cell) cell = new TaskCell;                              // ...unless the class is registered
//         cell->setOrder(taskList[ip.row]);
//         return cell;
//     }
//
// The table owns every cell it is given. Cells with a reuse identifier go to the spare pool when they leave
// the view (and are deleted when the pool is full), so a data source must not keep pointers to them. A cell
// without a reuse identifier is never reused nor deleted while the table lives: it is only hidden, so a
// screen may keep such cells as members (fixed forms) and return them again.
class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView* /*tableView*/) { return 1; }
    virtual int numberOfRowsInSection(TableView* tableView, int section) = 0;
    virtual TableViewCell* cellForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath) = 0;
};

// How the table looks and what a tap does; every method has a default. Heights default to the table's
// rowHeight(), sectionHeaderHeight() and sectionFooterHeight(). Header and footer views are asked for
// when they come into view (only when their height is above 0); the table owns them. A fresh view per call
// and the same kept view both work: views that left are kept hidden for a while (kMaxRetiredViews) and
// then deleted, unless the delegate handed one out again, which marks it as kept by the delegate.
// Scroll callbacks come from ScrollViewDelegate.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual qreal heightForRowAtIndexPath(TableView* tableView, const IndexPath& indexPath);
    virtual qreal heightForHeaderInSection(TableView* tableView, int section);
    virtual qreal heightForFooterInSection(TableView* tableView, int section);
    virtual QWidget* viewForHeaderInSection(TableView* /*tableView*/, int /*section*/) { return nullptr; }
    virtual QWidget* viewForFooterInSection(TableView* /*tableView*/, int /*section*/) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView* /*tableView*/, const IndexPath& /*indexPath*/) {}
};

// A vertical list of sections of rows. Only the rows in view exist as widgets (plus at most two spare
// cells kept for reuse); heights are asked for lazily as rows come near the view, so a list of many
// thousand rows costs about what a short one does. Rows are positioned by prefix sums of their heights,
// and the first row in view is found by binary search.
//
// On top of the rows: a table header view, section header and footer views, a table footer view; the
// pull-to-refresh header above the content ("下拉刷新" / "释放立即刷新" / "正在刷新...") and the load-more
// footer under it ("上拉加载更多" / "正在加载..." / "没有更多数据了"). A tap on a row selects it and tells
// the delegate; the row stays selected until deselectRowAtIndexPath() or the next reloadData().
class TableView : public ScrollView {
    Q_OBJECT
public:
    enum class ScrollPosition { None, Top, Middle, Bottom };
    enum class SeparatorStyle { None, SingleLine };
    // Automatic: loads when the list is scrolled to its end (hidden while the list has no rows).
    // Pull: loads when the list is pulled up past its end and released.
    enum class LoadMoreMode { Automatic, Pull };
    enum class RefreshState { Idle, Pulling, Refreshing, NoMoreData };

    // Spare cells kept for reuse beyond those in view.
    static constexpr int kMaxSpareCells = 2;
    // Section header and footer views kept hidden after they leave the view.
    static constexpr int kMaxRetiredViews = 16;
    static constexpr int kRefreshHeaderHeight = 54;
    static constexpr int kLoadMoreFooterHeight = 44;

    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    TableViewDataSource* dataSource() const { return dataSource_; }
    // Also receives the scroll callbacks.
    void setDelegate(TableViewDelegate* delegate);
    TableViewDelegate* delegate() const { return delegate_; }

    // Cell factories by reuse identifier (what registering a class or nib does on a phone).
    void registerCell(const QString& identifier, std::function<TableViewCell*()> factory);
    template <class Cell> void registerClass(const QString& identifier) {
        registerCell(identifier, [] { return new Cell(); });
    }
    // A spare cell with that identifier (after prepareForReuse()); else a new one from the registered
    // factory; else nullptr, and the caller makes the cell.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);
    // As above but never nullptr: without a factory a plain TableViewCell with that identifier is made.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier, const IndexPath& indexPath);
    template <class Cell> Cell* dequeueReusableCell(const QString& identifier) {
        return dynamic_cast<Cell*>(dequeueReusableCellWithIdentifier(identifier));
    }
    template <class Cell> Cell* dequeueReusableCell(const QString& identifier, const IndexPath& indexPath) {
        return dynamic_cast<Cell*>(dequeueReusableCellWithIdentifier(identifier, indexPath));
    }

    // Asks the data source again for everything; cells in view return to the spare pool and are reused.
    void reloadData();
    // Asks again for these rows (cells and heights); rows out of view just get their heights re-measured.
    void reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths);

    int numberOfSections() const { return int(sectionRows_.size()); }
    int numberOfRowsInSection(int section) const;
    int totalNumberOfRows() const { return totalRows_; }

    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated = false);
    // Selects without telling the delegate (as a program does), scrolling as asked.
    void selectRowAtIndexPath(const IndexPath& indexPath, bool animated = false,
                              ScrollPosition position = ScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& indexPath, bool animated = false);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }

    // Geometry in content coordinates (a point's content coordinate is its position in this widget
    // plus contentOffset()).
    QRect rectForRowAtIndexPath(const IndexPath& indexPath);
    std::optional<IndexPath> indexPathForRowAtPoint(const QPointF& contentPoint);
    // The cell of a row in view, else nullptr.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    QList<TableViewCell*> visibleCells() const;
    QList<IndexPath> indexPathsForVisibleRows() const;
    // Cells alive: those in view plus the spare ones (at most kMaxSpareCells).
    int liveCellCount() const;

    void setRowHeight(qreal height);
    qreal rowHeight() const { return rowHeight_; }
    // Height assumed for rows not measured yet (for the content size); defaults to rowHeight().
    void setEstimatedRowHeight(qreal height) { estimatedRowHeight_ = height; }
    void setSectionHeaderHeight(qreal height);
    qreal sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionFooterHeight(qreal height);
    qreal sectionFooterHeight() const { return sectionFooterHeight_; }

    // The table takes these views; their height is their widget height (followed when it changes); a
    // view never resized counts as its layout's size hint, or as 0 without a layout (an "empty footer").
    // Setting another (or nullptr) deletes the previous one.
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const { return tableHeader_; }
    void setTableFooterView(QWidget* view);
    QWidget* tableFooterView() const { return tableFooter_; }
    // Shown over the row area while the table has no rows (the table takes it).
    void setEmptyView(QWidget* view);
    QWidget* emptyView() const { return emptyView_; }

    void setSeparatorStyle(SeparatorStyle style);
    void setSeparatorColor(const QColor& color);
    void setSeparatorInset(int left);

    // Pull-to-refresh: installs the header; `onRefresh` runs (through the event loop) when a pull past the
    // header's height is released or beginRefreshing() is called. The owner calls endRefreshing().
    void setRefreshHeader(std::function<void()> onRefresh);
    void removeRefreshHeader();
    bool hasRefreshHeader() const { return refreshHeader_ != nullptr; }
    void beginRefreshing();
    void endRefreshing();
    bool isRefreshing() const { return headerState_ == RefreshState::Refreshing; }
    // While the list is pulled down past its top, the strip that opens above the content shows `view`
    // as it is laid out (a header picture that the screen stretches upwards as the list is pulled)
    // instead of the background; the pull-to-refresh header stays in front of it. Null: the background.
    void setPullBackdrop(QWidget* view);
    QWidget* pullBackdropStrip() const { return backdrop_; }
    RefreshState refreshHeaderState() const { return headerState_; }
    QString refreshHeaderText() const;

    // Load-more: installs the footer; `onLoadMore` runs (through the event loop) as the mode says or when
    // beginLoadingMore() is called. The owner calls endLoadingMore() or endRefreshingWithNoMoreData().
    void setLoadMoreFooter(std::function<void()> onLoadMore, LoadMoreMode mode = LoadMoreMode::Automatic);
    void removeLoadMoreFooter();
    bool hasLoadMoreFooter() const { return loadMoreFooter_ != nullptr; }
    void beginLoadingMore();
    void endLoadingMore();
    // Ends loading and shows "没有更多数据了"; nothing more is loaded until resetNoMoreData().
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    bool isLoadingMore() const { return footerState_ == RefreshState::Refreshing; }
    bool hasNoMoreData() const { return footerState_ == RefreshState::NoMoreData; }
    RefreshState loadMoreFooterState() const { return footerState_; }
    QString loadMoreFooterText() const;

protected:
    void contentOffsetChanged() override;
    void dragWillEnd() override;
    void tapped(const QPoint& pos) override;
    void pressStarted(const QPoint& pos) override;
    void pressCancelled() override;
    void viewportResized() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class SlotKind { Header, Row, Footer };
    struct Slot {
        int section;
        SlotKind kind;
        int row;
    };
    struct Item {
        QWidget* widget = nullptr;
        TableViewCell* cell = nullptr; // set for rows
    };

    Slot slotAt(int slot) const;
    int slotOfRow(const IndexPath& indexPath) const;
    qreal measureSlot(int slot);
    void measureUntil(qreal y);
    void measureThrough(int slot);
    qreal slotTop(int slot);
    qreal slotHeight(int slot);
    qreal rowsBottomEstimate() const;
    void invalidateFrom(int slot);
    void updateContentSize();
    void layoutVisible(bool geometryChanged);
    void recycle(Item& item);
    void trimSpares();
    TableViewCell* takeSpare(const QString& identifier);
    TableViewCell* makeCell(int slot, const Slot& info);
    void applySelection(TableViewCell* cell, const IndexPath& path, bool animated);
    qreal tableHeaderHeight() const;
    qreal tableFooterHeight() const;
    bool autoFooterShown() const;
    void positionOverlays();
    void setHeaderState(RefreshState state);
    void setFooterState(RefreshState state);
    void updateEmptyView();
    void adjustInsets();

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    QHash<QString, std::function<TableViewCell*()>> factories_;

    // Sections and slots: each section is its header slot, its row slots and its footer slot.
    std::vector<int> sectionRows_;
    std::vector<int> sectionFirstSlot_; // size sections + 1; last entry is the slot count
    int totalRows_ = 0;
    // Prefix sums of measured slot heights: slotTops_[i] is the top of slot i; slotTops_.size() - 1 slots
    // are measured so far.
    std::vector<qreal> slotTops_;

    std::map<int, Item> visible_;
    std::vector<TableViewCell*> spares_;
    std::deque<QPointer<QWidget>> retiredViews_; // section views that left the view, newest last
    std::optional<IndexPath> selected_;
    QPointer<TableViewCell> highlighted_;
    bool allowsSelection_ = true;
    bool inReload_ = false;
    bool inLayout_ = false;
    bool loaded_ = false; // reloadData() ran at least once

    qreal rowHeight_ = 44;
    qreal estimatedRowHeight_ = -1;
    qreal sectionHeaderHeight_ = 0;
    qreal sectionFooterHeight_ = 0;
    SeparatorStyle separatorStyle_ = SeparatorStyle::SingleLine;
    QColor separatorColor_ = QColor(224, 224, 224);
    int separatorInset_ = 15;

    QPointer<QWidget> tableHeader_;
    QPointer<QWidget> tableFooter_;
    QPointer<QWidget> emptyView_;

    QWidget* refreshHeader_ = nullptr;
    QWidget* backdrop_ = nullptr; // paints the pull backdrop's view into the strip above the content
    QLabel* refreshLabel_ = nullptr;
    QLabel* refreshArrow_ = nullptr;
    std::function<void()> onRefresh_;
    RefreshState headerState_ = RefreshState::Idle;

    QWidget* loadMoreFooter_ = nullptr;
    QLabel* loadMoreLabel_ = nullptr;
    std::function<void()> onLoadMore_;
    LoadMoreMode loadMoreMode_ = LoadMoreMode::Automatic;
    RefreshState footerState_ = RefreshState::Idle;
    qreal lastOffsetY_ = 0;
};

} // namespace plat
