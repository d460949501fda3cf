// Tessaly worker client — a paged container: a row of titled tabs over one page per child screen.
#include "platform/ui/PagedContainer.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/widgets/ScrollView.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

namespace plat {

namespace {

// A white fade with a small grey arrow at one edge of the tab row, telling that more tabs lie that way.
class ScrollCue : public QWidget {
public:
    ScrollCue(Qt::Edge edge, QWidget* parent) : QWidget(parent), edge_(edge) {
        // Mouse events pass through to the tab buttons underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool right = edge_ == Qt::RightEdge;
        // The fade goes from transparent on the inner side to opaque white at the edge. It is
        // already at alpha 235 by 45% of the way.
        QLinearGradient fade(right ? 0 : width(), 0, right ? width() : 0, 0);
        fade.setColorAt(0, QColor(255, 255, 255, 0));
        fade.setColorAt(0.45, QColor(255, 255, 255, 235));
        fade.setColorAt(1, Qt::white);
        p.fillRect(rect(), fade);
        // The chevron is centred 8 points in from its edge. d flips it: with d = 1 the tip is at
        // cx + 1, pointing right, and with d = −1 it points left.
        const double cx = right ? width() - 8.0 : 8.0;
        const double cy = height() / 2.0;
        const double d = right ? 1 : -1;
        p.setPen(QPen(QColor(150, 150, 150), 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(
            QPolygonF({QPointF(cx - 3 * d, cy - 5), QPointF(cx + 1 * d, cy), QPointF(cx - 3 * d, cy + 5)}));
    }

private:
    Qt::Edge edge_;
};

} // namespace

PagedContainerViewController::PagedContainerViewController(const QList<ViewController*>& controllers,
                                                           int topBarHeight,
                                                           ViewController* parentViewController)
    : ViewController(parentViewController), topBarHeight_(std::max(0, topBarHeight)),
      itemFont_(systemFont(14)) {
    for (ViewController* c : controllers) {
        // Null controllers are skipped, so each slot in controllers_ lines up with a tab index.
        if (!c)
            continue;
        controllers_ << c;
        addChildViewController(c);
    }
}

ViewController* PagedContainerViewController::currentController() const {
    // An out-of-range current_, or a controller that has been deleted, gives null.
    return current_ >= 0 && current_ < controllers_.size() ? controllers_.at(current_).data() : nullptr;
}

QList<ViewController*> PagedContainerViewController::controllers() const {
    QList<ViewController*> list;
    // Deleted controllers are dropped, so positions in this list can differ from tab indices.
    for (const auto& c : controllers_)
        if (c)
            list << c.data();
    return list;
}

QList<Button*> PagedContainerViewController::menuButtons() const {
    return buttons_;
}

QList<ViewController*> PagedContainerViewController::appearanceChildren() const {
    // Only the page in view appears; the others wait hidden until their tab is chosen.
    if (ViewController* c = currentController())
        return {c};
    return {};
}

void PagedContainerViewController::setMenuItemFont(const QFont& font) {
    itemFont_ = font;
    styleButtons();
    layoutMenu();
}

void PagedContainerViewController::setMenuIndicatorColor(const QColor& color) {
    indicatorColor_ = color;
    if (indicator_)
        indicator_->setStyleSheet(QStringLiteral("background:%1;").arg(color.name()));
}

void PagedContainerViewController::setMenuItemSelectedTitleColor(const QColor& color) {
    selectedTitleColor_ = color;
    styleButtons();
}

void PagedContainerViewController::setMenuItemTitleColor(const QColor& color) {
    titleColor_ = color;
    styleButtons();
}

void PagedContainerViewController::viewDidLoad() {
    QWidget* root = view();
    pages_ = new QWidget(root);
    pages_->setObjectName(QStringLiteral("containerPages"));
    buildMenu();
    layoutMenu();
    layoutPages();
    // Only the current page loads here. Other pages load on their first selection through
    // pageView.
    if (QWidget* page = pageView(current_))
        page->show();
}

void PagedContainerViewController::buildMenu() {
    menu_ = new ScrollView(view());
    menu_->setObjectName(QStringLiteral("containerMenu"));
    menu_->setShowsHorizontalScrollIndicator(false);
    menu_->setShowsVerticalScrollIndicator(false);
    menu_->setBackgroundColor(Qt::white);
    // There is one button per slot, including slots whose controller was deleted, which get an
    // empty title. The lambda captures the index by value.
    for (int i = 0; i < controllers_.size(); ++i) {
        auto* button = new Button(menu_->contentView());
        button->setObjectName(QStringLiteral("menuItem%1").arg(i));
        button->setTitle(controllers_.at(i) ? controllers_.at(i)->title() : QString());
        connect(button, &Button::clicked, this, [this, i] { selectIndex(i); });
        buttons_ << button;
    }
    indicator_ = new QWidget(menu_->contentView());
    indicator_->setObjectName(QStringLiteral("menuIndicator"));
    indicator_->setStyleSheet(QStringLiteral("background:%1;").arg(indicatorColor_.name()));
    // At an edge beyond which tabs are hidden, the titles fade out under a small arrow.
    for (int side = 0; side < 2; ++side) {
        // Side 0 is left and side 1 is right. The cues are children of menu_, not of its content
        // view, so they stay fixed while the tabs scroll.
        scrollCues_[side] = new ScrollCue(side == 0 ? Qt::LeftEdge : Qt::RightEdge, menu_);
        scrollCues_[side]->setObjectName(side == 0 ? QStringLiteral("menuScrollCueLeft")
                                                   : QStringLiteral("menuScrollCueRight"));
        scrollCues_[side]->hide();
    }
    connect(menu_, &ScrollView::didScroll, this, [this] { updateScrollCues(); });
    styleButtons();
}

void PagedContainerViewController::styleButtons() {
    for (int i = 0; i < buttons_.size(); ++i) {
        Button* b = buttons_.at(i);
        b->setTitleFont(itemFont_);
        b->setTitleColor(i == current_ ? selectedTitleColor_ : titleColor_);
        b->setSelected(i == current_);
    }
}

void PagedContainerViewController::layoutMenu() {
    if (!menu_)
        return;
    const int width = view()->width();
    menu_->setGeometry(0, topBarHeight_, width, kMenuHeight);
    // Tabs share the width evenly while their titles fit with room to spare; else the titles keep at
    // least the small padding and share out what is left; only when even that does not fit is each tab
    // as wide as its title with the full padding, and the row scrolls.
    const QFontMetrics metrics(itemFont_);
    const int count = int(buttons_.size());
    QList<int> textWidths;
    int text = 0;
    for (Button* b : buttons_) {
        textWidths << metrics.horizontalAdvance(b->title());
        text += textWidths.last();
    }
    // Example: a width of 360 and three 40-point titles give text = 120. The row is even when 120
    // + 6 × kMenuItemPadding ≤ 360.
    const bool even = count > 0 && text + 2 * kMenuItemPadding * count <= width;
    const bool tight = !even && count > 0 && text + 2 * kMenuItemMinPadding * count <= width;
    const int spare = tight ? width - text : 0;
    int x = 0;
    for (int i = 0; i < count; ++i) {
        // This is the scrolling case: each tab is its title plus full padding on both sides, so x
        // can exceed the width.
        int w = textWidths.at(i) + 2 * kMenuItemPadding;
        if (even)
            w = (width * (i + 1)) / count - (width * i) / count;
        else if (tight)
            w = textWidths.at(i) + (spare * (i + 1)) / count - (spare * i) / count;
        // Buttons stop above the indicator strip so the indicator never covers them.
        buttons_.at(i)->setGeometry(x, 0, w, kMenuHeight - kIndicatorHeight);
        x += w;
    }
    // The content is at least as wide as the view. In even and tight layouts x equals width, so
    // nothing scrolls.
    menu_->setContentSize(QSizeF(std::max(x, width), kMenuHeight));
    if (current_ >= 0 && current_ < count) {
        const QRect r = buttons_.at(current_)->geometry();
        indicator_->setGeometry(r.x(), kMenuHeight - kIndicatorHeight, r.width(), kIndicatorHeight);
        // Keep the chosen title in view.
        const double maxOffset = std::max(0.0, menu_->contentSize().width() - width);
        double offset = menu_->contentOffset().x();
        // The row scrolls as little as possible: the tab's left edge lines up if it is cut off on
        // the left, its right edge if cut off on the right. The result is clamped to [0, content
        // width − view width].
        if (r.left() < offset)
            offset = r.left();
        else if (r.x() + r.width() > offset + width)
            offset = r.x() + r.width() - width;
        menu_->setContentOffset(QPointF(std::clamp(offset, 0.0, maxOffset), 0));
    }
    updateScrollCues();
}

void PagedContainerViewController::updateScrollCues() {
    if (!menu_ || !scrollCues_[0] || !scrollCues_[1])
        return;
    const int width = menu_->width();
    const double offset = menu_->contentOffset().x();
    const double hidden = menu_->contentSize().width() - width;
    scrollCues_[0]->setGeometry(0, 0, kScrollCueWidth, kMenuHeight - kIndicatorHeight);
    scrollCues_[1]->setGeometry(width - kScrollCueWidth, 0, kScrollCueWidth, kMenuHeight - kIndicatorHeight);
    // The 0.5 threshold ignores tiny fractional offsets. In even or tight layouts hidden is 0, so
    // neither cue shows.
    scrollCues_[0]->setVisible(offset > 0.5);
    scrollCues_[1]->setVisible(hidden - offset > 0.5);
    // Raising keeps the cues above the content view that holds the tabs.
    scrollCues_[0]->raise();
    scrollCues_[1]->raise();
}

QList<QWidget*> PagedContainerViewController::scrollCues() const {
    return {scrollCues_[0], scrollCues_[1]};
}

void PagedContainerViewController::layoutPages() {
    if (!pages_)
        return;
    const QSize size = view()->size();
    const int top = topBarHeight_ + kMenuHeight;
    // Pages sit below the top bar and the tab row. Their height is clamped at 0.
    pages_->setGeometry(0, top, size.width(), std::max(0, size.height() - top));
    for (int i = 0; i < controllers_.size(); ++i) {
        ViewController* c = controllers_.at(i);
        // Only page views already inside pages_ are resized. Others get sized when pageView loads
        // them.
        if (c && c->isViewLoaded() && c->viewIfLoaded()->parentWidget() == pages_)
            c->viewIfLoaded()->setGeometry(pages_->rect());
    }
}

void PagedContainerViewController::viewDidLayoutSubviews() {
    layoutMenu();
    layoutPages();
}

QWidget* PagedContainerViewController::pageView(int index) {
    ViewController* c = index >= 0 && index < controllers_.size() ? controllers_.at(index).data() : nullptr;
    if (!c || !pages_)
        return nullptr;
    const bool fresh = !c->isViewLoaded();
    QWidget* page = c->view();
    // A page is reparented and sized on its first load, or when its view was moved somewhere else.
    if (fresh || page->parentWidget() != pages_) {
        page->setParent(pages_);
        page->setGeometry(pages_->rect());
    }
    return page;
}

void PagedContainerViewController::selectIndex(int index) {
    // An out-of-range index, the current index, or a deleted controller leaves everything
    // unchanged.
    if (index < 0 || index >= controllers_.size() || index == current_)
        return;
    ViewController* old = currentController();
    ViewController* next = controllers_.at(index);
    if (!next)
        return;
    const bool appearing = isAppearing();
    if (old && appearing)
        old->beginAppearanceTransition(false, false);
    // current_ changes before the new page loads, so appearanceChildren already reports the new
    // page while its view loads.
    current_ = index;
    QWidget* page = pageView(index);
    if (appearing)
        next->beginAppearanceTransition(true, false);
    if (old && old->isViewLoaded())
        old->viewIfLoaded()->hide();
    if (page) {
        page->show();
        // Raising puts the new page above any other page views already loaded.
        page->raise();
    }
    if (old && appearing)
        old->endAppearanceTransition();
    if (appearing)
        next->endAppearanceTransition();
    styleButtons();
    // This moves the indicator under the new tab and scrolls that tab into view.
    layoutMenu();
    // The delegate hears about the change last, after the appearance callbacks and restyling are
    // done.
    if (delegate_)
        delegate_->containerViewItemIndex(index, next);
}

} // namespace plat
