// Tessaly worker client — the progress overlay (spinner and label; swallows every tap on its window while
// shown) and its text-only form used for toasts (lets taps through).
#pragma once

#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "platform/ui/ViewController.h"

namespace plat {

class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    enum Mode { Indeterminate, Text };

    // Adds an overlay on `window` (the key window when null) and shows it.
    static ProgressOverlay* showOn(QWidget* window, Mode mode = Indeterminate, bool animated = true);
    // The same, but shows again a hidden overlay named `name` that this call put on `window` before
    // (dismissing it only hides it), so frequent overlays cost no widget creation.
    static ProgressOverlay* showReusedOn(QWidget* window, Mode mode, const QString& name);
    // Every overlay currently on `window` (the key window when null), bottom to top.
    static QList<ProgressOverlay*> overlaysOn(QWidget* window = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString labelText() const { return label_; }
    void setLabelText(const QString& text);
    QString detailsText() const { return details_; }
    void setDetailsText(const QString& text);
    void setLabelFont(const QFont& font);
    void setDetailsFont(const QFont& font);
    void setMargin(int margin);
    int margin() const { return margin_; }
    // The spinner form takes the taps on its window from the moment it is shown, but paints its box only
    // once it has been up for the grace time, so a request answered sooner never flashes it. The text form
    // (toasts) paints at once.
    static int graceTime();           // milliseconds, 300 unless set
    static void setGraceTime(int ms); // for every spinner shown from then on (tests)
    // Whether the box is on screen (false during the grace time and while hidden).
    bool isPainted() const { return isVisible() && !inGrace_; }
    // Shown and not yet taken away (also during the grace time, when nothing is painted yet).
    bool isUp() const { return up_; }

    // The screen whose load this showing is (null: none). The screen's way back (its left bar buttons,
    // the right ones marked with kWayBackProperty, or its bar's own back button) and, while the screen
    // shows in a tab with the tab bar, the tab bar still take taps through the overlay; the showing is
    // taken away when the screen is gone or abandons its loads. Every new showing starts without one.
    void setLeavableScreen(ViewController* screen);
    // Set true on the widget of a right bar button that closes its screen (a presented screen's close).
    static constexpr char kWayBackProperty[] = "wayBack";
    ViewController* leavableScreen() const { return leavable_; }
    // While one lives, spinners put up belong to no screen but leave the way out of whatever screen their
    // window shows at the moment of a tap: its way back as above and, where it shows, the tab bar. For work
    // of the whole application (a check on activation) that must never hold the worker: a way out taken
    // through such an overlay abandons nothing, and the overlay stays until its work ends.
    class WaysOutScope {
    public:
        WaysOutScope();
        ~WaysOutScope();
        WaysOutScope(const WaysOutScope&) = delete;
        WaysOutScope& operator=(const WaysOutScope&) = delete;
    };
    // Whether this showing leaves the ways out of its window's shown screen through (see WaysOutScope).
    bool leavesShownScreen() const { return leavesShown_; }
    // The screen `window` shows on top: the last presented one, down through tab bars (their selected
    // tab), navigation stacks (their top) and screens showing a child screen.
    static ViewController* shownScreen(QWidget* window);
    // Whether a tap on `widget` goes through this overlay.
    bool letsThrough(const QWidget* widget) const;

    // Moves the box down (positive) or up from the window's centre.
    void setVerticalOffset(int offset);

    // Removes and deletes the overlay when hidden (default true).
    void setRemoveOnHide(bool remove) { removeOnHide_ = remove; }
    // Takes the overlay away (and deletes it when remove-on-hide is set).
    void dismiss(bool animated = true);
    void dismissAfter(double seconds, bool animated = true);

    // The rounded box drawn in the middle of the window, in the window's coordinates. The widget is only
    // as large as this box (so showing it repaints no more of the window); the spinner form takes the
    // taps on the rest of its window through an application event filter.
    QRect boxRect() const;

    ~ProgressOverlay() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit ProgressOverlay(QWidget* window, Mode mode);
    void present();
    // Marks the box for measuring after a change of text, font, margin, mode or window size; a spinner
    // still in its grace time is measured only when its box is first needed.
    void relayout();
    void layOut() const; // measures the texts and the box when marked
    void place();        // centres the box on the window
    void updateSpinAndGuard();
    void takeDown(); // no longer up: stops the grace time and the tap guard
    Mode mode_;
    mutable bool layoutDirty_ = true;
    mutable QSize boxSize_;
    mutable QRect labelRect_, detailsRect_; // within the box
    QPixmap face_;                          // the box and texts as last painted
    QString label_, details_;
    QFont labelFont_, detailsFont_;
    int margin_ = 20;
    int offset_ = 0;
    bool removeOnHide_ = true;
    int spinTimer_ = 0;
    int graceTimer_ = 0;
    bool inGrace_ = false;
    bool up_ = false; // shown (perhaps still in its grace time) and not taken away
    int spinStep_ = 0;
    int shownCount_ = 0; // tells a delayed dismissal of an earlier showing from the current one
    QPointer<ViewController> leavable_;
    bool leavesShown_ = false;
    QList<QMetaObject::Connection> leavableWatch_;
};

} // namespace plat
