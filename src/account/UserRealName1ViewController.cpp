// Tessaly worker client — real-name verification: legal name, identity-card number and a photo of the
// worker holding the card, submitted for the service's approval.
#include "account/UserRealName1ViewController.h"

#include "account/AccountPhotoPicker.h"
#include "account/UserRealDepositViewController.h"
#include "account/UserRealNameCells.h"
#include "account/UserRealNameModelViewController.h"
#include "account/UserRealNameSuccessViewController.h"
#include "core/model/AccountShared.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "core/net/QXNetAPIManager.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRealName, "tessaly.account.realname")

namespace {

const char* const kTitle = "实名认证";
const char* const kEmptyName = "真实姓名不能为空";
const char* const kEmptyCard = "身份证号不能为空";
const char* const kBadCard = "身份证号码格式不正确";
const char* const kNoPhoto = "请上传手持身份证照片";
const char* const kSubmitFailed = "用户资料提交失败请重试";
const char* const kPrefillFailed = "认证资料获取失败，请重新填写";
const char* const kPlaceholderImage = "id.png";

// Both paths are handed to the shared request objects as they are: the first loads what the server
// already stores for the worker, the second takes the new name, card number and photo.
const QString kAuthPath = QStringLiteral("login/getWorkerAuth");
const QString kSubmitPath = QStringLiteral("center/authentication");

// Height of the grey bar holding "提交" under the table; the table is shortened by the same amount,
// so the bar fills the space left below it.
constexpr int kBarHeight = 55;
// Rows 1 and 2 are sized for a screen this many points wide and scaled to the real width (see
// heightForRowAtIndexPath).
constexpr double kDesignWidth = 320;

// The built-in card picture, built with false as its first flag; saveAction refuses a photo whose
// isNew is false, so this placeholder alone never lets a submission through.
UserImage placeholderPhoto() {
    return UserImage(false, plat::imageNamed(kPlaceholderImage).toImage(), kPlaceholderImage, QString(""));
}

// Reads one key of an answer as text through SuperViewController::getNotNullString, so callers get
// a QString whatever JSON type the key held.
QString textOf(const QJsonObject& answer, const char* key) {
    return SuperViewController::getNotNullString(answer.value(key).toVariant());
}

// Whether a pre-fill value can be shown: absent, null, a text or a number (a list or an object cannot).
bool readableText(const QJsonObject& answer, const char* key) {
    const QJsonValue value = answer.value(key);
    return value.isUndefined() || value.isNull() || value.isString() || value.isDouble();
}

} // namespace

UserRealName1ViewController::UserRealName1ViewController(QObject* parent) : SuperViewController(parent) {}

UserRealName1ViewController::~UserRealName1ViewController() = default;

// A null presenter creates nothing and returns nullptr; otherwise the new screen becomes the root
// of a fresh navigation controller, so later pushes and the final dismissal act on that modal
// stack alone.
UserRealName1ViewController* UserRealName1ViewController::showLoginView(plat::ViewController* presenter) {
    if (!presenter)
        return nullptr;
    auto* realName = new UserRealName1ViewController;
    auto* nav = new plat::NavigationController(realName);
    presenter->presentViewController(nav, true);
    return realName;
}

// The form starts from the name and card number cached on the shared user and the placeholder
// photo; getWorkerAuth runs last, so those values stay on screen until the server's answer
// replaces them.
void UserRealName1ViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QString::fromUtf8(kTitle));
    const QXUser& user = QXUser::sharedUser();
    name_ = user.AUTONYM;
    cardNumber_ = user.CARD_ID;
    pic2Array_ = placeholderPhoto();
    // The table must exist before the bar: the bar's top edge is the table's height.
    plat::TableView* table = layoutTableView();

    const QSize screen = plat::Application::screenSize();
    auto* bar = new QWidget(view());
    bar->setObjectName(QStringLiteral("submitBar"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("background: rgb(240, 240, 240);"));
    bar->setGeometry(0, table->height(), screen.width(), kBarHeight);
    auto* submit = new plat::Button(QStringLiteral("提交"), bar);
    submit->setObjectName(QStringLiteral("submitButton"));
    mainbutton::style(submit, 15);
    submit->setGeometry(15, 5, screen.width() - 30, 45);
    // saveAction is also reached while a text field is still being edited, which is why it calls
    // commitFields first.
    connect(submit, &plat::Button::clicked, this, &UserRealName1ViewController::saveAction);
    submitButton_ = submit;

    CustLeftBarButtonItemNormalImage(plat::imageNamed(QStringLiteral("close")), QPixmap(), QString());
    table->reloadData();
    getWorkerAuth();
}

// Built once and kept in a QPointer, so a second call returns the same table; only after that
// table has been destroyed is a new one made.
plat::TableView* UserRealName1ViewController::layoutTableView() {
    if (layoutTableView_)
        return layoutTableView_;
    const QSize screen = plat::Application::screenSize();
    auto* table = new plat::TableView(view());
    table->setObjectName(QStringLiteral("layoutTableView"));
    // No tab bar in this presentation.
    table->setGeometry(0, 0, screen.width(), heightBelowNavigationBar() - kBarHeight);
    table->setSeparatorStyle(plat::TableView::SeparatorStyle::None);
    table->setShowsVerticalScrollIndicator(false);
    table->setTableFooterView(new QWidget);
    table->setDataSource(this);
    table->setDelegate(this);
    layoutTableView_ = table;
    return table;
}

// Row 0 (the hint) is always 100 high; rows 1 and 2 scale 130 by the screen width, e.g. 130 on a
// 320-wide screen and 375 / 320 * 130 ≈ 152.3 on a 375-wide one.
qreal UserRealName1ViewController::heightForRowAtIndexPath(plat::TableView*,
                                                           const plat::IndexPath& indexPath) {
    if (indexPath.row == 0)
        return 100;
    return plat::Application::screenSize().width() / kDesignWidth * 130;
}

// Rows 0 and 1 get their own cells and every other row gets the photo cell; signal connections are
// made only when a cell is first created, so repeated reloads never connect a button or field
// twice.
plat::TableViewCell* UserRealName1ViewController::cellForRowAtIndexPath(plat::TableView*,
                                                                        const plat::IndexPath& indexPath) {
    // A fixed form: each row keeps its own cell, so what is typed is never handed to another row.
    if (indexPath.row == 0) {
        if (!hintCell_)
            hintCell_ = new UserRealName1TableViewCell;
        return hintCell_;
    }
    if (indexPath.row == 1) {
        if (!fieldsCell_) {
            fieldsCell_ = new UserRealName2TableViewCell;
            for (plat::TextField* f : {fieldsCell_->nameField(), fieldsCell_->cardField()})
                connect(f, &plat::TextField::editingDidEnd, this,
                        [this, f] { textFieldShouldEndEditing(f); });
        }
        // Each reload writes the form's name_ and cardNumber_ back into the fields; text typed but
        // not yet committed by an editing end is replaced.
        fieldsCell_->nameField()->setText(name_);
        fieldsCell_->cardField()->setText(cardNumber_);
        return fieldsCell_;
    }
    if (!photoCell_) {
        photoCell_ = new UserRealName4TableViewCell;
        connect(photoCell_->cardBtn(), &plat::Button::clicked, this,
                &UserRealName1ViewController::uploadImageAction);
        connect(photoCell_->helpBtn(), &plat::Button::clicked, this,
                &UserRealName1ViewController::showModelAction);
    }
    showPhoto();
    return photoCell_;
}

// Does nothing until the photo cell exists. A photo that is not new is loaded from the shared
// user's CRAD_ID_URL, with the current image shown while it loads; a new photo, or no stored URL,
// shows the in-memory image directly.
void UserRealName1ViewController::showPhoto() {
    if (!photoCell_)
        return;
    plat::ImageView* image = photoCell_->cardImage();
    const QString url = QXUser::sharedUser().CRAD_ID_URL;
    if (!pic2Array_.isNew && !url.isEmpty())
        image->setImageWithURL(QUrl(url), QPixmap::fromImage(pic2Array_.image),
                               plat::RemoteImageCache::Scope::Worker);
    else
        image->setImage(QPixmap::fromImage(pic2Array_.image));
}

// Only QChar(' ') is removed from the name, so "张 三" is stored as "张三"; the card number is kept
// exactly as typed. Anything that is not one of this screen's two fields is ignored.
void UserRealName1ViewController::textFieldShouldEndEditing(QObject* field) {
    auto* f = qobject_cast<plat::TextField*>(field);
    if (!f || !fieldsCell_)
        return;
    if (f == fieldsCell_->nameField())
        name_ = f->text().remove(QChar(' '));
    else if (f == fieldsCell_->cardField())
        cardNumber_ = f->text();
}

// Reads both fields as they stand, so a value still being edited when "提交" is tapped is counted in
// the checks that follow.
void UserRealName1ViewController::commitFields() {
    if (!fieldsCell_)
        return;
    textFieldShouldEndEditing(fieldsCell_->nameField());
    textFieldShouldEndEditing(fieldsCell_->cardField());
}

// A failed request reaches handleWorkerAuth as an empty optional; the QPointer drops an answer
// that arrives after the screen has been destroyed.
void UserRealName1ViewController::getWorkerAuth() {
    loading_ = true;
    QPointer<UserRealName1ViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kAuthPath, {{"workerId", QXUser::sharedUser().uid}},
        [self](const QJsonValue& answer, const QXNetAPIManager::Error& error) {
            if (self)
                self->handleWorkerAuth(error ? std::nullopt : account::answerObject(answer));
        },
        true);
}

// A zero validCode counts as an answer carrying data. Each of the three keys must then be absent,
// null, text or a number, otherwise the whole answer is treated as unreadable.
void UserRealName1ViewController::handleWorkerAuth(const std::optional<QJsonObject>& answer) {
    loading_ = false;
    // No answer, or one that cannot be read: the form stays usable, empty, and the worker learns why.
    if (!answer || QXHelper::outcomeUnreadable(*answer, QStringLiteral("CODE")) ||
        (QXHelper::validCode(answer) == 0 &&
         (!readableText(*answer, "AUTOYM") || !readableText(*answer, "CARD_ID") ||
          !readableText(*answer, "CRAD_ID_URL")))) {
        QXHelper::showMessage(QString::fromUtf8(kPrefillFailed));
        return;
    }
    // A refusal (no stored data) leaves the form as it is.
    if (QXHelper::validCode(answer) != 0)
        return;
    // name_ and cardNumber_ take the answer's values even when these are empty, so a successful
    // answer with an empty "AUTOYM" clears the name the cache had put in the form.
    const QString name = textOf(*answer, "AUTOYM");
    const QString card = textOf(*answer, "CARD_ID");
    const QString url = textOf(*answer, "CRAD_ID_URL");
    name_ = name;
    cardNumber_ = card;
    // The shared user and the photo change only when all three values are non-empty; a partial
    // answer updates the form's fields alone.
    if (!name.isEmpty() && !card.isEmpty() && !url.isEmpty()) {
        QXUser& user = QXUser::sharedUser();
        user.AUTONYM = name;
        user.CARD_ID = card;
        user.CRAD_ID_URL = url;
        // The photo keeps the placeholder's pixels as its image and carries the URL; since it is
        // not new, showPhoto fetches it from CRAD_ID_URL, which was just stored above.
        pic2Array_ = UserImage(false, placeholderPhoto().image, QString(""), url);
    }
    // The fields always show what the form now holds, also after an answer without a photo.
    if (layoutTableView_)
        layoutTableView_->reloadData();
}

void UserRealName1ViewController::uploadImageAction() {
    QPointer<UserRealName1ViewController> self(this);
    AccountPhotoPicker::askSource({QStringLiteral("手机相册"), QStringLiteral("手机拍照")}, this,
                                  [self](int index) { self->actionSheetClickedButtonAtIndex(index); });
}

// Whatever the picker delivers arrives through photoPicked, and only while this screen still
// exists.
void UserRealName1ViewController::actionSheetClickedButtonAtIndex(int index) {
    QPointer<UserRealName1ViewController> self(this);
    AccountPhotoPicker::pickForSheetButton(index, 1, view()->window(), this, [self](const QImage& image) {
        if (self)
            self->photoPicked(image);
    });
}

// A null image changes nothing, so the previous photo stays in place.
void UserRealName1ViewController::photoPicked(const QImage& image) {
    if (image.isNull())
        return;
    // Marked new, so saveAction accepts it and showPhoto shows it locally instead of loading the
    // stored URL.
    pic2Array_ = UserImage(true, image, QString(""), QString(""));
    showPhoto();
}

void UserRealName1ViewController::showModelAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(new UserRealNameModelViewController, true);
}

// The checks run in a fixed order and only the first failing one is shown, e.g. an empty name with
// a bad card number reports only the name.
void UserRealName1ViewController::saveAction() {
    if (submitting_)
        return;
    commitFields();
    if (name_.isEmpty())
        return QXHelper::showMessage(QString::fromUtf8(kEmptyName));
    if (cardNumber_.isEmpty())
        return QXHelper::showMessage(QString::fromUtf8(kEmptyCard));
    if (!QXHelper::validateIdentityCard(cardNumber_))
        return QXHelper::showMessage(QString::fromUtf8(kBadCard));
    // A photo already on the server does not count: every submission carries one taken or picked here.
    if (!pic2Array_.isNew)
        return QXHelper::showMessage(QString::fromUtf8(kNoPhoto));
    // Both the flag and the disabled button block a second submission until handleSubmission runs.
    submitting_ = true;
    if (submitButton_)
        submitButton_->setEnabled(false);
    const QVariantMap fields{
        {"workerId", QXUser::sharedUser().uid}, {"autonym", name_}, {"cardId", cardNumber_}};
    QPointer<UserRealName1ViewController> self(this);
    // The photo travels as the image part named "cardIdUrl" and the three text values as form
    // fields; a transport error reaches handleSubmission as an empty optional.
    QXNetAPIClient::sharedJsonClient().uploadImagesToPath(
        kSubmitPath, {{"cardIdUrl", pic2Array_.image}}, fields,
        [self](const QJsonValue& answer, const std::optional<NetError>& error) {
            if (self)
                self->handleSubmission(error ? std::nullopt : account::answerObject(answer));
        },
        true);
}

// The button is enabled again before the result is looked at, so after a failure the form stays as
// filled and can be sent again.
void UserRealName1ViewController::handleSubmission(const std::optional<QJsonObject>& answer) {
    submitting_ = false;
    if (submitButton_)
        submitButton_->setEnabled(true);
    const int result = QXHelper::validResult(answer);
    if (result != 0) {
        QXHelper::showMessage(QString::fromUtf8(kSubmitFailed));
        return;
    }
    QXUser& user = QXUser::sharedUser();
    // atype is set from result, which must be 0 to get past the check above.
    if (user.uWorker)
        user.uWorker->atype = quint64(result);
    plat::NavigationController* nav = navigationController();
    if (!nav)
        return;
    // Compared after toUpper, so "y" and "Y" both lead to the deposit page, which gets the worker
    // id and the amount formatted from "DEPOSIT_MONEY"; any other value goes to the waiting page.
    if (textOf(*answer, "NEED_DEPOSIT").toUpper() == QStringLiteral("Y")) {
        auto* deposit = new UserRealDepositViewController;
        deposit->setWorkerId(user.uid);
        deposit->setMoney(UserRealDepositViewController::moneyText(answer->value("DEPOSIT_MONEY")));
        nav->pushViewController(deposit, true);
        return;
    }
    nav->pushViewController(new UserRealNameSuccessViewController, true);
}

// The navigation controller is the modal one from showLoginView, so dismissing it closes the form
// together with every page pushed on it.
void UserRealName1ViewController::backAction() {
    if (plat::NavigationController* nav = navigationController())
        nav->dismissViewController(true);
    else
        dismissViewController(true);
}
