// Tessaly worker client — a notice drawn natively.
#include "messages/NoticeDetailViewController.h"

#include "core/net/QXNetAPIManager.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/ScrollView.h"

#include <QPointer>

NoticeDetailViewController::NoticeDetailViewController(QObject* parent) : SuperViewController(parent) {}

// The widgets are built before the request, so the answer always has labels to fill.
void NoticeDetailViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("公告"));
    configView();
    requestData();
}

void NoticeDetailViewController::configView() {
    const QSize screen = plat::Application::screenSize();
    scrollView_ = new plat::ScrollView(view());
    scrollView_->setObjectName("scrollView");
    // Sized from the screen rather than the view, less 64 pixels of height.
    scrollView_->setGeometry(0, 0, screen.width(), screen.height() - 64);
    scrollView_->setAutoFillBackground(true);
    QPalette pal = scrollView_->palette();
    pal.setColor(QPalette::Window, QColor::fromRgbF(0.94, 0.94, 0.94));
    scrollView_->setPalette(pal);
    QWidget* content = scrollView_->contentView();
    const QColor grey = QColor::fromRgbF(0.33, 0.33, 0.33);
    auto makeLabel = [&](const char* name, double size) {
        auto* label = new plat::Label(content);
        label->setObjectName(name);
        label->setFont(plat::systemFont(size));
        label->setTextColor(grey);
        // Every label wraps; updateViewsFrameAndContent measures their heights.
        label->setNumberOfLines(0);
        return label;
    };
    titleLabel_ = makeLabel("titleLabel", 18);
    titleLabel_->setAlignment(Qt::AlignHCenter);
    timeLabel_ = makeLabel("timeLabel", 15);
    lineView_ = new QWidget(content);
    lineView_->setAutoFillBackground(true);
    QPalette line = lineView_->palette();
    line.setColor(QPalette::Window, plat::rgba(0.68, 0.67, 0.68));
    lineView_->setPalette(line);
    contentLabel_ = makeLabel("contentLabel", 15);
    scrollView_->show();
}

void NoticeDetailViewController::requestData() {
    QPointer<NoticeDetailViewController> self(this);
    // The callback gets a parsed detail or nothing. A QPointer drops answers that arrive after the
    // screen is gone.
    QXNetAPIManager::sharedManager().request_NoticeDetail(
        nId_, [self](const std::optional<MessageDetail>& detail, const QXNetAPIManager::Error&) {
            if (!self)
                return;
            // With no detail a toast is shown and the screen stays empty.
            if (!detail) {
                showToast(QStringLiteral("获取失败"));
                return;
            }
            self->mDetail_ = detail;
            self->updateViewsFrameAndContent();
        });
}

// Lays the parts out top to bottom from measured text heights, then sets the scroll content size
// to the final bottom edge.
void NoticeDetailViewController::updateViewsFrameAndContent() {
    if (!mDetail_)
        return;
    const int screenWidth = plat::Application::screenSize().width();
    const int w = screenWidth - 20;
    titleLabel_->setText(mDetail_->title);
    const int titleHeight = titleLabel_->sizeThatFits(QSize(w, 10000)).height();
    titleLabel_->setGeometry(10, 10, w, titleHeight);
    timeLabel_->setText(mDetail_->createTime);
    // bottom() + 1 is the title's lower edge, followed by a 5-pixel gap.
    timeLabel_->setGeometry(10, titleLabel_->geometry().bottom() + 1 + 5, w, 30);
    lineView_->setGeometry(10, timeLabel_->y() + 35, w, 1);
    int y = lineView_->y() + 11;
    // The picture height is 0.375 of the screen width, so a 320 screen gives 120.
    const int pictureHeight = int(screenWidth * 0.375);
    // The image view is created only when a notice has an image. Without one, the content starts
    // right under the rule.
    if (!mDetail_->imgUrl.isEmpty()) {
        if (!imageView_) {
            imageView_ = new plat::ImageView(scrollView_->contentView());
            imageView_->setObjectName("imageView");
            imageView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
        }
        imageView_->setGeometry(10, y, w, pictureHeight);
        imageView_->setImageWithURL(QUrl(mDetail_->imgUrl), QStringLiteral("pic_none"));
        imageView_->show();
        y += pictureHeight + 20;
    }
    contentLabel_->setText(mDetail_->content);
    const int contentHeight = contentLabel_->sizeThatFits(QSize(w, 100000)).height();
    contentLabel_->setGeometry(10, y, w, contentHeight);
    // On a 320 screen with a 22-high title, the rule is at 72 and the image at 83. The content
    // starts at 223, and 200 pixels of text give a content height of 433.
    scrollView_->setContentSize(QSizeF(view()->width(), y + contentHeight + 10));
}
