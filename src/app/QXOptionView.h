// Tessaly worker client — the single-choice popup: a list of options, one tap picks a row.
#pragma once

#include "platform/widgets/TableView.h"

#include <QStringList>
#include <QWidget>
#include <functional>

// Loaded by name ("QXOptionView") through QXHelper::getCustomerView and shown on plat::PopupPresenter:
//
//     auto* popup = static_cast<QXOptionView*>(QXHelper::getCustomerView("QXOptionView", this));
//     popup->setOptions({"敞篷", "厢车"});
//     popup->setSelectIndex(current);
//     popup->setBlock([popup](int i) { plat::PopupPresenter::dismiss(popup); ... });
//     plat::PopupPresenter::present(popup);
//
// It stays on screen until its caller hides it.
class QXOptionView : public QWidget, public plat::TableViewDataSource, public plat::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;

    explicit QXOptionView(QWidget* parent = nullptr);

    const QStringList& options() const { return options_; }
    // Also sizes the popup: at most the screen's height less 20 points; beyond that the list scrolls.
    void setOptions(const QStringList& options);
    int selectIndex() const { return selectIndex_; }
    void setSelectIndex(int index);
    // Told the chosen row, also when it was already the chosen one.
    void setBlock(std::function<void(int)> block) { block_ = std::move(block); }

    plat::TableView* tbView() const { return tbView_; }

    // A row (or its mark) was tapped: it becomes the chosen row, then the block hears of it.
    void handleSelectAction(int index);

    int numberOfRowsInSection(plat::TableView*, int) override { return int(options_.size()); }
    plat::TableViewCell* cellForRowAtIndexPath(plat::TableView* tableView,
                                               const plat::IndexPath& indexPath) override;
    qreal heightForRowAtIndexPath(plat::TableView*, const plat::IndexPath&) override { return kRowHeight; }
    qreal heightForHeaderInSection(plat::TableView*, int) override { return 0; }
    qreal heightForFooterInSection(plat::TableView*, int) override { return 0; }
    void didSelectRowAtIndexPath(plat::TableView* tableView, const plat::IndexPath& indexPath) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QStringList options_;
    int selectIndex_ = -1;
    std::function<void(int)> block_;
    plat::TableView* tbView_ = nullptr;
};
