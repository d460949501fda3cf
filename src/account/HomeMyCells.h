// Tessaly worker client — the cells of the "我的" tab: order shortcuts, money summary and the rows.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/TableViewCell.h"

#include <QPointer>

// A "全部订单" heading line over four shortcut buttons (tags 100, 200, 300, 400) inside a container tagged
// 1000.
class HomeMyTaskTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    static constexpr int kContainerTag = 1000;
    static constexpr int kButtonTags[4] = {100, 200, 300, 400};
    static constexpr int kAllOrdersRowHeight = 44;

    HomeMyTaskTableViewCell();
    QList<plat::Button*> buttons() const;
    // The heading line; a tap on it selects the row (all the worker's orders).
    QWidget* allOrdersRow() const;
};

// Balance, total income and deposit.
class HomeMyAccountTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    HomeMyAccountTableViewCell();
    // Balance, total income and deposit as money texts.
    void showAmounts(const plat::AttributedString& balance, const plat::AttributedString& income,
                     const plat::AttributedString& deposit);
    // No one's amounts: all three empty (no worker shown).
    void showNoAmounts();
    plat::Label* yueLabel() const { return yueLabel_; }
    plat::Label* shouruLabel() const { return shouruLabel_; }
    plat::Label* baozhengLabel() const { return baozhengLabel_; }

private:
    QPointer<plat::Label> yueLabel_;
    QPointer<plat::Label> shouruLabel_;
    QPointer<plat::Label> baozhengLabel_;
};

// Icon, title and value text.
class HomeMyItemTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    HomeMyItemTableViewCell();
    plat::ImageView* headImg() const { return headImg_; }
    plat::Label* serviceName() const { return serviceName_; }
    plat::Label* serviceValue() const { return serviceValue_; }

private:
    QPointer<plat::ImageView> headImg_;
    QPointer<plat::Label> serviceName_;
    QPointer<plat::Label> serviceValue_;
};
