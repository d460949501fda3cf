// Tessaly worker client — "确认收货": the goods of a scanned order and the confirmation of their pick-up.
#include "orders/SureGetGoodsViewController.h"

#include "core/model/QXUser.h"
#include "core/model/RecordMapper.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/Toast.h"
#include "orders/TaskDetailViewController.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/ImageView.h"

#include <QPointer>

namespace {

constexpr int kMargin = 15;
constexpr int kImageSize = 90;
constexpr int kRowHeight = 30;
constexpr int kCaptionWidth = 80;
constexpr int kButtonHeight = 44;

// Every label uses the same 14-point font. Captions pass an empty object name, and values get a
// findable one.
plat::Label* makeLabel(QWidget* parent, const QString& name, const QString& text, const QColor& colour) {
    auto* label = new plat::Label(parent);
    label->setObjectName(name);
    label->setFont(plat::systemFont(14));
    label->setTextColor(colour);
    label->setText(text);
    return label;
}

} // namespace

SureGetGoodsViewController::SureGetGoodsViewController(QObject* parent) : SuperViewController(parent) {}

SureGetGoodsViewController::~SureGetGoodsViewController() = default;

// A missing or null flag counts as 0, which means success. A boolean maps to 1 or 0. An empty
// result makes finished() report failure.
std::optional<qint64> SureGetGoodsViewController::flagOf(const QJsonObject& object) {
    const QJsonValue flag = object.value(QStringLiteral("flag"));
    switch (flag.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
        return 0;
    case QJsonValue::Bool:
        return flag.toBool() ? 1 : 0;
    default:
        // A fraction, a number beyond the 64-bit range or a text without a number is no flag at all.
        return model::wholeNumber(flag);
    }
}

void SureGetGoodsViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("确认收货"));
    QWidget* root = view();
    // Needed so the stylesheet's white background is actually painted on the root widget.
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(QStringLiteral("background: white;"));

    headImageView_ = new plat::ImageView(root);
    headImageView_->setObjectName(QStringLiteral("headImageView"));
    headImageView_->setImageNamed(QStringLiteral("pic_none"));
    const QColor captionColour(110, 110, 110);
    const QColor textColour(51, 51, 51);
    const QStringList captions = {QStringLiteral("订单编号："), QStringLiteral("货物名称："),
                                  QStringLiteral("货物数量："), QStringLiteral("货物体积："),
                                  QStringLiteral("提货地址：")};
    // The captions are created in the same order as the value list in viewDidLayoutSubviews, which
    // pairs them by index. Adding a row means changing both lists.
    for (const QString& caption : captions)
        captions_.append(makeLabel(root, QString(), caption, captionColour));
    orderNumberLabel_ = makeLabel(root, QStringLiteral("orderNumberLabel"), QString(), textColour);
    goodsNameLabel_ = makeLabel(root, QStringLiteral("goodsNameLabel"), QString(), textColour);
    goodsCountLabel_ = makeLabel(root, QStringLiteral("goodsCountLabel"), QString(), textColour);
    goodsSizeLabel_ = makeLabel(root, QStringLiteral("goodsSizeLabel"), QString(), textColour);
    getGoodsAddressLabel_ = makeLabel(root, QStringLiteral("getGoodsAddressLabel"), QString(), textColour);
    getGoodsAddressLabel_->setNumberOfLines(2);

    getGoodsFinishBtn_ = new plat::Button(root);
    getGoodsFinishBtn_->setObjectName(QStringLiteral("getGoodsFinishBtn"));
    getGoodsFinishBtn_->setTitle(QStringLiteral("确认收货"));
    mainbutton::style(getGoodsFinishBtn_);
    getGoodsFinishBtn_->setCornerRadius(5);
    connect(getGoodsFinishBtn_, &QAbstractButton::clicked, this,
            &SureGetGoodsViewController::getGoodsFinishActionClick);

    // Lays out once with the root's current size. Earlier calls return at the guard because the
    // widgets do not exist yet.
    viewDidLayoutSubviews();
    // Labels stay empty with the default model until getDataSource's answer arrives and addDate
    // fills them.
    nowModel_ = getRaisaGoodsModel();
    getDataSource();
}

void SureGetGoodsViewController::viewDidLayoutSubviews() {
    QWidget* root = viewIfLoaded();
    // Layout can be requested before the view is loaded or before viewDidLoad has built the
    // widgets.
    if (!root || !headImageView_)
        return;
    const int width = root->width();
    int y = kMargin;
    headImageView_->setGeometry(kMargin, y, kImageSize, kImageSize);
    y += kImageSize + kMargin;
    const QList<plat::Label*> values = {orderNumberLabel_, goodsNameLabel_, goodsCountLabel_, goodsSizeLabel_,
                                        getGoodsAddressLabel_};
    const int valueWidth = std::max(0, width - 2 * kMargin - kCaptionWidth);
    for (int i = 0; i < values.size(); ++i) {
        // A value of more lines grows downwards by whole lines, so its first line stays on its caption's.
        const int line = captions_[i]->sizeThatFits(QSize(kCaptionWidth, kRowHeight)).height();
        // Measured against a height bound of 240 (2 × 30 × 4), so a long address is not cut short
        // by the measuring box.
        const int text = values[i]->sizeThatFits(QSize(valueWidth, 2 * kRowHeight * 4)).height();
        // If one line measures 20, a one-line value gives max(30, 20 + 30 − 20) = 30, and a
        // two-line value of 40 gives max(30, 50) = 50, keeping each row's spacing below the text.
        const int height = std::max(kRowHeight, text + kRowHeight - line);
        captions_[i]->setGeometry(kMargin, y, kCaptionWidth, kRowHeight);
        values[i]->setGeometry(kMargin + kCaptionWidth, y, valueWidth, height);
        y += height;
    }
    // A 30-point gap separates the last row from the button, which spans the full inner width.
    y += 2 * kMargin;
    getGoodsFinishBtn_->setGeometry(kMargin, y, width - 2 * kMargin, kButtonHeight);
}

void SureGetGoodsViewController::getDataSource() {
    QPointer<SureGetGoodsViewController> self(this);
    QXNetAPIManager::sharedManager().request_GoodsWith(
        orderId_,
        [self](const std::optional<getRaisaGoodsModel>& record, const QXNetAPIManager::Error& error) {
            // The answer is dropped if the controller is gone or has been popped off the
            // navigation stack meanwhile.
            if (!self || !self->isOnStack())
                return;
            if (error) {
                showToast(QStringLiteral("提交失败"));
                return;
            }
            // A success without a record falls back to the defaults, so the labels show empty
            // values.
            self->nowModel_ = record.value_or(getRaisaGoodsModel());
            self->addDate();
        });
}

void SureGetGoodsViewController::addDate() {
    headImageView_->setImageWithURL(QUrl(nowModel_.orderImg), QStringLiteral("pic_none"));
    orderNumberLabel_->setText(nowModel_.orderNo);
    goodsNameLabel_->setText(nowModel_.title);
    // The count and the volume are turned into text through model::numberText.
    goodsCountLabel_->setText(model::numberText(nowModel_.totalAmount));
    goodsSizeLabel_->setText(model::numberText(nowModel_.volume));
    getGoodsAddressLabel_->setText(nowModel_.address);
    viewDidLayoutSubviews();
}

void SureGetGoodsViewController::getGoodsFinishActionClick() {
    // One report at a time: a second tap while the first runs would confirm twice.
    if (finishing_)
        return;
    // The flag is cleared in the callback whenever the controller still exists, before the stack
    // check, so leaving the stack does not leave it stuck.
    finishing_ = true;
    QPointer<SureGetGoodsViewController> self(this);
    QXNetAPIManager::sharedManager().request_FinishGoodsWith(
        orderId_, QXUser::sharedUser().uid.toLongLong(),
        [self](const QJsonValue& answer, const QXNetAPIManager::Error& error) {
            if (!self)
                return;
            self->finishing_ = false;
            if (!self->isOnStack())
                return;
            // A transport error or an answer that is not an object counts as failure.
            self->finished(answer, error.has_value() || !answer.isObject());
        });
}

void SureGetGoodsViewController::finished(const QJsonValue& answer, bool failed) {
    if (failed) {
        showToast(QStringLiteral("提交失败"));
        return;
    }
    const QJsonObject object = answer.toObject();
    const std::optional<qint64> flag = flagOf(object);
    if (!flag) {
        showToast(QStringLiteral("提交失败"));
        return;
    }
    // A nonzero flag shows the server's "message" text as the toast.
    if (*flag != 0) {
        showToast(object.value(QStringLiteral("message")).toString());
        return;
    }
    // On success, this order's task detail opens with state 1 and is flagged through
    // setIsComeFromQRcode.
    auto* detail = new TaskDetailViewController;
    detail->setOState(1);
    detail->setIsComeFromQRcode(true);
    detail->setOrderId(QString::number(orderId_));
    detail->setHidesBottomBarWhenPushed(true);
    // This is reached only after the callback's isOnStack check, so a navigation controller
    // exists.
    navigationController()->pushViewController(detail, true);
}

void SureGetGoodsViewController::backAction() {
    // Back returns to the root of the stack rather than to the previous screen. Without a
    // navigation controller it does nothing.
    if (plat::NavigationController* nav = navigationController())
        nav->popToRootViewController(true);
}

bool SureGetGoodsViewController::isOnStack() const {
    plat::NavigationController* nav = navigationController();
    // The network callbacks use this check to ignore answers for a screen that has left the stack.
    // const_cast is needed only because contains takes a non-const pointer.
    return nav && nav->viewControllers().contains(const_cast<SureGetGoodsViewController*>(this));
}
