// Tessaly worker client — one row of the worker's own orders: picture, title, state, number, type, the
// completion deadline and the pay.
#pragma once

#include "core/model/OrderRecords.h"
#include "platform/widgets/TableViewCell.h"

namespace plat {
class ImageView;
class Label;
} // namespace plat

class MyTaskFilterTableViewCell : public plat::TableViewCell {
    Q_OBJECT
public:
    explicit MyTaskFilterTableViewCell(QWidget* parent = nullptr);

    static double cellHeight() { return 130.0; }

    void setOrder(const Order& order);
    const Order& order() const { return order_; }

    // The state text of a row: the shared vocabulary, with state 7 (also awaiting pick-up) read as 0.
    static QString stateText(quint64 state);

    plat::ImageView* taskImage() const { return taskImage_; }
    plat::Label* taskService() const { return taskService_; }
    plat::Label* taskStatus() const { return taskStatus_; }
    plat::Label* taskID() const { return taskID_; }
    plat::Label* taskTypeLabel() const { return taskTypeLabel_; }
    plat::Label* taskTime() const { return taskTime_; }
    plat::Label* taskCost() const { return taskCost_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRow();

    Order order_;
    plat::ImageView* taskImage_ = nullptr;
    plat::Label* taskService_ = nullptr;
    plat::Label* taskStatus_ = nullptr;
    plat::Label* taskID_ = nullptr;
    plat::Label* taskTypeLabel_ = nullptr;
    plat::Label* taskTime_ = nullptr;
    plat::Label* taskCost_ = nullptr;
};
