// Tessaly worker client — the single-choice popup: a list of options, one tap picks a row.
#include "app/QXOptionView.h"

#include "app/QXOptionCell.h"
#include "core/util/QXHelper.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QPointer>
#include <algorithm>

namespace {
// The popup leaves 10 points of the screen free on each side.
constexpr int kScreenInset = 20;

// Runs once during static initialization and registers a factory under the name "QXOptionView"
// with QXHelper. The factory ignores the QObject it is given and returns a view with no parent.
const bool kRegistered = [] {
    QXHelper::registerView(QStringLiteral("QXOptionView"), [](QObject*) { return new QXOptionView; });
    return true;
}();
} // namespace

QXOptionView::QXOptionView(QWidget* parent) : QWidget(parent) {
    // Names kRegistered so the otherwise unreferenced flag draws no unused-variable warning.
    Q_UNUSED(kRegistered);
    setObjectName(QStringLiteral("QXOptionView"));
    setAutoFillBackground(true);
    tbView_ = new plat::TableView(this);
    tbView_->setObjectName(QStringLiteral("tbView"));
    tbView_->registerClass<QXOptionCell>(QStringLiteral("QXOptionCell"));
    tbView_->setDataSource(this);
    tbView_->setDelegate(this);
    tbView_->setSeparatorStyle(plat::TableView::SeparatorStyle::SingleLine);
    // The width is the screen width less 20, for example 355 on a 375-wide screen. The height
    // starts at 0 until setOptions sizes it.
    resize(plat::Application::screenSize().width() - kScreenInset, 0);
}

void QXOptionView::setOptions(const QStringList& options) {
    options_ = options;
    const int screenHeight = plat::Application::screenSize().height();
    // The height is rows × 44, capped at the screen height less 20. For example, 3 options give
    // 132, while 30 options on a 667-high screen give 1320, capped to 647.
    resize(width(), std::min(screenHeight - kScreenInset, int(options_.size()) * kRowHeight));
    tbView_->reloadData();
}

void QXOptionView::setSelectIndex(int index) {
    selectIndex_ = index;
    tbView_->reloadData();
}

plat::TableViewCell* QXOptionView::cellForRowAtIndexPath(plat::TableView* tableView,
                                                         const plat::IndexPath& indexPath) {
    // Cells are reused, so the text, index, mark and block are all set again for each row.
    // options_.value gives an empty text for a row outside the list.
    auto* cell = tableView->dequeueReusableCell<QXOptionCell>(QStringLiteral("QXOptionCell"), indexPath);
    cell->label()->setText(options_.value(indexPath.row));
    cell->setIndex(indexPath.row);
    cell->button()->setSelected(indexPath.row == selectIndex_);
    // The block holds a QPointer rather than this, so a tap that arrives after the view is
    // destroyed does nothing.
    QPointer<QXOptionView> self(this);
    cell->setBlock([self](int index) {
        if (self)
            self->handleSelectAction(index);
    });
    return cell;
}

// A tap on the row and a tap on the cell's own button both end in handleSelectAction.
void QXOptionView::didSelectRowAtIndexPath(plat::TableView*, const plat::IndexPath& indexPath) {
    handleSelectAction(indexPath.row);
}

void QXOptionView::handleSelectAction(int index) {
    // The mark is redrawn before the caller's block runs, and that block may dismiss the popup.
    selectIndex_ = index;
    tbView_->reloadData();
    if (block_)
        block_(index);
}

void QXOptionView::resizeEvent(QResizeEvent*) {
    // The table always fills the view, following each resize made by the constructor and by
    // setOptions.
    tbView_->setGeometry(rect());
}
