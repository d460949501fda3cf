// Tessaly worker client — grid view (collection view) with a flow layout and reusable cells.
#pragma once

#include "platform/widgets/IndexPath.h"
#include "platform/widgets/ScrollView.h"

#include <QColor>
#include <QHash>
#include <QMargins>
#include <QRectF>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace plat {

class GridView;

// One item of a GridView. Put the item's widgets into contentView(); override prepareForReuse() to clear
// item state before the cell is used again.
class GridViewCell : public QWidget {
    Q_OBJECT
public:
    explicit GridViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);

    QString reuseIdentifier() const { return reuseIdentifier_; }
    QWidget* contentView() const { return contentView_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    bool isHighlighted() const { return highlighted_; }
    void setBackgroundColor(const QColor& color);
    virtual void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class GridView;
    QString reuseIdentifier_;
    QWidget* contentView_ = nullptr;
    QColor background_ = Qt::transparent;
    bool selected_ = false;
    bool highlighted_ = false;
};

class GridViewDataSource {
public:
    virtual ~GridViewDataSource() = default;
    virtual int numberOfSectionsInGridView(GridView* /*gridView*/) { return 1; }
    virtual int numberOfItemsInSection(GridView* gridView, int section) = 0;
    virtual GridViewCell* cellForItemAtIndexPath(GridView* gridView, const IndexPath& indexPath) = 0;
};

// Item sizes default to the grid's itemSize(); spacing and insets to the grid's own values.
class GridViewDelegate : public ScrollViewDelegate {
public:
    virtual QSizeF sizeForItemAtIndexPath(GridView* gridView, const IndexPath& indexPath);
    virtual void didSelectItemAtIndexPath(GridView* /*gridView*/, const IndexPath& /*indexPath*/) {}
};

// Items of each section flow left to right and wrap into lines (vertical scrolling); sections follow each
// other, each inside its section inset. Only items in view exist as widgets (plus a few spare cells).
class GridView : public ScrollView {
    Q_OBJECT
public:
    static constexpr int kMaxSpareCells = 4;

    explicit GridView(QWidget* parent = nullptr);
    ~GridView() override;

    void setDataSource(GridViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(GridViewDelegate* delegate);

    void registerCell(const QString& identifier, std::function<GridViewCell*()> factory);
    template <class Cell> void registerClass(const QString& identifier) {
        registerCell(identifier, [] { return new Cell(); });
    }
    // A spare cell with that identifier, else a new one from the registered factory, else a plain
    // GridViewCell with that identifier. Never nullptr.
    GridViewCell* dequeueReusableCellWithIdentifier(const QString& identifier, const IndexPath& indexPath);
    template <class Cell> Cell* dequeueReusableCell(const QString& identifier, const IndexPath& indexPath) {
        return dynamic_cast<Cell*>(dequeueReusableCellWithIdentifier(identifier, indexPath));
    }

    void setItemSize(const QSizeF& size);
    QSizeF itemSize() const { return itemSize_; }
    void setMinimumInteritemSpacing(qreal spacing);
    void setMinimumLineSpacing(qreal spacing);
    void setSectionInset(const QMarginsF& inset);

    void reloadData();
    int numberOfSections() const { return int(sectionItems_.size()); }
    int numberOfItemsInSection(int section) const;

    GridViewCell* cellForItemAtIndexPath(const IndexPath& indexPath) const;
    QList<GridViewCell*> visibleCells() const;
    std::optional<IndexPath> indexPathForItemAtPoint(const QPointF& contentPoint) const;
    QRectF rectForItemAtIndexPath(const IndexPath& indexPath) const;
    void deselectItemAtIndexPath(const IndexPath& indexPath);
    int liveCellCount() const { return int(visible_.size() + spares_.size()); }

protected:
    void contentOffsetChanged() override;
    void tapped(const QPoint& pos) override;
    void viewportResized() override;

private:
    struct Frame {
        IndexPath path;
        QRectF rect;
    };
    void computeLayout();
    void layoutVisible(bool geometryChanged);
    void trimSpares();

    GridViewDataSource* dataSource_ = nullptr;
    GridViewDelegate* delegate_ = nullptr;
    QHash<QString, std::function<GridViewCell*()>> factories_;
    std::vector<int> sectionItems_;
    std::vector<Frame> frames_; // in layout order; tops never decrease within a line's order
    std::map<int, GridViewCell*> visible_;
    std::vector<GridViewCell*> spares_;
    std::optional<IndexPath> selected_;
    QSizeF itemSize_{50, 50};
    qreal interitemSpacing_ = 10;
    qreal lineSpacing_ = 10;
    QMarginsF sectionInset_;
};

} // namespace plat
