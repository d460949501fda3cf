// Tessaly worker client — the first-launch guide or splash, then the tab bar presented over it.
#include "app/FirstLaunchViewController.h"

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "platform/widgets/PageControl.h"

namespace {

// The small images serve the 480-point-high screens.
constexpr int kSmallScreenHeight = 480;

// End button on the guide's last page.
constexpr int kEndButtonWidth = 82;
constexpr int kEndButtonHeight = 21;
// Distance from the screen's bottom to the end button's top.
constexpr int kEndButtonBottom = 50;

// Tint of the current dot; the other dots are white.
QColor currentDotColor() {
    return plat::rgba(0.46, 0.35, 0.35);
}

// Image names count pages from 1, so page 0 on a small screen takes the small name ending in 1.
QString guideImage(int page, bool small) {
    return QString(small ? "introduce_small_%1" : "introduce_big_%1").arg(page + 1);
}

} // namespace

// The factory is kept and called in viewDidLoad with this controller, which later presents what it
// returns.
FirstLaunchViewController::FirstLaunchViewController(TabBarFactory makeTabBar, QObject* parent)
    : plat::ViewController(parent), makeTabBar_(std::move(makeTabBar)) {}

FirstLaunchViewController::~FirstLaunchViewController() = default;

// The tab bar is made before the guide or splash, so either can present it as soon as it ends.
void FirstLaunchViewController::viewDidLoad() {
    tabbarVc_ = makeTabBar_(this);
    creatScrollview();
}

void FirstLaunchViewController::creatScrollview() {
    const QSize screen = plat::Application::screenSize();
    const int w = screen.width();
    const int h = screen.height();
    // Only a screen height of exactly 480 picks the small images.
    const bool small = h == kSmallScreenHeight;

    auto* scroll = new plat::ScrollView(view());
    scroll->setGeometry(0, 0, w, h);
    plat::setTag(scroll, kScrollViewTag);
    scroll->setObjectName("guideScrollView");
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->setShowsVerticalScrollIndicator(false);
    scroll->setBounces(false);
    scroll->setDelegate(this);
    scrollView_ = scroll;

    // A false or missing first-use value shows the guide of kGuidePages pages; once
    // scrollViewDisapper has stored true, later launches get the single splash page and a timer.
    const bool firstUse = !plat::UserDefaults::standard().boolValue(kFirstUseDefaultsKey);
    QStringList pages;
    if (firstUse) {
        for (int i = 0; i < kGuidePages; ++i)
            pages << guideImage(i, small);
    } else {
        pages << (small ? "firstlaunch_small" : "firstlaunch_big");
        // Zero seconds: the splash is on screen only until the loop's next pass.
        timer_ = plat::Timer::scheduled(this, 0, false, [this](plat::Timer*) { scrollViewDisapper(); });
    }
    // The content is one screen width per page, so paging moves one image at a time.
    scroll->setContentSize(QSizeF(w * pages.size(), h));

    for (int i = 0; i < pages.size(); ++i) {
        auto* page = new plat::ImageView(scroll->contentView());
        // The splash is usually handed over before the first paint, so it is rendered only if painted.
        if (firstUse)
            page->setImage(plat::imageNamed(pages[i], QSize(w, h)));
        else
            page->setImageNamedLazily(pages[i], QSize(w, h));
        page->setObjectName(QString("guidePage%1").arg(i + 1));
        page->setProperty("imageName", pages[i]);
        page->setGeometry(i * w, 0, w, h);
        const bool last = i == pages.size() - 1;
        // Only the last page gets a way out: a tap on the splash itself, or the end button on the
        // guide.
        if (!last)
            continue;
        if (!firstUse) {
            page->setUserInteractionEnabled(true);
            connect(page, &plat::ImageView::tapped, this, [this] { scrollViewDisapper(); });
        } else {
            auto* end = new plat::Button(page);
            end->setObjectName("guideEndButton");
            end->setBackgroundImage(plat::imageNamed("tiyan_03", QSize(kEndButtonWidth, kEndButtonHeight)));
            // Centred across the screen and shifted 5 points to the right.
            end->setGeometry((w - kEndButtonWidth) / 2 + 5, h - kEndButtonBottom, kEndButtonWidth,
                             kEndButtonHeight);
            connect(end, &plat::Button::clicked, this, [this] { scrollViewDisapper(); });
            // The page view passes touches through by default; the button must get them.
            page->setUserInteractionEnabled(true);
        }
    }

    // Dots appear only with more than one page, so never over the splash.
    if (pages.size() > 1) {
        auto* dots = new plat::PageControl(view());
        plat::setTag(dots, kPageControlTag);
        dots->setObjectName("guidePageControl");
        dots->setNumberOfPages(pages.size());
        dots->setCurrentPage(0);
        dots->setCurrentPageIndicatorTintColor(currentDotColor());
        dots->setPageIndicatorTintColor(Qt::white);
        const QSize size = dots->sizeHint();
        // Centred with the same 5-point shift as the end button, with its middle 10 points above
        // the screen's bottom.
        dots->setGeometry(w / 2 + 5 - size.width() / 2, h - 10 - size.height() / 2, size.width(),
                          size.height());
        dots->raise();
        pageControl_ = dots;
    }
}

// The dot follows the page once a fling settles; the division truncates, so x 640 on a 320-wide
// view gives page 2.
void FirstLaunchViewController::scrollViewDidEndDecelerating(plat::ScrollView* scrollView) {
    if (!pageControl_ || scrollView->width() <= 0)
        return;
    pageControl_->setCurrentPage(int(scrollView->contentOffset().x() / scrollView->width()));
}

// Reached from the timer, a tap on the splash or the end button. The timer is stopped on every
// call, but only the first call stores the first-use value and presents the tab bar.
void FirstLaunchViewController::scrollViewDisapper() {
    if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    if (didPresent_)
        return;
    // Storing true here means the guide shows only until it is first closed.
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.setValue(kFirstUseDefaultsKey, true);
    defaults.synchronize();
    // Set before presenting: a push arriving during the presentation must not present again.
    didPresent_ = true;
    if (!tabbarVc_)
        view();
    presentViewController(tabbarVc_, true);
}
