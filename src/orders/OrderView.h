// Tessaly worker client — the order card at the bottom of the order map: picture, title, pay, remaining
// time and the distance from the worker.
#pragma once

#include "core/model/OrderRecords.h"
#include "orders/Countdown.h"

#include <QGeoCoordinate>
#include <QWidget>
#include <optional>

namespace plat {
class ImageView;
class Label;
} // namespace plat

// Built by name ("OrderView", QXHelper::getCustomerView) and reused for every bubble the worker taps; its
// one-second countdown always counts the card's current order. A tap anywhere on it emits tapped().
class OrderView : public QWidget {
    Q_OBJECT
public:
    explicit OrderView(QWidget* parent = nullptr);
    ~OrderView() override;

    const Order& order() const { return order_; }
    void setOrder(const Order& order);
    // The worker's position for the distance; none while it is not known yet.
    std::optional<QGeoCoordinate> cLocation() const { return cLocation_; }
    void setCLocation(const std::optional<QGeoCoordinate>& location);

    void refrehTimeLabel();
    void timeCount();
    void invalidTimer();
    bool isCounting() const { return countdown_.isRunning(); }

    // The distance text: "距离你位置: %.2fkm" and the county, or the not-yet-known text without a position.
    static QString distanceText(const Order& order, const std::optional<QGeoCoordinate>& location);

    plat::ImageView* imgView() const { return imgView_; }
    plat::Label* titleLabel() const { return titleLabel_; }
    plat::Label* addressLabel() const { return addressLabel_; }
    plat::Label* priceLabel() const { return priceLabel_; }
    plat::Label* timeLabel() const { return timeLabel_; }

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void layoutCard();

    Order order_;
    std::optional<QGeoCoordinate> cLocation_;
    orders::CellCountdown countdown_{this, [this] { timeCount(); }};
    plat::ImageView* imgView_ = nullptr;
    plat::Label* titleLabel_ = nullptr;
    plat::Label* addressLabel_ = nullptr;
    plat::Label* priceLabel_ = nullptr;
    plat::Label* timeLabel_ = nullptr;
    bool pressed_ = false;
};
