// Tessaly worker client — the drop-down filter menu: a bar of column titles, each opening a list of rows.
#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace plat {

class DropDownMenu;

// A row of a column.
struct DropDownIndexPath {
    int column = 0;
    int row = 0;
};

class DropDownMenuDataSource {
public:
    virtual ~DropDownMenuDataSource() = default;
    virtual int numberOfColumnsInMenu(DropDownMenu* menu) = 0;
    virtual int numberOfRowsInColumn(DropDownMenu* menu, int column) = 0;
    virtual QString titleForRowAtIndexPath(DropDownMenu* menu, const DropDownIndexPath& indexPath) = 0;
    // What a column's button shows until a row of it is chosen.
    virtual QString titleForColumn(DropDownMenu* menu, int column) = 0;
    // The row that a column's list marks as chosen.
    virtual int currentSelectedRowInColumn(DropDownMenu* menu, int column) = 0;
};

class DropDownMenuDelegate {
public:
    virtual ~DropDownMenuDelegate() = default;
    virtual void menuDidSelectRowAtIndexPath(DropDownMenu* menu, const DropDownIndexPath& indexPath) = 0;
};

// Lies at the top of its parent. A tap on a column's title ("columnButton<n>") opens that column's rows
// ("dropDownList") below the bar over a dimmed layer ("dropDownBackground") of the parent; a tap on a row
// closes the list, shows the row's title on the column's button and tells the delegate; a tap on the dim
// layer or on the open column's title closes the list without a choice.
class DropDownMenu : public QWidget {
    Q_OBJECT
public:
    // Placed at `origin` in `parent`, as wide as the parent, `height` high.
    DropDownMenu(QWidget* parent, QPoint origin, int height);
    ~DropDownMenu() override;

    void setDataSource(DropDownMenuDataSource* dataSource);
    void setDelegate(DropDownMenuDelegate* delegate) { delegate_ = delegate; }
    void setIndicatorColor(const QColor& color);
    void setSeparatorColor(const QColor& color);
    void setTextColor(const QColor& color);

    // Rebuilds the bar from the data source (column titles shown again).
    void reloadData();

    int numberOfColumns() const { return int(buttons_.size()); }
    QString titleOfColumnButton(int column) const;
    int openColumn() const { return openColumn_; } // -1 when no list is open
    void openColumnList(int column);
    void closeList();
    // The open list's row texts (empty when closed).
    QStringList visibleRowTitles() const;
    // As a tap on row `row` of the open list.
    void tapRow(int row);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void columnTapped(int column);
    void restyleButtons();

    DropDownMenuDataSource* dataSource_ = nullptr;
    DropDownMenuDelegate* delegate_ = nullptr;
    QColor indicatorColor_ = QColor(209, 38, 38);
    QColor separatorColor_ = QColor(210, 210, 210);
    QColor textColor_ = QColor(83, 83, 83);
    QList<QPushButton*> buttons_;
    QPointer<QWidget> background_;
    QPointer<QListWidget> list_;
    int openColumn_ = -1;
};

} // namespace plat
