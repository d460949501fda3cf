// Tessaly worker client — the order rows' countdown timer, fitted time font and grab outcome texts.
#include "orders/Countdown.h"

#include "core/util/QXHelper.h"

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"

#include <QEvent>
#include <QFontMetrics>

namespace orders {

CellCountdown::CellCountdown(QWidget* owner, std::function<void()> tick)
    : owner_(owner), tick_(std::move(tick)) {
    // Filtering the owner's events lets the countdown follow the cell's visibility without the
    // cell forwarding Show and Hide.
    owner_->installEventFilter(this);
}

CellCountdown::~CellCountdown() {
    stop();
}

void CellCountdown::start() {
    // started_ is set even when a timer is already running and stop() never clears it, so a later
    // Show restarts a countdown that was stopped by hiding or by stop().
    started_ = true;
    if (isRunning())
        return;
    // The isRunning guard above keeps a second start() from making a second timer; this one
    // repeats every 1.0 seconds and calls tick_.
    timer_ = plat::Timer::scheduled(owner_, 1.0, true, [this](plat::Timer*) { tick_(); });
}

void CellCountdown::stop() {
    // timer_ is a QPointer, so it reads null once the timer object is gone and invalidate is
    // skipped.
    if (timer_)
        timer_->invalidate();
    timer_ = nullptr;
}

bool CellCountdown::isRunning() const {
    return timer_ && timer_->isValid();
}

bool CellCountdown::eventFilter(QObject* watched, QEvent* event) {
    if (watched == owner_) {
        if (event->type() == QEvent::Hide) {
            stop();
        } else if (event->type() == QEvent::Show && started_ && !isRunning()) {
            start();
            tick_();
        }
    }
    // The event is always passed on; the filter never consumes it.
    return QObject::eventFilter(watched, event);
}

void shrinkFontToFit(plat::Label* label, double size, double minSize) {
    const int width = label->width();
    QFont font = plat::systemFont(size);
    // A label with no width yet keeps the starting size; otherwise the size drops by 0.5 per step
    // and stops at minSize even if the text is still too wide (size 16, minSize 12: at most 8
    // steps).
    while (width > 0 && size > minSize && QFontMetrics(font).horizontalAdvance(label->text()) > width) {
        size -= 0.5;
        font = plat::systemFont(size);
    }
    // Setting the font only when it differs avoids touching the label on every call with the same
    // result.
    if (label->font() != font)
        label->setFont(font);
}

std::optional<int> grabOutcome(const QJsonObject& answer) {
    // An absent "RESULT", or one QXHelper reports as unreadable, gives nullopt, which
    // grabOutcomeText turns into the "result unknown" toast.
    if (!answer.contains(QStringLiteral("RESULT")) ||
        QXHelper::outcomeUnreadable(answer, QStringLiteral("RESULT")))
        return std::nullopt;
    return QXHelper::validResult(answer);
}

QString grabOutcomeText(const std::optional<int>& outcome) {
    if (!outcome)
        return QStringLiteral("抢单结果未知，订单可能已抢到，请到“我的”待提货订单中查看");
    switch (*outcome) {
    case 0:
        return QStringLiteral("抢单成功");
    case 1:
        return QStringLiteral("抢单失败");
    case 2:
        return QStringLiteral("订单已被抢");
    case 3:
        return QStringLiteral("个人信息认证还未通过不能进行抢单");
    case 4:
        return QStringLiteral("订单已失效");
    case 5:
        return QStringLiteral("师傅账号已关闭不能进行订单操作");
    case 6:
        return QStringLiteral("师傅技能和订单类型不匹配");
    case 7:
        return QStringLiteral("默认团队不能抢单");
    default:
        // Any other outcome number gets an empty text.
        return QString();
    }
}

} // namespace orders
