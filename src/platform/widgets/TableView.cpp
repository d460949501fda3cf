// Tessaly worker client — virtualized table view with sections, reusable cells and pull controls.
#include "platform/widgets/TableView.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace plat {

namespace {
// The pull controls' texts.
const char* const kPullToRefresh = "下拉刷新";
const char* const kReleaseToRefresh = "释放立即刷新";
const char* const kRefreshing = "正在刷新...";
const char* const kLoadMore = "上拉加载更多";
const char* const kReleaseToLoadMore = "释放立即加载";
const char* const kLoadingMore = "正在加载...";
const char* const kNoMoreData = "没有更多数据了";

// Shared by the refresh header and load-more footer labels through makeControlLabel.
const QColor kControlTextColor(144, 144, 144);
// Dynamic property that marks a header or footer view the delegate handed out again after it was
// retired; recycle never deletes a marked view when it trims retiredViews_.
const char* const kKeptViewProperty = "plat_tableKeepsView";
// Edge length, in pixels, requested from imageNamed for the refresh arrow.
constexpr int kArrowSize = 16;

// The label belongs to its parent. Its grey text is set through the palette's WindowText role, and
// its font size is fixed in pixels.
QLabel* makeControlLabel(QWidget* parent, const QString& objectName) {
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kControlTextColor);
    label->setPalette(palette);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    return label;
}

// A view never given a size (a bare `new QWidget` as an "empty footer") counts as its layout's height, or
// zero: Qt's default size of a parentless widget is not a size anyone chose.
void adoptHeight(QWidget* view, int width) {
    // WA_Resized is set once resize or setGeometry has been called. Only untouched views adopt a
    // height: a view whose layout hints 44 gets 44, and a view with no layout gets 0.
    if (!view->testAttribute(Qt::WA_Resized))
        view->resize(width, view->layout() ? view->sizeHint().height() : 0);
}

// NaN, infinite and negative heights become 0. This keeps slotTops_ non-decreasing, which every
// upper_bound search over it relies on.
qreal sane(qreal height) {
    return std::isfinite(height) && height > 0 ? height : 0;
}
} // namespace

// These defaults hand back the table's own heights. measureSlot reads the same fields directly
// when no delegate is set.
qreal TableViewDelegate::heightForRowAtIndexPath(TableView* tableView, const IndexPath&) {
    return tableView->rowHeight();
}

qreal TableViewDelegate::heightForHeaderInSection(TableView* tableView, int) {
    return tableView->sectionHeaderHeight();
}

qreal TableViewDelegate::heightForFooterInSection(TableView* tableView, int) {
    return tableView->sectionFooterHeight();
}

// Zero sections is written as sectionFirstSlot_ {0}, so back() gives 0 slots. slotTops_ {0} is a
// measured top with no slots, so measureUntil, rowsBottomEstimate and layoutVisible can all run
// before reloadData.
TableView::TableView(QWidget* parent) : ScrollView(parent) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(Qt::white);
    slotTops_ = {0};
    sectionFirstSlot_ = {0};
}

// Detaches the filters that setTableHeaderView and setTableFooterView installed on those views.
TableView::~TableView() {
    dataSource_ = nullptr;
    delegate_ = nullptr;
    if (tableHeader_)
        tableHeader_->removeEventFilter(this);
    if (tableFooter_)
        tableFooter_->removeEventFilter(this);
}

// Keeps the table-typed pointer for row and section callbacks, while the base class gets the same
// object for its own scroll callbacks.
void TableView::setDelegate(TableViewDelegate* delegate) {
    delegate_ = delegate;
    ScrollView::setDelegate(delegate);
}

// ---- cells and reuse ----

void TableView::registerCell(const QString& identifier, std::function<TableViewCell*()> factory) {
    // A second registration under the same identifier replaces the first factory.
    factories_.insert(identifier, std::move(factory));
}

// Searches from the back, so the most recently recycled cell with this identifier is reused first.
// std::next(it).base() is the forward iterator to the same element it points at.
TableViewCell* TableView::takeSpare(const QString& identifier) {
    for (auto it = spares_.rbegin(); it != spares_.rend(); ++it) {
        if ((*it)->reuseIdentifier() == identifier) {
            TableViewCell* cell = *it;
            spares_.erase(std::next(it).base());
            return cell;
        }
    }
    return nullptr;
}

// A spare is tried first and reset with prepareForReuse, then the registered factory. The result
// is null when no factory exists or it is empty. Factory-made cells get the identifier stamped on
// them so that recycle pools them in spares_.
TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    if (TableViewCell* cell = takeSpare(identifier)) {
        cell->prepareForReuse();
        return cell;
    }
    const auto factory = factories_.constFind(identifier);
    if (factory == factories_.cend() || !*factory)
        return nullptr;
    TableViewCell* cell = (*factory)();
    if (cell)
        cell->reuseIdentifier_ = identifier;
    return cell;
}

// Unlike the one-argument form, this overload never returns null: it falls back to a plain cell
// carrying the identifier.
TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier, const IndexPath&) {
    if (TableViewCell* cell = dequeueReusableCellWithIdentifier(identifier))
        return cell;
    return new TableViewCell(identifier);
}

// Clears the highlight first, so pressCancelled never touches a cell that has moved to another
// row. Cells with an identifier go to spares_. Header and footer views join retiredViews_, capped
// at kMaxRetiredViews, and the oldest is deleted unless it is marked kept. The item is then
// emptied.
void TableView::recycle(Item& item) {
    if (item.cell) {
        if (highlighted_ == item.cell) {
            item.cell->setHighlighted(false);
            highlighted_ = nullptr;
        }
        if (item.cell->reuseIdentifier().isEmpty())
            item.cell->hide(); // the screen keeps this cell itself
        else
            spares_.push_back(item.cell); // hidden at the end of the layout pass unless reused in it
    } else if (item.widget) {
        // Kept for a while: a delegate may hand the same header view out again.
        item.widget->hide();
        retiredViews_.push_back(item.widget);
        while (int(retiredViews_.size()) > kMaxRetiredViews) {
            QWidget* old = retiredViews_.front();
            retiredViews_.pop_front();
            if (old && !old->property(kKeptViewProperty).toBool()) {
                old->setParent(nullptr);
                old->deleteLater();
            }
        }
    }
    item = Item{};
}

// Runs at the end of a layout pass, so every spare still here was not reused in it and gets
// hidden. takeSpare takes from the back, so the cells removed from the front beyond kMaxSpareCells
// are the least recently recycled ones.
void TableView::trimSpares() {
    for (TableViewCell* cell : spares_)
        if (!cell->isHidden())
            cell->hide();
    while (int(spares_.size()) > kMaxSpareCells) {
        TableViewCell* cell = spares_.front();
        spares_.erase(spares_.begin());
        cell->setParent(nullptr);
        cell->deleteLater();
    }
}

// ---- slots: measuring lazily ----

TableView::Slot TableView::slotAt(int slot) const {
    auto it = std::upper_bound(sectionFirstSlot_.begin(), sectionFirstSlot_.end(), slot);
    const int section = int(it - sectionFirstSlot_.begin()) - 1;
    const int local = slot - sectionFirstSlot_[section];
    if (local == 0)
        return {section, SlotKind::Header, -1};
    if (local == sectionRows_[section] + 1)
        return {section, SlotKind::Footer, -1};
    return {section, SlotKind::Row, local - 1};
}

// Returns -1 for any path outside the loaded counts. For example, row 1 of section 0 maps to slot
// 2.
int TableView::slotOfRow(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= int(sectionRows_.size()) || indexPath.row < 0 ||
        indexPath.row >= sectionRows_[indexPath.section])
        return -1;
    return sectionFirstSlot_[indexPath.section] + 1 + indexPath.row;
}

// Every height goes through sane, whether it comes from the delegate or from the table's default
// fields.
qreal TableView::measureSlot(int slot) {
    const Slot info = slotAt(slot);
    switch (info.kind) {
    case SlotKind::Header:
        return sane(delegate_ ? delegate_->heightForHeaderInSection(this, info.section)
                              : sectionHeaderHeight_);
    case SlotKind::Footer:
        return sane(delegate_ ? delegate_->heightForFooterInSection(this, info.section)
                              : sectionFooterHeight_);
    case SlotKind::Row:
        return sane(delegate_ ? delegate_->heightForRowAtIndexPath(this, IndexPath{info.section, info.row})
                              : rowHeight_);
    }
    return 0;
}

// slotTops_[i] is the top of slot i, and it holds one more entry than there are measured slots;
// slotTops_[0] is the table header's height. Measuring stops once the last measured bottom reaches
// y or every slot is measured, so only slots near the viewport are ever asked for.
void TableView::measureUntil(qreal y) {
    const int total = sectionFirstSlot_.back();
    while (int(slotTops_.size()) - 1 < total && slotTops_.back() < y)
        slotTops_.push_back(slotTops_.back() + measureSlot(int(slotTops_.size()) - 1));
}

// Afterwards slotTops_[slot + 1] exists, provided slot is below the total slot count.
void TableView::measureThrough(int slot) {
    const int total = sectionFirstSlot_.back();
    while (int(slotTops_.size()) - 1 <= slot && int(slotTops_.size()) - 1 < total)
        slotTops_.push_back(slotTops_.back() + measureSlot(int(slotTops_.size()) - 1));
}

// The slot must be below the total slot count, or the index goes past the measured tops.
qreal TableView::slotTop(int slot) {
    measureThrough(slot);
    return slotTops_[slot];
}

qreal TableView::slotHeight(int slot) {
    measureThrough(slot);
    return slotTops_[slot + 1] - slotTops_[slot];
}

// Unmeasured slots are guessed at estimatedRowHeight_, or else at the measured average. For
// example, 10 slots spanning 100 to 540 average 44, so 90 remaining slots give 540 + 3960 = 4500.
// With nothing measured and no estimate, rowHeight_ is used.
qreal TableView::rowsBottomEstimate() const {
    const int measured = int(slotTops_.size()) - 1;
    const int remaining = sectionFirstSlot_.back() - measured;
    if (remaining <= 0)
        return slotTops_.back();
    qreal each = estimatedRowHeight_ > 0 ? estimatedRowHeight_ : rowHeight_;
    if (measured > 0 && estimatedRowHeight_ <= 0)
        each = (slotTops_.back() - slotTops_.front()) / measured;
    return slotTops_.back() + remaining * each;
}

// A slot's top depends only on the slots before it, so slotTops_[slot] stays and everything after
// it is remeasured. Slot 0 restarts from the current table header height.
void TableView::invalidateFrom(int slot) {
    if (slot <= 0) {
        slotTops_.assign(1, tableHeaderHeight());
        return;
    }
    if (int(slotTops_.size()) > slot + 1)
        slotTops_.resize(slot + 1);
}

// A hidden table header takes no space.
qreal TableView::tableHeaderHeight() const {
    return tableHeader_ && !tableHeader_->isHidden() ? tableHeader_->height() : 0;
}

qreal TableView::tableFooterHeight() const {
    return tableFooter_ && !tableFooter_->isHidden() ? tableFooter_->height() : 0;
}

// The automatic footer appears only once there is at least one row.
bool TableView::autoFooterShown() const {
    return loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Automatic && totalRows_ > 0;
}

// The table footer sits at the estimated bottom of the rows, and the automatic load-more footer
// sits below it. Because the estimate changes as measuring proceeds, the content size is updated
// only when it actually differs.
void TableView::updateContentSize() {
    const qreal rowsBottom = rowsBottomEstimate();
    const qreal footer = tableFooterHeight();
    const qreal autoFooter = autoFooterShown() ? kLoadMoreFooterHeight : 0;
    if (tableFooter_)
        tableFooter_->setGeometry(0, qRound(rowsBottom), width(), tableFooter_->height());
    if (loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Automatic) {
        loadMoreFooter_->setGeometry(0, qRound(rowsBottom + footer), width(), kLoadMoreFooterHeight);
        loadMoreFooter_->setVisible(autoFooterShown());
    }
    const QSizeF size(width(), rowsBottom + footer + autoFooter);
    if (size != contentSize())
        setContentSize(size);
}

// ---- layout ----

TableViewCell* TableView::makeCell(int, const Slot& info) {
    const IndexPath path{info.section, info.row};
    TableViewCell* cell = dataSource_ ? dataSource_->cellForRowAtIndexPath(this, path) : nullptr;
    if (cell) {
        for (const auto& [slot, item] : visible_) {
            if (item.cell == cell) {
                qCWarning(lcWidgets) << "data source returned a cell already on screen for" << path;
                cell = nullptr;
                break;
            }
        }
    }
    if (!cell) {
        if (dataSource_)
            qCWarning(lcWidgets) << "no cell for" << path;
        cell = new TableViewCell();
    }
    if (auto it = std::find(spares_.begin(), spares_.end(), cell); it != spares_.end())
        spares_.erase(it);
    if (cell->parentWidget() != contentView())
        cell->setParent(contentView());
    return cell;
}

// Only a cell whose path equals the stored selection shows as selected; this runs when a cell
// enters the screen.
void TableView::applySelection(TableViewCell* cell, const IndexPath& path, bool animated) {
    cell->setSelected(selected_ && *selected_ == path, animated);
}

// Lays out only the rows, headers and footers that reach into the viewport. The inLayout_ guard
// stops re-entry, since setContentSize and setGeometry inside the pass can report offset changes.
// Measuring comes first, so slotTops_ covers the viewport's bottom before the visible range is
// worked out.
void TableView::layoutVisible(bool geometryChanged) {
    if (inLayout_)
        return;
    inLayout_ = true;
    const qreal top = contentOffset().y();
    const qreal bottom = top + height();
    measureUntil(bottom);
    updateContentSize();

    const int measured = int(slotTops_.size()) - 1;
    int first = 0;
    if (measured > 0) {
        // The first slot is the last one whose top is at or above the viewport top. When the
        // offset is negative during a pull, the clamp gives slot 0.
        first = int(std::upper_bound(slotTops_.begin(), slotTops_.end(), top) - slotTops_.begin()) - 1;
        first = std::clamp(first, 0, measured - 1);
    }
    // Starting below first leaves the range empty when nothing is measured.
    int last = first - 1;
    while (last + 1 < measured && slotTops_[last + 1] < bottom)
        ++last;

    // Slots that are out of range, have zero height or end above the viewport are recycled before
    // new ones are made, so their cells can be dequeued again in this same pass.
    for (auto it = visible_.begin(); it != visible_.end();) {
        const int slot = it->first;
        const bool keep = slot >= first && slot <= last && slotTops_[slot + 1] > slotTops_[slot] &&
                          slotTops_[slot + 1] > top;
        if (keep) {
            ++it;
            continue;
        }
        recycle(it->second);
        it = visible_.erase(it);
    }

    const int w = width();
    for (int slot = first; slot <= last; ++slot) {
        const qreal y = slotTops_[slot];
        const qreal h = slotTops_[slot + 1] - y;
        if (h <= 0 || y + h <= top)
            continue;
        // Rounding both edges rather than the height keeps neighbouring frames touching. For
        // example, y 10.4 with h 20.4 gives a top of 10, a bottom of 31 and a height of 21.
        const QRect frame(0, qRound(y), w, qRound(y + h) - qRound(y));
        auto found = visible_.find(slot);
        if (found != visible_.end()) {
            // Widgets already on screen are moved only when geometry changed; a scroll-only pass
            // leaves them where they are.
            if (geometryChanged)
                found->second.widget->setGeometry(frame);
            continue;
        }
        const Slot info = slotAt(slot);
        Item item;
        if (info.kind == SlotKind::Row) {
            TableViewCell* cell = makeCell(slot, info);
            cell->setSeparator(separatorStyle_ == SeparatorStyle::SingleLine, separatorColor_,
                               separatorInset_);
            applySelection(cell, IndexPath{info.section, info.row}, false);
            item.cell = cell;
            item.widget = cell;
        } else if (delegate_) {
            // A null view means nothing is drawn for this header or footer, though its measured
            // height is still reserved.
            QWidget* view = info.kind == SlotKind::Header
                                ? delegate_->viewForHeaderInSection(this, info.section)
                                : delegate_->viewForFooterInSection(this, info.section);
            if (!view)
                continue;
            for (auto it = retiredViews_.begin(); it != retiredViews_.end(); ++it) {
                if (*it == view) {
                    // Handed out again: the delegate keeps this view, so it is never deleted here.
                    view->setProperty(kKeptViewProperty, true);
                    retiredViews_.erase(it);
                    break;
                }
            }
            if (view->parentWidget() != contentView())
                view->setParent(contentView());
            item.widget = view;
        } else {
            continue;
        }
        item.widget->setGeometry(frame);
        item.widget->show();
        visible_.emplace(slot, item);
    }
    // Done after every slot is filled, so only spares not reused in this pass are hidden or
    // deleted.
    trimSpares();
    positionOverlays();
    inLayout_ = false;
}

// inReload_ stops the offset changes caused by the relayout and the clamp below from starting an
// automatic load-more. Negative section and row counts are treated as 0.
void TableView::reloadData() {
    inReload_ = true;
    for (auto& [slot, item] : visible_)
        recycle(item);
    visible_.clear();
    highlighted_ = nullptr;
    selected_.reset();

    const int sections = dataSource_ ? qMax(0, dataSource_->numberOfSectionsInTableView(this)) : 0;
    sectionRows_.assign(sections, 0);
    sectionFirstSlot_.assign(sections + 1, 0);
    totalRows_ = 0;
    for (int s = 0; s < sections; ++s) {
        sectionRows_[s] = qMax(0, dataSource_->numberOfRowsInSection(this, s));
        totalRows_ += sectionRows_[s];
        sectionFirstSlot_[s + 1] = sectionFirstSlot_[s] + sectionRows_[s] + 2;
    }
    loaded_ = true;
    invalidateFrom(0);
    if (tableHeader_)
        tableHeader_->setGeometry(0, 0, width(), tableHeader_->height());
    updateEmptyView();
    layoutVisible(true);
    // If the content shrank, the offset is pulled back inside it, but not while a drag or
    // deceleration is moving it.
    if (!isDragging() && !isDecelerating()) {
        const QPointF max = maximumContentOffset();
        if (contentOffset().y() > max.y())
            setContentOffset(QPointF(contentOffset().x(), max.y()));
    }
    // The next offset change then measures its direction from the position after the reload.
    lastOffsetY_ = contentOffset().y();
    inReload_ = false;
}

// Paths outside the loaded counts are skipped. Slots below the earliest reloaded one depend on its
// height, so measuring restarts there.
void TableView::reloadRowsAtIndexPaths(const QList<IndexPath>& indexPaths) {
    int firstSlot = -1;
    for (const IndexPath& path : indexPaths) {
        const int slot = slotOfRow(path);
        if (slot < 0)
            continue;
        firstSlot = firstSlot < 0 ? slot : qMin(firstSlot, slot);
        if (auto it = visible_.find(slot); it != visible_.end()) {
            recycle(it->second);
            visible_.erase(it);
        }
    }
    if (firstSlot < 0)
        return;
    invalidateFrom(firstSlot);
    layoutVisible(true);
}

int TableView::numberOfRowsInSection(int section) const {
    return section >= 0 && section < int(sectionRows_.size()) ? sectionRows_[section] : 0;
}

// Before the first reloadData there is nothing measured, so only the field changes.
void TableView::setRowHeight(qreal height) {
    rowHeight_ = height;
    if (loaded_) {
        invalidateFrom(0);
        layoutVisible(true);
    }
}

void TableView::setSectionHeaderHeight(qreal height) {
    sectionHeaderHeight_ = height;
    if (loaded_) {
        invalidateFrom(0);
        layoutVisible(true);
    }
}

void TableView::setSectionFooterHeight(qreal height) {
    sectionFooterHeight_ = height;
    if (loaded_) {
        invalidateFrom(0);
        layoutVisible(true);
    }
}

// Pull states follow the offset only while dragging. The header enters Pulling once y is beyond
// -kRefreshHeaderHeight. The footer enters Pulling once the viewport's bottom is more than
// kLoadMoreFooterHeight past the content's end.
void TableView::contentOffsetChanged() {
    if (inLayout_)
        return;
    layoutVisible(false);
    const qreal y = contentOffset().y();
    if (isDragging()) {
        if (refreshHeader_ && headerState_ != RefreshState::Refreshing)
            setHeaderState(y < -kRefreshHeaderHeight ? RefreshState::Pulling : RefreshState::Idle);
        if (loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Pull && totalRows_ > 0 &&
            (footerState_ == RefreshState::Idle || footerState_ == RefreshState::Pulling)) {
            const qreal pastEnd = y + height() - contentSize().height();
            setFooterState(pastEnd > kLoadMoreFooterHeight ? RefreshState::Pulling : RefreshState::Idle);
        }
    }
    // Automatic loading starts only while scrolling down, with the footer visible and its top
    // inside the viewport.
    if (!inReload_ && autoFooterShown() && footerState_ == RefreshState::Idle && y > lastOffsetY_ &&
        loadMoreFooter_->isVisible() && y + height() > loadMoreFooter_->y())
        beginLoadingMore();
    lastOffsetY_ = y;
}

void TableView::dragWillEnd() {
    // Starting here sets the insets first, so the release settles on the open header or footer.
    if (refreshHeader_ && headerState_ == RefreshState::Pulling)
        beginRefreshing();
    if (loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Pull && footerState_ == RefreshState::Pulling)
        beginLoadingMore();
}

// The table header's width follows the viewport. The empty view is refitted after layout, using
// the new size.
void TableView::viewportResized() {
    if (tableHeader_)
        tableHeader_->setGeometry(0, 0, width(), tableHeader_->height());
    layoutVisible(true);
    updateEmptyView();
}

// A change to the header's height shifts every slot, so everything is remeasured. Comparing with
// slotTops_.front() skips the setGeometry calls that keep the same height. Footer changes are
// skipped during layout, because layout updates the content size itself.
bool TableView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::Hide) {
        if (watched == tableHeader_ && slotTops_.front() != tableHeaderHeight()) {
            invalidateFrom(0);
            layoutVisible(true);
        } else if (watched == tableFooter_ && !inLayout_) {
            updateContentSize();
        }
    }
    return ScrollView::eventFilter(watched, event);
}

// ---- table header, footer and empty views ----

void TableView::setTableHeaderView(QWidget* view) {
    if (tableHeader_ == view)
        return;
    if (tableHeader_) {
        tableHeader_->removeEventFilter(this);
        tableHeader_->deleteLater();
        tableHeader_->hide();
    }
    tableHeader_ = view;
    if (view) {
        adoptHeight(view, width());
        view->setParent(contentView());
        view->setGeometry(0, 0, width(), view->height());
        view->show();
        view->installEventFilter(this);
    }
    invalidateFrom(0);
    layoutVisible(true);
    updateEmptyView();
}

// No position is set here; updateContentSize places the footer under the rows.
void TableView::setTableFooterView(QWidget* view) {
    if (tableFooter_ == view)
        return;
    if (tableFooter_) {
        tableFooter_->removeEventFilter(this);
        tableFooter_->hide();
        tableFooter_->deleteLater();
    }
    tableFooter_ = view;
    if (view) {
        adoptHeight(view, width());
        view->setParent(contentView());
        view->show();
        view->installEventFilter(this);
    }
    updateContentSize();
}

// The empty view is a child of the table, not of the content view, so it does not scroll with the
// content; positionOverlays keeps it under the table header.
void TableView::setEmptyView(QWidget* view) {
    if (emptyView_ == view)
        return;
    if (emptyView_)
        emptyView_->deleteLater();
    emptyView_ = view;
    if (view) {
        view->setParent(this);
        view->hide();
    }
    updateEmptyView();
}

// Shown only after a load that found no rows. Its top follows the visible part of the table
// header: with a header of 120 and an offset of 30, the top is 90.
void TableView::updateEmptyView() {
    if (!emptyView_)
        return;
    const bool show = loaded_ && totalRows_ == 0;
    if (show) {
        const int top = qMax(0, qRound(tableHeaderHeight() - contentOffset().y()));
        emptyView_->setGeometry(0, top, width(), qMax(0, height() - top));
        emptyView_->show();
        emptyView_->raise();
    } else {
        emptyView_->hide();
    }
}

// Applies to the cells on screen now; cells created later get the style in layoutVisible.
void TableView::setSeparatorStyle(SeparatorStyle style) {
    separatorStyle_ = style;
    for (auto& [slot, item] : visible_)
        if (item.cell)
            item.cell->setSeparator(style == SeparatorStyle::SingleLine, separatorColor_, separatorInset_);
}

void TableView::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    setSeparatorStyle(separatorStyle_);
}

void TableView::setSeparatorInset(int left) {
    separatorInset_ = left;
    setSeparatorStyle(separatorStyle_);
}

// ---- queries ----

QRect TableView::rectForRowAtIndexPath(const IndexPath& indexPath) {
    const int slot = slotOfRow(indexPath);
    if (slot < 0)
        return {};
    const qreal top = slotTop(slot);
    const qreal h = slotHeight(slot);
    return QRect(0, qRound(top), width(), qRound(top + h) - qRound(top));
}

// The point is in content coordinates. Points outside the measured range, and points on headers or
// footers, give no path.
std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPointF& contentPoint) {
    const qreal y = contentPoint.y();
    measureUntil(y + 1);
    if (y < slotTops_.front() || y >= slotTops_.back())
        return std::nullopt;
    const int slot = int(std::upper_bound(slotTops_.begin(), slotTops_.end(), y) - slotTops_.begin()) - 1;
    const Slot info = slotAt(slot);
    if (info.kind != SlotKind::Row)
        return std::nullopt;
    return IndexPath{info.section, info.row};
}

// Only on-screen cells are found. An invalid path gives slot -1, which matches nothing.
TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    const int slot = slotOfRow(indexPath);
    const auto it = visible_.find(slot);
    return it != visible_.end() ? it->second.cell : nullptr;
}

std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [slot, item] : visible_) {
        if (item.cell && item.cell == cell) {
            const Slot info = slotAt(slot);
            return IndexPath{info.section, info.row};
        }
    }
    return std::nullopt;
}

QList<TableViewCell*> TableView::visibleCells() const {
    QList<TableViewCell*> cells;
    for (const auto& [slot, item] : visible_)
        if (item.cell)
            cells.append(item.cell);
    return cells;
}

QList<IndexPath> TableView::indexPathsForVisibleRows() const {
    QList<IndexPath> paths;
    for (const auto& [slot, item] : visible_) {
        if (item.cell) {
            const Slot info = slotAt(slot);
            paths.append(IndexPath{info.section, info.row});
        }
    }
    return paths;
}

// Counts the pooled and visible cells; header and footer views are not counted.
int TableView::liveCellCount() const {
    int count = int(spares_.size());
    for (const auto& [slot, item] : visible_)
        if (item.cell)
            ++count;
    return count;
}

// ---- scrolling and selection ----

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated) {
    const QRect rect = rectForRowAtIndexPath(indexPath);
    if (rect.isNull())
        return;
    const qreal view = height();
    const qreal current = contentOffset().y();
    qreal y = current;
    switch (position) {
    case ScrollPosition::Top:
        y = rect.top();
        break;
    case ScrollPosition::Middle:
        y = rect.center().y() - view / 2;
        break;
    case ScrollPosition::Bottom:
        y = rect.top() + rect.height() - view;
        break;
    case ScrollPosition::None:
        if (rect.top() < current)
            y = rect.top();
        else if (rect.top() + rect.height() > current + view)
            y = rect.top() + rect.height() - view;
        break;
    }
    measureUntil(y + view);
    updateContentSize();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    y = std::clamp(y, lo.y(), hi.y());
    setContentOffset(QPointF(contentOffset().x(), y), animated);
}

// Invalid paths are ignored. Only one row is selected at a time, and an off-screen row picks up
// its state later in applySelection.
void TableView::selectRowAtIndexPath(const IndexPath& indexPath, bool animated, ScrollPosition position) {
    if (slotOfRow(indexPath) < 0)
        return;
    if (selected_)
        if (TableViewCell* old = cellForRowAtIndexPath(*selected_))
            old->setSelected(false, animated);
    selected_ = indexPath;
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(true, animated);
    if (position != ScrollPosition::None)
        scrollToRowAtIndexPath(indexPath, position, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& indexPath, bool animated) {
    if (!selected_ || *selected_ != indexPath)
        return;
    selected_.reset();
    if (TableViewCell* cell = cellForRowAtIndexPath(indexPath))
        cell->setSelected(false, animated);
}

// pos is in viewport coordinates. Only a row with a cell on screen is highlighted.
void TableView::pressStarted(const QPoint& pos) {
    if (!allowsSelection_)
        return;
    const auto path = indexPathForRowAtPoint(QPointF(pos) + contentOffset());
    if (!path)
        return;
    if (TableViewCell* cell = cellForRowAtIndexPath(*path)) {
        cell->setHighlighted(true);
        highlighted_ = cell;
    }
}

void TableView::pressCancelled() {
    if (highlighted_)
        highlighted_->setHighlighted(false);
    highlighted_ = nullptr;
}

// A tap on the automatic footer loads more even when selection is turned off.
void TableView::tapped(const QPoint& pos) {
    pressCancelled();
    const QPointF point = QPointF(pos) + contentOffset();
    if (autoFooterShown() && loadMoreFooter_->geometry().contains(point.toPoint())) {
        beginLoadingMore();
        return;
    }
    if (!allowsSelection_)
        return;
    const auto path = indexPathForRowAtPoint(point);
    if (!path)
        return;
    selectRowAtIndexPath(*path, false, ScrollPosition::None);
    if (delegate_)
        delegate_->didSelectRowAtIndexPath(this, *path);
}

// ---- pull-to-refresh header ----

void TableView::setRefreshHeader(std::function<void()> onRefresh) {
    onRefresh_ = std::move(onRefresh);
    if (!refreshHeader_) {
        refreshHeader_ = new QWidget(this);
        refreshHeader_->setObjectName("refreshHeader");
        auto* row = new QHBoxLayout(refreshHeader_);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        row->addStretch();
        refreshArrow_ = new QLabel(refreshHeader_);
        refreshArrow_->setObjectName("refreshHeaderArrow");
        row->addWidget(refreshArrow_);
        refreshLabel_ = makeControlLabel(refreshHeader_, "refreshHeaderLabel");
        row->addWidget(refreshLabel_);
        row->addStretch();
        refreshHeader_->hide();
    }
    setHeaderState(RefreshState::Idle);
    positionOverlays();
}

// The top inset is recalculated, so a refresh in progress no longer holds the list open.
void TableView::removeRefreshHeader() {
    delete refreshHeader_;
    refreshHeader_ = nullptr;
    refreshLabel_ = nullptr;
    refreshArrow_ = nullptr;
    onRefresh_ = nullptr;
    headerState_ = RefreshState::Idle;
    adjustInsets();
}

QString TableView::refreshHeaderText() const {
    return refreshLabel_ ? refreshLabel_->text() : QString();
}

// An empty label also counts as a change, so the first call fills in the text. NoMoreData shows
// the same text as Idle.
void TableView::setHeaderState(RefreshState state) {
    if (!refreshHeader_)
        return;
    const bool changed = headerState_ != state || refreshLabel_->text().isEmpty();
    headerState_ = state;
    if (!changed)
        return;
    switch (state) {
    case RefreshState::Idle:
    case RefreshState::NoMoreData:
        refreshLabel_->setText(QString::fromUtf8(kPullToRefresh));
        break;
    case RefreshState::Pulling:
        refreshLabel_->setText(QString::fromUtf8(kReleaseToRefresh));
        break;
    case RefreshState::Refreshing:
        refreshLabel_->setText(QString::fromUtf8(kRefreshing));
        break;
    }
    // The arrow is rotated 180 degrees while Pulling and hidden while refreshing.
    const QPixmap arrow = imageNamed("refresh_arrow", QSize(kArrowSize, kArrowSize));
    refreshArrow_->setPixmap(state == RefreshState::Pulling ? arrow.transformed(QTransform().rotate(180))
                                                            : arrow);
    refreshArrow_->setVisible(state != RefreshState::Refreshing);
}

// The inset comes first so that the animated offset can rest on the open header. The handler runs
// on the next event loop pass and checks the state again, since endRefreshing may have come in
// between; it is copied because the handler may clear onRefresh_.
void TableView::beginRefreshing() {
    if (!refreshHeader_ || isRefreshing())
        return;
    setHeaderState(RefreshState::Refreshing);
    adjustInsets();
    if (!isDragging())
        setContentOffset(QPointF(contentOffset().x(), -kRefreshHeaderHeight), true);
    QTimer::singleShot(0, this, [this] {
        if (!isRefreshing() || !onRefresh_)
            return;
        const auto handler = onRefresh_; // the handler may replace or remove the header
        handler();
    });
}

// The list scrolls back to 0 only when it is not being dragged and still shows the header's gap.
void TableView::endRefreshing() {
    if (!refreshHeader_ || headerState_ == RefreshState::Idle)
        return;
    setHeaderState(RefreshState::Idle);
    adjustInsets();
    if (!isDragging() && contentOffset().y() < 0)
        setContentOffset(QPointF(contentOffset().x(), 0), true);
}

namespace {
// The strip above a pulled list's content, showing the backdrop view where that view's geometry
// reaches above the content (widgets themselves are cut off at their parents' edges).
class PullBackdropStrip : public QWidget {
public:
    // Transparent to mouse events, so presses over the strip still reach the table.
    PullBackdropStrip(QWidget* source, QWidget* table) : QWidget(table), source_(source) {
        setObjectName("pullBackdrop");
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QPointer<QWidget> source_;

protected:
    // Renders the source with its origin mapped into this strip's coordinates, so the part of the
    // source above the content appears in the strip.
    void paintEvent(QPaintEvent*) override {
        if (!source_ || !parentWidget())
            return;
        QPainter painter(this);
        const QPoint at = mapFrom(parentWidget(), source_->mapTo(parentWidget(), QPoint(0, 0)));
        source_->render(&painter, at, QRegion(), QWidget::DrawChildren);
    }
};
} // namespace

// Each call replaces the previous strip; passing null removes it.
void TableView::setPullBackdrop(QWidget* view) {
    delete backdrop_;
    backdrop_ = view ? new PullBackdropStrip(view, this) : nullptr;
    if (backdrop_)
        backdrop_->hide();
    positionOverlays();
}

// ---- load-more footer ----

void TableView::setLoadMoreFooter(std::function<void()> onLoadMore, LoadMoreMode mode) {
    onLoadMore_ = std::move(onLoadMore);
    if (loadMoreFooter_ && mode != loadMoreMode_) {
        delete loadMoreFooter_;
        loadMoreFooter_ = nullptr;
    }
    loadMoreMode_ = mode;
    if (!loadMoreFooter_) {
        loadMoreFooter_ =
            new QWidget(mode == LoadMoreMode::Automatic ? contentView() : static_cast<QWidget*>(this));
        loadMoreFooter_->setObjectName("loadMoreFooter");
        auto* row = new QHBoxLayout(loadMoreFooter_);
        row->setContentsMargins(0, 0, 0, 0);
        loadMoreLabel_ = makeControlLabel(loadMoreFooter_, "loadMoreFooterLabel");
        row->addWidget(loadMoreLabel_);
        loadMoreFooter_->hide();
    }
    footerState_ = RefreshState::Idle;
    loadMoreLabel_->clear();
    setFooterState(RefreshState::Idle);
    updateContentSize();
    positionOverlays();
}

void TableView::removeLoadMoreFooter() {
    delete loadMoreFooter_;
    loadMoreFooter_ = nullptr;
    loadMoreLabel_ = nullptr;
    onLoadMore_ = nullptr;
    footerState_ = RefreshState::Idle;
    adjustInsets();
    updateContentSize();
}

QString TableView::loadMoreFooterText() const {
    return loadMoreLabel_ ? loadMoreLabel_->text() : QString();
}

// An empty label forces a rewrite, so the text is always filled in after the label is cleared.
void TableView::setFooterState(RefreshState state) {
    if (!loadMoreFooter_)
        return;
    if (footerState_ == state && !loadMoreLabel_->text().isEmpty())
        return;
    footerState_ = state;
    switch (state) {
    case RefreshState::Idle:
        loadMoreLabel_->setText(QString::fromUtf8(kLoadMore));
        break;
    case RefreshState::Pulling:
        loadMoreLabel_->setText(QString::fromUtf8(kReleaseToLoadMore));
        break;
    case RefreshState::Refreshing:
        loadMoreLabel_->setText(QString::fromUtf8(kLoadingMore));
        break;
    case RefreshState::NoMoreData:
        loadMoreLabel_->setText(QString::fromUtf8(kNoMoreData));
        break;
    }
}

// A no-op while loading or after NoMoreData; resetNoMoreData is needed to load again. The handler
// is deferred and rechecked, the same way beginRefreshing does it.
void TableView::beginLoadingMore() {
    if (!loadMoreFooter_ || footerState_ == RefreshState::Refreshing ||
        footerState_ == RefreshState::NoMoreData)
        return;
    setFooterState(RefreshState::Refreshing);
    adjustInsets();
    QTimer::singleShot(0, this, [this] {
        if (!isLoadingMore() || !onLoadMore_)
            return;
        const auto handler = onLoadMore_; // the handler may replace or remove the footer
        handler();
    });
}

// Returns the footer to Idle whatever its state was, including NoMoreData.
void TableView::endLoadingMore() {
    if (!loadMoreFooter_)
        return;
    setFooterState(RefreshState::Idle);
    adjustInsets();
    positionOverlays();
}

void TableView::endRefreshingWithNoMoreData() {
    if (!loadMoreFooter_)
        return;
    setFooterState(RefreshState::NoMoreData);
    adjustInsets();
    positionOverlays();
}

// Only a footer in NoMoreData is returned to Idle; other states are left as they are.
void TableView::resetNoMoreData() {
    if (footerState_ == RefreshState::NoMoreData)
        setFooterState(RefreshState::Idle);
}

// ---- overlays and insets ----

void TableView::adjustInsets() {
    const int top = isRefreshing() ? kRefreshHeaderHeight : 0;
    const int bottom =
        loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Pull && isLoadingMore() ? kLoadMoreFooterHeight : 0;
    setContentInset(QMargins(0, top, 0, bottom));
    if (!isDragging() && !isDecelerating()) {
        const QPointF max = maximumContentOffset();
        if (contentOffset().y() > max.y() && contentOffset().y() > 0)
            setContentOffset(QPointF(contentOffset().x(), max.y()), true);
    }
}

// With a negative offset, the backdrop covers the gap above the content, and the refresh header's
// bottom meets the content's top: at y -80 its top is 80 - kRefreshHeaderHeight. A Pull footer's
// top is the content's end in viewport coordinates.
void TableView::positionOverlays() {
    const qreal y = contentOffset().y();
    if (backdrop_) {
        const bool show = y < 0 && static_cast<PullBackdropStrip*>(backdrop_)->source_;
        if (show) {
            backdrop_->setGeometry(0, 0, width(), qRound(-y));
            backdrop_->raise();
            backdrop_->update();
        }
        if (backdrop_->isVisible() != show)
            backdrop_->setVisible(show);
    }
    if (refreshHeader_) {
        const bool show = y < 0;
        if (show) {
            refreshHeader_->setGeometry(0, qRound(-y) - kRefreshHeaderHeight, width(), kRefreshHeaderHeight);
            refreshHeader_->raise();
        }
        if (refreshHeader_->isVisible() != show)
            refreshHeader_->setVisible(show);
    }
    if (loadMoreFooter_ && loadMoreMode_ == LoadMoreMode::Pull) {
        const qreal top = contentSize().height() - y;
        const bool show = totalRows_ > 0 && top < height();
        if (show)
            loadMoreFooter_->setGeometry(0, qRound(top), width(), kLoadMoreFooterHeight);
        if (loadMoreFooter_->isVisible() != show)
            loadMoreFooter_->setVisible(show);
    }
    if (emptyView_ && emptyView_->isVisible()) {
        const int top = qMax(0, qRound(tableHeaderHeight() - y));
        emptyView_->setGeometry(0, top, width(), qMax(0, height() - top));
    }
}

} // namespace plat
