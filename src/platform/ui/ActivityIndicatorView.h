// Tessaly worker client — the activity indicator: a ring of spokes whose bright head turns while it
// animates.
#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace plat {

// Draws twelve spokes in its colour, fading behind the brightest one, which steps round a twelfth of a
// turn at a time while the indicator animates. It draws nothing, and its timer stands still, while it is
// stopped or out of sight. Stopped, it hides itself unless told otherwise (as a phone's indicator does).
class ActivityIndicatorView : public QWidget {
    Q_OBJECT
public:
    enum class Style { White, Gray };
    static constexpr int kSpokes = 12;

    explicit ActivityIndicatorView(Style style = Style::White, QWidget* parent = nullptr);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    void setHidesWhenStopped(bool hides);
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setColor(const QColor& color);
    QColor color() const { return color_; }
    // The spoke the bright head stands on, 0 to kSpokes - 1.
    int headSpoke() const { return head_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void step();
    void updateTimer();

    QTimer timer_;
    QColor color_;
    int head_ = 0;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
};

} // namespace plat
