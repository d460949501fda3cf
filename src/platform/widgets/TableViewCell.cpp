// Tessaly worker client — table view cell: reusable row widget with optional labels and accessory.
#include "platform/widgets/TableViewCell.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

namespace plat {

namespace {
// Width taken from the right of the content view when an accessory is set; layoutContent()
// subtracts it, so a 320 px cell with a disclosure arrow has a 290 px content view.
constexpr int kAccessoryRoom = 30;
// Left and right margin of the label layouts; it also places the disclosure arrow, whose tip sits
// at width - 17 (width - 15 - 4 + 2).
constexpr int kLabelMargin = 15;
const QColor kSelectedFill(217, 217, 217);
const QColor kArrowColor(199, 199, 204);
const QColor kDetailColor(142, 142, 147);
} // namespace

TableViewCell::TableViewCell(const QString& reuseIdentifier, QWidget* parent)
    : TableViewCell(CellStyle::Default, reuseIdentifier, parent) {}

TableViewCell::TableViewCell(CellStyle style, const QString& reuseIdentifier, QWidget* parent)
    : QWidget(parent), reuseIdentifier_(reuseIdentifier), style_(style) {
    // The content view gets no geometry here; layoutContent() sizes it from the cell's resize
    // events.
    contentView_ = new QWidget(this);
    contentView_->setObjectName("contentView");
    resize(320, 44);
}

TableViewCell::~TableViewCell() = default;

// A layout is built only when the content view has none, so a cell that set its own layout keeps
// it; the label getters then treat that layout as a QBoxLayout.
void TableViewCell::ensureLabelLayout() {
    if (contentView_->layout())
        return;
    if (style_ == CellStyle::Subtitle) {
        auto* column = new QVBoxLayout(contentView_);
        column->setContentsMargins(kLabelMargin, 4, kLabelMargin, 4);
        column->setSpacing(2);
        return;
    }
    auto* row = new QHBoxLayout(contentView_);
    row->setContentsMargins(kLabelMargin, 0, kLabelMargin, 0);
    row->setSpacing(8);
}

QLabel* TableViewCell::textLabel() {
    if (!textLabel_) {
        ensureLabelLayout();
        textLabel_ = new QLabel(contentView_);
        textLabel_->setObjectName("textLabel");
        auto* layout = static_cast<QBoxLayout*>(contentView_->layout());
        // Index 0 puts the title before any widget already in the layout; stretch 1 in the
        // horizontal styles lets the title take the spare width, which pushes the detail label to
        // the right.
        layout->insertWidget(0, textLabel_, style_ == CellStyle::Subtitle ? 0 : 1);
    }
    return textLabel_;
}

QLabel* TableViewCell::detailTextLabel() {
    if (!detailLabel_) {
        // Building the title first also makes the layout, so the detail is appended after it.
        textLabel(); // the title comes first in every style
        detailLabel_ = new QLabel(contentView_);
        detailLabel_->setObjectName("detailTextLabel");
        QPalette palette = detailLabel_->palette();
        palette.setColor(QPalette::WindowText, kDetailColor);
        detailLabel_->setPalette(palette);
        if (style_ == CellStyle::Value1)
            detailLabel_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        static_cast<QBoxLayout*>(contentView_->layout())->addWidget(detailLabel_);
    }
    return detailLabel_;
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
    selectionStyle_ = style;
    update();
}

void TableViewCell::setAccessoryType(AccessoryType type) {
    accessory_ = type;
    layoutContent();
    update();
}

// The animated flag is ignored; returning early on no change avoids a repaint.
void TableViewCell::setSelected(bool selected, bool) {
    if (selected_ == selected)
        return;
    selected_ = selected;
    update();
}

void TableViewCell::setHighlighted(bool highlighted, bool) {
    if (highlighted_ == highlighted)
        return;
    highlighted_ = highlighted;
    update();
}

void TableViewCell::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

// All three values are compared, so the table can call this on every layout without causing
// repaints.
void TableViewCell::setSeparator(bool shown, const QColor& color, int leftInset) {
    if (separator_ == shown && separatorColor_ == color && separatorInset_ == leftInset)
        return;
    separator_ = shown;
    separatorColor_ = color;
    separatorInset_ = leftInset;
    update();
}

// An override that does not call this keeps the previous row's selected or highlighted fill.
void TableViewCell::prepareForReuse() {
    setSelected(false);
    setHighlighted(false);
}

void TableViewCell::layoutContent() {
    // qMax keeps the content width at 0 or more when the cell is narrower than the accessory room.
    const int room = accessory_ == AccessoryType::None ? 0 : kAccessoryRoom;
    contentView_->setGeometry(0, 0, qMax(0, width() - room), height());
}

void TableViewCell::resizeEvent(QResizeEvent*) {
    layoutContent();
}

void TableViewCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Selection and highlight share one fill; with SelectionStyle::None a selected cell still
    // shows its background.
    const bool showSelection = selectionStyle_ != SelectionStyle::None && (selected_ || highlighted_);
    const QColor fill = showSelection ? kSelectedFill : background_;
    // A fully transparent background paints nothing, so the parent shows through.
    if (fill.alpha() > 0)
        painter.fillRect(rect(), fill);
    if (accessory_ == AccessoryType::DisclosureIndicator) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPen pen(kArrowColor, 2);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        const qreal x = width() - kLabelMargin - 4;
        const qreal y = height() / 2.0;
        QPainterPath arrow;
        arrow.moveTo(x - 4, y - 6);
        arrow.lineTo(x + 2, y);
        arrow.lineTo(x - 4, y + 6);
        painter.drawPath(arrow);
    }
    if (separator_) {
        // Antialiasing is turned off again after the arrow so the separator stays one sharp pixel
        // on the bottom row, running from the inset to the right edge.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(separatorColor_, 1));
        painter.drawLine(separatorInset_, height() - 1, width(), height() - 1);
    }
}

} // namespace plat
