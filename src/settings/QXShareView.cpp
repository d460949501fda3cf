// Tessaly worker client — the "分享到" panel.
#include "settings/QXShareView.h"

#include "core/util/Toast.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/sdk/ShareKits.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"
#include "settings/SinaShare.h"
#include "settings/TencentShare.h"
#include "settings/WXshare.h"

#include <QLoggingCategory>
#include <QMouseEvent>

// Logs each share tap with its button tag.
Q_LOGGING_CATEGORY(lcShareView, "tessaly.settings.share")

namespace {

// Half-transparent black backdrop drawn under the white panel.
constexpr double kBackdropAlpha = 0.5;
constexpr double kFontSize = 13;
constexpr int kCloseSide = 30;
constexpr int kCloseImageInset = 7;
constexpr int kCloseImageSide = 15;
// The share icons' artwork is drawn at this many times the size they show at.
constexpr float kIconScale = 3.5f;
// Shown only while a button is held (the Highlighted state), for press feedback.
const QString kButtonBackground = QStringLiteral("btn_background.jpg");

// Layout is computed in float; QRectF::toRect() rounds each value to the nearest integer.
QRect rectOf(float x, float y, float w, float h) {
    return QRectF(x, y, w, h).toRect();
}

// A plain child QWidget paints its palette's Window colour only when autoFillBackground is set, so
// both calls are needed.
void setFill(QWidget* widget, const QColor& color) {
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
}

} // namespace

// The view covers the whole screen, so any tap on it can reach mouseReleaseEvent; the panel,
// title, close button and four share buttons are then laid out relative to that size.
QXShareView::QXShareView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QXShareView"));
    const QSize screen = plat::Application::screenSize();
    const float w = float(screen.width());
    const float h = float(screen.height());
    setGeometry(0, 0, screen.width(), screen.height());

    background_ = new QWidget(this);
    background_->setObjectName(QStringLiteral("shareBackground"));
    background_->setGeometry(rect());
    setFill(background_, plat::rgba(0, 0, 0, kBackdropAlpha));

    // Panel is four fifths of the screen width, with height four fifths of that: a 375-wide screen
    // gives 300 by 240, centred at x 37.5, which rounds to 38.
    panelWidth_ = (w / 5) * 4;
    panelHeight_ = (panelWidth_ / 5) * 4;
    // The members must be set before addShareButton() runs, because it reads them for the grid.
    const float panelWidth = panelWidth_;
    const float panelHeight = panelHeight_;
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("sharePanel"));
    panel_->setGeometry(rectOf((w - panelWidth) / 2, (h - panelHeight) / 2, panelWidth, panelHeight));
    setFill(panel_, Qt::white);

    titleLabel_ = new plat::Label(QStringLiteral("分享到"), panel_);
    titleLabel_->setObjectName(QStringLiteral("shareTitleLabel"));
    titleLabel_->setFont(plat::systemFont(kFontSize));
    // The title occupies a kTitleHeight (30) strip at the panel's top, and the share grid starts
    // below it.
    titleLabel_->setGeometry(10, 0, 100, kTitleHeight);

    closeButton_ = new plat::Button(panel_);
    closeButton_->setObjectName(QStringLiteral("shareCloseButton"));
    // Close button is a 30 by 30 square in the panel's top-right corner.
    closeButton_->setGeometry(rectOf(panelWidth - kCloseSide, 0, kCloseSide, kCloseSide));
    closeButton_->setBackgroundImage(plat::imageNamed(kButtonBackground), plat::Button::Highlighted);
    auto* closeImage = new plat::ImageView(
        plat::imageNamed(QStringLiteral("close"), QSize(kCloseImageSide, kCloseImageSide)), closeButton_);
    closeImage->setObjectName(QStringLiteral("shareCloseImage"));
    // Lets a tap on the image fall through to the button underneath, so it still closes the panel.
    closeImage->setAttribute(Qt::WA_TransparentForMouseEvents);
    closeImage->setGeometry(kCloseImageInset, kCloseImageInset, kCloseImageSide, kCloseImageSide);
    connect(closeButton_, &plat::Button::clicked, this, [this] { iHiddenShareView(); });

    // Indices 0 to 3 give tags 70000 to 70003, matching the order of the service tag constants.
    addShareButton(0, QStringLiteral("weixin_logo"), QStringLiteral("微信好友"));
    addShareButton(1, QStringLiteral("weixin_moments_logo"), QStringLiteral("朋友圈"));
    addShareButton(2, QStringLiteral("qq_logo"), QStringLiteral("QQ"));
    addShareButton(3, QStringLiteral("weibo_logo"), QStringLiteral("新浪微博"));
}

// Each call places one cell of a 2 by 2 grid below the title: on a 300 by 240 panel a cell is 150
// by (240 − 30) / 2 = 105, so index 3 lands at x 150, y 30 + 105 = 135, with tag 70003
// (kWeiboTag).
void QXShareView::addShareButton(int index, const QString& imageName, const QString& caption) {
    const float buttonWidth = panelWidth_ / 2;
    const float buttonHeight = (panelHeight_ - kTitleHeight) / 2;
    const float x = float(index % 2) * buttonWidth;
    const float y = index < 2 ? float(kTitleHeight) : kTitleHeight + buttonHeight;
    const int tag = kWeChatSessionTag + index;

    auto* button = new plat::Button(panel_);
    button->setObjectName(QStringLiteral("shareButton%1").arg(tag));
    // The tag is what iShareToAction() switches on and shareButton() searches by, so it decides
    // which service a tap reaches.
    plat::setTag(button, tag);
    button->setGeometry(rectOf(x, y, buttonWidth, buttonHeight));
    button->setBackgroundImage(plat::imageNamed(kButtonBackground), plat::Button::Highlighted);
    connect(button, &plat::Button::clicked, this, [this, button] { iShareToAction(button); });
    // Kept so that shareButton() can find buttons by tag; they are owned by panel_.
    shareButtons_.append(button);

    // The icon at its artwork's size over kIconScale, centred, its top at half its own height; the
    // caption right under it.
    const QSizeF artwork = plat::imageNamed(imageName).deviceIndependentSize();
    // Artwork of 210 by 210 gives a 60 by 60 icon; in a 150-wide button it sits at x 45, y 30.
    const float iconWidth = float(artwork.width()) / kIconScale;
    const float iconHeight = float(artwork.height()) / kIconScale;
    const QRect iconRect =
        rectOf((float(button->width()) - iconWidth) / 2, iconHeight / 2, iconWidth, iconHeight);
    auto* icon = new plat::ImageView(plat::imageNamed(imageName, iconRect.size()), button);
    icon->setObjectName(QStringLiteral("shareIcon%1").arg(tag));
    // The icon and caption are transparent to the mouse, so a tap anywhere on the cell reaches the
    // button.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon->setGeometry(iconRect);

    auto* label = new plat::Label(caption, button);
    label->setObjectName(QStringLiteral("shareCaption%1").arg(tag));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setFont(plat::systemFont(kFontSize));
    label->sizeToFit();
    // QRect::bottom() is top + height − 1, so + 1 puts the caption directly under the icon,
    // centred across the button.
    label->move((button->width() - label->width()) / 2, iconRect.bottom() + 1);
}

// Linear search over the four buttons; returns null for any tag outside 70000–70003.
plat::Button* QXShareView::shareButton(int tag) const {
    for (plat::Button* button : shareButtons_)
        if (plat::tag(button) == tag)
            return button;
    return nullptr;
}

QVariantMap QXShareView::defaultShareContent() {
    return {{QStringLiteral("url"), config::value(QStringLiteral("share/page_url"))},
            {QStringLiteral("img"), QStringLiteral("Icon")},
            {QStringLiteral("title"), QStringLiteral("Tessaly上线啦")},
            {QStringLiteral("description"), QString()}};
}

void QXShareView::showInWindow() {
    // Once closed the panel is queued for deletion, so it is never shown again.
    if (removed_)
        return;
    plat::Application::keyWindow()->addOverlay(this, true);
}

void QXShareView::iHiddenShareView() {
    // removed_ ensures the close work runs only once, even if the close button, a share and a
    // backdrop tap all arrive.
    if (removed_)
        return;
    removed_ = true;
    // The overlay is removed from the window when it has one; a panel that was never shown is just
    // hidden.
    if (auto* window = qobject_cast<plat::Window*>(parentWidget()))
        window->removeOverlay(this);
    else
        hide();
    // Deferred with deleteLater() because this usually runs inside a signal or mouse handler of
    // this same widget.
    deleteLater();
}

void QXShareView::iShareToAction(plat::Button* button) {
    if (!button || removed_)
        return;
    // Default content is filled in lazily on the first share, unless setShareContent() ran first.
    if (!shareContent_)
        shareContent_ = defaultShareContent();
    const int tag = plat::tag(button);
    qCInfo(lcShareView) << "share to" << tag;
    switch (tag) {
    case kWeChatSessionTag:
    case kWeChatTimelineTag:
        // Each service first checks that its app is installed; without it, only a toast is shown
        // and nothing is sent.
        if (plat::WeChatApi::isAppInstalled())
            WXshare::wxSence(tag == kWeChatSessionTag ? WXshare::kSceneSession : WXshare::kSceneTimeline,
                             *shareContent_);
        else
            showToast(QStringLiteral("您的手机未安装微信"));
        break;
    case kQQTag:
        if (plat::QQApi::isQQInstalled())
            TencentShare::getInstanceTencentShare()->tencentShareLinkContent(*shareContent_);
        else
            showToast(QStringLiteral("您的手机未安装QQ"));
        break;
    case kWeiboTag:
        if (plat::WeiboSdk::isAppInstalled())
            SinaShare::getInstanceSinaShare()->sinaShareLinkContent(*shareContent_);
        else
            showToast(QStringLiteral("您的手机未安装微博应用"));
        break;
    // An unknown tag sends nothing, but the panel still closes below.
    default:
        break;
    }
    // Every share tap closes the panel, whether or not anything was sent.
    iHiddenShareView();
}

void QXShareView::mousePressEvent(QMouseEvent* event) {
    // Touches never reach what lies under the panel.
    event->accept();
    // Remembers that the press began on this view, so a stray release without a press does not
    // close it.
    pressed_ = true;
}

void QXShareView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // The panel closes only when the release lands inside the view; a press dragged off the view
    // and released outside keeps it open.
    const bool tapped = pressed_ && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tapped)
        iHiddenShareView();
}
