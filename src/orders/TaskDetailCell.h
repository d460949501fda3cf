// Tessaly worker client — an information row of the order detail: the customer's or the logistics
// details, with names and phone numbers masked while the order is open for grabbing.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableViewCell.h"

#include <array>

namespace plat {
class Label;
}

class TaskDetailCell : public plat::TableViewCell {
    Q_OBJECT
public:
    enum CellType : quint64 { Customer = 0, Logistics = 1 };

    explicit TaskDetailCell(QWidget* parent = nullptr);

    // Writes the title and the captions for the type (0 customer, 1 logistics; other values leave the
    // row blank). Set before the order.
    void setCType(quint64 type);
    quint64 cType() const { return cType_; }
    // Masks names and phone numbers; set before the order.
    void setHideProcess(bool hide) { hideProcess_ = hide; }
    bool hideProcess() const { return hideProcess_; }
    // Writes the values for the stored type.
    void setOrder(const Order& order);
    const Order& order() const { return order_; }

    // Height of the row for an order and a type, measured on the unmasked texts and the screen width.
    static double cellHeightByOrder(const Order& order, quint64 cellType);
    // Height of one value row: the value wraps beside its caption, at least 18 points.
    static double getHeightByText(const QString& caption, const QString& content);

    // Masking: counted in characters as the reader sees them, so no character is ever cut in half.
    // A name of 2 or more characters keeps its first, then "**"; shorter names stay whole.
    static QString maskedName(const QString& name);
    // A number of 7 or more characters keeps its first 3 and last 3 around "***"; shorter ones stay whole.
    static QString maskedPhone(const QString& phone);

    static QString customerAddress(const Order& order);
    static QString warehouseAddress(const Order& order);
    static QString floorText(qint64 floor);

    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* caption(int index) const { return captions_.at(index); } // label1..label5 as 0..4
    plat::Label* value(int index) const { return values_.at(index); }     // label11..label55 as 0..4

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    quint64 cType_ = 0;
    bool hideProcess_ = false;
    bool typeSet_ = false;
    Order order_;
    plat::Label* titleLabel_ = nullptr;
    std::array<plat::Label*, 5> captions_{};
    std::array<plat::Label*, 5> values_{};
};
