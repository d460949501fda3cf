// Tessaly worker client — what the order rows share for their remaining-time display: the once-a-second
// countdown a cell owns, the font that shrinks to fit, and the grab outcome texts.
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace plat {
class Label;
class Timer;
} // namespace plat

namespace orders {

// A repeating one-second timer owned by a cell. The main loop serves timers during a drag too, so the
// countdown goes on while a list scrolls; it stops with its owner. A cell out of view counts nothing:
// hidden, the countdown stops; shown again, it ticks at once (the time left comes from the clock) and
// goes on, once it has been started.
class CellCountdown : public QObject {
public:
    CellCountdown(QWidget* owner, std::function<void()> tick);
    ~CellCountdown() override;

    // Starts ticking unless already running.
    void start();
    void stop();
    bool isRunning() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    std::function<void()> tick_;
    QPointer<plat::Timer> timer_;
    bool started_ = false;
};

// Shrinks the label's system font, from size down to minSize in half points, until its text fits the
// label's width.
void shrinkFontToFit(plat::Label* label, double size, double minSize);

// The outcome of a grab answer: its "RESULT", or nullopt when that is absent or cannot be read.
std::optional<int> grabOutcome(const QJsonObject& answer);
// The toast of a grab outcome ("RESULT" of "center/grabOrder"): a text for 0 to 7, none for any other
// number. An outcome that cannot be read leaves the worker not knowing whether the order is taken, so
// its text says where to look.
QString grabOutcomeText(const std::optional<int>& outcome);

} // namespace orders
