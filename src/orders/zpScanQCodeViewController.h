// Tessaly worker client — "扫描": the camera scanner over the whole screen, or a QR code read from a photo
// of the library; a usable pick-up code opens the goods confirmation of its order.
#pragma once

#include "app/QRCodeReaderView.h"
#include "app/SuperViewController.h"
#include "platform/media/ImagePicker.h"

#include <QJsonObject>
#include <QPointer>
#include <functional>
#include <optional>

// Pushed by the home page's scan button (tab bar hidden). Scanning stops at each recognised code and on
// every disappearance; it resumes on appearance, after the photo picker, after a photo without a code and
// 1.5 seconds after a refused or unusable code. Every recognised code plays "noticeMusic".
class zpScanQCodeViewController : public SuperViewController,
                                  public QRCodeReaderViewDelegate,
                                  private plat::ImagePickerDelegate {
    Q_OBJECT
public:
    static constexpr double kRestartDelay = 1.5;
    static constexpr int kLibraryAlertTag = 4;

    // What a code's text asks for.
    struct Payload {
        enum class Kind {
            Unusable, // not a JSON object, a "flag" that cannot be read, or a valid code that names no order
            Refused,  // "flag" is not 0; `message` says why (may be empty)
            Order,    // a pick-up code for `orderId`
        };
        Kind kind = Kind::Unusable;
        QString message;
        qint64 orderId = 0;
    };
    static Payload payloadOf(const QString& text);
    // The text's JSON object; nullopt (logged) when it is no JSON at all or JSON of another kind.
    static std::optional<QJsonObject> dictionaryWithJsonString(const QString& text);

    // Delayed calls on the main loop: (owner, seconds, call). Tests install their own to run the clock.
    using DelayedCall = std::function<void(QObject* owner, double seconds, std::function<void()> call)>;
    static void setDelayedCall(DelayedCall delayed);

    explicit zpScanQCodeViewController(QObject* parent = nullptr);
    ~zpScanQCodeViewController() override;

    // (Re)builds the scanner view over the whole screen.
    void InitScan();
    void readerScanResult(const QString& text) override;
    // The photo button: the library's picker, or an alert when the library cannot be used.
    void alumbBtnEvent();
    void accordingQcode(const QString& text);
    void reStartScan();
    void backButtonEvent();

    QRCodeReaderView* readview() const { return readview_; }
    bool isFirst() const { return isFirst_; }
    bool isPush() const { return isPush_; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    void imagePickerDidFinishPicking(plat::ImagePicker* picker, const QList<QUrl>& assetURLs) override;
    void imagePickerDidCancel(plat::ImagePicker* picker) override;
    void photoDecoded(plat::ImagePicker* picker, const QStringList& texts);
    // The screen shows again after the picker: what its reappearance does.
    void pickerClosed(plat::ImagePicker* picker);
    void stopReader();

    QPointer<QRCodeReaderView> readview_;
    bool isFirst_ = false;
    bool isPush_ = false;
};
