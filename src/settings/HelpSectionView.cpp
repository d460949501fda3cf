// Tessaly worker client — the header of a help group.
#include "settings/HelpSectionView.h"

#include "platform/foundation/Geometry.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kMargin = 15;
constexpr int kSignSide = 16;
// How far, in Manhattan distance, a release may be from its press and still count as a tap.
constexpr int kTapSlop = 10;
} // namespace

HelpSectionView::HelpSectionView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("HelpSectionView"));
    label_ = new plat::Label(this);
    label_->setObjectName(QStringLiteral("label"));
    label_->setFont(plat::systemFont(16));
    label_->setTextColor(QColor(51, 51, 51));
    imgView_ = new plat::ImageView(this);
    imgView_->setObjectName(QStringLiteral("imgView"));
    imgView_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    // Sets the closed sign at once, so the header shows an image before its owner calls setShow.
    setShow(false);
}

QString HelpSectionView::signImageName() const {
    return show_ ? QStringLiteral("binfo_bg_shang") : QStringLiteral("binfo_bg_xia");
}

void HelpSectionView::setShow(bool show) {
    show_ = show;
    imgView_->setImageNamed(signImageName());
}

void HelpSectionView::resizeEvent(QResizeEvent*) {
    // The label runs from the left margin to one margin before the sign, and the sign is a
    // 16-point square one margin from the right edge, centred vertically. Example: 375 wide gives
    // a 314-wide label and the sign at x 344.
    label_->setGeometry(kMargin, 0, std::max(0, width() - 3 * kMargin - kSignSide), height());
    imgView_->setGeometry(width() - kMargin - kSignSide, (height() - kSignSide) / 2, kSignSide, kSignSide);
}

void HelpSectionView::mousePressEvent(QMouseEvent* event) {
    pressAt_ = event->position().toPoint();
    // Accepting the press makes Qt deliver the matching release to this widget, where the tap is
    // judged.
    event->accept();
}

void HelpSectionView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap, not the end of a drag.
    const QPoint at = event->position().toPoint();
    // The release must also land inside the header, so a press dragged off it and let go there
    // does nothing; with no tap action set, nothing happens either.
    if (rect().contains(at) && (at - pressAt_).manhattanLength() <= kTapSlop && tapAction_)
        tapAction_(this);
}

void HelpSectionView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // A 1-pixel light line along the bottom edge separates this header from the rows under it.
    p.fillRect(QRect(0, height() - 1, width(), 1), plat::rgba(0.94, 0.94, 0.94));
}
