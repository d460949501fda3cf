// Tessaly worker client — scroll view: drag, wheel, bounce, paging and scroll callbacks.
#include "platform/widgets/ScrollView.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace plat {

namespace {
constexpr qreal kDragThreshold = 8;       // points a press must move to become a drag
constexpr qreal kRubberBand = 0.5;        // share of a drag past the ends that moves the content
constexpr qreal kFlickVelocity = 250;     // points per second that count as a flick
constexpr qreal kDecelerationTime = 0.35; // seconds of travel a flick adds
constexpr int kBounceMs = 300;
constexpr int kDecelerateMs = 450;
constexpr int kPageMs = 280;
constexpr int kAnimateMs = 300;
constexpr qreal kWheelStep = 60; // points per wheel notch
constexpr int kIndicatorWidth = 3;
constexpr int kIndicatorHideMs = 700;

// Expects lo <= hi; maximumContentOffset() keeps its result at or above the minimum, so callers
// here satisfy it.
qreal clampAxis(qreal v, qreal lo, qreal hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
} // namespace

ScrollView::ScrollView(QWidget* parent) : QWidget(parent) {
    // The content starts empty; its size comes only from setContentSize().
    content_ = new QWidget(this);
    content_->setObjectName("contentView");
    content_->resize(0, 0);
    // The indicators are children of the view, not of the content, so they stay put while the
    // content moves.
    auto makeIndicator = [this] {
        auto* bar = new QWidget(this);
        // Clicks pass through an indicator to the content beneath.
        bar->setAttribute(Qt::WA_TransparentForMouseEvents);
        bar->setAutoFillBackground(true);
        QPalette palette = bar->palette();
        palette.setColor(QPalette::Window, QColor(0, 0, 0, 90));
        bar->setPalette(palette);
        bar->hide();
        return bar;
    };
    vIndicator_ = makeIndicator();
    hIndicator_ = makeIndicator();
    // While this timer runs, updateIndicators() treats the content as moving; when it fires the
    // indicators are hidden, 700 ms after the last restart.
    indicatorTimer_ = new QTimer(this);
    indicatorTimer_->setSingleShot(true);
    indicatorTimer_->setInterval(kIndicatorHideMs);
    connect(indicatorTimer_, &QTimer::timeout, this, [this] {
        vIndicator_->hide();
        hIndicator_->hide();
    });
    animation_ = new QVariantAnimation(this);
    animation_->setEasingCurve(QEasingCurve::OutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Remembered so the finished handler can tell whether the last offset came from the
        // animation or from someone else.
        animatedOffset_ = value.toPointF();
        applyOffset(animatedOffset_);
    });
    connect(animation_, &QVariantAnimation::finished, this, [this] {
        // Set only by stopAnimation(), so a deliberate stop never reaches the "did end" callbacks.
        if (stoppingAnimation_)
            return;
        // The last step of the easing may stop a hair short of the end; a pager waits for the end itself.
        // An offset that the delegate set meanwhile (a pager re-centring on its last step) stays.
        const QPointF end = animation_->endValue().toPointF();
        // For example, if the easing left the offset at 299.6 with an end of 300, it is moved to
        // 300; if a delegate moved it to 0 after the last step, offset_ differs from
        // animatedOffset_ and it stays at 0.
        if (offset_ != end && offset_ == animatedOffset_)
            applyOffset(end);
        if (animationDecelerates_) {
            animationDecelerates_ = false;
            if (scrollDelegate_)
                scrollDelegate_->scrollViewDidEndDecelerating(this);
            emit didEndDecelerating();
        } else {
            if (scrollDelegate_)
                scrollDelegate_->scrollViewDidEndScrollingAnimation(this);
            emit didEndScrollingAnimation();
        }
    });
}

ScrollView::~ScrollView() {
    // Removes the application-wide filter this view may have installed for a drag in progress.
    watchReleases(false);
    // No callbacks into a delegate that may already be half destroyed.
    scrollDelegate_ = nullptr;
    animation_->stop();
}

void ScrollView::setContentSize(const QSizeF& size) {
    contentSize_ = size;
    // Rounded up so a fractional size is fully covered: 100.2 wide gives a 101-pixel content
    // widget.
    content_->resize(int(std::ceil(size.width())), int(std::ceil(size.height())));
    updateIndicators();
}

void ScrollView::setContentInset(const QMargins& inset) {
    // The offset is not adjusted here; the new bounds apply from the next clamp, drag or release.
    inset_ = inset;
}

void ScrollView::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    // Only dragging_ is cleared; a press in progress still ends through the release handler.
    if (!on)
        dragging_ = false;
}

void ScrollView::setShowsVerticalScrollIndicator(bool on) {
    showsV_ = on;
    if (!on)
        vIndicator_->hide();
}

void ScrollView::setShowsHorizontalScrollIndicator(bool on) {
    showsH_ = on;
    if (!on)
        hIndicator_->hide();
}

void ScrollView::setBackgroundColor(const QColor& color) {
    background_ = color;
    update();
}

QPointF ScrollView::minimumContentOffset() const {
    // A top inset of 60 lets the offset reach y = -60, showing 60 points of room above the
    // content.
    return QPointF(-inset_.left(), -inset_.top());
}

QPointF ScrollView::maximumContentOffset() const {
    const QPointF lo = minimumContentOffset();
    // Content 1000 high in a 400-high view with no bottom inset gives a maximum y of 600; shorter
    // content gives a maximum equal to the minimum.
    return QPointF(qMax(lo.x(), contentSize_.width() + inset_.right() - width()),
                   qMax(lo.y(), contentSize_.height() + inset_.bottom() - height()));
}

QPointF ScrollView::clamped(const QPointF& offset) const {
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    return QPointF(clampAxis(offset.x(), lo.x(), hi.x()), clampAxis(offset.y(), lo.y(), hi.y()));
}

bool ScrollView::canScrollHorizontally() const {
    // The half-point margin keeps content that is wider only by rounding from becoming scrollable.
    return contentSize_.width() + inset_.left() + inset_.right() > width() + 0.5;
}

bool ScrollView::canScrollVertically() const {
    // With alwaysBounceVertical_ this is true even for content that fits.
    return alwaysBounceVertical_ || contentSize_.height() + inset_.top() + inset_.bottom() > height() + 0.5;
}

void ScrollView::setContentOffset(const QPointF& offset, bool animated) {
    // Stopped first so the old animation's end callbacks do not fire while the offset is being
    // replaced.
    stopAnimation();
    if (animated)
        animateTo(offset, kAnimateMs, false);
    else
        applyOffset(offset);
}

void ScrollView::applyOffset(const QPointF& offset) {
    offset_ = offset;
    // The content widget moves opposite to the offset, rounded to whole pixels, while offset_
    // keeps the fractional value.
    content_->move(-qRound(offset.x()), -qRound(offset.y()));
    updateIndicators();
    // The order is always the subclass hook, then the delegate, then the signal.
    contentOffsetChanged();
    if (scrollDelegate_)
        scrollDelegate_->scrollViewDidScroll(this);
    emit didScroll();
}

void ScrollView::animateTo(const QPointF& target, int durationMs, bool decelerating) {
    // Each animation starts from the current offset_, so a retargeted animation continues from
    // where the content is.
    animation_->stop();
    animationDecelerates_ = decelerating;
    animation_->setStartValue(offset_);
    animation_->setEndValue(target);
    animation_->setDuration(durationMs);
    animation_->start();
}

void ScrollView::stopAnimation() {
    // Stopped on purpose (also from within its own last step): it ends without a "did end" callback,
    // which would otherwise act on the offset it is being replaced with.
    animationDecelerates_ = false;
    stoppingAnimation_ = true;
    if (animation_->state() == QAbstractAnimation::Running)
        animation_->stop();
    stoppingAnimation_ = false;
}

bool ScrollView::isDecelerating() const {
    return animation_->state() == QAbstractAnimation::Running && animationDecelerates_;
}

int ScrollView::currentPage() const {
    // Pages run horizontally when the content is wider than the view or cannot scroll vertically;
    // a width of 300 and an x offset of 450 gives lround(1.5) = 2.
    if (contentSize_.width() > width() + 0.5 || !canScrollVertically())
        return width() > 0 ? int(std::lround(offset_.x() / width())) : 0;
    return height() > 0 ? int(std::lround(offset_.y() / height())) : 0;
}

void ScrollView::scrollToPage(int page, bool animated) {
    if (contentSize_.width() > width() + 0.5 || !canScrollVertically())
        setContentOffset(QPointF(page * width(), offset_.y()), animated);
    else
        setContentOffset(QPointF(offset_.x(), page * height()), animated);
}

void ScrollView::updateIndicators() {
    // Each bar needs its flag, content longer than the view on that axis and a nonzero view size.
    const bool v = showsV_ && contentSize_.height() > height() + 0.5 && height() > 0;
    const bool h = showsH_ && contentSize_.width() > width() + 0.5 && width() > 0;
    if (!v && !h) {
        vIndicator_->hide();
        hIndicator_->hide();
        return;
    }
    // Outside a drag, deceleration or the timer's running period they are left as they are; the
    // timer's timeout hides them.
    if (!dragging_ && !isDecelerating() && !indicatorTimer_->isActive())
        return; // shown only while the content moves
    if (v) {
        const qreal range = contentSize_.height() - height();
        // The bar's length is proportional to the visible share, at least 20: a 400-high view over
        // 1600 of content gives 100; an offset of 600 out of a range of 1200 puts its top at 0.5 *
        // 300 = 150.
        const int length = qMax(20, int(height() * height() / contentSize_.height()));
        const qreal share = range > 0 ? clampAxis(offset_.y() / range, 0, 1) : 0;
        vIndicator_->setGeometry(width() - kIndicatorWidth - 2, int(share * (height() - length)),
                                 kIndicatorWidth, length);
        vIndicator_->show();
        // Raised so the bar stays above any content added later.
        vIndicator_->raise();
    }
    if (h) {
        const qreal range = contentSize_.width() - width();
        const int length = qMax(20, int(width() * width() / contentSize_.width()));
        const qreal share = range > 0 ? clampAxis(offset_.x() / range, 0, 1) : 0;
        hIndicator_->setGeometry(int(share * (width() - length)), height() - kIndicatorWidth - 2, length,
                                 kIndicatorWidth);
        hIndicator_->show();
        hIndicator_->raise();
    }
}

void ScrollView::resizeEvent(QResizeEvent* event) {
    const int oldWidth = event->oldSize().width();
    viewportResized();
    // When paging, the same page index is kept across a width change: old width 300 at x 600 is
    // page 2, and a new width of 400 puts it at x 800.
    if (paging_ && oldWidth > 0 && width() != oldWidth && contentSize_.width() > 0) {
        const int page = int(std::lround(offset_.x() / oldWidth));
        applyOffset(QPointF(page * width(), offset_.y()));
    } else if (!dragging_ && !isDecelerating()) {
        const QPointF fitted = clamped(offset_);
        // Only an offset beyond the new maximum is pulled back; one below the minimum (a pull past
        // the top) keeps its value through qMin.
        if (fitted.y() < offset_.y() || fitted.x() < offset_.x())
            applyOffset(QPointF(qMin(fitted.x(), offset_.x()), qMin(fitted.y(), offset_.y())));
    }
    updateIndicators();
}

void ScrollView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Read before stopAnimation(), which clears animationDecelerates_.
    pressStoppedMotion_ = animation_->state() == QAbstractAnimation::Running && animationDecelerates_;
    stopAnimation();
    pressed_ = true;
    dragging_ = false;
    gaveUp_ = false;
    pressPos_ = lastPos_ = event->globalPosition();
    pressOffset_ = offset_;
    velocity_ = QPointF();
    moveClock_.start();
    event->accept();
    // A press that stopped a moving view shows no press highlight and cannot become a tap.
    if (!pressStoppedMotion_)
        pressStarted(mapFromGlobal(event->globalPosition()).toPoint());
}

void ScrollView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->globalPosition();
    const bool horizontal = scrollEnabled_ && canScrollHorizontally();
    // A horizontally paging view does not also scroll vertically unless alwaysBounceVertical_ is
    // set.
    const bool vertical =
        scrollEnabled_ && canScrollVertically() && !(horizontal && paging_ && !alwaysBounceVertical_);
    if (!pressed_) {
        // A drag that an inner view gave up on (it cannot scroll that way) continues here, but never one
        // that this view gave up on itself: the view it went to keeps it.
        if (!(event->buttons() & Qt::LeftButton) || !(horizontal || vertical) || gaveUp_) {
            event->ignore();
            return;
        }
        stopAnimation();
        pressed_ = true;
        // The press went to the inner view, so its release does too (the window delivers it there, and
        // that view may take it as a tap). This view takes the release first: it ends the drag here.
        tookOver_ = true;
        // The release goes to the inner view, so only the application filter lets this view see
        // it.
        watchReleases(true);
        pressStoppedMotion_ = true;
        pressPos_ = lastPos_ = pos;
        pressOffset_ = offset_;
        velocity_ = QPointF();
        moveClock_.start();
    }
    if (!dragging_) {
        const QPointF moved = pos - pressPos_;
        // Below 8 points on both axes the press may still be a tap, and nothing scrolls.
        const bool beyond = std::abs(moved.x()) >= kDragThreshold || std::abs(moved.y()) >= kDragThreshold;
        if (!beyond) {
            event->accept();
            return;
        }
        // Dragged mostly along an axis this view cannot scroll: hand the drag to the views around it.
        const bool along = std::abs(moved.x()) >= std::abs(moved.y()) ? horizontal : vertical;
        if (!along) {
            pressed_ = false;
            gaveUp_ = true;
            watchReleases(true); // the release may go to a view that keeps it
            pressCancelled();
            event->ignore();
            return;
        }
        dragging_ = true;
        pressStoppedMotion_ = true;
        pressCancelled();
        // The drag is measured from here, so the content does not jump by the distance already
        // moved past the threshold.
        pressPos_ = pos;
        pressOffset_ = offset_;
        if (scrollDelegate_)
            scrollDelegate_->scrollViewWillBeginDragging(this);
        emit willBeginDragging();
    }
    event->accept();
    // At least 1 ms, so two moves in the same millisecond do not divide by zero.
    const qint64 ms = qMax<qint64>(1, moveClock_.restart());
    // Negated so the velocity is in content-offset terms: the pointer moving up 10 points in 20 ms
    // gives +500 points per second.
    const QPointF step = -(pos - lastPos_) * (1000.0 / ms);
    // Smoothed: 70% of the latest step and 30% of the previous estimate.
    velocity_ = step * 0.7 + velocity_ * 0.3;
    lastPos_ = pos;

    const QPointF delta = pos - pressPos_;
    QPointF raw = pressOffset_;
    if (horizontal)
        raw.rx() -= delta.x();
    if (vertical)
        raw.ry() -= delta.y();
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    // Past an end, with bounces, only half of the overshoot moves the content: min 0 and raw -40
    // give -20.
    auto band = [this](qreal v, qreal min, qreal max) {
        if (v < min)
            return bounces_ ? min - (min - v) * kRubberBand : min;
        if (v > max)
            return bounces_ ? max + (v - max) * kRubberBand : max;
        return v;
    };
    // An axis this view cannot scroll keeps its current offset.
    QPointF next(horizontal ? band(raw.x(), lo.x(), hi.x()) : offset_.x(),
                 vertical ? band(raw.y(), lo.y(), hi.y()) : offset_.y());
    // Restarted on each move, so the indicators stay shown until 700 ms after the last one.
    indicatorTimer_->start();
    applyOffset(next);
}

void ScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The drag ends; the next one is free to come here again.
        gaveUp_ = false;
        tookOver_ = false;
        watchReleases(false);
    }
    if (!pressed_ || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    event->accept();
    pressed_ = false;
    if (!dragging_) {
        if (pressStoppedMotion_)
            pressCancelled();
        else
            tapped(mapFromGlobal(event->globalPosition()).toPoint());
        return;
    }
    dragging_ = false;
    // If the pointer rested more than 100 ms before the release, the drag ends without a flick.
    QPointF velocity = moveClock_.elapsed() > 100 ? QPointF() : velocity_;
    dragWillEnd();
    settleAfterRelease(velocity);
}

void ScrollView::settleAfterRelease(const QPointF& velocity) {
    const QPointF lo = minimumContentOffset();
    const QPointF hi = maximumContentOffset();
    QPointF target = offset_;
    int duration = kDecelerateMs;
    if (paging_ && width() > 0 && height() > 0) {
        duration = kPageMs;
        // The same axis rule as currentPage(), but based on whether each axis can scroll.
        const bool horizontal = canScrollHorizontally() || !canScrollVertically();
        const qreal page = horizontal ? width() : height();
        const qreal pos = horizontal ? offset_.x() : offset_.y();
        const qreal v = horizontal ? velocity.x() : velocity.y();
        // With a page of 300 and a position of 350, a slow release rounds to page 1 (300), while a
        // flick above 250 points per second moves to floor(1.17) + 1 = 2 (600).
        qreal index = std::round(pos / page);
        if (v > kFlickVelocity)
            index = std::floor(pos / page) + 1;
        else if (v < -kFlickVelocity)
            index = std::ceil(pos / page) - 1;
        const qreal snapped = index * page;
        if (horizontal)
            target.setX(clampAxis(snapped, lo.x(), hi.x()));
        else
            target.setY(clampAxis(snapped, lo.y(), hi.y()));
        target = QPointF(clampAxis(target.x(), lo.x(), hi.x()), clampAxis(target.y(), lo.y(), hi.y()));
    } else {
        // Released past an end: the content springs back to the nearest bound over kBounceMs, and
        // the flick velocity is ignored.
        const bool outside = offset_ != clamped(offset_);
        if (outside) {
            duration = kBounceMs;
        } else {
            if (std::abs(velocity.x()) > kFlickVelocity && canScrollHorizontally())
                target.rx() += velocity.x() * kDecelerationTime;
            if (std::abs(velocity.y()) > kFlickVelocity && canScrollVertically())
                target.ry() += velocity.y() * kDecelerationTime;
        }
        target = clamped(target);
    }
    const bool decelerate =
        std::abs(target.x() - offset_.x()) > 0.5 || std::abs(target.y() - offset_.y()) > 0.5;
    if (scrollDelegate_)
        scrollDelegate_->scrollViewDidEndDragging(this, decelerate);
    emit didEndDragging(decelerate);
    if (decelerate) {
        indicatorTimer_->start();
        animateTo(target, duration, true);
    }
}

void ScrollView::wheelEvent(QWheelEvent* event) {
    if (!scrollEnabled_ || dragging_) {
        event->ignore();
        return;
    }
    // A standard notch of 120 angle units scrolls 60 points; a pixel delta from a touchpad is used
    // as it is.
    QPointF delta = event->pixelDelta().isNull() ? QPointF(event->angleDelta()) / 120.0 * kWheelStep
                                                 : QPointF(event->pixelDelta());
    const bool horizontal = canScrollHorizontally();
    // Unlike canScrollVertically(), alwaysBounceVertical_ is ignored, so the wheel does not move a
    // table that fits.
    const bool vertical = contentSize_.height() + inset_.top() + inset_.bottom() > height() + 0.5;
    if (!vertical && horizontal && delta.x() == 0)
        delta.setX(delta.y());
    if (paging_) {
        const qreal d = horizontal ? delta.x() : delta.y();
        // While a page animation runs further wheel input is swallowed, so one burst of notches
        // turns one page.
        if (d == 0 || animation_->state() == QAbstractAnimation::Running) {
            event->accept();
            return;
        }
        // Wheel moved down (negative delta) goes to the next page.
        const int page = currentPage() + (d < 0 ? 1 : -1);
        const QPointF target = clamped(horizontal ? QPointF(page * width(), offset_.y())
                                                  : QPointF(offset_.x(), page * height()));
        // At the first or last page the event is passed on so an outer view can scroll.
        if (target == offset_) {
            event->ignore();
            return;
        }
        event->accept();
        animateTo(target, kPageMs, true);
        return;
    }
    stopAnimation();
    QPointF next = offset_;
    if (horizontal)
        next.rx() -= delta.x();
    if (vertical)
        next.ry() -= delta.y();
    next = clamped(next);
    if (next == offset_) {
        event->ignore(); // at the end: let an outer list scroll
        return;
    }
    event->accept();
    indicatorTimer_->start();
    applyOffset(next);
}

void ScrollView::watchReleases(bool on) {
    if (on == watchingReleases_)
        return;
    watchingReleases_ = on;
    if (on)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

bool ScrollView::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, so this sees every widget's release, not only this view's.
    if (watchingReleases_ && event->type() == QEvent::MouseButtonRelease && watched->isWidgetType() &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* release = static_cast<QMouseEvent*>(event);
        if (!tookOver_) {
            // A drag given up here ended somewhere else.
            gaveUp_ = false;
            watchReleases(false);
        } else {
            const QPointF local = mapFromGlobal(release->globalPosition());
            // The release is rebuilt in this view's coordinates and handled as though it had come
            // here.
            QMouseEvent mine(QEvent::MouseButtonRelease, local, local, release->globalPosition(),
                             release->button(), release->buttons(), release->modifiers());
            mouseReleaseEvent(&mine);
            // The views inside that gave this drag up never see its end: it ends for them here.
            for (ScrollView* inner : findChildren<ScrollView*>()) {
                // Inner views that gave up this drag never receive its release, so their state is
                // reset here.
                inner->gaveUp_ = false;
                if (!inner->tookOver_)
                    inner->watchReleases(false);
            }
            // Consumed, so the inner view that got the press does not treat the release as a tap.
            return true; // the drag ends here; the view pressed first sees no tap
        }
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollView::paintEvent(QPaintEvent*) {
    // A fully transparent background paints nothing.
    if (background_.alpha() == 0)
        return;
    QPainter painter(this);
    painter.fillRect(rect(), background_);
}

} // namespace plat
