// Tessaly tests — the QR pick-up: the payload rules, the scanner's stop and 1.5-second resume with an
// injected frame source and a hand-run clock, the torch, a missing camera, the photo road (a code, no code,
// no library), and "确认收货" with its load, confirmation outcomes and leaving.
#include "orders/SureGetGoodsViewController.h"
#include "orders/TaskDetailViewController.h"
#include "orders/zpScanQCodeViewController.h"

#include "DetailTestHelpers.h"
#include "core/model/QXUser.h"
#include "core/net/QXNetAPIClient.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/CodeScanner.h"
#include "platform/media/FrameSource.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SoundEffect.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/widgets/ImageView.h"
#include "support/ScriptedServer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPropertyAnimation>
#include <QTemporaryDir>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <gtest/gtest.h>
#include <limits>

namespace {

using testsupport::ScriptedAnswer;
using testsupport::ScriptedServer;
using testsupport::waitUntil;
using Kind = zpScanQCodeViewController::Payload::Kind;

// A camera-sized frame holding the QR code of `text`.
QImage qrFrame(const QString& text) {
    // A margin of 0 drops the writer's quiet zone; the white frame around the drawing supplies it.
    // Width and height 0 let the writer pick the smallest matrix for the text. Each module becomes
    // a 5×5 black square starting at (200, 100), so a 25-module code covers 200–325 by 100–225.
    ZXing::MultiFormatWriter writer(ZXing::BarcodeFormat::QRCode);
    writer.setEncoding(ZXing::CharacterSet::UTF8);
    writer.setMargin(0);
    const ZXing::BitMatrix m = writer.encode(text.toStdString(), 0, 0);
    QImage frame(640, 480, QImage::Format_RGB32);
    frame.fill(Qt::white);
    QPainter p(&frame);
    for (int y = 0; y < m.height(); ++y)
        for (int x = 0; x < m.width(); ++x)
            if (m.get(x, y))
                p.fillRect(200 + x * 5, 100 + y * 5, 5, 5, Qt::black);
    return frame;
}

// An Order needs a flag that is absent or a whole 0 (as a number, "0" or 0.0), plus an
// object.orderId that is a positive whole number within qint64. Any other whole flag is Refused
// and carries its message, or empty. Everything else is Unusable, with id 0 and no message. A text
// id is read from its leading digits, so "77abc" gives 77 but "abc" gives none. 2^53 as a JSON
// number is accepted, 2^63 exceeds qint64 and is not, and a fractional flag such as 0.9 makes the
// code Unusable rather than Refused.
TEST(ScanPayload, RulesOfTheCodesText) {
    struct Case {
        const char* name;
        QString text;
        Kind kind;
        qint64 orderId;
        QString message;
    };
    const Case cases[] = {
        {"order id as text", R"({"flag":0,"object":{"orderId":"1024"}})", Kind::Order, 1024, {}},
        {"order id as number", R"({"flag":0,"message":"","object":{"orderId":1024}})", Kind::Order, 1024, {}},
        {"flag absent counts as 0", R"({"object":{"orderId":77}})", Kind::Order, 77, {}},
        {"flag as text 0", R"({"flag":"0","object":{"orderId":"77abc"}})", Kind::Order, 77, {}},
        {"refused with message", R"({"flag":1,"message":"该提货码已过期"})", Kind::Refused, 0,
         "该提货码已过期"},
        {"refused, flag as text", R"({"flag":"2","message":"请到指定仓库提货"})", Kind::Refused, 0,
         "请到指定仓库提货"},
        {"refused without message", R"({"flag":1})", Kind::Refused, 0, {}},
        {"refused with empty message", R"({"flag":-3,"message":""})", Kind::Refused, 0, {}},
        {"no object: no order", R"({"flag":0})", Kind::Unusable, 0, {}},
        {"order id 0", R"({"flag":0,"object":{"orderId":0}})", Kind::Unusable, 0, {}},
        {"order id negative", R"({"flag":0,"object":{"orderId":"-5"}})", Kind::Unusable, 0, {}},
        {"order id not a number", R"({"flag":0,"object":{"orderId":"abc"}})", Kind::Unusable, 0, {}},
        {"object not an object", R"({"flag":0,"object":"1024"})", Kind::Unusable, 0, {}},
        {"JSON array", R"([{"flag":0,"object":{"orderId":1}}])", Kind::Unusable, 0, {}},
        {"JSON number", "1024", Kind::Unusable, 0, {}},
        {"web address", "https://tessaly.example/o/1024", Kind::Unusable, 0, {}},
        {"cut-off JSON", R"({"flag":0,"object":{"orderId":10)", Kind::Unusable, 0, {}},
        {"EAN-13 digits", "6901234567892", Kind::Unusable, 0, {}},
        {"empty text", "", Kind::Unusable, 0, {}},
        // Numbers at the edges: only a whole number within 64 bits names an order or allows a code.
        {"order id largest 64-bit text",
         R"({"flag":0,"object":{"orderId":"9223372036854775807"}})",
         Kind::Order,
         std::numeric_limits<qint64>::max(),
         {}},
        {"order id 2^53 as number",
         R"({"flag":0,"object":{"orderId":9007199254740992}})",
         Kind::Order,
         9007199254740992,
         {}},
        {"order id 2^63 as number",
         R"({"flag":0,"object":{"orderId":9223372036854775808}})",
         Kind::Unusable,
         0,
         {}},
        {"order id 1e30", R"({"flag":0,"object":{"orderId":1e30}})", Kind::Unusable, 0, {}},
        {"order id 1e400", R"({"flag":0,"object":{"orderId":1e400}})", Kind::Unusable, 0, {}},
        {"order id beyond 64 bits as text",
         R"({"flag":0,"object":{"orderId":"99999999999999999999"}})",
         Kind::Unusable,
         0,
         {}},
        {"order id with a fraction", R"({"flag":0,"object":{"orderId":1024.5}})", Kind::Unusable, 0, {}},
        {"order id 0.9", R"({"flag":0,"object":{"orderId":0.9}})", Kind::Unusable, 0, {}},
        {"order id in an object", R"({"flag":0,"object":{"orderId":{"value":1024}}})", Kind::Unusable, 0, {}},
        {"flag 0.9 is not 0", R"({"flag":0.9,"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag -0.5 is not 0", R"({"flag":-0.5,"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag 0.0 is 0", R"({"flag":0.0,"object":{"orderId":1024}})", Kind::Order, 1024, {}},
        {"flag 1e300", R"({"flag":1e300,"message":"x","object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag 1e400", R"({"flag":1e400,"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag 2^64", R"({"flag":18446744073709551616,"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag 2^64 as text",
         R"({"flag":"18446744073709551616","object":{"orderId":1024}})",
         Kind::Unusable,
         0,
         {}},
        {"flag text without digits", R"({"flag":"ok","object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag in an object", R"({"flag":{"value":0},"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
        {"flag in a list", R"({"flag":[0],"object":{"orderId":1024}})", Kind::Unusable, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto payload = zpScanQCodeViewController::payloadOf(c.text);
        EXPECT_EQ(payload.kind, c.kind);
        EXPECT_EQ(payload.orderId, c.orderId);
        EXPECT_EQ(payload.message, c.message);
    }
}

// colorFromHexRGB reads six hex digits as red, green and blue, so "ff8000" gives 255, 128, 0; an
// empty string gives black. The square scales with the screen width: on 320 × 480, side = 200, x =
// 60 and y = (480 − 200) / 3.5 = 80.
TEST(ReaderGeometry, ColoursAndTheRectangleOfInterest) {
    EXPECT_EQ(QRCodeReaderView::colorFromHexRGB("666666"), QColor(102, 102, 102));
    EXPECT_EQ(QRCodeReaderView::colorFromHexRGB("ff8000"), QColor(255, 128, 0));
    EXPECT_EQ(QRCodeReaderView::colorFromHexRGB(""), QColor(0, 0, 0));
    // Whatever the screen, the rectangle of interest encloses the whole picture.
    for (const QSizeF screen : {QSizeF(320, 480), QSizeF(375, 667), QSizeF(414, 736)}) {
        const double w = screen.width();
        const double side = 200 * w / 320;
        const QRectF square(60 * w / 320, (screen.height() - side) / 3.5, side, side);
        const QRectF crop = QRCodeReaderView::getScanCrop(square, QRectF(QPointF(0, 0), screen));
        // The crop is checked against the unit square and reaches far beyond it on both sides:
        // left below −19 and right above 20.
        EXPECT_TRUE(crop.contains(QRectF(0, 0, 1, 1)));
        EXPECT_LT(crop.left(), -19.0);
        EXPECT_GT(crop.right(), 20.0);
    }
}

// A scan screen pushed on a fresh stack, its camera an injected source, its delayed calls held by the test.
struct ScanFixture : ::testing::Test {
    ScriptedServer server;
    detailtest::Stack stack;
    // The source the factory built most recently; null until openScan has built one.
    QPointer<plat::ImageFrameSource> source;
    // Read when the factory builds a source, so a test replaces the frames before openScan.
    QList<QImage> frames = {qrFrame(R"({"flag":1,"message":"该提货码已过期"})")};
    // cameraStatus and torch are likewise read only when the factory builds a source.
    plat::FrameSource::Status cameraStatus = plat::FrameSource::Status::Ready;
    bool torch = false;
    struct Delayed {
        double seconds;
        std::function<void()> call;
    };
    // The scan screen's delayed calls land here instead of running. A test runs one by taking it
    // from the list, which plays the part of the passing clock.
    QList<Delayed> delayed;
    // The photo library root; QTemporaryDir removes it with the fixture.
    QTemporaryDir library;

    // The factory records each source it builds in `source`, applies the torch setting, and sets a
    // status only when the camera should not be ready. Sounds go to a silent player whose played
    // list starts empty.
    void SetUp() override {
        server.useAsApiBase();
        QXUser::resetSharedUser();
        QXUser::sharedUser().uid = "1001";
        plat::Permissions::reset();
        plat::SoundEffect::setPlayer(std::make_unique<plat::SilentSoundEffect>());
        plat::SoundEffect::clearPlayed();
        plat::PhotoLibrary::shared().setRootPath(library.path());
        plat::setFrameSourceFactory([this](QObject* parent) {
            auto* s = new plat::ImageFrameSource(frames, 0, true, parent);
            s->setTorch(torch, true);
            if (cameraStatus != plat::FrameSource::Status::Ready)
                s->setStatus(cameraStatus);
            source = s;
            return s;
        });
        zpScanQCodeViewController::setDelayedCall(
            [this](QObject*, double seconds, std::function<void()> call) {
                delayed.append({seconds, std::move(call)});
            });
    }
    // Clears each hook installed in SetUp, and the picker responder that tests install, so no
    // lambda capturing this fixture outlives it.
    void TearDown() override {
        plat::setFrameSourceFactory({});
        zpScanQCodeViewController::setDelayedCall({});
        plat::ImagePicker::setResponderForTesting({});
        plat::SoundEffect::setPlayer(nullptr);
        plat::Permissions::reset();
        QXUser::resetSharedUser();
    }

    // Returns once the reader view exists and the factory has built a source.
    zpScanQCodeViewController* openScan() {
        auto* scan = new zpScanQCodeViewController;
        stack.push(scan);
        EXPECT_TRUE(waitUntil([&] { return scan->readview() && source; }));
        return scan;
    }
    // Feeds one camera frame and waits until the scanner has decoded it.
    void feedFrame(zpScanQCodeViewController* scan) {
        // Counting decoded frames tells when the scanner has read the emitted one. emitNext fails
        // while the source is inactive, and spin(0) then runs the handlers the decode queued.
        const int before = scan->readview()->scanner()->framesDecoded();
        ASSERT_TRUE(source->emitNext());
        ASSERT_TRUE(waitUntil([&] { return scan->readview()->scanner()->framesDecoded() > before; },
                              testsupport::machineTime(5000)));
        testsupport::spin(0);
    }
    QString writePhoto(const QString& name, const QImage& image) {
        const QString path = QDir(library.path()).filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
};

// A refused code toasts its message, plays "noticeMusic" once, stops the reader and the source,
// sets is_Anmotion, and schedules a single 1.5-second resume. Running that resume restarts both
// and clears is_Anmotion. The second frame plays the sound again and schedules one new resume, so
// the list is back at one after the first was taken.
TEST_F(ScanFixture, RefusedCodeStopsTheScannerAndResumesAfterTheDelay) {
    zpScanQCodeViewController* scan = openScan();
    EXPECT_EQ(scan->title(), "扫描");
    QRCodeReaderView* reader = scan->readview();
    EXPECT_EQ(reader->geometry(), QRect(QPoint(0, 0), plat::Device::screenSize()));
    EXPECT_TRUE(reader->isRunning());
    EXPECT_TRUE(source->isActive());
    EXPECT_FALSE(reader->statusLabel()->isVisible());
    // The first appearance starts the scan line.
    EXPECT_TRUE(reader->readLineView() && reader->readLineView()->isVisible());
    EXPECT_FALSE(reader->is_Anmotion());

    feedFrame(scan);
    EXPECT_TRUE(detailtest::waitForToast("该提货码已过期"));
    EXPECT_EQ(plat::SoundEffect::played(), QStringList{"noticeMusic"});
    EXPECT_FALSE(reader->isRunning());
    EXPECT_FALSE(source->isActive());
    EXPECT_TRUE(reader->is_Anmotion());
    ASSERT_EQ(delayed.size(), 1);
    EXPECT_DOUBLE_EQ(delayed[0].seconds, 1.5);
    // Until the clock has run, frames are not read.
    EXPECT_FALSE(source->emitNext());
    EXPECT_EQ(stack.nav->topViewController(), scan);
    EXPECT_EQ(server.requestCount(), 0);

    delayed.takeFirst().call();
    EXPECT_TRUE(reader->isRunning());
    EXPECT_TRUE(source->isActive());
    EXPECT_FALSE(reader->is_Anmotion());
    // Read again: the sound plays for every recognised code.
    feedFrame(scan);
    EXPECT_EQ(plat::SoundEffect::played().size(), 2);
    EXPECT_EQ(delayed.size(), 1);
}

// A refused code's reason is read in full before the scanner may see a code again: the toast stays its
// whole second, on the camera road and on the photo road, and the resume (by the hand-run clock) leaves it
// alone even when it comes while the toast is still up.
TEST_F(ScanFixture, ARefusedCodesMessageStaysItsSecondAndTheResumeLeavesItAlone) {
    // The loop runs the camera road and then the photo road, each on a fresh scan screen with its
    // toasts and delayed calls cleared.
    const QString message = "该提货码已过期，请联系仓库重新打印";
    const QString payload = QStringLiteral(R"({"flag":1,"message":"%1"})").arg(message);
    for (const bool photo : {false, true}) {
        SCOPED_TRACE(photo ? "photo" : "camera");
        detailtest::clearToasts();
        delayed.clear();
        frames = {qrFrame(payload)};
        const QString picture = writePhoto("refused.png", qrFrame(payload));
        plat::ImagePicker::setResponderForTesting([&](const plat::ImagePicker&) {
            return std::optional<QList<QUrl>>({QUrl::fromLocalFile(picture)});
        });
        zpScanQCodeViewController* scan = openScan();
        QElapsedTimer sinceCode;
        sinceCode.start(); // the toast cannot be older than this
        if (photo)
            detailtest::tap(scan->readview()->photoButton());
        else
            feedFrame(scan);
        ASSERT_TRUE(detailtest::waitForToast(message, testsupport::machineTime(5000)));
        QElapsedTimer sinceToast;
        sinceToast.start(); // the toast is at least this old
        ASSERT_EQ(delayed.size(), 1);
        EXPECT_DOUBLE_EQ(delayed[0].seconds, 1.5);
        EXPECT_FALSE(scan->readview()->isRunning());

        // The hand-run clock brings the resume while the toast is up; the message stays.
        delayed.takeFirst().call();
        EXPECT_TRUE(scan->readview()->isRunning());
        // Lets anything the resume queued run before the toasts are read.
        testsupport::spin(0);
        EXPECT_EQ(detailtest::toastTexts(), QStringList{message}) << "the resume took the message away";
        EXPECT_TRUE(
            waitUntil([&] { return detailtest::toastTexts().isEmpty(); }, testsupport::machineTime(3000)));
        // Seen gone no sooner than its second (a coarse timer may end it 5 % early) after the code, and
        // well before a toast that outstayed its second by seconds would be, counted from its appearance.
        EXPECT_GE(sinceCode.elapsed(), 950) << "it stays its whole second";
        EXPECT_LT(sinceToast.elapsed(), 3000) << "it goes after its second, not seconds later";
        // Popping leaves the next round to push a new scan screen with a new source.
        stack.nav->popViewController(false);
        testsupport::spin(10);
    }
}

// Setting is_Anmotion lets the line finish its pass. It then rests 2 high, with its top 5 rows
// above the square's lower edge: for a square at y 100 and height 200, bottom() is 299 and the
// line sits at y 295. reStartScan clears the finished flag, and the line starts again in the upper
// half.
TEST_F(ScanFixture, AStoppedScanLineFinishesItsPassAtTheBottom) {
    zpScanQCodeViewController* scan = openScan();
    QRCodeReaderView* reader = scan->readview();
    const QRect square = reader->scanRect();
    ASSERT_TRUE(reader->readLineView());
    EXPECT_FALSE(reader->is_AnmotionFinished());
    EXPECT_EQ(reader->readLineView()->width(), square.width());
    reader->setIs_Anmotion(true);
    ASSERT_TRUE(waitUntil([&] { return reader->is_AnmotionFinished(); }, testsupport::machineTime(10000)));
    EXPECT_EQ(reader->readLineView()->geometry(),
              QRect(square.x(), square.bottom() + 1 - 5, square.width(), 2));
    // A resume starts a new pass from the top.
    scan->reStartScan();
    EXPECT_FALSE(reader->is_AnmotionFinished());
    EXPECT_LT(reader->readLineView()->y(), square.y() + square.height() / 2);
}

TEST_F(ScanFixture, OfSeveralCodesInAFrameTheFirstIsReported) {
    // Two 640 × 480 code frames are drawn into one 1280 × 720 frame, one at the origin and one at
    // (640, 240), and decodeCodes must find both. The expected toast is whichever code decodeCodes
    // lists first, with a single toast, a single sound and a single resume.
    QImage frame(1280, 720, QImage::Format_RGB32);
    frame.fill(Qt::white);
    {
        QPainter p(&frame);
        p.drawImage(QPoint(0, 0), qrFrame(R"({"flag":1,"message":"甲"})"));
        p.drawImage(QPoint(640, 240), qrFrame(R"({"flag":1,"message":"乙"})"));
    }
    const QStringList inFrame = plat::decodeCodes(frame);
    ASSERT_EQ(inFrame.size(), 2);
    frames = {frame};
    zpScanQCodeViewController* scan = openScan();
    feedFrame(scan);
    const QString first = zpScanQCodeViewController::payloadOf(inFrame.first()).message;
    EXPECT_TRUE(detailtest::waitForToast(first));
    EXPECT_EQ(detailtest::toastTexts(), QStringList{first});
    EXPECT_EQ(plat::SoundEffect::played().size(), 1);
    EXPECT_EQ(delayed.size(), 1);
}

TEST_F(ScanFixture, UnusableCodesSendNothingAndResume) {
    // Three texts are tried: a web address, a flag with no object, and a JSON array. Each one
    // toasts "二维码不可用" and schedules a resume that restarts the reader. The scan screen stays on
    // top, and the server sees no request in any round.
    for (const QString& text : {QStringLiteral("https://tessaly.example/o/1"),
                                QStringLiteral(R"({"flag":0})"), QStringLiteral("[1,2]")}) {
        SCOPED_TRACE(text.toStdString());
        frames = {qrFrame(text)};
        detailtest::clearToasts();
        delayed.clear();
        zpScanQCodeViewController* scan = openScan();
        feedFrame(scan);
        EXPECT_TRUE(detailtest::waitForToast("二维码不可用"));
        ASSERT_EQ(delayed.size(), 1);
        delayed.takeFirst().call();
        EXPECT_TRUE(scan->readview()->isRunning());
        EXPECT_EQ(stack.nav->topViewController(), scan);
        stack.nav->popViewController(false);
    }
    EXPECT_EQ(server.requestCount(), 0);
}

TEST_F(ScanFixture, UsableCodeOpensTheConfirmationAndLeavesTheScannerStopped) {
    // A usable code pushes the confirmation with the parsed order id 1024 and hides the bottom
    // bar. No resume is scheduled, so the reader stays stopped, and the confirmation asks for the
    // goods of orderId 1024.
    frames = {qrFrame(R"({"flag":0,"message":"","object":{"orderId":"1024"}})")};
    server.answerJson("center/getRaiseGoodsInfoByOrderId", {{"code", 0}, {"flag", 0}});
    zpScanQCodeViewController* scan = openScan();
    feedFrame(scan);
    SureGetGoodsViewController* goods = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (goods = qobject_cast<SureGetGoodsViewController*>(stack.nav->topViewController())) != nullptr;
    }));
    EXPECT_EQ(goods->orderId(), 1024);
    EXPECT_TRUE(goods->hidesBottomBarWhenPushed());
    EXPECT_FALSE(scan->readview()->isRunning());
    EXPECT_TRUE(delayed.isEmpty());
    ASSERT_TRUE(
        server.waitForRequests(1, testsupport::machineTime(5000), "center/getRaiseGoodsInfoByOrderId"));
    EXPECT_EQ(server.lastRequest("center/getRaiseGoodsInfoByOrderId").queryValue("orderId"), "1024");
    // Back on the scan screen (its own back button), scanning does not resume by itself: only the first
    // appearance and the picker's return do.
    stack.nav->popViewController(false);
    testsupport::spin(10);
    EXPECT_FALSE(scan->readview()->isRunning());
}

TEST_F(ScanFixture, DisappearingStopsTheScanner) {
    // Pushing another screen over the scan screen stops the reader and sets is_Anmotion. Popping
    // to root may delete the reader, hence the QPointer and the null check.
    zpScanQCodeViewController* scan = openScan();
    QPointer<QRCodeReaderView> reader = scan->readview();
    stack.push(new plat::ViewController);
    EXPECT_FALSE(reader->isRunning());
    EXPECT_TRUE(reader->is_Anmotion());
    stack.nav->popToRootViewController(false);
    testsupport::spin(10);
    EXPECT_TRUE(!reader || !reader->isRunning());
}

// setTorch after openScan replaces the factory's setting. The button shows selected, and the
// source's torch is on, only when a torch is present and switches. In every case a second tap
// turns both off.
TEST_F(ScanFixture, TorchShowsOnOnlyWhenItSwitchedOn) {
    struct Case {
        const char* name;
        bool present;
        bool switches;
        bool shownOn;
    };
    const Case cases[] = {
        {"no torch", false, false, false},
        {"torch that does not switch", true, false, false},
        {"working torch", true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zpScanQCodeViewController* scan = openScan();
        source->setTorch(c.present, c.switches);
        plat::Button* button = scan->readview()->torchButton();
        detailtest::tap(button);
        EXPECT_EQ(button->isSelected(), c.shownOn);
        EXPECT_EQ(source->isTorchOn(), c.shownOn);
        detailtest::tap(button);
        EXPECT_FALSE(button->isSelected());
        EXPECT_FALSE(source->isTorchOn());
        stack.nav->popViewController(false);
    }
}

// The factory reads cameraStatus, so it is set before openScan. For each failing status the status
// label is visible and its text begins with that status's message. A photo holding a refused code
// still reaches the toast.
TEST_F(ScanFixture, WithoutACameraTheScreenSaysSoAndThePhotoRoadStaysOpen) {
    struct Case {
        const char* name;
        plat::FrameSource::Status status;
        const char* says;
    };
    const Case cases[] = {
        {"no camera", plat::FrameSource::Status::NoCamera, "没有可用的摄像头"},
        {"no permission", plat::FrameSource::Status::NotAuthorized, "未开启相机权限"},
        {"camera failed", plat::FrameSource::Status::Failed, "摄像头无法使用"},
    };
    const QString photo = writePhoto("code.png", qrFrame(R"({"flag":1,"message":"照片里的码"})"));
    plat::ImagePicker::setResponderForTesting(
        [&](const plat::ImagePicker&) { return QList<QUrl>{QUrl::fromLocalFile(photo)}; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cameraStatus = c.status;
        detailtest::clearToasts();
        zpScanQCodeViewController* scan = openScan();
        plat::Label* status = scan->readview()->statusLabel();
        EXPECT_TRUE(status->isVisible());
        EXPECT_TRUE(status->text().startsWith(QString::fromUtf8(c.says))) << status->text().toStdString();
        detailtest::tap(scan->readview()->photoButton());
        EXPECT_TRUE(detailtest::waitForToast("照片里的码", testsupport::machineTime(5000)));
        stack.nav->popViewController(false);
    }
}

// A second image without a code sits beside the chosen one in the library, but the responder
// returns only pickup.png. The picker is presented once, for at most one image. The decoded order
// 2077 opens the confirmation and plays the notice sound.
TEST_F(ScanFixture, PhotoWithACodeOpensTheConfirmation) {
    server.answerJson("center/getRaiseGoodsInfoByOrderId", {{"code", 0}, {"flag", 0}});
    const QString photo = writePhoto("pickup.png", qrFrame(R"({"flag":0,"object":{"orderId":2077}})"));
    writePhoto("other.png", QImage(50, 50, QImage::Format_RGB32));
    QList<plat::ImagePicker::Presentation> presented;
    plat::ImagePicker::clearPresentations();
    plat::ImagePicker::setResponderForTesting(
        [&](const plat::ImagePicker&) { return QList<QUrl>{QUrl::fromLocalFile(photo)}; });
    zpScanQCodeViewController* scan = openScan();
    detailtest::tap(scan->readview()->photoButton());
    // The camera rests while the picker is open.
    EXPECT_FALSE(scan->readview()->isRunning());
    ASSERT_EQ(plat::ImagePicker::presentations().size(), 1);
    EXPECT_EQ(plat::ImagePicker::presentations()[0].maximum, 1);
    SureGetGoodsViewController* goods = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            return (goods = qobject_cast<SureGetGoodsViewController*>(stack.nav->topViewController())) !=
                   nullptr;
        },
        testsupport::machineTime(5000)));
    EXPECT_EQ(goods->orderId(), 2077);
    EXPECT_EQ(plat::SoundEffect::played(), QStringList{"noticeMusic"});
}

// A photo without a code opens an alert titled "提示" whose cancel button reads "确定". The reader is
// already running again, with is_Anmotion clear and no sound played. A picker returning
// std::nullopt, the cancelled case, first stops the reader and then resumes it.
TEST_F(ScanFixture, PhotoWithoutACodeSaysSoAndScanningResumes) {
    QImage plain(400, 300, QImage::Format_RGB32);
    plain.fill(QColor(120, 160, 200));
    const QString photo = writePhoto("sofa.png", plain);
    plat::ImagePicker::setResponderForTesting(
        [&](const plat::ImagePicker&) { return QList<QUrl>{QUrl::fromLocalFile(photo)}; });
    zpScanQCodeViewController* scan = openScan();
    detailtest::tap(scan->readview()->photoButton());
    plat::AlertView* alert = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            const auto open = plat::AlertView::openAlerts();
            alert = open.isEmpty() ? nullptr : open.last();
            return alert != nullptr;
        },
        testsupport::machineTime(5000)));
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "该图片没有包含一个二维码！");
    EXPECT_EQ(alert->buttonTitle(alert->cancelButtonIndex()), "确定");
    EXPECT_TRUE(scan->readview()->isRunning());
    EXPECT_FALSE(scan->readview()->is_Anmotion());
    EXPECT_TRUE(plat::SoundEffect::played().isEmpty());
    alert->pressButton(0);

    // A cancelled picker resumes scanning too.
    plat::ImagePicker::setResponderForTesting([](const plat::ImagePicker&) { return std::nullopt; });
    detailtest::tap(scan->readview()->photoButton());
    EXPECT_FALSE(scan->readview()->isRunning());
    ASSERT_TRUE(waitUntil([&] { return scan->readview()->isRunning(); }));
}

// With library permission denied, the photo button shows a two-button alert tagged
// kLibraryAlertTag and presents no picker. Pressing button 1 closes the alert and leaves the
// reader running.
TEST_F(ScanFixture, UnusableLibraryShowsTheAlertOfTheSystemVersion) {
    plat::Permissions::setPhotoLibraryStatus(plat::AuthorizationStatus::Denied);
    plat::ImagePicker::clearPresentations();
    zpScanQCodeViewController* scan = openScan();
    detailtest::tap(scan->readview()->photoButton());
    const auto open = plat::AlertView::openAlerts();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open[0]->message(), "未开启访问相册权限，现在去开启！");
    EXPECT_EQ(open[0]->numberOfButtons(), 2);
    EXPECT_EQ(open[0]->userData().toInt(), zpScanQCodeViewController::kLibraryAlertTag);
    EXPECT_TRUE(plat::ImagePicker::presentations().isEmpty());
    open[0]->pressButton(1);
    testsupport::spin(10);
    EXPECT_TRUE(plat::AlertView::openAlerts().isEmpty());
    EXPECT_TRUE(scan->readview()->isRunning());
}

TEST_F(ScanFixture, TheScanLineRunsOneLoopHoweverTheScannerStopsAndStartsWithinAPass) {
    plat::ImagePicker::setResponderForTesting([](const plat::ImagePicker&) { return std::nullopt; });
    zpScanQCodeViewController* scan = openScan();
    QRCodeReaderView* reader = scan->readview();
    // Lists the running property animations whose target is the scan line.
    const auto runningPasses = [&] {
        QList<QPropertyAnimation*> running;
        for (QPropertyAnimation* a : reader->findChildren<QPropertyAnimation*>())
            if (a->targetObject() == reader->readLineView() && a->state() == QAbstractAnimation::Running)
                running << a;
        return running;
    };
    ASSERT_TRUE(waitUntil([&] { return runningPasses().size() == 1; }));
    // Past the first pass, the line is on its second one; the photo picker is opened and cancelled at
    // once, a few times in a row, each within the pass: the pass under way goes on, no loop starts anew.
    testsupport::spin(int(QRCodeReaderView::kScanLineSeconds * 1000) + 200);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QList<QPropertyAnimation*> before = runningPasses();
        ASSERT_EQ(before.size(), 1);
        const int y = reader->readLineView()->y();
        detailtest::tap(reader->photoButton());
        ASSERT_TRUE(waitUntil([&] { return reader->isRunning(); }));
        EXPECT_EQ(runningPasses(), before);
        EXPECT_GE(reader->readLineView()->y(), y) << "the line did not jump back to the top";
        testsupport::spin(50);
    }
    // After another full pass exactly one animation is still running and is_Anmotion is clear.
    testsupport::spin(int(QRCodeReaderView::kScanLineSeconds * 1000) + 200);
    EXPECT_EQ(runningPasses().size(), 1);
    EXPECT_FALSE(reader->is_Anmotion());
}

// --- "确认收货" ---

struct GoodsFixture : ::testing::Test {
    ScriptedServer server;
    detailtest::Stack stack;

    void SetUp() override {
        server.useAsApiBase();
        QXUser::resetSharedUser();
        // This uid is what the confirmation sends as workerId.
        QXUser::sharedUser().uid = "1001";
    }
    void TearDown() override { QXUser::resetSharedUser(); }

    // The object's fields fill the labels: totalAmount 2 shows as "2" and volume 2.5 as "2.5".
    static QJsonObject goodsAnswer() {
        return {{"code", 0},
                {"flag", 0},
                {"object", QJsonObject{{"title", "三人沙发配送安装"},
                                       {"orderNo", "TS20261213001"},
                                       {"address", "南京市江宁区仓储路8号"},
                                       {"orderImg", "http://127.0.0.1:1/sofa.jpg"},
                                       {"totalAmount", 2},
                                       {"volume", 2.5},
                                       {"orderId", 2077}}}};
    }
    // The scan screen under a confirmation of order 2077, as a scanned code leaves them.
    SureGetGoodsViewController* openGoods() {
        // Leaves three controllers on the stack: the root, this plain screen and the confirmation.
        stack.push(new plat::ViewController); // stands for the scan screen
        auto* goods = new SureGetGoodsViewController;
        goods->setOrderId(2077);
        stack.push(goods);
        return goods;
    }
};

// Confirming sends raiseGoodsDone with orderId 2077 and workerId 1001. It then opens the task
// detail for "2077" with state 1, marked as reached from a QR code. Once the detail's order has
// loaded, its back action pops to the root and leaves only that controller.
TEST_F(GoodsFixture, ShowsTheGoodsAndConfirmsThePickUp) {
    server.answerJson("center/getRaiseGoodsInfoByOrderId", goodsAnswer());
    server.answerJson("center/raiseGoodsDone", {{"code", 0}, {"flag", 0}, {"message", "提货成功"}});
    server.answerJson("center/orderDetails", detailtest::detailAnswer("2077", 1, 0));
    SureGetGoodsViewController* goods = openGoods();
    EXPECT_EQ(goods->title(), "确认收货");
    ASSERT_TRUE(waitUntil([&] { return !goods->orderNumberLabel()->text().isEmpty(); }));
    EXPECT_EQ(goods->orderNumberLabel()->text(), "TS20261213001");
    EXPECT_EQ(goods->goodsNameLabel()->text(), "三人沙发配送安装");
    EXPECT_EQ(goods->goodsCountLabel()->text(), "2");
    EXPECT_EQ(goods->goodsSizeLabel()->text(), "2.5");
    EXPECT_EQ(goods->getGoodsAddressLabel()->text(), "南京市江宁区仓储路8号");
    EXPECT_EQ(goods->headImageView()->imageURL(), QUrl("http://127.0.0.1:1/sofa.jpg"));
    EXPECT_EQ(server.lastRequest("center/getRaiseGoodsInfoByOrderId").queryValue("orderId"), "2077");

    detailtest::tap(goods->getGoodsFinishBtn());
    TaskDetailViewController* detail = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        return (detail = qobject_cast<TaskDetailViewController*>(stack.nav->topViewController())) != nullptr;
    }));
    const auto done = server.lastRequest("center/raiseGoodsDone");
    EXPECT_EQ(done.queryValue("orderId"), "2077");
    EXPECT_EQ(done.queryValue("workerId"), "1001");
    EXPECT_EQ(detail->orderId(), "2077");
    EXPECT_EQ(detail->oState(), 1u);
    EXPECT_TRUE(detail->isComeFromQRcode());
    // The detail's back button returns to the first screen of the tab.
    ASSERT_TRUE(waitUntil([&] { return detail->order().has_value(); }));
    detail->backAction();
    EXPECT_EQ(stack.nav->topViewController(), stack.root);
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

// A whole non-zero flag, as a number or as text, toasts the server's message. A dropped reply, an
// HTTP 500, or a flag that is not a whole number within 64 bits toasts "提交失败". In every case one
// request is sent, the confirmation stays on top, and isFinishing is back to false.
TEST_F(GoodsFixture, ConfirmationOutcomes) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        const char* toast;
    };
    const Case cases[] = {
        {"refused", ScriptedAnswer::json({{"code", 0}, {"flag", 1}, {"message", "订单已提货"}}),
         "订单已提货"},
        {"refused, flag as text",
         ScriptedAnswer::json({{"code", 0}, {"flag", "5"}, {"message", "师傅账号已关闭"}}), "师傅账号已关闭"},
        {"no answer", ScriptedAnswer::dropped(), "提交失败"},
        {"server error", ScriptedAnswer::text("oops", "text/plain", 500), "提交失败"},
        // A flag that cannot be read is neither a pick-up nor a refusal.
        {"flag 0.9", ScriptedAnswer::json({{"code", 0}, {"flag", 0.9}, {"message", "提货成功"}}), "提交失败"},
        {"flag 1e300", ScriptedAnswer::json({{"code", 0}, {"flag", 1e300}, {"message", "x"}}), "提交失败"},
        {"flag beyond 64 bits as text",
         ScriptedAnswer::json({{"code", 0}, {"flag", "99999999999999999999"}, {"message", "x"}}), "提交失败"},
        {"flag in an object",
         ScriptedAnswer::json(
             {{"code", 0}, {"flag", QJsonObject{{"value", 0}}}, {"message", QJsonArray{"提货成功"}}}),
         "提交失败"},
    };
    server.answerJson("center/getRaiseGoodsInfoByOrderId", goodsAnswer());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        detailtest::clearToasts();
        server.answer("center/raiseGoodsDone", c.answer);
        SureGetGoodsViewController* goods = openGoods();
        // Clearing after openGoods leaves only this round's confirmation in the record.
        server.clearRequests();
        detailtest::tap(goods->getGoodsFinishBtn());
        EXPECT_TRUE(detailtest::waitForToast(QString::fromUtf8(c.toast), testsupport::machineTime(8000)));
        EXPECT_EQ(server.requests("center/raiseGoodsDone").size(), 1);
        EXPECT_EQ(stack.nav->topViewController(), goods);
        EXPECT_FALSE(goods->isFinishing());
        stack.nav->popToRootViewController(false);
    }
}

// The failed load toasts "提交失败" and leaves the labels empty, but the button still sends. A reply
// with code 0 and no flag counts as done and opens the detail.
TEST_F(GoodsFixture, FailedLoadSaysSoAndTheWorkerCanStillConfirm) {
    server.answer("center/getRaiseGoodsInfoByOrderId", ScriptedAnswer::text("oops", "text/plain", 500));
    server.answerJson("center/raiseGoodsDone", {{"code", 0}});
    server.answerJson("center/orderDetails", detailtest::detailAnswer("2077", 1, 0));
    SureGetGoodsViewController* goods = openGoods();
    EXPECT_TRUE(detailtest::waitForToast("提交失败", testsupport::machineTime(10000)));
    EXPECT_TRUE(goods->orderNumberLabel()->text().isEmpty());
    detailtest::tap(goods->getGoodsFinishBtn());
    ASSERT_TRUE(
        waitUntil([&] { return qobject_cast<TaskDetailViewController*>(stack.nav->topViewController()); }));
}

TEST_F(GoodsFixture, ConfirmationIsSentOnceAndALateAnswerDoesNothing) {
    // The confirmation reply is held for 400 ms.
    server.answerJson("center/getRaiseGoodsInfoByOrderId", goodsAnswer());
    server.handle("center/raiseGoodsDone", [](const testsupport::RecordedRequest&) {
        auto a = ScriptedAnswer::json({{"code", 0}, {"flag", 0}});
        a.delayMs = 400;
        return a;
    });
    SureGetGoodsViewController* goods = openGoods();
    ASSERT_TRUE(waitUntil([&] { return !goods->orderNumberLabel()->text().isEmpty(); }));
    bool answered = false;
    // The watch object is the connection's context, so the handler is disconnected when watch is
    // destroyed at the end of the test.
    QObject watch;
    QObject::connect(QXNetAPIClient::sharedJsonClient().networkAccessManager(),
                     &QNetworkAccessManager::finished, &watch, [&](QNetworkReply* reply) {
                         if (reply->url().path().endsWith("/center/raiseGoodsDone"))
                             answered = true;
                     });
    // Two direct calls produce one request and set isFinishing. Leaving before the reply returns
    // to the root, and the root is still on top after the reply arrives and its queued work runs.
    goods->getGoodsFinishActionClick();
    goods->getGoodsFinishActionClick();
    EXPECT_TRUE(goods->isFinishing());
    // The worker leaves before the answer: it opens nothing.
    goods->backAction();
    EXPECT_EQ(stack.nav->topViewController(), stack.root);
    ASSERT_TRUE(server.waitForRequests(1, testsupport::machineTime(5000), "center/raiseGoodsDone"));
    ASSERT_TRUE(waitUntil([&] { return answered; }, testsupport::machineTime(5000)));
    testsupport::spin(50); // whatever the answer queued runs
    EXPECT_EQ(server.requests("center/raiseGoodsDone").size(), 1);
    EXPECT_EQ(stack.nav->topViewController(), stack.root);
}

TEST_F(GoodsFixture, BackReturnsToTheFirstScreenOfTheTab) {
    server.answerJson("center/getRaiseGoodsInfoByOrderId", goodsAnswer());
    SureGetGoodsViewController* goods = openGoods();
    // openGoods leaves three controllers; back leaves only the root.
    EXPECT_EQ(stack.nav->viewControllers().size(), 3);
    goods->backAction();
    EXPECT_EQ(stack.nav->viewControllers().size(), 1);
}

} // namespace

// Three address lengths, including none, are each shown on a freshly opened confirmation.
TEST_F(GoodsFixture, EachValueStandsOnItsCaptionsLine) {
    struct Case {
        const char* name;
        QString address;
    };
    const std::vector<Case> cases = {
        {"one-line address", "南京市江宁区仓储路8号"},
        {"address of several lines",
         "江苏省南京市江宁区秣陵街道仓储路8号物流园三号库二楼东侧二十四号货位旁边的家具区"},
        {"no address", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject answer = goodsAnswer();
        QJsonObject object = answer.value("object").toObject();
        object.insert("address", c.address);
        answer.insert("object", object);
        server.answerJson("center/getRaiseGoodsInfoByOrderId", answer);
        SureGetGoodsViewController* goods = openGoods();
        ASSERT_TRUE(waitUntil([&] { return !goods->orderNumberLabel()->text().isEmpty(); }));
        QWidget* root = goods->view();
        // Where the label draws its first line (text is centred in the label's height).
        auto firstLineTop = [&](plat::Label* l) {
            const int text = l->sizeThatFits(QSize(l->width(), 0)).height();
            return l->mapTo(root, QPoint(0, 0)).y() + (l->height() - text) / 2.0;
        };
        const QList<plat::Label*> captions = goods->captionLabels();
        const QList<plat::Label*> values = {goods->orderNumberLabel(), goods->goodsNameLabel(),
                                            goods->goodsCountLabel(), goods->goodsSizeLabel(),
                                            goods->getGoodsAddressLabel()};
        ASSERT_EQ(captions.size(), values.size());
        // Holds the lowest edge so far among the earlier rows' values and captions. Each value
        // must start below it, and the finish button below the last row. An empty value skips the
        // line check but must still fit its text and not overlap.
        int bottom = 0;
        for (int i = 0; i < values.size(); ++i) {
            SCOPED_TRACE(captions[i]->text().toStdString());
            if (!values[i]->text().isEmpty()) {
                EXPECT_NEAR(firstLineTop(values[i]), firstLineTop(captions[i]), 1.0);
            }
            EXPECT_GE(values[i]->height(), values[i]->sizeThatFits(QSize(values[i]->width(), 0)).height())
                << "every line of the value is shown";
            EXPECT_GE(values[i]->geometry().top(), bottom) << "rows do not overlap";
            bottom = std::max(values[i]->geometry().bottom(), captions[i]->geometry().bottom());
        }
        EXPECT_GT(goods->getGoodsFinishBtn()->geometry().top(), bottom);
        stack.nav->popToRootViewController(false);
    }
}
