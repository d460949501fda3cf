// Tessaly worker client — "意见反馈": a typed suggestion sent to "center/feedback".
#include "settings/MyFeedBackViewController.h"

#include "app/UIPlaceHolderTextView.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>

namespace {
constexpr int kMargin = 15;
constexpr int kTextHeight = 180;
constexpr int kButtonHeight = 44;
} // namespace

MyFeedBackViewController::MyFeedBackViewController(QObject* parent) : SuperViewController(parent) {}

// The index of a text in this list is the type number stored in fType_ and sent with the feedback.
QStringList MyFeedBackViewController::typeTexts() {
    return {QStringLiteral("咨询"), QStringLiteral("建议"), QStringLiteral("投诉"), QStringLiteral("其他")};
}

// A text within kMaxLength comes back unchanged. Length is counted in UTF-16 units, so an emoji
// counts as two.
QString MyFeedBackViewController::cutToLimit(const QString& text) {
    if (text.size() <= kMaxLength)
        return text;
    // The last character boundary at or before the limit, so no surrogate pair or emoji is split.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    // Example: if kMaxLength falls between the two halves of an emoji, the finder moves back to
    // before it and the result is one unit shorter than the limit.
    finder.setPosition(kMaxLength);
    if (!finder.isAtBoundary())
        finder.toPreviousBoundary();
    // left() with a negative count returns the whole text, and the max keeps the count at 0 or
    // above.
    return text.left(std::max<qsizetype>(0, finder.position()));
}

void MyFeedBackViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("意见反馈"));
    // The type row, the text, the submit button and a stretch are stacked, and the stretch keeps
    // them at the top.
    auto* layout = new QVBoxLayout(view());
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    layout->setSpacing(kMargin);

    auto* typeRow = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("反馈类型"), view());
    caption->setFont(plat::systemFont(15));
    typeRow->addWidget(caption);
    // The button's first title is read from fType_ as it stands at this point.
    typeButton_ = new plat::Button(typeTexts().at(int(fType_)), view());
    typeButton_->setObjectName(QStringLiteral("typeButton"));
    typeButton_->setFixedHeight(32);
    typeButton_->setBorder(1, QColor(210, 210, 210));
    typeButton_->setCornerRadius(4);
    typeButton_->setTitleColor(QColor(51, 51, 51));
    connect(typeButton_, &plat::Button::clicked, this, [this] { typeButtonAction(); });
    typeRow->addWidget(typeButton_, 1);
    layout->addLayout(typeRow);

    textView_ = new UIPlaceHolderTextView(view());
    textView_->setObjectName(QStringLiteral("textView"));
    textView_->setFont(plat::systemFont(15));
    textView_->setFixedHeight(kTextHeight);
    textView_->setPlaceholder(
        QStringLiteral("请留下您宝贵的建议及意见，您的意见，是我们进步的源泉（300字内）"));
    connect(textView_, &plat::TextView::textDidChange, this, [this] { textViewDidChange(); });
    layout->addWidget(textView_);

    submitButton_ = new plat::Button(QStringLiteral("提交"), view());
    submitButton_->setObjectName(QStringLiteral("submitButton"));
    submitButton_->setFixedHeight(kButtonHeight);
    mainbutton::style(submitButton_);
    submitButton_->setCornerRadius(4);
    // The button stays off until there is text; textViewDidChange turns it on.
    submitButton_->setEnabled(false);
    connect(submitButton_, &plat::Button::clicked, this, [this] { submitButtonAction(); });
    layout->addWidget(submitButton_);
    layout->addStretch(1);
    fType_ = 1;
}

void MyFeedBackViewController::textViewDidChange() {
    const QString text = textView_->text();
    if (text.size() > kMaxLength) {
        const QString cut = cutToLimit(text);
        textView_->setText(cut);
        textView_->moveCursor(QTextCursor::End);
    }
    // The button also stays off while a submission runs, however the text changes.
    submitButton_->setEnabled(!textView_->text().isEmpty() && !submitting_);
}

void MyFeedBackViewController::typeButtonAction() {
    textView_->clearFocus();
    const QStringList types = typeTexts();
    auto* sheet = new plat::ActionSheet(QString(), QStringLiteral("取消"), QString(), types);
    QPointer<MyFeedBackViewController> self(this);
    // Cancel or an index outside the list changes nothing; a valid index sets both the title and
    // fType_, so the two stay alike.
    sheet->setDelegate([self, types](plat::ActionSheet*, int index) {
        if (!self || index < 0 || index >= types.size())
            return;
        self->typeButton_->setTitle(types.at(index));
        self->fType_ = quint64(index);
    });
    sheet->show();
}

void MyFeedBackViewController::submitButtonAction() {
    // A second tap while a submission runs is ignored.
    if (submitting_)
        return;
    const QString text = textView_->text();
    if (text.isEmpty())
        return QXHelper::showMessage(QStringLiteral("建议内容不能为空"));
    if (text.size() > kMaxLength)
        return QXHelper::showMessage(QStringLiteral("建议内容请控制在300字以内"));
    // submitting_ is set before the request and cleared only in its callback, so the button stays
    // off in between.
    submitting_ = true;
    submitButton_->setEnabled(false);
    QPointer<MyFeedBackViewController> self(this);
    QXNetAPIManager::sharedManager().request_FeedBack(
        QXUser::sharedUser().uid, text, fType_,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            // If the screen has gone, the answer is dropped.
            if (!self)
                return;
            self->submitting_ = false;
            // The server answers success without "CODE" too (and an empty answer without an error).
            const QJsonObject object = answer.toObject();
            // Success needs no error, and either no CODE or a CODE that validCode returns 0 for; a
            // network error fails even when the body looks good.
            const bool ok =
                !error && (!object.contains(QStringLiteral("CODE")) || QXHelper::validCode(object) == 0);
            if (!ok) {
                showToast(QStringLiteral("提交失败"));
                // On failure the text is kept, and the button comes back only if there is text.
                self->submitButton_->setEnabled(!self->textView_->text().isEmpty());
                return;
            }
            showToast(QStringLiteral("提交成功"));
            self->textView_->setText(QString());
            // The screen closes itself only while it is still on top, so a screen pushed in the
            // meantime is not taken off.
            if (auto* nav = self->navigationController(); nav && nav->topViewController() == self)
                nav->popViewController(true);
        });
}

void MyFeedBackViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The "我的" tab hides the bar; this screen shows it.
    if (auto* nav = navigationController())
        nav->setNavigationBarHidden(false, animated);
}
