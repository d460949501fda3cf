// Tessaly worker client — the camera scanner view.
#include "app/QRCodeReaderView.h"

#include "platform/foundation/Geometry.h"
#include "platform/media/CodeReader.h"
#include "platform/media/CodeScanner.h"
#include "platform/media/FrameSource.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QPropertyAnimation>

// Category for the messages showSourceStatus logs when codes cannot be read or the camera is
// unusable.
Q_LOGGING_CATEGORY(lcReader, "tessaly.app.qrreader")

namespace {

constexpr double kDimAlpha = 0.6;

// A translucent grey over the picture. Painted directly: it repaints with every camera frame, and a style
// sheet would cost more each time.
class DimView : public QWidget {
public:
    // The colour is fixed: grey 0x66 in each channel at 0.6 alpha, whatever rect is given.
    DimView(QWidget* parent, const QRect& rect) : QWidget(parent) {
        colour_ = QRCodeReaderView::colorFromHexRGB(QStringLiteral("666666"));
        colour_.setAlphaF(kDimAlpha);
        setGeometry(rect);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

QWidget* dimView(QWidget* parent, const QRect& rect) {
    return new DimView(parent, rect);
}

// The object name is the image name; an empty name leaves the view without an image.
plat::ImageView* imageView(QWidget* parent, const QString& name, const QRect& rect) {
    auto* view = new plat::ImageView(parent);
    view->setObjectName(name);
    if (!name.isEmpty())
        view->setImageNamed(name);
    view->setGeometry(rect);
    return view;
}

// Without the code reader (its plugin) nothing can be read, from the camera or from a photo.
const char* const kNoCodeReader = "无法识别条码和二维码\n缺少识别组件，请重新安装应用";

// Ready maps to an empty text, which showSourceStatus uses to hide the status label.
QString statusText(plat::FrameSource::Status status) {
    switch (status) {
    case plat::FrameSource::Status::NoCamera:
        return QStringLiteral("没有可用的摄像头\n可点右上角按钮从相册选图识别");
    case plat::FrameSource::Status::NotAuthorized:
        return QStringLiteral("未开启相机权限\n请在设置中允许访问相机，或点右上角按钮从相册选图识别");
    case plat::FrameSource::Status::Failed:
        return QStringLiteral("摄像头无法使用\n可点右上角按钮从相册选图识别");
    case plat::FrameSource::Status::Ready:
        break;
    }
    return QString();
}

} // namespace

QRCodeReaderView::QRCodeReaderView(const QRect& frame, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("readview"));
    setGeometry(frame);
    const QSize screen = plat::Device::screenSize();
    const double W = screen.width();
    const double H = screen.height();
    // L + S + L = W, so the square is centred horizontally; T puts 1/3.5 of the free height above
    // it. Example: 320 x 568 gives S = 200, L = 60, T ≈ 105.1, so the square is (60, 105, 200,
    // 200).
    const double S = 200 * W / 320;
    const double L = 60 * W / 320;
    const double T = (H - S) / 3.5;
    scanRect_ = QRectF(L, T, S, S).toRect();

    source_ = plat::createFrameSource(this);
    preview_ = source_->createPreview(this);
    // A source with its own preview widget draws the picture itself; lowering it keeps the square,
    // panels and buttons above it.
    if (preview_) {
        preview_->setGeometry(rect());
        preview_->lower();
    } else {
        connect(source_, &plat::FrameSource::frameAvailable, this, [this](const plat::Frame& f) {
            // Scaled once per frame into one reused picture (no fresh pages per frame), so the scan line's
            // repaints only copy pixels.
            const QImage image = f.toImage();
            if (image.isNull())
                return;
            // Covers the view while keeping the aspect ratio. Example: a 640 x 480 frame in a 375
            // x 667 view becomes 889 x 667, and paintEvent then draws it at x = -257, cropping
            // both sides.
            const QSize cover = image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
            // The buffer is reallocated only when the cover size changes, not for each frame.
            if (lastFrame_.size() != cover)
                lastFrame_ = QImage(cover, QImage::Format_RGB32);
            QPainter(&lastFrame_).drawImage(QRect(QPoint(0, 0), cover), image);
            update();
        });
    }
    scanner_ = new plat::CodeScanner(source_, this);
    connect(scanner_, &plat::CodeScanner::codesRecognised, this, &QRCodeReaderView::codesRecognised);
    // A camera that appears, fails or loses permission later updates the status text through this
    // connection.
    connect(source_, &plat::FrameSource::statusChanged, this, &QRCodeReaderView::showSourceStatus);

    // The square with its corners.
    auto* square = new QWidget(this);
    square->setObjectName(QStringLiteral("scanSquare"));
    square->setGeometry(scanRect_);
    square->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Corner images are placed in the square's own coordinates, each kCornerSize wide, one per
    // corner.
    const int s = scanRect_.width();
    imageView(square, QStringLiteral("zxing_scan_corner_bottom_left"),
              QRect(0, s - kCornerSize, kCornerSize, kCornerSize));
    imageView(square, QStringLiteral("zxing_scan_corner_bottom_right"),
              QRect(s - kCornerSize, s - kCornerSize, kCornerSize, kCornerSize));
    imageView(square, QStringLiteral("zxing_scan_corner_top_left"), QRect(0, 0, kCornerSize, kCornerSize));
    imageView(square, QStringLiteral("zxing_scan_corner_top_right"),
              QRect(s - kCornerSize, 0, kCornerSize, kCornerSize));

    statusLabel_ = new plat::Label(square);
    statusLabel_->setObjectName(QStringLiteral("statusLabel"));
    statusLabel_->setFont(plat::systemFont(14));
    statusLabel_->setTextColor(Qt::white);
    statusLabel_->setAlignment(Qt::AlignHCenter);
    statusLabel_->setNumberOfLines(0);
    // Inset by a corner's height at top and bottom and 4 at the sides, so the text stays clear of
    // the corner images.
    statusLabel_->setGeometry(square->rect().adjusted(4, kCornerSize, -4, -kCornerSize));

    // Built after the square; the dim panels surround it without covering it.
    setOverlayPickerView(this);
    showSourceStatus();
    // Capture starts here, but the scan line does not: loopDrawLine has to be called separately.
    start();
}

QRCodeReaderView::~QRCodeReaderView() {
    // The animation is stopped first, before capture ends, because it is created with
    // DeleteWhenStopped.
    if (lineAnimation_)
        lineAnimation_->stop();
    stop();
}

void QRCodeReaderView::setOverlayPickerView(QWidget* view) {
    const QSize screen = plat::Device::screenSize();
    const double W = screen.width();
    const double H = screen.height();
    const double S = scanRect_.width();
    const double L = scanRect_.x();
    const double T = scanRect_.y();

    // Four panels around the square: the top spans the full width down to T, the sides fill L
    // either side of the square, and the bottom runs from T + S to H.
    QWidget* top = dimView(view, QRectF(0, 0, W, T).toRect());
    top->setObjectName(QStringLiteral("topView"));
    dimView(view, QRectF(0, T, L, S).toRect());
    dimView(view, QRectF(W - L, T, L, S).toRect());
    QWidget* bottom = dimView(view, QRectF(0, T + S, W, H - T - S).toRect());
    bottom->setObjectName(QStringLiteral("bottomView"));

    // Example: W = 320 and T ≈ 105.1 give y0 ≈ -4.4, so both buttons sit at y ≈ 31 inside the top
    // panel.
    const double y0 = (T - 64 - 50 * W / 320) / 2;
    torchButton_ = new plat::Button(top);
    torchButton_->setObjectName(QStringLiteral("torchButton"));
    torchButton_->setBackgroundImage(plat::imageNamed(QStringLiteral("zxing_scan_flashlight_pressed")));
    torchButton_->setGeometry(QRectF(10, y0 + 35, 30, 30).toRect());
    connect(torchButton_, &QAbstractButton::clicked, this, &QRCodeReaderView::turnBtnEvent);

    photoButton_ = new plat::Button(top);
    photoButton_->setObjectName(QStringLiteral("photoButton"));
    photoButton_->setBackgroundImage(plat::imageNamed(QStringLiteral("zxing_scan_photo_pressed")));
    photoButton_->setGeometry(QRectF(W - 40, y0 + 35, 30, 30).toRect());
    connect(photoButton_, &QAbstractButton::clicked, this, &QRCodeReaderView::imageButtonClick);

    auto* hint = new plat::Label(top);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setTextColor(Qt::white);
    hint->setAlignment(Qt::AlignHCenter);
    hint->setNumberOfLines(2);
    hint->setFont(plat::systemFont(15));
    hint->setText(QStringLiteral("将条形码或二维码置于取景框内系统会自动扫描"));
    hint->setGeometry(QRectF(50, y0 + 30, W - 100, 50 * W / 320).toRect());

    // The bottom panel's height. Example: 320 x 568 gives B ≈ 262.9, and the distance hint sits at
    // y ≈ 141 within that panel.
    const double B = H - T - S;
    auto* distance = new plat::Label(bottom);
    distance->setObjectName(QStringLiteral("distanceLabel"));
    distance->setTextColor(Qt::white);
    distance->setAlignment(Qt::AlignHCenter);
    distance->setFont(plat::systemFont(13));
    distance->setText(QStringLiteral("建议与镜头保持10cm距离，尽量避免逆光和阴影"));
    distance->setGeometry(QRectF(0, (B - 100 * W / 320) / 2 + 50 * W / 320 + 10, W, 30 * W / 320).toRect());
}

QColor QRCodeReaderView::colorFromHexRGB(const QString& text) {
    if (text.isEmpty())
        return QColor(0, 0, 0);
    // A text that does not parse as hexadecimal yields 0 and therefore black too; the masks keep
    // only the low 24 bits.
    const uint value = text.toUInt(nullptr, 16);
    return QColor::fromRgbF(((value >> 16) & 0xFF) / 255.0, ((value >> 8) & 0xFF) / 255.0,
                            (value & 0xFF) / 255.0, 1.0);
}

QRectF QRCodeReaderView::getScanCrop(const QRectF& r, const QRectF& b) {
    // Each origin is a small fraction minus 20, and each size a fraction plus 40. Example: r = 200
    // x 200 and b = 320 x 568 give x ≈ -19.81 and width ≈ 40.35, a span that encloses 0..1.
    const double x = (b.height() - r.height()) / 3.5 / b.height() - 20;
    const double y = (b.width() - r.width()) / 3.5 / b.width() - 20;
    const double width = r.height() / b.height() + 40;
    const double height = r.width() / b.width() + 40;
    return QRectF(x, y, width, height);
}

void QRCodeReaderView::start() {
    // running_ is set before the scanner starts, so the first codes it sends pass the check in
    // codesRecognised.
    running_ = true;
    scanner_->start();
}

void QRCodeReaderView::stop() {
    // Cleared first, so codes that are still arriving after a stop are dropped.
    running_ = false;
    if (scanner_)
        scanner_->stop();
}

void QRCodeReaderView::loopDrawLine() {
    // Set even when the early return below is taken, so a pass under way keeps looping.
    is_AnmotionFinished_ = false;
    // One loop at a time: a pass still under way goes on (and repeats unless stopped) instead of a second
    // loop starting beside it, however the scanner was stopped and started again within the pass.
    if (lineAnimation_ && lineAnimation_->state() == QAbstractAnimation::Running)
        return;
    // The line is 2 pixels high and starts at the top edge of the square.
    const QRect from(scanRect_.x(), scanRect_.y(), scanRect_.width(), 2);
    if (readLineView_) {
        readLineView_->setGeometry(from);
    } else {
        readLineView_ = imageView(this, QStringLiteral("zxing_scan_laser"), from);
        readLineView_->setObjectName(QStringLiteral("readLineView"));
        readLineView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    readLineView_->show();
    // Raised above the square and the dim panels, which were created before it.
    readLineView_->raise();
    // A new animation is made for each pass; DeleteWhenStopped frees it when the pass ends, and
    // lineAnimation_ then reads null.
    auto* animation = new QPropertyAnimation(readLineView_, "geometry", this);
    animation->setDuration(int(kScanLineSeconds * 1000));
    animation->setStartValue(from);
    // bottom() + 1 is the square's y + height, so the line stops with its top 5 above the square's
    // lower edge. Example: square (60, 105, 200, 200) moves it from y = 105 to y = 300.
    animation->setEndValue(QRect(scanRect_.x(), scanRect_.bottom() + 1 - 5, scanRect_.width(), 2));
    lineAnimation_ = animation;
    connect(animation, &QPropertyAnimation::finished, this, [this] {
        if (!is_Anmotion_)
            loopDrawLine(); // the next pass: the loop has not finished
        else
            is_AnmotionFinished_ = true;
    });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void QRCodeReaderView::turnBtnEvent() {
    // The button's selected state follows what the torch reports, so a device without a torch
    // leaves the button unselected.
    const bool on = turnTorchOn(!torchButton_->isSelected());
    torchButton_->setSelected(on);
}

bool QRCodeReaderView::turnTorchOn(bool on) {
    if (!source_ || !source_->hasTorch())
        return false;
    return source_->setTorchOn(on);
}

void QRCodeReaderView::imageButtonClick() {
    // With no handler set, a tap on the photo button does nothing.
    if (imageButtonBlock)
        imageButtonBlock();
}

void QRCodeReaderView::codesRecognised(const QStringList& texts) {
    // Codes are dropped when the list is empty, when stopped, or when there is no delegate; only
    // the frame's first text is passed on.
    if (texts.isEmpty() || !running_ || !delegate)
        return;
    delegate->readerScanResult(texts.first());
}

void QRCodeReaderView::showSourceStatus() {
    const bool canRead = plat::CodeReader::shared() != nullptr;
    // A missing code reader takes precedence over any camera status, since then nothing can be
    // read at all.
    const QString text = canRead ? statusText(source_->status()) : QString::fromUtf8(kNoCodeReader);
    statusLabel_->setText(text);
    statusLabel_->setVisible(!text.isEmpty());
    if (!canRead)
        qCWarning(lcReader) << "codes cannot be read: the code reader is missing";
    else if (!text.isEmpty())
        qCInfo(lcReader) << "camera not usable:" << int(source_->status());
}

void QRCodeReaderView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Black until the first frame arrives, and always black when a preview widget draws the
    // picture beneath this view.
    if (lastFrame_.isNull() || preview_) {
        painter.fillRect(rect(), Qt::black);
        return;
    }
    // Aspect-fill, as the camera's own preview does: the frame is already scaled to cover the view.
    painter.drawImage(QPoint((width() - lastFrame_.width()) / 2, (height() - lastFrame_.height()) / 2),
                      lastFrame_);
}
