// Tessaly worker client — the three rows of the real-name form: the hint, name and card number, and the
// photo holding the card.
#include "account/UserRealNameCells.h"

#include "platform/foundation/Geometry.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <algorithm>

namespace {
// Shared by all three rows: side margin and the width of the captions left of the fields.
constexpr int kMargin = 15;
constexpr int kCaptionWidth = 80;
const QColor kTextGrey(0x33, 0x33, 0x33);
const QColor kHintGrey(0x66, 0x66, 0x66);

// Every caption in the form uses the same 15-point font and dark grey colour.
plat::Label* caption(const QString& text, QWidget* parent) {
    auto* l = new plat::Label(text, parent);
    l->setFont(plat::systemFont(15));
    l->setTextColor(kTextGrey);
    return l;
}

// The object name lets a field be found by name; the view controller reaches the fields through
// the cell's accessors instead.
plat::TextField* field(const QString& name, const QString& placeholder, QWidget* parent) {
    auto* f = new plat::TextField(parent);
    f->setObjectName(name);
    f->setPlaceholderText(placeholder);
    f->setFont(plat::systemFont(15));
    return f;
}
} // namespace

// The hint text is fixed and wraps over as many lines as it needs (setNumberOfLines(0)).
UserRealName1TableViewCell::UserRealName1TableViewCell(QWidget* parent)
    : plat::TableViewCell(QString(), parent) {
    setObjectName(QStringLiteral("UserRealName1TableViewCell"));
    setSelectionStyle(SelectionStyle::None);
    hintLabel_ = new plat::Label(QStringLiteral("为保障服务质量，请填写您的真实姓名和身份证号，并上传本人手持"
                                                "身份证的照片。资料提交后将由平台审核。"),
                                 contentView());
    hintLabel_->setObjectName(QStringLiteral("hintLabel"));
    hintLabel_->setFont(plat::systemFont(14));
    hintLabel_->setTextColor(kHintGrey);
    hintLabel_->setNumberOfLines(0);
}

void UserRealName1TableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    // Inset 15 at the sides and 10 at top and bottom; std::max keeps both sizes at least 0 in a
    // cell smaller than its margins, e.g. a 320×100 cell gives a 290×80 label.
    hintLabel_->setGeometry(kMargin, 10, std::max(0, contentView()->width() - 2 * kMargin),
                            std::max(0, contentView()->height() - 20));
}

UserRealName2TableViewCell::UserRealName2TableViewCell(QWidget* parent)
    : plat::TableViewCell(QString(), parent) {
    setObjectName(QStringLiteral("UserRealName2TableViewCell"));
    setSelectionStyle(SelectionStyle::None);
    nameCaption_ = caption(QStringLiteral("真实姓名"), contentView());
    cardCaption_ = caption(QStringLiteral("身份证号"), contentView());
    nameField_ = field(QStringLiteral("nameField"), QStringLiteral("请输入真实姓名"), contentView());
    // The name field alone carries this tag; the card field has none.
    plat::setTag(nameField_, kNameFieldTag);
    cardField_ = field(QStringLiteral("cardField"), QStringLiteral("请输入身份证号"), contentView());
}

// The cell is split into two equal halves and a 36-high field is centred in each. For 320×130:
// half is 65, the name field sits at y (65 − 36) / 2 = 14, the card field at 65 + 14 = 79, and
// each field is 320 − 30 − 80 = 210 wide.
void UserRealName2TableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int half = contentView()->height() / 2;
    const int fieldWidth = std::max(0, w - 2 * kMargin - kCaptionWidth);
    nameCaption_->setGeometry(kMargin, 0, kCaptionWidth, half);
    nameField_->setGeometry(kMargin + kCaptionWidth, (half - 36) / 2, fieldWidth, 36);
    cardCaption_->setGeometry(kMargin, half, kCaptionWidth, half);
    cardField_->setGeometry(kMargin + kCaptionWidth, half + (half - 36) / 2, fieldWidth, 36);
}

UserRealName4TableViewCell::UserRealName4TableViewCell(QWidget* parent)
    : plat::TableViewCell(QString(), parent) {
    setObjectName(QStringLiteral("UserRealName4TableViewCell"));
    setSelectionStyle(SelectionStyle::None);
    caption_ = caption(QStringLiteral("手持身份证照片"), contentView());
    cardBtn_ = new plat::Button(contentView());
    cardBtn_->setObjectName(QStringLiteral("cardBtn"));
    // The picture is a child of the button, so it moves and resizes with it.
    cardImage_ = new plat::ImageView(plat::imageNamed(QStringLiteral("id")), cardBtn_);
    cardImage_->setObjectName(QStringLiteral("cardImage"));
    cardImage_->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    // Clicks pass through the picture to cardBtn_, which is the widget the view controller listens
    // to.
    cardImage_->setAttribute(Qt::WA_TransparentForMouseEvents);
    helpBtn_ = new plat::Button(QStringLiteral("查看示例"), contentView());
    helpBtn_->setObjectName(QStringLiteral("helpBtn"));
    helpBtn_->setTitleColor(QColor(0x1e, 0x7c, 0xd8));
    helpBtn_->setTitleFont(plat::systemFont(14));
}

// Caption and sample link share the top 30 points; below them the photo box keeps the height minus
// 40 and is at most 1.6 times as wide as high. For 320×130: height 90, width min(290, 144) = 144,
// centred at x (320 − 144) / 2 = 88, y 32.
void UserRealName4TableViewCell::resizeEvent(QResizeEvent* event) {
    plat::TableViewCell::resizeEvent(event);
    const int w = contentView()->width();
    const int h = contentView()->height();
    caption_->setGeometry(kMargin, 0, kCaptionWidth + 40, 30);
    helpBtn_->setGeometry(w - kMargin - 80, 0, 80, 30);
    const int photoHeight = std::max(0, h - 40);
    const int photoWidth = std::min(w - 2 * kMargin, photoHeight * 16 / 10);
    cardBtn_->setGeometry((w - photoWidth) / 2, 32, photoWidth, photoHeight);
    cardImage_->setGeometry(cardBtn_->rect());
}
