// Tessaly worker client — the login screen, the silent re-login and the login-state report.
#pragma once

#include "app/SuperViewController.h"
#include "core/model/QXUser.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

// Told the end of a silent re-login, and of a back action while a worker is logged in.
// `errorMsg`: null on success; after a failed silent re-login the answer's "RES_ENC_STR" (null without
// an answer).
class UserLoginDelegate {
public:
    virtual ~UserLoginDelegate() = default;
    virtual void userLoginComplete(bool success, const QString& errorMsg) = 0;
};

// The user defaults this screen keeps across starts.
inline constexpr const char* kUserNameDefaultsKey = "username"; // the account as typed
inline constexpr const char* kUserPwdDefaultsKey = "userpwd";   // the password's Triple-DES text

class UserLoginViewController : public SuperViewController {
    Q_OBJECT
public:
    explicit UserLoginViewController(QObject* parent = nullptr);
    ~UserLoginViewController() override;

    // Presents a new login screen, as the root of a new navigation controller, modally and animated over
    // `presenter`. Callable on an instance too (`login->showLoginView(this)`): the receiver and its
    // delegate play no part. Returns the presented screen.
    static UserLoginViewController* showLoginView(plat::ViewController* presenter);

    // The silent re-login with the stored "username" and "userpwd" (callers check that both are
    // non-empty). Shows, stores and routes nothing; reports to the delegate. An instance without a
    // QObject parent deletes itself once the answer has been handled:
    //     auto* login = new UserLoginViewController;
    //     login->setDelegate(this);
    //     login->userLogin();
    void userLogin();

    // Kept weakly: a delegate that is a QObject and is destroyed is not called.
    void setDelegate(UserLoginDelegate* delegate);
    UserLoginDelegate* delegate() const;

    // "login/logState" with "state" 1 for the current worker; its outcome is ignored.
    void loginLog();
    // "login/logState" for the current worker with `state` (1 logged in, 0 logged out); sent once, its
    // outcome ignored, with no overlay.
    static void reportLoginState(int state);

    // The worker record of this instance's last successful "login/index" answer.
    const std::optional<QXUser>& qxUser() const { return qxUser_; }

    plat::TextField* uidField() const { return uidField_; }
    plat::TextField* pwdField() const { return pwdField_; }

    // The screen's actions (its buttons call them).
    void loginAction();
    void registerAction();
    void findPwdAction();
    void backAction() override;

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void handleLoginAnswer(const std::optional<QJsonObject>& answer, const QString& account,
                           const QString& cipher);
    void handleSilentAnswer(const std::optional<QJsonObject>& answer);
    void routeAfterLogin();
    void finishSilentLogin();

    std::optional<QXUser> qxUser_;
    QPointer<plat::TextField> uidField_;
    QPointer<plat::TextField> pwdField_;
    UserLoginDelegate* delegate_ = nullptr;
    QPointer<QObject> delegateObject_;
    bool delegateIsQObject_ = false;
    bool loggingIn_ = false; // an interactive login is under way
    quint64 loginAttempt_ = 0; // tells the answer of the login under way from one the worker left
};
