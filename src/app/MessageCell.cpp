// Tessaly worker client — the home page's one-line notice ticker.
#include "app/MessageCell.h"

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ScrollView.h"

namespace {

constexpr int kMargin = 10;
constexpr int kCaptionWidth = 40;
constexpr int kGap = 8;

} // namespace

MessageCell::MessageCell(QWidget* parent) : plat::TableViewCell(QStringLiteral("MessageCell"), parent) {
    QWidget* content = contentView();

    iconLabel_ = new plat::Label(QStringLiteral("公告"), content);
    iconLabel_->setObjectName("noticeCaption");
    iconLabel_->setFont(plat::boldSystemFont(13));
    iconLabel_->setTextColor(plat::rgba(0.83, 0.04, 0.13));
    iconLabel_->setAlignment(Qt::AlignCenter);

    scrollView_ = new plat::ScrollView(content);
    scrollView_->setObjectName("scrollView");
    scrollView_->setScrollEnabled(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    // The row below takes the taps: the ticker only shows.
    scrollView_->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto makeLine = [this](const char* name) {
        auto* label = new plat::Label(scrollView_->contentView());
        label->setObjectName(name);
        label->setFont(plat::systemFont(14));
        label->setTextColor(plat::rgba(0.33, 0.33, 0.33));
        return label;
    };
    label1_ = makeLine("label1");
    label2_ = makeLine("label2");
    layoutLines();
}

MessageCell::~MessageCell() = default;

void MessageCell::setMessages(const QList<MessageItem>& messages) {
    messages_ = messages;
    index_ = 0;
    if (messages_.size() > 1) {
        // A running ticker keeps its phase: a table reload re-sends the same list every time.
        if (!isTicking())
            timer_ =
                plat::Timer::scheduled(this, kTickSeconds, true, [this](plat::Timer*) { animationLabel(); });
    } else if (timer_) {
        timer_->invalidate();
        timer_ = nullptr;
    }
    configLabelText();
}

bool MessageCell::isTicking() const {
    return timer_ && timer_->isValid();
}

void MessageCell::configLabelText() {
    if (index_ >= messages_.size())
        index_ = 0;
    if (messages_.isEmpty())
        return;
    currentItem_ = messages_.at(index_);
    (contentOffY_ == 0 ? label1_ : label2_)->setText(currentItem_->title);
}

void MessageCell::animationLabel() {
    // Jump back to the first line, which now gets the title that was in view, so the jump is invisible;
    // then slide the next title in on the second line.
    contentOffY_ = 0;
    scrollView_->setContentOffset(QPointF(0, 0), false);
    configLabelText();
    ++index_;
    contentOffY_ = kLineStep;
    scrollView_->setContentOffset(QPointF(0, kLineStep), true);
    configLabelText();
}

void MessageCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    layoutLines();
}

void MessageCell::layoutLines() {
    const QWidget* content = contentView();
    const int w = content->width() > 0 ? content->width() : 375;
    const int h = content->height() > 0 ? content->height() : 44;
    iconLabel_->setGeometry(kMargin, (h - kLineStep) / 2, kCaptionWidth, kLineStep);
    const int x = kMargin + kCaptionWidth + kGap;
    const int lineW = std::max(0, w - x - kMargin);
    scrollView_->setGeometry(x, (h - kLineStep) / 2, lineW, kLineStep);
    scrollView_->setContentSize(QSizeF(lineW, kLineStep * 2));
    label1_->setGeometry(0, 0, lineW, kLineStep);
    label2_->setGeometry(0, kLineStep, lineW, kLineStep);
}
