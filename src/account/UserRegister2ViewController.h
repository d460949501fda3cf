// Tessaly worker client — registration and recovery, step 2: the SMS code, its resend countdown and check.
#pragma once

#include "app/SuperViewController.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"

#include <QJsonObject>
#include <QPointer>
#include <optional>

// Opening sends the first SMS at once. After each send the label counts "39秒" down to "1秒", one step per
// tick of a one-second timer that belongs to this screen (it stops when the screen goes); then the resend
// button comes back. Tests drive the countdown by firing countdownTimer().
class UserRegister2ViewController : public SuperViewController {
    Q_OBJECT
public:
    static constexpr int kCountStart = 40;

    explicit UserRegister2ViewController(QObject* parent = nullptr);
    ~UserRegister2ViewController() override;

    void setCaptchaString(const QString& captcha) { captchaString_ = captcha; }
    QString captchaString() const { return captchaString_; }
    void setUuid(const QString& uuid) { uuid_ = uuid; }
    QString uuid() const { return uuid_; }
    // "0" when registering, the empty text when recovering.
    void setType(const QString& type) { type_ = type; }
    QString type() const { return type_; }

    plat::Label* phoneLabel() const { return phoneLabel_; }
    plat::TextField* identifierField() const { return identifierField_; }
    plat::Button* identifierBtn() const { return identifierBtn_; }
    plat::Label* timeLabel() const { return timeLabel_; }
    int allCount() const { return allCount_; }
    // The running countdown's timer; null when none runs.
    plat::Timer* countdownTimer() const;

    // One tick of the send-and-countdown cycle.
    void getPhoneIdentifier();
    // The resend button.
    void getIdentifierAction();
    // The next button.
    void gotoAction();

protected:
    void viewDidLoad() override;

private:
    void sendNoteMsg();
    void handleCheck(const std::optional<QJsonObject>& answer, const QString& code);

    QString captchaString_;
    QString uuid_;
    QString type_;
    QPointer<plat::Label> phoneLabel_;
    QPointer<plat::TextField> identifierField_;
    QPointer<plat::Button> identifierBtn_;
    QPointer<plat::Label> timeLabel_;
    QPointer<plat::Timer> timer_;
    int allCount_ = kCountStart;
    bool checking_ = false; // the code check runs: next is not taken again
};
