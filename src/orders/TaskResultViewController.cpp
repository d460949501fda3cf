// Tessaly worker client — the grab result page: tells the outcome of a grab and returns on its own.
#include "orders/TaskResultViewController.h"

#include "core/util/MainButton.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"

#include <algorithm>

namespace {
// Holds the return delay shared by every result page; a page reads it only when it schedules its
// timer in viewDidLoad, so setReturnDelay changes pages loaded afterwards, not a page already
// counting down.
double& returnDelaySeconds() {
    static double seconds = TaskResultViewController::kDefaultReturnDelay;
    return seconds;
}
constexpr int kImageSize = 100;
constexpr int kSideMargin = 30;
} // namespace

TaskResultViewController::TaskResultViewController(QObject* parent) : SuperViewController(parent) {}

// Stops a pending return so the timer cannot run buttonAction on a page that is being destroyed.
TaskResultViewController::~TaskResultViewController() {
    cancelReturn();
}

void TaskResultViewController::setReturnDelay(double seconds) {
    returnDelaySeconds() = seconds;
}
double TaskResultViewController::returnDelay() {
    return returnDelaySeconds();
}

void TaskResultViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    QWidget* root = view();
    imgView_ = new plat::ImageView(root);
    imgView_->setObjectName(QStringLiteral("imgView"));
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    titleLabel_ = new plat::Label(root);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::boldSystemFont(18));
    titleLabel_->setAlignment(Qt::AlignHCenter);
    contentLabel_ = new plat::Label(root);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setFont(plat::systemFont(14));
    contentLabel_->setTextColor(QColor(110, 110, 110));
    contentLabel_->setNumberOfLines(0);
    contentLabel_->setAlignment(Qt::AlignHCenter);
    button_ = new plat::Button(root);
    button_->setObjectName(QStringLiteral("button"));
    mainbutton::style(button_);
    button_->setCornerRadius(5);
    connect(button_, &QAbstractButton::clicked, this, &TaskResultViewController::buttonAction);

    // configView must fill in the texts before the layout runs, because the content label's height
    // is measured from its text.
    configView();
    // Lays the widgets out once right away, so they have geometry before the first layout pass.
    viewDidLayoutSubviews();

    // Schedules only once, so loading the view again does not start a second return.
    if (!timer_) {
        // Owned by the page: closing the page any other way stops the return with it.
        timer_ = plat::Timer::scheduled(this, returnDelaySeconds(), false,
                                        [this](plat::Timer*) { buttonAction(); });
    }
}

void TaskResultViewController::viewDidLayoutSubviews() {
    QWidget* root = viewIfLoaded();
    // The layout can be asked for before viewDidLoad has made the widgets; without them there is
    // nothing to place.
    if (!root || !imgView_)
        return;
    const int width = root->width();
    const int textWidth = std::max(0, width - 2 * kSideMargin);
    // Stacks the parts top to bottom: on a 375-wide view the image sits at x 137, y 60; the title
    // at y 184; the content at y 224, at least 40 high; and with 40 the button at y 294.
    int y = 60;
    imgView_->setGeometry((width - kImageSize) / 2, y, kImageSize, kImageSize);
    y += kImageSize + 24;
    titleLabel_->setGeometry(kSideMargin, y, textWidth, 26);
    y += 26 + 14;
    // Measures the wrapped text at the column's width, with 400 as the upper bound, and never uses
    // less than 40.
    const int contentHeight = std::max(40, contentLabel_->sizeThatFits(QSize(textWidth, 400)).height());
    contentLabel_->setGeometry(kSideMargin, y, textWidth, contentHeight);
    y += contentHeight + 30;
    button_->setGeometry(kSideMargin, y, textWidth, 44);
}

void TaskResultViewController::configView() {
    setTitle(QStringLiteral("订单"));
    if (success_) {
        imgView_->setImageNamed(QStringLiteral("success"));
        titleLabel_->setText(QStringLiteral("恭喜您，接单已成功~"));
        contentLabel_->setText(QStringLiteral("5秒后将自动跳转至提货页面。\n或者可以查看订单详情。"));
        button_->setTitle(QStringLiteral("我要提货"));
    } else {
        imgView_->setImageNamed(QStringLiteral("fail_icon"));
        titleLabel_->setText(QStringLiteral("很遗憾，抢单失败！"));
        contentLabel_->setText(QStringLiteral(
            "手慢了吧，该单已被其他师傅抢走，请重新选择订单！\n\n如果5秒后不能自动返回，请点击我要接单。"));
        button_->setTitle(QStringLiteral("我要接单"));
    }
}

void TaskResultViewController::buttonAction() {
    // Cancels first, so after a tap the timer cannot run this a second time.
    cancelReturn();
    // A page that has already left its stack sends nobody anywhere.
    if (!isOnStack())
        return;
    plat::NavigationController* nav = navigationController();
    if (success_) {
        // Pops only while this page is on top, so a page pushed above it is never the one removed.
        if (nav->topViewController() == this)
            nav->popViewController(true);
    } else {
        nav->popToRootViewController(true);
    }
}

void TaskResultViewController::backAction() {
    cancelReturn();
    SuperViewController::backAction();
}

bool TaskResultViewController::isReturnPending() const {
    // False once cancelReturn has cleared the pointer or the timer is gone.
    return timer_ && timer_->isValid();
}

void TaskResultViewController::cancelReturn() {
    if (timer_)
        timer_->invalidate();
    timer_.clear();
}

bool TaskResultViewController::isOnStack() const {
    plat::NavigationController* nav = navigationController();
    // The const_cast is needed because contains expects a non-const pointer.
    return nav && nav->viewControllers().contains(const_cast<TaskResultViewController*>(this));
}
