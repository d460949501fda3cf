// Tessaly worker client — the drop-down filter menu: a bar of column titles, each opening a list of rows.
#include "platform/widgets/DropDownMenu.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace plat {
namespace {

// Height in pixels of each row in an opened list.
constexpr int kRowHeight = 44;
// The list is at most 8 x 44 = 352 pixels tall; further rows scroll.
constexpr int kMaxVisibleRows = 8;

} // namespace

DropDownMenu::DropDownMenu(QWidget* parent, QPoint origin, int height) : QWidget(parent) {
    setObjectName("dropDownMenu");
    setAttribute(Qt::WA_StyledBackground);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    // The menu spans its parent's width (375 without one); the filter on the parent keeps it
    // following that width.
    setGeometry(origin.x(), origin.y(), parent ? parent->width() : 375, height);
    if (parent)
        parent->installEventFilter(this);
}

DropDownMenu::~DropDownMenu() {
    // The list and its dim layer live in the parent so that they can cover the content below the bar.
    if (background_)
        background_->deleteLater();
}

void DropDownMenu::setDataSource(DropDownMenuDataSource* dataSource) {
    // Setting a data source rebuilds the columns at once.
    dataSource_ = dataSource;
    reloadData();
}

void DropDownMenu::setIndicatorColor(const QColor& color) {
    indicatorColor_ = color;
    restyleButtons();
}

void DropDownMenu::setSeparatorColor(const QColor& color) {
    separatorColor_ = color;
    update();
}

void DropDownMenu::setTextColor(const QColor& color) {
    textColor_ = color;
    restyleButtons();
}

void DropDownMenu::reloadData() {
    // An open list is closed first, since its rows belong to the old columns.
    closeList();
    qDeleteAll(buttons_);
    buttons_.clear();
    const int columns = dataSource_ ? dataSource_->numberOfColumnsInMenu(this) : 0;
    for (int c = 0; c < columns; ++c) {
        auto* button = new QPushButton(dataSource_->titleForColumn(this, c), this);
        button->setObjectName(QString("columnButton%1").arg(c));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        // Each button captures its own column index.
        connect(button, &QPushButton::clicked, this, [this, c] { columnTapped(c); });
        button->show();
        buttons_.append(button);
    }
    restyleButtons();
    // resizeEvent ignores its argument, so this lays out the new buttons immediately.
    resizeEvent(nullptr);
    update();
}

QString DropDownMenu::titleOfColumnButton(int column) const {
    // An out-of-range column gives an empty string.
    return column >= 0 && column < buttons_.size() ? buttons_[column]->text() : QString();
}

void DropDownMenu::restyleButtons() {
    for (int c = 0; c < buttons_.size(); ++c) {
        // The open column is drawn in the indicator colour, the others in the text colour.
        const QColor color = c == openColumn_ ? indicatorColor_ : textColor_;
        buttons_[c]->setStyleSheet(
            QString("QPushButton { border: none; color: %1; font-size: 14px; }").arg(color.name()));
    }
}

void DropDownMenu::resizeEvent(QResizeEvent*) {
    const int n = int(buttons_.size());
    for (int c = 0; c < n; ++c) {
        // Integer division splits the width with no gaps, since one column's right edge is the
        // next one's left: width 375 with 2 columns gives 0 to 187 and 187 to 375.
        const int x0 = width() * c / n;
        const int x1 = width() * (c + 1) / n;
        buttons_[c]->setGeometry(x0, 0, x1 - x0, height());
    }
}

bool DropDownMenu::eventFilter(QObject* watched, QEvent* event) {
    // On a parent resize the bar and the dim layer follow its width; the layer keeps covering from
    // the bar's bottom to the parent's bottom.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(x(), y(), parentWidget()->width(), height());
        if (background_)
            background_->setGeometry(0, y() + height(), parentWidget()->width(),
                                     parentWidget()->height() - y() - height());
    }
    // A release on the dim layer itself closes the list and is consumed.
    if (watched == background_ && event->type() == QEvent::MouseButtonRelease) {
        closeList();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void DropDownMenu::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(separatorColor_);
    // A separator along the bottom, and dividers on column boundaries across the middle half of
    // the height.
    painter.drawLine(0, height() - 1, width(), height() - 1);
    const int n = int(buttons_.size());
    for (int c = 1; c < n; ++c) {
        const int x = width() * c / n;
        painter.drawLine(x, height() / 4, x, height() * 3 / 4);
    }
    // A small triangle after each title: the column opens a list.
    painter.setRenderHint(QPainter::Antialiasing);
    for (int c = 0; c < n; ++c) {
        const QRect r = buttons_[c]->geometry();
        const QFontMetrics fm(buttons_[c]->font());
        // The triangle starts 6 pixels past the right end of the centred title: a button centred
        // at 93 with a 60-pixel title gives 129, a triangle 129 to 137 wide with its tip at 133,
        // from cy - 2 down to cy + 3.
        const int textRight = r.center().x() + fm.horizontalAdvance(buttons_[c]->text()) / 2 + 6;
        const int cy = r.center().y();
        painter.setBrush(c == openColumn_ ? indicatorColor_ : textColor_);
        painter.setPen(Qt::NoPen);
        const QPointF tri[3] = {
            {double(textRight), cy - 2.0}, {textRight + 8.0, cy - 2.0}, {textRight + 4.0, cy + 3.0}};
        painter.drawPolygon(tri, 3);
    }
}

void DropDownMenu::columnTapped(int column) {
    // Tapping the column that is already open closes it.
    if (openColumn_ == column) {
        closeList();
        return;
    }
    openColumnList(column);
}

void DropDownMenu::openColumnList(int column) {
    // Any open list closes first, so at most one is open.
    closeList();
    QWidget* host = parentWidget();
    // Without a data source, a parent or a valid column nothing opens and openColumn_ stays -1.
    if (!dataSource_ || !host || column < 0 || column >= buttons_.size())
        return;
    openColumn_ = column;

    // The dim layer is a child of the parent, placed from the bar's bottom over the rest of the
    // parent.
    background_ = new QWidget(host);
    background_->setObjectName("dropDownBackground");
    background_->setAttribute(Qt::WA_StyledBackground);
    background_->setStyleSheet("#dropDownBackground { background: rgba(0, 0, 0, 90); }");
    background_->setGeometry(0, y() + height(), host->width(), host->height() - y() - height());
    background_->installEventFilter(this);

    list_ = new QListWidget(background_);
    list_->setObjectName("dropDownList");
    list_->setFrameShape(QFrame::NoFrame);
    list_->setStyleSheet(QString("QListWidget { background: white; color: %1; font-size: 14px; }"
                                 "QListWidget::item { border-bottom: 1px solid %2; padding-left: 15px; }"
                                 "QListWidget::item:selected { color: %3; background: white; }")
                             .arg(textColor_.name(), separatorColor_.name(), indicatorColor_.name()));
    const int rows = dataSource_->numberOfRowsInColumn(this, column);
    for (int r = 0; r < rows; ++r) {
        auto* item = new QListWidgetItem(dataSource_->titleForRowAtIndexPath(this, {column, r}), list_);
        item->setSizeHint(QSize(0, kRowHeight));
    }
    const int current = dataSource_->currentSelectedRowInColumn(this, column);
    // The data source's current row is marked only when it is in range.
    if (current >= 0 && current < rows)
        list_->setCurrentRow(current);
    // Height follows the row count up to the cap: 3 rows give 132 pixels, 12 rows give 352.
    list_->setGeometry(0, 0, host->width(), std::min(rows, kMaxVisibleRows) * kRowHeight);
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { tapRow(list_->row(item)); });

    background_->show();
    background_->raise();
    restyleButtons();
    update();
}

void DropDownMenu::closeList() {
    if (background_) {
        // Deleted later (a row tap closes the list from inside the list's own signal), but out of the
        // screen's tree at once.
        background_->hide();
        // Without a parent it leaves the widget tree at once.
        background_->setParent(nullptr);
        background_->deleteLater();
    }
    background_ = nullptr;
    list_ = nullptr;
    // No column is open now; buttons and triangles are recoloured.
    openColumn_ = -1;
    restyleButtons();
    update();
}

QStringList DropDownMenu::visibleRowTitles() const {
    QStringList titles;
    // Empty while no list is open.
    for (int r = 0; list_ && r < list_->count(); ++r)
        titles << list_->item(r)->text();
    return titles;
}

void DropDownMenu::tapRow(int row) {
    if (!list_ || row < 0 || row >= list_->count())
        return;
    // Column and title are read before closeList, which clears openColumn_ and list_.
    const int column = openColumn_;
    const QString title = list_->item(row)->text();
    closeList();
    // The chosen row's title replaces the column's title.
    buttons_[column]->setText(title);
    update();
    // The delegate hears of the choice after the list has closed and the title changed.
    if (delegate_)
        delegate_->menuDidSelectRowAtIndexPath(this, {column, row});
}

} // namespace plat
