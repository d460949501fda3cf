// Tessaly worker client — table view cell: reusable row widget with optional labels and accessory.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace plat {

class TableView;

// One row of a TableView. Put the row's widgets into contentView() (it fills the cell, less the accessory
// room on the right). textLabel()/detailTextLabel() are made on first use and laid out by the cell style;
// cells that lay out their own widgets simply never ask for them.
// A cell is reused for other rows: override prepareForReuse() to clear row state; the table calls it
// before handing the cell out of dequeueReusableCellWithIdentifier().
class TableViewCell : public QWidget {
    Q_OBJECT
public:
    enum class CellStyle { Default, Value1, Subtitle };
    enum class SelectionStyle { None, Default };
    enum class AccessoryType { None, DisclosureIndicator };

    explicit TableViewCell(const QString& reuseIdentifier = QString(), QWidget* parent = nullptr);
    TableViewCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent = nullptr);
    ~TableViewCell() override;

    QString reuseIdentifier() const { return reuseIdentifier_; }
    QWidget* contentView() const { return contentView_; }

    // Title label (left, or top in the subtitle style); made on first use.
    QLabel* textLabel();
    // Detail label (right in Value1, under the title in Subtitle, after it in Default); made on first use.
    QLabel* detailTextLabel();

    void setSelectionStyle(SelectionStyle style);
    SelectionStyle selectionStyle() const { return selectionStyle_; }
    void setAccessoryType(AccessoryType type);
    AccessoryType accessoryType() const { return accessory_; }

    virtual void setSelected(bool selected, bool animated = false);
    bool isSelected() const { return selected_; }
    virtual void setHighlighted(bool highlighted, bool animated = false);
    bool isHighlighted() const { return highlighted_; }

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return background_; }

    // Separator under the row, drawn by the cell as its table asks.
    void setSeparator(bool shown, const QColor& color, int leftInset);

    // Clears row state before reuse. The default unselects and unhighlights.
    virtual void prepareForReuse();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TableView;
    void ensureLabelLayout();
    void layoutContent();

    QString reuseIdentifier_;
    CellStyle style_ = CellStyle::Default;
    QWidget* contentView_ = nullptr;
    QLabel* textLabel_ = nullptr;
    QLabel* detailLabel_ = nullptr;
    SelectionStyle selectionStyle_ = SelectionStyle::Default;
    AccessoryType accessory_ = AccessoryType::None;
    QColor background_ = Qt::white;
    QColor separatorColor_ = QColor(224, 224, 224);
    int separatorInset_ = 15;
    bool separator_ = false;
    bool selected_ = false;
    bool highlighted_ = false;
};

} // namespace plat
