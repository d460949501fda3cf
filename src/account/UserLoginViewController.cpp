// Tessaly worker client — the login screen, the silent re-login and the login-state report.
#include "account/UserLoginViewController.h"

#include "account/UserRealName1ViewController.h"
#include "account/UserRegister4ViewController.h"
#include "account/UserRegisterViewController.h"
#include "core/model/AccountShared.h"
#include "core/net/QXDevice.h"
#include "core/net/QXNetAPIManager.h"
#include "core/net/ThreeDES.h"
#include "core/util/MainButton.h"
#include "core/util/QXHelper.h"
#include "core/util/Toast.h"
#include "messages/PushManager.h"
#include "platform/foundation/Geometry.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"
#include "platform/widgets/Images.h"

#include <QHBoxLayout>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLogin, "tessaly.account.login")

namespace {

// Texts the worker sees.
const char* const kTitle = "登录";
const char* const kEmptyAccount = "用户名不能为空";
const char* const kEmptyPassword = "密码不能为空";
const char* const kWrongPassword = "用户名或密码错误。";
const char* const kAccountDisabled = "您的账号已被管理员停用。";
// A login that gets no answer must not look like a tap that did nothing.
const char* const kNoAnswer = "登录失败，请检查网络后重试";
const char* const kAccountPlaceholder = "请输入用户名或手机号";
const char* const kPasswordPlaceholder = "请输入密码";
const char* const kLoginButton = "登录";
const char* const kRegisterButton = "注册新用户";
const char* const kFindPwdButton = "忘记密码?";

// Operations this screen sends.
const char* const kLoginPath = "login/index";
const char* const kLogStatePath = "login/logState";

// Layout.
constexpr int kSideMargin = 20;
constexpr int kFieldHeight = 44;
constexpr int kButtonHeight = 44;

// The skill of a worker who has chosen none.
const char* const kNoSkill = "-1";

// Copies what a login answer brings into the current worker. A worker other than the current one
// starts from a fresh record, so nothing of the previous worker (legal name, card, vehicles, deposit
// flag...) is shown for the new one.
void copyLoginFields(const QXUser& from, bool withApproval) {
    QXUser& user = QXUser::sharedUser();
    user.uid = from.uid;
    user.phone = from.phone;
    user.uNickName = from.uNickName;
    user.uName = from.uName;
    user.uHeadImage = from.uHeadImage;
    user.uReward = from.uReward;
    user.uProvince = from.uProvince;
    user.uCity = from.uCity;
    user.uCounty = from.uCounty;
    user.uSkill = from.uSkill;
    user.CITY_ID = from.CITY_ID;
    if (withApproval)
        user.atype = from.atype;
}

void startFreshForOtherWorker(const QXUser& incoming) {
    const QXUser& current = QXUser::sharedUser();
    if (!current.uid.isEmpty() && current.uid != incoming.uid)
        QXUser::resetSharedUser();
}

// The worker a successful login answer brings: none when its "USER_MSG" is missing, is no object or
// names no worker (a success without the worker is no login).
std::optional<QXUser> userFromAnswer(const QJsonObject& answer) {
    std::optional<QXUser> user = QXUser::fromJsonValue(answer.value("USER_MSG"));
    if (!user || user->uid.isEmpty())
        return std::nullopt;
    return user;
}

QString resEncStr(const std::optional<QJsonObject>& answer) {
    if (!answer)
        return QString();
    const QJsonValue v = answer->value("RES_ENC_STR");
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble());
    return QString();
}

plat::Button* makeTextButton(const QString& title, const QString& name, QWidget* parent) {
    auto* b = new plat::Button(title, parent);
    b->setObjectName(name);
    b->setTitleColor(QColor(0x66, 0x66, 0x66));
    b->setTitleFont(plat::systemFont(14));
    return b;
}

QWidget* fieldRow(const QString& icon, plat::TextField* field, QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setFixedHeight(kFieldHeight);
    row->setObjectName(field->objectName() + "Row");
    row->setAttribute(Qt::WA_StyledBackground, true);
    row->setStyleSheet(QString("#%1 { background: white; border: 1px solid #dddddd; border-radius: 4px; }")
                           .arg(row->objectName()));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(10, 0, 10, 0);
    layout->setSpacing(8);
    auto* image = new plat::ImageView(plat::imageNamed(icon, QSize(20, 20)), row);
    image->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    image->setFixedSize(20, 20);
    layout->addWidget(image);
    field->setBorderless(true);
    field->setFont(plat::systemFont(15));
    layout->addWidget(field, 1);
    return row;
}

} // namespace

UserLoginViewController::UserLoginViewController(QObject* parent) : SuperViewController(parent) {}

UserLoginViewController::~UserLoginViewController() = default;

UserLoginViewController* UserLoginViewController::showLoginView(plat::ViewController* presenter) {
    if (!presenter)
        return nullptr;
    auto* login = new UserLoginViewController;
    auto* nav = new plat::NavigationController(login);
    presenter->presentViewController(nav, true);
    return login;
}

void UserLoginViewController::setDelegate(UserLoginDelegate* delegate) {
    delegate_ = delegate;
    delegateObject_ = dynamic_cast<QObject*>(delegate);
    delegateIsQObject_ = delegateObject_ != nullptr;
}

UserLoginDelegate* UserLoginViewController::delegate() const {
    if (delegateIsQObject_ && !delegateObject_)
        return nullptr;
    return delegate_;
}

void UserLoginViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(kTitle);

    QWidget* root = view();
    root->setAutoFillBackground(true);
    QPalette pal = root->palette();
    pal.setColor(QPalette::Window, QColor(0xf2, 0xf2, 0xf2));
    root->setPalette(pal);

    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(kSideMargin, 30, kSideMargin, 20);
    layout->setSpacing(14);

    auto* logo = new plat::ImageView(plat::imageNamed("login_logo", QSize(96, 96)), root);
    logo->setObjectName("logoImageView");
    logo->setContentMode(plat::ImageView::ContentMode::ScaleAspectFit);
    logo->setFixedSize(96, 96);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addSpacing(10);

    uidField_ = new plat::TextField(root);
    uidField_->setObjectName("uidField");
    uidField_->setPlaceholderText(kAccountPlaceholder);
    layout->addWidget(fieldRow("login_user", uidField_, root));

    pwdField_ = new plat::TextField(root);
    pwdField_->setObjectName("pwdField");
    pwdField_->setPlaceholderText(kPasswordPlaceholder);
    pwdField_->setSecureTextEntry(true);
    pwdField_->setKeyboardType(plat::TextField::Ascii);
    layout->addWidget(fieldRow("login_lock", pwdField_, root));

    layout->addSpacing(6);
    auto* login = new plat::Button(kLoginButton, root);
    login->setObjectName("loginButton");
    login->setFixedHeight(kButtonHeight);
    mainbutton::style(login, 17);
    login->setCornerRadius(4);
    layout->addWidget(login);
    connect(login, &plat::Button::clicked, this, [this] { loginAction(); });
    connect(pwdField_, &QLineEdit::returnPressed, this, [this] { loginAction(); });

    auto* links = new QHBoxLayout;
    auto* reg = makeTextButton(kRegisterButton, "registerButton", root);
    auto* find = makeTextButton(kFindPwdButton, "findPwdButton", root);
    links->addWidget(reg);
    links->addStretch(1);
    links->addWidget(find);
    layout->addLayout(links);
    layout->addStretch(1);
    connect(reg, &plat::Button::clicked, this, [this] { registerAction(); });
    connect(find, &plat::Button::clicked, this, [this] { findPwdAction(); });

    // The screen is the root of its own navigation controller, so the base adds no back button: it has
    // its own, which closes the presentation.
    auto* back = new plat::Button;
    back->setObjectName("backButton");
    back->setImage(plat::imageNamed("ret"));
    back->setFixedSize(50, 44);
    connect(back, &plat::Button::clicked, this, [this] { backAction(); });
    navigationItem()->setLeftBarButtonItem(plat::BarButtonItem::withCustomView(back));
}

void UserLoginViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    const QString stored = plat::UserDefaults::standard().stringValue(kUserNameDefaultsKey);
    if (uidField_)
        uidField_->setText(stored.isNull() ? QString("") : stored);
}

void UserLoginViewController::loginAction() {
    // The button and the password field's Return both land here: one login at a time.
    if (loggingIn_)
        return;
    const QString account = uidField_ ? uidField_->text() : QString();
    const QString password = pwdField_ ? pwdField_->text() : QString();
    // Blanks count as content: the account is sent and stored exactly as typed.
    if (account.isEmpty()) {
        QXHelper::showMessage(kEmptyAccount);
        return;
    }
    if (password.isEmpty()) {
        QXHelper::showMessage(kEmptyPassword);
        return;
    }
    const QString cipher = ThreeDES::encrypt3DES(password);
    if (cipher.isEmpty()) {
        // Without the cipher there is no password to send: an empty one must never go out.
        QXHelper::showMessage(account::kNoPasswordCipher);
        return;
    }
    QVariantMap params{{"name", account}, {"passwd", cipher}};
    loggingIn_ = true;
    const quint64 attempt = ++loginAttempt_;
    QPointer<UserLoginViewController> self(this);
    // Sent once and waited for under its overlay, but the screen's way back still goes through: a worker
    // who leaves is not logged in by the answer coming late.
    plat::ProgressOverlay::WaysOutScope waysOut;
    QXNetAPIManager::sharedManager().requestQX(
        kLoginPath, params,
        [self, attempt, account, cipher](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (!self || self->loginAttempt_ != attempt)
                return;
            self->loggingIn_ = false;
            self->handleLoginAnswer(account::answerObject(answer), account, cipher);
        },
        true);
}

void UserLoginViewController::handleLoginAnswer(const std::optional<QJsonObject>& answer,
                                                const QString& account, const QString& cipher) {
    const int result = QXHelper::validResult(answer);
    if (result == 1) {
        QXHelper::showMessage(kWrongPassword);
        return;
    }
    if (result == 2) {
        QXHelper::showMessage(kAccountDisabled);
        return;
    }
    // An outcome that cannot be read is no login, and the worker must hear so.
    if (!answer || result < 0 || QXHelper::outcomeUnreadable(*answer, QStringLiteral("RESULT"))) {
        QXHelper::showMessage(kNoAnswer);
        return;
    }
    if (result != 0) {
        qCInfo(lcLogin) << "login refused, outcome" << result;
        return;
    }
    const std::optional<QXUser> worker = userFromAnswer(*answer);
    if (!worker) {
        qCWarning(lcLogin) << "login answered success without the worker";
        QXHelper::showMessage(kNoAnswer);
        return;
    }

    qxUser_ = worker;
    startFreshForOtherWorker(*qxUser_);
    QXUser& user = QXUser::sharedUser();
    user.uPwd = cipher;
    copyLoginFields(*qxUser_, true);
    plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);

    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    defaults.setValue(kUserNameDefaultsKey, account);
    defaults.setValue(kUserPwdDefaultsKey, user.uPwd);
    defaults.synchronize();

    loginLog();
    if (UserLoginDelegate* d = delegate())
        d->userLoginComplete(true, resEncStr(answer));
    routeAfterLogin();
}

void UserLoginViewController::routeAfterLogin() {
    const QXUser& user = QXUser::sharedUser();
    plat::NavigationController* nav = navigationController();
    if (user.atype == 2 || user.atype == 3) {
        // The verification opens over the login screen, which stays beneath it.
        UserRealName1ViewController::showLoginView(this);
        return;
    }
    if (user.uSkill == account::kDefaultTeamSkill) {
        if (nav)
            nav->dismissViewController(true);
        return;
    }
    const bool noArea = user.uProvince.isEmpty() && user.uCity.isEmpty() && user.uCounty.isEmpty();
    if (user.uSkill == kNoSkill || noArea) {
        if (nav) {
            auto* step = new UserRegister4ViewController;
            step->setSkillUsed(UserRegister4ViewController::kCompletion);
            nav->pushViewController(step, true);
        }
        return;
    }
    if (nav)
        nav->dismissViewController(true);
}

void UserLoginViewController::userLogin() {
    plat::UserDefaults& defaults = plat::UserDefaults::standard();
    // The stored password is already the cipher text: it goes out unchanged.
    QVariantMap params{{"name", defaults.stringValue(kUserNameDefaultsKey)},
                       {"passwd", defaults.stringValue(kUserPwdDefaultsKey)}};
    // The request keeps the instance alive until its answer has been handled.
    QPointer<UserLoginViewController> self(this);
    QXNetAPIManager::sharedManager().requestQX(
        kLoginPath, params,
        [self](const QJsonValue& answer, const QXNetAPIManager::Error&) {
            if (self)
                self->handleSilentAnswer(account::answerObject(answer));
        },
        true);
}

void UserLoginViewController::handleSilentAnswer(const std::optional<QJsonObject>& answer) {
    const bool succeeded =
        QXHelper::validResult(answer) == 0 && !QXHelper::outcomeUnreadable(*answer, QStringLiteral("RESULT"));
    const std::optional<QXUser> worker = succeeded ? userFromAnswer(*answer) : std::nullopt;
    if (!worker) {
        qCInfo(lcLogin) << "silent re-login refused, unanswered or without the worker";
        if (UserLoginDelegate* d = delegate())
            d->userLoginComplete(false, resEncStr(answer));
        finishSilentLogin();
        return;
    }
    qxUser_ = worker;
    startFreshForOtherWorker(*qxUser_);
    copyLoginFields(*qxUser_, false);
    loginLog();
    if (UserLoginDelegate* d = delegate())
        d->userLoginComplete(true, QString());
    plat::NotificationCenter::defaultCenter().post(account::kUserInformationUpdate);
    finishSilentLogin();
}

void UserLoginViewController::finishSilentLogin() {
    if (!parent() && !isViewLoaded())
        deleteLater();
}

void UserLoginViewController::loginLog() {
    reportLoginState(1);
}

void UserLoginViewController::reportLoginState(int state) {
    const QXUser& user = QXUser::sharedUser();
    const QString token = PushManager::shareInstance().deviceToken();
    QVariantMap params{{"workerId", user.uid.isNull() ? QString("") : user.uid},
                       {"device", token.isNull() ? QString("") : token},
                       {"system", 1},
                       {"deviceType", QXDevice::shareDevice().deviceType()},
                       {"state", state}};
    // Its outcome is ignored and no screen waits for it (the login opens at once after a logout; the
    // tabs show after a login): nothing of it may hold the window.
    UnattendedScope unattended;
    QXNetAPIManager::sharedManager().requestQX(
        kLogStatePath, params, [](const QJsonValue&, const QXNetAPIManager::Error&) {}, true);
}

void UserLoginViewController::backAction() {
    if (loggingIn_) {
        // The login under way is left: its answer changes nothing, and its overlay goes with the screen.
        loggingIn_ = false;
        ++loginAttempt_;
        hiddenHUD();
    }
    if (!QXUser::sharedUser().uid.isEmpty()) {
        if (UserLoginDelegate* d = delegate())
            d->userLoginComplete(true, QString());
    }
    if (plat::NavigationController* nav = navigationController())
        nav->dismissViewController(true);
    else
        dismissViewController(true);
}

void UserLoginViewController::registerAction() {
    QXUser::sharedUser().useType = 0;
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(new UserRegisterViewController, true);
}

void UserLoginViewController::findPwdAction() {
    QXUser::sharedUser().useType = 1;
    if (plat::NavigationController* nav = navigationController())
        nav->pushViewController(new UserRegisterViewController, true);
}
