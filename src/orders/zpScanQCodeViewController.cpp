// Tessaly worker client — "扫描": pick-up QR codes from the camera or from a photo.
#include "orders/zpScanQCodeViewController.h"

#include "core/model/RecordMapper.h"
#include "core/util/PhotoLibrarySetting.h"
#include "core/util/Toast.h"
#include "orders/SureGetGoodsViewController.h"
#include "platform/foundation/Permissions.h"
#include "platform/foundation/Timer.h"
#include "platform/media/CodeScanner.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SoundEffect.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"

#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPropertyAnimation>

// Logging category for this screen's failed JSON reads, so they can be filtered apart from other
// logs.
Q_LOGGING_CATEGORY(lcScan, "tessaly.orders.scan")

namespace {

// Duration of the scanner view's fade-in, in milliseconds; it is used only when the reader has no
// separate camera preview window.
constexpr int kFadeInMs = 500;

// A function-local static holds the hook, so it exists before first use and every controller
// shares it; it stays empty until setDelayedCall installs one.
zpScanQCodeViewController::DelayedCall& delayedCall() {
    static zpScanQCodeViewController::DelayedCall call;
    return call;
}

// Every delayed restart goes through the installed hook when there is one, else through
// plat::after on the real clock; with a test hook installed, a refused code's 1.5-second restart
// runs only when the test moves its clock.
void later(QObject* owner, double seconds, std::function<void()> call) {
    if (delayedCall())
        delayedCall()(owner, seconds, std::move(call));
    else
        plat::after(owner, seconds, std::move(call));
}

// Played for each recognised code, whether it came from the camera (readerScanResult) or from a
// photo (photoDecoded), before the code is judged.
void playNoticeMusic() {
    plat::SoundEffect::playSound(QStringLiteral("noticeMusic"), QStringLiteral("wav"));
}

// The library counts as usable only when permission is neither denied nor restricted and its root
// path names an existing folder; any other status, such as not yet asked, passes the first check.
bool photoLibraryUsable() {
    const plat::AuthorizationStatus status = plat::Permissions::photoLibraryStatus();
    if (status == plat::AuthorizationStatus::Denied || status == plat::AuthorizationStatus::Restricted)
        return false;
    const QString root = plat::PhotoLibrary::shared().rootPath();
    return !root.isEmpty() && QFileInfo(root).isDir();
}

} // namespace

// Replaces the hook for all controllers at once; installing an empty function sends delays back to
// plat::after.
void zpScanQCodeViewController::setDelayedCall(DelayedCall delayed) {
    delayedCall() = std::move(delayed);
}

// A null text returns nullopt without a log line, while an empty but non-null text is parsed,
// fails and is logged.
std::optional<QJsonObject> zpScanQCodeViewController::dictionaryWithJsonString(const QString& text) {
    if (text.isNull())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qCDebug(lcScan) << "json解析失败：" << error.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        qCDebug(lcScan) << "code is JSON but not an object";
        return std::nullopt;
    }
    return document.object();
}

// Judges a code in order (JSON object, readable flag, flag value, order id), and each failed step
// returns the default Unusable payload; {"flag":1,"message":"x"} gives Refused with "x", and
// {"flag":0,"object":{"orderId":42}} gives Order 42.
zpScanQCodeViewController::Payload zpScanQCodeViewController::payloadOf(const QString& text) {
    Payload payload;
    const std::optional<QJsonObject> object = dictionaryWithJsonString(text);
    if (!object)
        return payload;
    const std::optional<qint64> flag = SureGetGoodsViewController::flagOf(*object);
    if (!flag) // a flag that cannot be read neither allows nor refuses: the code is unusable
        return payload;
    if (*flag != 0) {
        payload.kind = Payload::Kind::Refused;
        const QJsonValue message = object->value(QStringLiteral("message"));
        // A numeric message is turned into text so the toast has something to show; any other
        // non-string value, such as null or an object, gives an empty message.
        payload.message = message.isDouble() ? QString::number(message.toDouble()) : message.toString();
        return payload;
    }
    // The order's id: a whole number, or a text by its leading integer. A fraction, a number beyond the
    // 64-bit range or no number at all names no order.
    const QJsonValue id = object->value(QStringLiteral("object")).toObject().value(QStringLiteral("orderId"));
    // A missing "object" or "orderId" reads as an undefined value; value_or(0) turns every
    // unreadable id into 0, which the check below rejects.
    const qint64 orderId = model::wholeNumber(id).value_or(0);
    // A code that names no order would open the confirmation of order 0: it counts as unusable.
    if (orderId <= 0)
        return payload;
    payload.kind = Payload::Kind::Order;
    payload.orderId = orderId;
    return payload;
}

zpScanQCodeViewController::zpScanQCodeViewController(QObject* parent) : SuperViewController(parent) {}

zpScanQCodeViewController::~zpScanQCodeViewController() = default;

void zpScanQCodeViewController::viewDidLoad() {
    SuperViewController::viewDidLoad();
    setTitle(QStringLiteral("扫描"));
    view()->setAttribute(Qt::WA_StyledBackground);
    view()->setStyleSheet(QStringLiteral("background: transparent;"));
    // isFirst_ makes the first viewWillAppear start the scanner; isPush_ starts false because no
    // picker is open yet.
    isFirst_ = true;
    isPush_ = false;
    usePhotoLibrarySetting();
    InitScan();
}

void zpScanQCodeViewController::InitScan() {
    // A second InitScan deletes the old reader first, so two scanners are never stacked; the
    // QPointer then reads null until the new one is stored.
    if (readview_)
        delete readview_.data();
    const QSize screen = plat::Device::screenSize();
    auto* reader = new QRCodeReaderView(QRect(QPoint(0, 0), screen), view());
    readview_ = reader;
    reader->setIs_AnmotionFinished(true);
    reader->delegate = this;
    // The photo button's block holds a guarded pointer, so a tap after the controller is gone does
    // nothing.
    QPointer<zpScanQCodeViewController> self(this);
    reader->imageButtonBlock = [self] {
        if (self)
            self->alumbBtnEvent();
    };
    reader->show();
    // A camera preview draws in a window of its own, which an opacity effect cannot fade.
    if (reader->hasPreview())
        return;
    // The effect and its animation are children of the reader, so they are deleted with it if the
    // reader is rebuilt in the middle of a fade.
    auto* fade = new QGraphicsOpacityEffect(reader);
    fade->setOpacity(0);
    reader->setGraphicsEffect(fade);
    auto* animation = new QPropertyAnimation(fade, "opacity", reader);
    animation->setDuration(kFadeInMs);
    animation->setEndValue(1.0);
    // Painting through the effect costs on every frame: it goes once the picture is fully shown.
    connect(animation, &QPropertyAnimation::finished, reader,
            [reader] { reader->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void zpScanQCodeViewController::viewWillAppear(bool animated) {
    SuperViewController::viewWillAppear(animated);
    // The reader is restarted only on the first appearance or while isPush_ is set by the photo
    // path.
    if ((isFirst_ || isPush_) && readview_)
        reStartScan();
}

void zpScanQCodeViewController::viewDidAppear(bool animated) {
    SuperViewController::viewDidAppear(animated);
    // Clearing both flags once the screen is shown means a later appearance restarts the reader
    // only if isPush_ is set again.
    isFirst_ = false;
    isPush_ = false;
}

void zpScanQCodeViewController::viewDidDisappear(bool animated) {
    SuperViewController::viewDidDisappear(animated);
    stopReader();
}

// Stops the camera and calls setIs_Anmotion(true); reStartScan undoes both steps.
void zpScanQCodeViewController::stopReader() {
    if (!readview_)
        return;
    readview_->stop();
    readview_->setIs_Anmotion(true);
}

void zpScanQCodeViewController::readerScanResult(const QString& text) {
    // The reader stops before the result is judged, so it is not scanning while a toast shows or
    // another screen is pushed.
    stopReader();
    playNoticeMusic();
    accordingQcode(text);
}

void zpScanQCodeViewController::accordingQcode(const QString& text) {
    const Payload payload = payloadOf(text);
    switch (payload.kind) {
    // For a usable order the confirmation is pushed and no restart is scheduled; the reader stays
    // stopped.
    case Payload::Kind::Order: {
        auto* goods = new SureGetGoodsViewController;
        goods->setOrderId(payload.orderId);
        goods->setHidesBottomBarWhenPushed(true);
        navigationController()->pushViewController(goods, true);
        return;
    }
    case Payload::Kind::Unusable:
        showToast(QStringLiteral("二维码不可用"));
        break;
    case Payload::Kind::Refused:
        showToast(payload.message);
        break;
    }
    // Refused and unusable codes fall through to a delayed restart, and the guard keeps it from
    // touching a controller that is gone by then.
    QPointer<zpScanQCodeViewController> self(this);
    later(this, kRestartDelay, [self] {
        if (self)
            self->reStartScan();
    });
}

void zpScanQCodeViewController::reStartScan() {
    if (!readview_)
        return;
    readview_->setIs_Anmotion(false);
    // loopDrawLine runs only while is_AnmotionFinished is true, which InitScan sets when it builds
    // the reader.
    if (readview_->is_AnmotionFinished())
        readview_->loopDrawLine();
    readview_->start();
}

void zpScanQCodeViewController::backButtonEvent() {
    if (plat::NavigationController* nav = navigationController())
        nav->popViewController(true);
}

// --- The photo road ---

void zpScanQCodeViewController::alumbBtnEvent() {
    if (!photoLibraryUsable()) {
        plat::AlertView* alert = nullptr;
        // On system major version 8 or later the alert has a second button and carries
        // kLibraryAlertTag as user data; older versions get a single-button alert.
        if (plat::Device::systemMajorVersion() >= 8) {
            alert = new plat::AlertView(QStringLiteral("提示"),
                                        QStringLiteral("未开启访问相册权限，现在去开启！"),
                                        QStringLiteral("取消"), {QStringLiteral("确定")});
            alert->setUserData(kLibraryAlertTag);
        } else {
            alert =
                new plat::AlertView(QStringLiteral("提示"),
                                    QStringLiteral("设备不支持访问相册，请在设置->隐私->照片中进行设置！"),
                                    QStringLiteral("确定"));
        }
        alert->show();
        return;
    }
    // isPush_ makes pickerClosed and the next viewWillAppear restart the reader once the picker
    // goes.
    isPush_ = true;
    // The picker covers the screen as the phone's did; the camera rests meanwhile, as on a disappearance.
    stopReader();
    auto* picker = new plat::ImagePicker;
    // The picker is limited to exactly one photo: both the minimum and maximum selection are 1,
    // and multiple selection is off.
    picker->allowsMultipleSelection = false;
    picker->minimumNumberOfSelection = 1;
    picker->maximumNumberOfSelection = 1;
    picker->showsNumberOfSelectedAssets = false;
    picker->delegate = this;
    picker->present(view());
}

void zpScanQCodeViewController::imagePickerDidFinishPicking(plat::ImagePicker* picker,
                                                            const QList<QUrl>& assetURLs) {
    if (readview_)
        readview_->setIs_Anmotion(true);
    QPointer<zpScanQCodeViewController> self(this);
    QPointer<plat::ImagePicker> guard(picker);
    // An empty selection is treated like a photo without a code: the alert shows and the picker
    // closes.
    if (assetURLs.isEmpty()) {
        photoDecoded(picker, {});
        return;
    }
    // The asset lookup and decoding both finish later, so each callback checks the controller
    // first; `guard` may be null by then, and photoDecoded and pickerClosed accept a null picker.
    plat::PhotoLibrary::shared().assetForURL(
        assetURLs.first(), [self, guard](std::optional<plat::PhotoAsset> asset) {
            if (!self)
                return;
            // A photo that cannot be found ends like a photo with no code.
            if (!asset) {
                self->photoDecoded(guard, {});
                return;
            }
            plat::decodeCodesAsync(asset->fullScreenImage, plat::CodeKind::QRCode, self,
                                   [self, guard](const QStringList& texts) {
                                       if (self)
                                           self->photoDecoded(guard, texts);
                                   });
        });
}

void zpScanQCodeViewController::photoDecoded(plat::ImagePicker* picker, const QStringList& texts) {
    // With no code found, the picker closes through pickerClosed and the reader is then set going
    // again directly, even when isPush_ was already clear.
    if (texts.isEmpty()) {
        auto* alert = new plat::AlertView(
            QStringLiteral("提示"), QStringLiteral("该图片没有包含一个二维码！"), QStringLiteral("确定"));
        alert->show();
        pickerClosed(picker);
        if (readview_) {
            readview_->setIs_Anmotion(false);
            readview_->start();
        }
        return;
    }
    // When a code is found only the first decoded text is used; isPush_ is cleared so the screen's
    // next appearance does not restart the reader behind a pushed confirmation.
    if (picker)
        picker->dismiss();
    isPush_ = false;
    playNoticeMusic();
    accordingQcode(texts.first());
}

void zpScanQCodeViewController::imagePickerDidCancel(plat::ImagePicker* picker) {
    pickerClosed(picker);
}

// isPush_ is cleared after the restart check, so a following viewWillAppear does not restart the
// reader a second time.
void zpScanQCodeViewController::pickerClosed(plat::ImagePicker* picker) {
    if (picker)
        picker->dismiss();
    if (isPush_ && readview_)
        reStartScan();
    isPush_ = false;
}
