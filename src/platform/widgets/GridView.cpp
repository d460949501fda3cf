// Tessaly worker client — grid view (collection view) with a flow layout and reusable cells.
#include "platform/widgets/GridView.h"
#include "platform/widgets/WidgetsLogging.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace plat {

GridViewCell::GridViewCell(const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier) {
    contentView_ = new QWidget(this);
    contentView_->setObjectName("contentView");
}

void GridViewCell::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

void GridViewCell::prepareForReuse() {
    // Clears only the base selection and highlight state; the grid sets selection again when it
    // places the cell.
    setSelected(false);
    setHighlighted(false);
}

void GridViewCell::resizeEvent(QResizeEvent*) {
    contentView_->setGeometry(rect());
}

void GridViewCell::paintEvent(QPaintEvent*) {
    // The default background is transparent, so nothing is painted until a colour is set.
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

QSizeF GridViewDelegate::sizeForItemAtIndexPath(GridView* gridView, const IndexPath&) {
    // Every item gets the grid's itemSize() unless a delegate overrides this.
    return gridView->itemSize();
}

GridView::GridView(QWidget* parent) : ScrollView(parent) {}

GridView::~GridView() {
    dataSource_ = nullptr;
    delegate_ = nullptr;
}

void GridView::setDelegate(GridViewDelegate* delegate) {
    delegate_ = delegate;
    // The base scroll view receives the same object, since GridViewDelegate is a
    // ScrollViewDelegate.
    ScrollView::setDelegate(delegate);
}

void GridView::registerCell(const QString& identifier, std::function<GridViewCell*()> factory) {
    factories_.insert(identifier, std::move(factory));
}

GridViewCell* GridView::dequeueReusableCellWithIdentifier(const QString& identifier, const IndexPath&) {
    // Searches from the back, so the most recently parked matching cell is reused first.
    for (auto it = spares_.rbegin(); it != spares_.rend(); ++it) {
        if ((*it)->reuseIdentifier() == identifier) {
            GridViewCell* cell = *it;
            // std::next(it).base() is the forward iterator to the same element that the reverse
            // iterator `it` points at.
            spares_.erase(std::next(it).base());
            cell->prepareForReuse();
            return cell;
        }
    }
    GridViewCell* cell = nullptr;
    // A registered but empty factory, or one that returns nullptr, falls back to a plain
    // GridViewCell.
    if (const auto factory = factories_.constFind(identifier); factory != factories_.cend() && *factory)
        cell = (*factory)();
    if (!cell)
        cell = new GridViewCell();
    // The identifier is set even on factory-made cells, so a later dequeue can find the cell among
    // the spares.
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void GridView::setItemSize(const QSizeF& size) {
    itemSize_ = size;
}

void GridView::setMinimumInteritemSpacing(qreal spacing) {
    interitemSpacing_ = spacing;
}

void GridView::setMinimumLineSpacing(qreal spacing) {
    lineSpacing_ = spacing;
}

void GridView::setSectionInset(const QMarginsF& inset) {
    sectionInset_ = inset;
}

int GridView::numberOfItemsInSection(int section) const {
    // An out-of-range section has 0 items.
    return section >= 0 && section < int(sectionItems_.size()) ? sectionItems_[section] : 0;
}

void GridView::computeLayout() {
    frames_.clear();
    // Example: width 320 with insets of 10 on each side gives 300; 50-wide items with spacing 10
    // start at x 10, 70, 130, 190 and 250, and the sixth (310 + 50 > 310.5) wraps, giving 5 per
    // line.
    const qreal available = width() - sectionInset_.left() - sectionInset_.right();
    qreal y = 0;
    for (int s = 0; s < int(sectionItems_.size()); ++s) {
        y += sectionInset_.top();
        qreal x = sectionInset_.left();
        qreal lineHeight = 0;
        for (int i = 0; i < sectionItems_[s]; ++i) {
            const IndexPath path{s, i};
            QSizeF size = delegate_ ? delegate_->sizeForItemAtIndexPath(this, path) : itemSize_;
            size = QSizeF(qMax<qreal>(0, size.width()), qMax<qreal>(0, size.height()));
            // Wrap when the item does not fit (a little slack absorbs rounding of computed widths).
            if (x > sectionInset_.left() && x + size.width() > sectionInset_.left() + available + 0.5) {
                y += lineHeight + lineSpacing_;
                x = sectionInset_.left();
                lineHeight = 0;
            }
            frames_.push_back(Frame{path, QRectF(QPointF(x, y), size)});
            x += size.width() + interitemSpacing_;
            lineHeight = qMax(lineHeight, size.height());
        }
        // A line's height is its tallest item; the section's bottom inset then follows it.
        y += lineHeight + sectionInset_.bottom();
    }
    setContentSize(QSizeF(width(), y));
}

void GridView::reloadData() {
    for (auto& [index, cell] : visible_)
        spares_.push_back(cell);
    visible_.clear();
    selected_.reset();
    // Negative counts from the data source are clamped to 0.
    const int sections = dataSource_ ? qMax(0, dataSource_->numberOfSectionsInGridView(this)) : 0;
    sectionItems_.assign(sections, 0);
    for (int s = 0; s < sections; ++s)
        sectionItems_[s] = qMax(0, dataSource_->numberOfItemsInSection(this, s));
    computeLayout();
    layoutVisible(true);
}

void GridView::layoutVisible(bool geometryChanged) {
    // The viewport as a rectangle in content coordinates.
    const QRectF view(contentOffset(), size());
    std::vector<int> wanted;
    for (int i = 0; i < int(frames_.size()); ++i)
        if (frames_[i].rect.intersects(view) && !frames_[i].rect.isEmpty())
            wanted.push_back(i);
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (std::binary_search(wanted.begin(), wanted.end(), it->first)) {
            ++it;
            continue;
        }
        spares_.push_back(it->second);
        it = visible_.erase(it);
    }
    for (int index : wanted) {
        const Frame& frame = frames_[index];
        const QRect rect = frame.rect.toRect();
        if (auto found = visible_.find(index); found != visible_.end()) {
            // When only the offset changed, the frames are unchanged and cells on screen keep
            // their geometry.
            if (geometryChanged)
                found->second->setGeometry(rect);
            continue;
        }
        GridViewCell* cell = dataSource_ ? dataSource_->cellForItemAtIndexPath(this, frame.path) : nullptr;
        if (!cell) {
            qCWarning(lcWidgets) << "no grid cell for" << frame.path;
            cell = new GridViewCell();
        }
        // The data source usually dequeues, which may hand back a spare; removing it keeps
        // trimSpares from hiding or deleting a cell now on screen.
        if (auto spare = std::find(spares_.begin(), spares_.end(), cell); spare != spares_.end())
            spares_.erase(spare);
        if (cell->parentWidget() != contentView())
            cell->setParent(contentView());
        // Selection is reapplied because dequeue reset it in prepareForReuse.
        cell->setSelected(selected_ && *selected_ == frame.path);
        cell->setGeometry(rect);
        cell->show();
        visible_.emplace(index, cell);
    }
    trimSpares();
}

void GridView::trimSpares() {
    for (GridViewCell* cell : spares_)
        if (!cell->isHidden())
            cell->hide();
    // Keeps at most kMaxSpareCells (4) spares, deleting the oldest first.
    while (int(spares_.size()) > kMaxSpareCells) {
        GridViewCell* cell = spares_.front();
        spares_.erase(spares_.begin());
        cell->setParent(nullptr);
        cell->deleteLater();
    }
}

void GridView::contentOffsetChanged() {
    layoutVisible(false);
}

void GridView::viewportResized() {
    // A resize before any data was loaded has nothing to lay out.
    if (sectionItems_.empty() && frames_.empty())
        return;
    computeLayout();
    layoutVisible(true);
}

GridViewCell* GridView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    // Looks only at cells on screen; an item scrolled out of view gives nullptr.
    for (const auto& [index, cell] : visible_)
        if (frames_[index].path == indexPath)
            return cell;
    return nullptr;
}

QList<GridViewCell*> GridView::visibleCells() const {
    QList<GridViewCell*> cells;
    for (const auto& [index, cell] : visible_)
        cells.append(cell);
    return cells;
}

std::optional<IndexPath> GridView::indexPathForItemAtPoint(const QPointF& contentPoint) const {
    for (const Frame& frame : frames_)
        if (frame.rect.contains(contentPoint))
            return frame.path;
    return std::nullopt;
}

QRectF GridView::rectForItemAtIndexPath(const IndexPath& indexPath) const {
    for (const Frame& frame : frames_)
        if (frame.path == indexPath)
            return frame.rect;
    return {};
}

void GridView::deselectItemAtIndexPath(const IndexPath& indexPath) {
    if (!selected_ || *selected_ != indexPath)
        return;
    selected_.reset();
    if (GridViewCell* cell = cellForItemAtIndexPath(indexPath))
        cell->setSelected(false);
}

void GridView::tapped(const QPoint& pos) {
    // `pos` is in viewport coordinates; adding the offset turns it into the content point that
    // frames use.
    const auto path = indexPathForItemAtPoint(QPointF(pos) + contentOffset());
    if (!path)
        return;
    if (selected_)
        if (GridViewCell* old = cellForItemAtIndexPath(*selected_))
            old->setSelected(false);
    // The selection is recorded even when the item's cell is not on screen, and a tap on the item
    // already selected tells the delegate again.
    selected_ = path;
    if (GridViewCell* cell = cellForItemAtIndexPath(*path))
        cell->setSelected(true);
    if (delegate_)
        delegate_->didSelectItemAtIndexPath(this, *path);
}

} // namespace plat
