// Tessaly worker client — the progress overlay and its text-only (toast) form.
#include "platform/ui/ProgressOverlay.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTimerEvent>
#include <QWindow>
#include <cmath>

#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
constexpr int kSpinnerSize = 37;
constexpr int kSpokes = 12;
constexpr int kMaxTextWidthMargin = 40; // the box keeps this far from the window's edges
constexpr int kGap = 4;
int g_graceMs = 300;
int g_waysOutScopes = 0; // live WaysOutScopes

// Swallows the pointer input the platform delivers to a window that shows a spinner overlay, except on
// what lies above the overlay (alerts put up later, the overlay itself). Installed on the application
// only while such an overlay is shown. This is the input side of a window-wide overlay without a
// window-sized widget, whose showing and hiding would repaint everything below it.
class TapGuard : public QObject {
public:
    static TapGuard& instance() {
        static TapGuard* guard = new TapGuard;
        return *guard;
    }
    void setBlocking(ProgressOverlay* overlay, bool blocking) {
        const bool had = blockers_.contains(overlay);
        if (blocking == had)
            return;
        if (blocking)
            blockers_.append(overlay);
        else
            blockers_.removeAll(overlay);
        if (blockers_.size() == 1 && blocking)
            qApp->installEventFilter(this);
        else if (blockers_.isEmpty())
            qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            break;
        default:
            return false;
        }
        if (!watched->isWindowType())
            return false; // already routed to a widget (by the window, or sent to it directly)
        auto* pointer = static_cast<QPointerEvent*>(event);
        if (pointer->pointCount() == 0)
            return false;
        const QPoint pos = pointer->point(0).position().toPoint();
        for (ProgressOverlay* overlay : std::as_const(blockers_))
            if (covers(overlay, static_cast<QWindow*>(watched), pos))
                return true;
        return false;
    }

private:
    // Whether `overlay` lies over the point `pos` (in the coordinates of the native `window`).
    static bool covers(ProgressOverlay* overlay, QWindow* window, const QPoint& pos) {
        QWidget* host = overlay->parentWidget();
        QWidget* top = overlay->window();
        if (!host || top->windowHandle() != window)
            return false;
        if (!host->rect().contains(host->mapFrom(top, pos)))
            return false;
        // The child of the host the point falls on; a child stacked above the overlay gets the input.
        QWidget* hit = top->childAt(pos);
        if (overlay->letsThrough(hit))
            return false;
        while (hit && hit->parentWidget() != host)
            hit = hit->parentWidget();
        if (!hit)
            return true;
        const QObjectList& stack = host->children();
        return stack.indexOf(hit) < stack.indexOf(overlay);
    }

    QList<ProgressOverlay*> blockers_;
};

QRect textRect(const QString& text, const QFont& font, int maxWidth) {
    if (text.isEmpty())
        return {};
    return QFontMetrics(font).boundingRect(QRect(0, 0, maxWidth, 10000), Qt::TextWordWrap | Qt::AlignHCenter,
                                           text);
}
} // namespace

ProgressOverlay::ProgressOverlay(QWidget* window, Mode mode)
    : QWidget(window), mode_(mode), labelFont_(boldSystemFont(16)), detailsFont_(boldSystemFont(12)) {
    setObjectName("progressOverlay");
    // Only the rounded box is painted; the window below shows around its corners.
    setAttribute(Qt::WA_TranslucentBackground);
    window->installEventFilter(this); // keeps the box centred when the window is resized
    setMode(mode);
}

ProgressOverlay::~ProgressOverlay() {
    TapGuard::instance().setBlocking(this, false);
}

ProgressOverlay* ProgressOverlay::showOn(QWidget* window, Mode mode, bool) {
    if (!window)
        window = Application::keyWindow();
    auto* overlay = new ProgressOverlay(window, mode);
    overlay->present();
    return overlay;
}

ProgressOverlay* ProgressOverlay::showReusedOn(QWidget* window, Mode mode, const QString& name) {
    if (!window)
        window = Application::keyWindow();
    for (QObject* child : window->children()) {
        auto* overlay = qobject_cast<ProgressOverlay*>(child);
        if (overlay && !overlay->removeOnHide_ && !overlay->up_ && overlay->objectName() == name) {
            overlay->setMode(mode);
            overlay->present();
            return overlay;
        }
    }
    auto* overlay = new ProgressOverlay(window, mode);
    overlay->setObjectName(name);
    overlay->removeOnHide_ = false;
    overlay->present();
    return overlay;
}

int ProgressOverlay::graceTime() {
    return g_graceMs;
}

void ProgressOverlay::setGraceTime(int ms) {
    g_graceMs = std::max(0, ms);
}

ProgressOverlay::WaysOutScope::WaysOutScope() {
    ++g_waysOutScopes;
}

ProgressOverlay::WaysOutScope::~WaysOutScope() {
    --g_waysOutScopes;
}

void ProgressOverlay::present() {
    ++shownCount_;
    setLeavableScreen(nullptr); // a new showing belongs to no screen until told
    leavesShown_ = g_waysOutScopes > 0;
    if (graceTimer_) {
        killTimer(graceTimer_);
        graceTimer_ = 0;
    }
    // Up at once (it takes the taps and counts as shown), but the widget itself is shown only when the
    // grace time is over: a request that ends sooner neither repaints nor re-lays out anything.
    up_ = true;
    inGrace_ = mode_ == Indeterminate && g_graceMs > 0;
    if (inGrace_)
        graceTimer_ = startTimer(g_graceMs);
    else
        place();
    auto* win = qobject_cast<Window*>(parentWidget());
    const QList<QWidget*> stacked = win ? win->overlays() : QList<QWidget*>();
    if (win && (stacked.isEmpty() || stacked.last() != this)) {
        win->addOverlay(this, true, !inGrace_);
    } else {
        raise();
        if (!inGrace_)
            show();
    }
    updateSpinAndGuard();
}

QList<ProgressOverlay*> ProgressOverlay::overlaysOn(QWidget* window) {
    if (!window)
        window = Application::keyWindow();
    QList<ProgressOverlay*> out;
    for (QObject* c : window->children())
        if (auto* o = qobject_cast<ProgressOverlay*>(c); o && o->isUp())
            out << o;
    return out;
}

void ProgressOverlay::setMode(Mode mode) {
    const bool changed = mode != mode_;
    mode_ = mode;
    if (mode == Text && inGrace_) {
        killTimer(graceTimer_);
        graceTimer_ = 0;
        inGrace_ = false;
        place();
        show();
    }
    // The spinner form takes every tap (so nothing is sent twice); the text form lets taps through.
    setAttribute(Qt::WA_TransparentForMouseEvents, mode == Text);
    updateSpinAndGuard();
    if (changed || boxSize_.isEmpty())
        relayout();
}

void ProgressOverlay::setLabelText(const QString& text) {
    if (text == label_)
        return;
    label_ = text;
    relayout();
}
void ProgressOverlay::setDetailsText(const QString& text) {
    if (text == details_)
        return;
    details_ = text;
    relayout();
}
void ProgressOverlay::setLabelFont(const QFont& font) {
    if (font == labelFont_)
        return;
    labelFont_ = font;
    relayout();
}
void ProgressOverlay::setDetailsFont(const QFont& font) {
    if (font == detailsFont_)
        return;
    detailsFont_ = font;
    relayout();
}
void ProgressOverlay::setMargin(int margin) {
    if (margin == margin_)
        return;
    margin_ = margin;
    relayout();
}

void ProgressOverlay::setVerticalOffset(int offset) {
    if (offset == offset_)
        return;
    offset_ = offset;
    place();
}

void ProgressOverlay::dismiss(bool) {
    takeDown();
    if (!removeOnHide_) {
        QWidget::hide();
        return;
    }
    if (auto* win = qobject_cast<Window*>(parentWidget()))
        win->removeOverlay(this);
    QWidget::hide();
    deleteLater();
}

void ProgressOverlay::setLeavableScreen(ViewController* screen) {
    for (const QMetaObject::Connection& watch : std::as_const(leavableWatch_))
        disconnect(watch);
    leavableWatch_.clear();
    leavable_ = screen;
    if (!screen)
        return;
    // The screen left (gone, or alive but its loads abandoned): its load is abandoned, and so is this
    // showing.
    const auto abandon = [this, showing = shownCount_] {
        if (showing == shownCount_ && up_)
            dismiss(false);
    };
    leavableWatch_ << connect(screen, &QObject::destroyed, this, abandon)
                   << connect(screen, &ViewController::loadsAbandoned, this, abandon);
}

ViewController* ProgressOverlay::shownScreen(QWidget* window) {
    auto* win = qobject_cast<Window*>(window);
    ViewController* shown = win ? win->rootViewController() : nullptr;
    if (!shown)
        return nullptr;
    // Presentations stack on the window's root; the topmost one covers the rest.
    while (ViewController* presented = shown->presentedViewController())
        shown = presented;
    for (;;) {
        ViewController* next = nullptr;
        if (auto* tabs = qobject_cast<TabBarController*>(shown)) {
            next = tabs->selectedViewController();
        } else if (auto* nav = qobject_cast<NavigationController*>(shown)) {
            next = nav->topViewController();
        } else {
            for (ViewController* child : shown->childViewControllers())
                if (child->isAppearing())
                    next = child;
        }
        if (!next || next == shown)
            return shown;
        shown = next;
    }
}

bool ProgressOverlay::letsThrough(const QWidget* widget) const {
    ViewController* screen = leavesShown_ ? shownScreen(parentWidget()) : leavable_.data();
    if (!screen || !widget)
        return false;
    QList<QWidget*> ways;
    for (BarButtonItem* item : screen->navigationItem()->leftBarButtonItems())
        if (QWidget* view = item->customView())
            ways << view;
    for (BarButtonItem* item : screen->navigationItem()->rightBarButtonItems())
        if (QWidget* view = item->customView(); view && view->property(kWayBackProperty).toBool())
            ways << view;
    if (NavigationController* nav = screen->navigationController();
        nav && nav->topViewController() == screen && nav->navigationBar()->backButton())
        ways << nav->navigationBar()->backButton();
    // A screen shown in a tab is left by the tab bar too, where the bar shows: for a tab's first screen,
    // which has no way back, it is the only way out.
    if (TabBarController* tabs = screen->tabBarController();
        tabs && screen->isAppearing() && !tabs->isTabBarHidden())
        ways << tabs->tabBar();
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (ways.contains(w))
            return true;
    return false;
}

void ProgressOverlay::dismissAfter(double seconds, bool animated) {
    // A coarse timer may end up to 5% early; a toast is promised its whole time on screen.
    QTimer::singleShot(std::max(0, int(std::lround(seconds * 1000))), Qt::PreciseTimer, this,
                       [this, animated, showing = shownCount_] {
                           if (showing == shownCount_)
                               dismiss(animated);
                       });
}

void ProgressOverlay::relayout() {
    layoutDirty_ = true;
    face_ = QPixmap();
    // Measuring text loads fonts: a hidden overlay, or a spinner that goes within its grace time, is
    // measured only when its box is needed (shown, or asked for).
    if (isHidden() || inGrace_)
        return;
    place();
    update();
}

void ProgressOverlay::layOut() const {
    const QWidget* host = parentWidget();
    if (!layoutDirty_ || !host)
        return;
    layoutDirty_ = false;
    const int maxText = std::max(40, host->width() - 2 * kMaxTextWidthMargin - 2 * margin_);
    const QRect lr = textRect(label_, labelFont_, maxText);
    const QRect dr = textRect(details_, detailsFont_, maxText);
    int w = 0, h = 0;
    if (mode_ == Indeterminate) {
        w = kSpinnerSize;
        h = kSpinnerSize;
    }
    int textTop = h > 0 ? h + kGap : 0;
    labelRect_ = detailsRect_ = QRect();
    for (auto [r, out] : {std::pair{lr, &labelRect_}, std::pair{dr, &detailsRect_}}) {
        if (r.isEmpty())
            continue;
        w = std::max(w, r.width());
        h += (h > 0 ? kGap : 0) + r.height();
        *out = QRect(0, textTop, 0, r.height());
        textTop += r.height() + kGap;
    }
    w += 2 * margin_;
    h += 2 * margin_;
    if (mode_ == Indeterminate) {
        // The spinner box is never narrower than it is high.
        w = std::max(w, h);
    }
    boxSize_ = QSize(w, h);
    for (QRect* r : {&labelRect_, &detailsRect_})
        if (!r->isNull())
            *r = QRect(margin_, margin_ + r->y(), w - 2 * margin_, r->height());
}

void ProgressOverlay::place() {
    if (inGrace_)
        return; // not shown yet: placed when the grace time is over
    const QRect box = boxRect();
    if (geometry() != box)
        setGeometry(box);
}

QRect ProgressOverlay::boxRect() const {
    layOut();
    const QWidget* host = parentWidget();
    if (!host)
        return QRect(QPoint(0, 0), boxSize_);
    return QRect((host->width() - boxSize_.width()) / 2, (host->height() - boxSize_.height()) / 2 + offset_,
                 boxSize_.width(), boxSize_.height());
}

bool ProgressOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        relayout();
    return QWidget::eventFilter(watched, event);
}

void ProgressOverlay::takeDown() {
    up_ = false;
    if (graceTimer_) {
        killTimer(graceTimer_);
        graceTimer_ = 0;
    }
    inGrace_ = false;
    updateSpinAndGuard();
}

void ProgressOverlay::updateSpinAndGuard() {
    // A spinner in its grace time blocks while its widget is still hidden; once shown, while it is visible
    // (not while its window is hidden).
    const bool blocking = mode_ == Indeterminate && up_ && (inGrace_ || isVisible());
    const bool spinning = blocking && !inGrace_;
    if (spinning && !spinTimer_)
        spinTimer_ = startTimer(80);
    if (!spinning && spinTimer_) {
        killTimer(spinTimer_);
        spinTimer_ = 0;
    }
    TapGuard::instance().setBlocking(this, blocking);
}

void ProgressOverlay::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateSpinAndGuard();
}

void ProgressOverlay::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (isHidden())
        takeDown(); // hidden by itself, not with its window
    else
        updateSpinAndGuard();
}

namespace {
// One frame of the spinner: twelve spokes, the one at `step` brightest.
QPixmap spinnerFrame(int step, qreal dpr) {
    // The same for every overlay, so drawn once per step (and screen scale).
    static QList<QPixmap> frames;
    static qreal framesDpr = 0;
    if (framesDpr != dpr) {
        frames = QList<QPixmap>(kSpokes);
        framesDpr = dpr;
    }
    QPixmap& frame = frames[step];
    if (!frame.isNull())
        return frame;
    frame = QPixmap(QSize(kSpinnerSize, kSpinnerSize) * dpr);
    frame.setDevicePixelRatio(dpr);
    frame.fill(Qt::transparent);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(kSpinnerSize / 2.0, kSpinnerSize / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        const double angle = (i * 360.0 / kSpokes) * M_PI / 180.0;
        const int age = (i - step + kSpokes) % kSpokes;
        QColor col(255, 255, 255, 255 - age * 200 / kSpokes);
        p.setPen(QPen(col, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(c + QPointF(std::cos(angle) * 9, std::sin(angle) * 9),
                   c + QPointF(std::cos(angle) * 17, std::sin(angle) * 17));
    }
    return frame;
}
} // namespace

void ProgressOverlay::paintEvent(QPaintEvent*) {
    if (inGrace_)
        return;
    layOut();
    const qreal dpr = devicePixelRatioF();
    // The box and its texts change only with a new text or layout; painted once, then copied.
    if (face_.isNull() || face_.devicePixelRatio() != dpr || face_.size() != size() * dpr) {
        face_ = QPixmap(size() * dpr);
        face_.setDevicePixelRatio(dpr);
        face_.fill(Qt::transparent);
        QPainter p(&face_);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 205));
        p.drawRoundedRect(rect(), 5, 5);
        p.setPen(Qt::white);
        if (!labelRect_.isNull()) {
            p.setFont(labelFont_);
            p.drawText(labelRect_, Qt::TextWordWrap | Qt::AlignHCenter, label_);
        }
        if (!detailsRect_.isNull()) {
            p.setFont(detailsFont_);
            p.drawText(detailsRect_, Qt::TextWordWrap | Qt::AlignHCenter, details_);
        }
    }
    QPainter p(this);
    p.drawPixmap(0, 0, face_);
    if (mode_ == Indeterminate)
        p.drawPixmap(width() / 2 - kSpinnerSize / 2, margin_, spinnerFrame(spinStep_, dpr));
}

void ProgressOverlay::timerEvent(QTimerEvent* event) {
    if (event->timerId() == graceTimer_ && graceTimer_) {
        killTimer(graceTimer_);
        graceTimer_ = 0;
        inGrace_ = false;
        place();
        show(); // where it stands in the window's stack: above screens, below alerts put up since
        updateSpinAndGuard();
        return;
    }
    if (event->timerId() != spinTimer_)
        return QWidget::timerEvent(event);
    spinStep_ = (spinStep_ + 1) % kSpokes;
    update();
}

void ProgressOverlay::mousePressEvent(QMouseEvent* event) {
    event->accept();
}
void ProgressOverlay::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

} // namespace plat
