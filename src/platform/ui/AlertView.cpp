// Tessaly worker client — the alert view and the action sheet.
#include "platform/ui/AlertView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
// Builds two overlays for the key window, a centred alert box and an action sheet pinned to the
// bottom, each over a dimmed backdrop. Each keeps its button titles in an indexed list fixed at
// construction (addButton() appends to the alert's) and builds Button widgets from it. Every tap
// goes through pressButton(), which calls the delegate, emits clicked and then dismisses.
// Dismissal removes the overlay from its window, hides it and schedules its deletion. An alert is
// built after it joins the window; a sheet is built before and laid out again on each resize.
constexpr int kAlertWidth = 270;
constexpr int kAlertPadding = 16;
constexpr int kButtonHeight = 44;
// Translucent black laid over the whole window behind the box or the sheet.
const QColor kDim(0, 0, 0, 100);
const QColor kHairline(0, 0, 0, 45);
const QColor kButtonBlue(0, 122, 255);

// A rounded white panel with hairlines between its buttons.
class Panel : public QWidget {
public:
    using QWidget::QWidget;
    // Rectangles in panel coordinates, filled after the rounded background so the hairlines lie
    // over it; the builders append them.
    QList<QRect> lines;
    int radius = 12;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(248, 248, 248));
        p.drawRoundedRect(rect(), radius, radius);
        for (const QRect& l : lines)
            p.fillRect(l, kHairline);
    }
};

// The highlighted title keeps the colour at alpha 110 of 255, so a pressed button dims; bold marks
// the cancel button.
Button* makeButton(const QString& title, QWidget* parent, bool bold, const QColor& color) {
    auto* b = new Button(title, parent);
    b->setTitleFont(bold ? boldSystemFont(17) : systemFont(17));
    b->setTitleColor(color);
    b->setTitleColor(QColor(color.red(), color.green(), color.blue(), 110), Button::Highlighted);
    return b;
}
} // namespace

// ---- AlertView ----

AlertView::AlertView(const QString& title, const QString& message, const QString& cancelButtonTitle,
                     const QStringList& otherButtonTitles)
    : title_(title), message_(message) {
    setObjectName("alertView");
    // An empty cancel title adds no cancel button; a given one always takes index 0, ahead of the
    // other titles.
    if (!cancelButtonTitle.isEmpty()) {
        buttons_ << cancelButtonTitle;
        cancelIndex_ = 0;
    }
    buttons_ << otherButtonTitles;
}

QString AlertView::buttonTitle(int index) const {
    // value() gives an empty string for an index out of range.
    return buttons_.value(index);
}

int AlertView::addButton(const QString& title) {
    buttons_ << title;
    // Before show() there is no box, so the title only joins the list; after it, the whole box is
    // rebuilt to include it. Returns the new index, e.g. 2 after a cancel and one other title.
    if (box_)
        build();
    return int(buttons_.size()) - 1;
}

void AlertView::show() {
    if (shown_)
        return;
    shown_ = true;
    // Built where it is shown: its widgets take the window's font and colours once, instead of again when
    // moved there from a window of their own.
    Application::keyWindow()->addOverlay(this, false, false);
    build();
    QWidget::show();
}

QList<AlertView*> AlertView::openAlerts() {
    QList<AlertView*> out;
    // Only alerts still marked shown count, so one that is closed but not yet deleted is left out.
    for (QWidget* w : Application::keyWindow()->overlays())
        if (auto* a = qobject_cast<AlertView*>(w); a && a->shown_)
            out << a;
    return out;
}

QList<Button*> AlertView::buttonWidgets() const {
    return buttonWidgets_;
}

void AlertView::build() {
    // Rebuilding drops the old panel with its labels and buttons; buttonWidgets_ is emptied so its
    // indices keep matching buttons_.
    delete box_;
    buttonWidgets_.clear();
    auto* panel = new Panel(this);
    panel->setObjectName("alertBox");
    box_ = panel;
    const int inner = kAlertWidth - 2 * kAlertPadding;
    // Layout runs top down in y: a 20 margin, the title, a 4 gap, the message capped at 400,
    // another 20, then buttons 44 high.
    int y = 20;
    if (!title_.isEmpty()) {
        auto* t = new Label(title_, panel);
        t->setObjectName("alertTitle");
        t->setFont(boldSystemFont(17));
        t->setAlignment(Qt::AlignHCenter);
        t->setNumberOfLines(0);
        const QSize s = t->sizeThatFits(QSize(inner, 0));
        t->setGeometry(kAlertPadding, y, inner, s.height());
        y += s.height() + 4;
    }
    if (!message_.isEmpty()) {
        auto* m = new Label(message_, panel);
        m->setObjectName("alertMessage");
        m->setFont(systemFont(13));
        m->setAlignment(Qt::AlignHCenter);
        m->setNumberOfLines(0);
        const QSize s = m->sizeThatFits(QSize(inner, 0));
        m->setGeometry(kAlertPadding, y, inner, std::min(s.height(), 400));
        y += std::min(s.height(), 400);
    }
    y += 20;
    // Two buttons sit side by side (cancel on the left); any other count stacks them.
    const int n = int(buttons_.size());
    // Example: cancel "No" and other "Yes" give n = 2, so "No" at index 0 takes the left half (0
    // to 135) and "Yes" the right (135 to 270).
    const bool row = n == 2;
    for (int i = 0; i < n; ++i) {
        Button* b = makeButton(buttons_[i], panel, i == cancelIndex_, kButtonBlue);
        b->setObjectName(QStringLiteral("alertButton%1").arg(i));
        // Each lambda captures its index, so a tap reports the position in buttons_, not the
        // stacked order.
        connect(b, &Button::clicked, this, [this, i] { pressButton(i); });
        buttonWidgets_ << b;
    }
    if (row) {
        buttonWidgets_[0]->setGeometry(0, y, kAlertWidth / 2, kButtonHeight);
        buttonWidgets_[1]->setGeometry(kAlertWidth / 2, y, kAlertWidth - kAlertWidth / 2, kButtonHeight);
        panel->lines << QRect(0, y, kAlertWidth, 1) << QRect(kAlertWidth / 2, y, 1, kButtonHeight);
        y += kButtonHeight;
    } else {
        // Stacked: the cancel button goes last, as the phone shows it.
        QList<int> order;
        for (int i = 0; i < n; ++i)
            if (i != cancelIndex_)
                order << i;
        // With no cancel button, the buttons stay in the order given.
        if (cancelIndex_ >= 0)
            order << cancelIndex_;
        for (int i : order) {
            panel->lines << QRect(0, y, kAlertWidth, 1);
            buttonWidgets_[i]->setGeometry(0, y, kAlertWidth, kButtonHeight);
            y += kButtonHeight;
        }
    }
    // The panel's height is the final y, so it grows with its content.
    panel->resize(kAlertWidth, y);
    // Widgets created under a parent that is already visible stay hidden until shown explicitly.
    for (QWidget* c : panel->findChildren<QWidget*>())
        c->show();
    panel->show();
    // Centres the new box at once, since a rebuild brings no resize event.
    resizeEvent(nullptr);
}

void AlertView::resizeEvent(QResizeEvent*) {
    if (box_)
        box_->move((width() - box_->width()) / 2, (height() - box_->height()) / 2);
}

void AlertView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kDim);
}

void AlertView::pressButton(int index) {
    // Taps after close, or with an index outside the titles, are ignored.
    if (!shown_ || index < 0 || index >= buttons_.size())
        return;
    // The delegate or a clicked slot may delete the alert; the guard stops any further use of it.
    QPointer<AlertView> self(this);
    if (delegate_)
        delegate_(this, index);
    if (!self)
        return;
    // Emitted only if the delegate left the alert alive; close() then passes the index on to
    // didDismiss.
    Q_EMIT clicked(index);
    if (self)
        close(index);
}

void AlertView::dismiss() {
    // didDismiss then reports -1, a dismissal without a button.
    dismissWithClickedButtonIndex(-1, false);
}

// The animation flag is ignored.
void AlertView::dismissWithClickedButtonIndex(int index, bool) {
    if (!shown_)
        return;
    close(index);
}

void AlertView::close(int index) {
    if (!shown_)
        return;
    // Cleared first, so pressButton() or a nested close() does nothing while this one runs.
    shown_ = false;
    if (auto* win = qobject_cast<Window*>(parentWidget()))
        win->removeOverlay(this);
    QWidget::hide();
    Q_EMIT didDismiss(index);
    // Deleted on a later event loop pass, after the didDismiss slots have run.
    deleteLater();
}

// ---- ActionSheet ----

ActionSheet::ActionSheet(const QString& title, const QString& cancelButtonTitle,
                         const QString& destructiveButtonTitle, const QStringList& otherButtonTitles)
    : title_(title) {
    setObjectName("actionSheet");
    // Indices run destructive first, then the others, with cancel last: destructive "Delete",
    // other "Copy" and cancel "Cancel" give 0, 1 and 2.
    if (!destructiveButtonTitle.isEmpty()) {
        destructiveIndex_ = 0;
        buttons_ << destructiveButtonTitle;
    }
    buttons_ << otherButtonTitles;
    if (!cancelButtonTitle.isEmpty()) {
        cancelIndex_ = int(buttons_.size());
        buttons_ << cancelButtonTitle;
    }
}

QString ActionSheet::buttonTitle(int index) const {
    return buttons_.value(index);
}
QList<Button*> ActionSheet::buttonWidgets() const {
    return buttonWidgets_;
}

void ActionSheet::show() {
    build();
    // Laid out after addOverlay(), since the layout depends on the sheet's own width and height.
    Application::keyWindow()->addOverlay(this);
    layoutSheet();
}

void ActionSheet::build() {
    delete sheet_;
    buttonWidgets_.clear();
    sheet_ = new QWidget(this);
    for (int i = 0; i < buttons_.size(); ++i) {
        const QColor color = i == destructiveIndex_ ? QColor(255, 59, 48) : kButtonBlue;
        Button* b = makeButton(buttons_[i], sheet_, i == cancelIndex_, color);
        b->setObjectName(QStringLiteral("sheetButton%1").arg(i));
        connect(b, &Button::clicked, this, [this, i] { pressButton(i); });
        buttonWidgets_ << b;
    }
}

void ActionSheet::layoutSheet() {
    if (!sheet_)
        return;
    constexpr int kMargin = 8, kRow = 57, kGap = 8;
    // The buttons' width is the sheet's width minus 8 on each side.
    const int w = width() - 2 * kMargin;
    // The group of title and ordinary buttons, then the cancel button on its own.
    for (QObject* c : sheet_->children())
        if (c->objectName() == "sheetPanel")
            delete c;
    // Panels from an earlier layout have just been deleted, so each resize builds fresh ones;
    // lower() keeps this one beneath the buttons.
    auto* group = new Panel(sheet_);
    group->setObjectName("sheetPanel");
    group->lower();
    int y = 0;
    if (!title_.isEmpty()) {
        auto* t = new Label(title_, group);
        t->setFont(systemFont(13));
        t->setTextColor(QColor(143, 143, 143));
        t->setAlignment(Qt::AlignHCenter);
        t->setNumberOfLines(0);
        // The title row is at least 44 high: text height plus 28, so 16 of text gives 44 and 40
        // gives 68.
        const int h = std::max(44, t->sizeThatFits(QSize(w - 32, 0)).height() + 28);
        t->setGeometry(16, 0, w - 32, h);
        t->show();
        y = h;
    }
    for (int i = 0; i < buttons_.size(); ++i) {
        if (i == cancelIndex_)
            continue;
        // A hairline separates each row from the one above; the first row gets none when there is
        // no title.
        if (y > 0)
            group->lines << QRect(0, y, w, 1);
        buttonWidgets_[i]->setGeometry(0, y, w, kRow);
        y += kRow;
    }
    group->setGeometry(0, 0, w, y);
    group->show();
    int total = y;
    if (cancelIndex_ >= 0) {
        auto* cancelPanel = new Panel(sheet_);
        cancelPanel->setObjectName("sheetPanel");
        // The cancel button sits 8 below the group, in a panel of its own.
        cancelPanel->setGeometry(0, y + kGap, w, kRow);
        cancelPanel->lower();
        cancelPanel->show();
        buttonWidgets_[cancelIndex_]->setGeometry(0, y + kGap, w, kRow);
        total = y + kGap + kRow;
    }
    for (Button* b : buttonWidgets_) {
        // Raised so the buttons sit above the panels that were just created and lowered.
        b->raise();
        b->show();
    }
    // Pinned to the bottom: a height of 600 with a total of 122 puts the sheet at y 470.
    sheet_->setGeometry(kMargin, height() - total - kMargin, w, total);
    sheet_->show();
}

void ActionSheet::resizeEvent(QResizeEvent*) {
    layoutSheet();
}

void ActionSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kDim);
}

void ActionSheet::mousePressEvent(QMouseEvent* event) {
    // Accepting the press keeps it from reaching widgets beneath and brings the matching release
    // here.
    event->accept();
}

void ActionSheet::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the sheet acts as the cancel button; with no cancel button it does
    // nothing.
    if (sheet_ && !sheet_->geometry().contains(event->position().toPoint()) && cancelIndex_ >= 0)
        pressButton(cancelIndex_);
}

void ActionSheet::pressButton(int index) {
    // Without a parent window the tap is ignored.
    if (index < 0 || index >= buttons_.size() || !parentWidget())
        return;
    QPointer<ActionSheet> self(this);
    // The delegate may delete the sheet; the guard below stops any further use of it.
    if (delegate_)
        delegate_(this, index);
    if (!self)
        return;
    Q_EMIT clicked(index);
    if (self)
        dismiss();
}

void ActionSheet::dismiss() {
    // No flag guards a repeated dismissal and no didDismiss is emitted, unlike the alert.
    if (auto* win = qobject_cast<Window*>(parentWidget()))
        win->removeOverlay(this);
    QWidget::hide();
    deleteLater();
}

} // namespace plat
