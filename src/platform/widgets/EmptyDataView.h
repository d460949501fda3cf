// Tessaly worker client — the empty-list placeholder: what a list shows while it has no rows.
#pragma once

#include <QPointer>
#include <QWidget>

namespace plat {

class EmptyDataView;

class EmptyDataViewDelegate {
public:
    virtual ~EmptyDataViewDelegate() = default;
    // The placeholder's content; asked once, the first time the placeholder shows. The view is reparented.
    virtual QWidget* customViewForEmptyDataView(EmptyDataView* emptyView) = 0;
};

// Give it to a list as its empty view (TableView::setEmptyView); the list shows it over its rows while
// it has none. It lets every touch through, so that the list can still be pulled to refresh.
class EmptyDataView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyDataView(EmptyDataViewDelegate* delegate, QWidget* parent = nullptr);

    // The delegate's view (asked for now if it was not yet).
    QWidget* customView();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    EmptyDataViewDelegate* delegate_;
    QPointer<QWidget> custom_;
    bool asked_ = false;
};

} // namespace plat
