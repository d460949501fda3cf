// Tessaly tests — the web engine, the camera, the code reader, the cipher, the secret store and the drawing
// renderer are loaded on first use: a start that reaches the filled home page maps none of them (read from
// the process's own mapped files; the secrets plugin comes only with a secret store to ask, and this start
// asks none); opening a web page maps the web engine, opening the camera the media libraries, reading a code
// the codes plugin, ciphering a password the crypto plugin (the libraries behind the last two, ZXing and
// libcrypto, are linked by test programs themselves, so only the plugins are looked for). Without the plugins
// the page and the camera fail plainly.
#include "app/FirstLaunchViewController.h"
#include "app/FrameProbes.h"
#include "app/QXWebViewController.h"
#include "core/net/ThreeDES.h"
#include "frame/AppDelegate.h"
#include "frame/TabBarViewController.h"
#include "orders/GrabAtOnceCell.h"
#include "orders/HomeViewController.h"
#include "platform/foundation/PluginLoader.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/Camera.h"
#include "platform/media/CodeScanner.h"
#include "platform/ui/NavigationController.h"
#include "platform/widgets/TableView.h"
#include "platform/widgets/WebView.h"
#include "support/SandboxProcess.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The files mapped into this process whose names contain `part`.
QStringList mapped(const QString& part) {
    QFile maps("/proc/self/maps");
    if (!maps.open(QIODevice::ReadOnly))
        return {"(cannot read /proc/self/maps)"};
    QStringList out;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        const QString file = slash < 0 ? QString() : QString::fromUtf8(line.mid(slash));
        if (file.contains(part) && !out.contains(file))
            out << file;
    }
    return out;
}

HomeViewController* homeOf(const AppDelegate& delegate) {
    auto* first = qobject_cast<FirstLaunchViewController*>(delegate.window()->rootViewController());
    plat::TabBarController* tabs = first ? first->tabbarVc() : nullptr;
    return tabs ? frameprobes::presentedRoot<HomeViewController>(tabs->viewControllers().value(0)) : nullptr;
}

class RecordingCameraDelegate : public plat::CameraDelegate {
public:
    void cameraDidFinishPicking(plat::Camera*, const QImage&) override { ++finished; }
    void cameraDidCancel(plat::Camera*) override { ++cancelled; }
    int finished = 0;
    int cancelled = 0;
};

// A returning worker's start (guide seen, credentials stored) up to the filled home page: it logs in
// silently and loads the page. Null (with a failure recorded) when the page does not fill.
std::unique_ptr<AppDelegate> startAsReturningWorker(HomeViewController** homePage) {
    plat::UserDefaults::standard().setValue("kFirstUse", true);
    plat::UserDefaults::standard().setValue("username", QString("demo"));
    // "123456" under the default key, written out: computing it here would load the cipher's plugin.
    plat::UserDefaults::standard().setValue("userpwd", QString("97THb8ZuPuI="));
    auto delegate = std::make_unique<AppDelegate>();
    delegate->didFinishLaunchingWithOptions();
    HomeViewController* home = nullptr;
    const bool filled = testsupport::waitUntil(
        [&] {
            home = homeOf(*delegate);
            return home && home->hMessage() &&
                   dynamic_cast<GrabAtOnceCell*>(
                       home->tbView()->cellForRowAtIndexPath(plat::IndexPath::forRow(2, 0)));
        },
        testsupport::machineTime(10000));
    EXPECT_TRUE(filled) << "the home page did not fill";
    if (homePage)
        *homePage = home;
    return filled ? std::move(delegate) : nullptr;
}

// Runs in a process of its own (the death-test child), so nothing an earlier test opened is mapped.
void startThenOpenWebPageAndCamera() {
    frameprobes::freshRun();
    testsupport::SandboxProcess sandbox;
    ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
    HomeViewController* home = nullptr;
    auto delegate = startAsReturningWorker(&home);
    ASSERT_TRUE(delegate);
    // The banner pictures are JPEG: their decoding loads the JPEG reader and no other image plugin.
    EXPECT_TRUE(testsupport::waitUntil([] { return !mapped("imageformats/libqjpeg").isEmpty(); },
                                       testsupport::machineTime(5000)));
    testsupport::spin(200);
    for (const char* part : {"imageformats/libqgif", "imageformats/libqico", "imageformats/libqsvg"})
        EXPECT_EQ(mapped(part), QStringList())
            << part << " is mapped by a start that decoded JPEG pictures only";
    for (const char* part : {"libQt6WebEngine", "libQt6Multimedia", "libtessaly-web", "libtessaly-media",
                             "libtessaly-crypto", "libtessaly-codes", "libtessaly-secrets", "libqt6keychain"})
        EXPECT_EQ(mapped(part), QStringList())
            << part
            << " is mapped by a start that opened no page or camera, scanned nothing, typed no password and "
               "had no secret store to ask";

    // A web page: the web engine comes with it, and the page loads.
    QTemporaryDir dir;
    QFile page(dir.filePath("page.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>关于</p></body></html>");
    page.close();
    auto* browser = new QXWebViewController;
    browser->setWebUrl(QUrl::fromLocalFile(page.fileName()).toString());
    home->navigationController()->pushViewController(browser, false);
    ASSERT_NE(browser->webView(), nullptr);
    QSignalSpy loaded(browser->webView(), &plat::WebView::didFinishLoad);
    EXPECT_TRUE(testsupport::waitUntil([&] { return loaded.count() > 0; }, testsupport::machineTime(8000)));
    EXPECT_FALSE(mapped("libtessaly-web").isEmpty());
    EXPECT_FALSE(mapped("libQt6WebEngineCore").isEmpty());
    EXPECT_EQ(mapped("libQt6Multimedia"), QStringList()) << "a web page needs no media libraries";

    // The camera: asking whether the device has one (as the photo screen does) brings the media libraries.
    plat::Camera::isAvailable();
    EXPECT_FALSE(mapped("libtessaly-media").isEmpty());
    EXPECT_FALSE(mapped("libQt6Multimedia").isEmpty());
    browser->backAction();

    // A password typed in: the cipher comes with it, with the same text as ever.
    EXPECT_EQ(ThreeDES::encrypt3DES("123456"), QString("97THb8ZuPuI="));
    EXPECT_FALSE(mapped("libtessaly-crypto").isEmpty());

    // A picture read for codes: the reader comes with it.
    QImage blank(64, 64, QImage::Format_Grayscale8);
    blank.fill(255);
    EXPECT_EQ(plat::decodeCodes(blank), QStringList());
    EXPECT_FALSE(mapped("libtessaly-codes").isEmpty());
    delegate.reset();
    frameprobes::freshRun();
}

TEST(FirstUseLoadingDeathTest, StartMapsNeitherEngineUntilAPageOrTheCameraOpens) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startThenOpenWebPageAndCamera();
            std::fflush(stderr);
            std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The drawings a start shows are kept on disk as rendered; a later start reads them and never maps the
// drawings plugin or Qt Svg. Two starts in processes of their own, sharing one cache folder.
TEST(FirstUseLoadingDeathTest, AStartWhoseDrawingsAreKeptMapsNoDrawingLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Each child runs this body afresh: the folder is made once, here, and handed on by name.
    static const char kShared[] = "TESSALY_TEST_SHARED_CACHE";
    std::unique_ptr<QTemporaryDir> made;
    if (!qEnvironmentVariableIsSet(kShared)) {
        made = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(made->isValid());
        qputenv(kShared, made->path().toLocal8Bit());
    }
    const QByteArray cache = qgetenv(kShared);
    const auto start = [&](bool drawingsKept) {
        qputenv("XDG_CACHE_HOME", cache);
        frameprobes::freshRun();
        testsupport::SandboxProcess sandbox;
        ASSERT_TRUE(sandbox.isRunning()) << sandbox.log().constData();
        auto delegate = startAsReturningWorker(nullptr);
        ASSERT_TRUE(delegate);
        testsupport::spin(200);
        for (const char* part : {"libtessaly-drawings", "libQt6Svg"}) {
            if (drawingsKept)
                EXPECT_EQ(mapped(part), QStringList())
                    << part << " is mapped by a start whose drawings are kept";
            else
                EXPECT_FALSE(mapped(part).isEmpty()) << part << " is not mapped by a start that renders";
        }
        delegate.reset();
    };
    for (const bool kept : {false, true})
        EXPECT_EXIT(
            {
                start(kept);
                std::fflush(stderr);
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);
            },
            ::testing::ExitedWithCode(0), "")
            << (kept ? "second start" : "first start");
    if (made)
        qunsetenv(kShared);
}

TEST(FirstUseLoading, WithoutThePluginsThePageFailsAndTheCameraIsUnavailable) {
    frameprobes::freshRun();
    const QStringList searched = plat::PluginLoader::searchPaths();
    plat::PluginLoader::resetForTesting({QStringLiteral("/nonexistent")});
    plat::Application::keyWindow()->makeKeyAndVisible();

    auto* nav = new plat::NavigationController(new plat::ViewController);
    plat::Application::keyWindow()->setRootViewController(nav);
    auto* browser = new QXWebViewController;
    browser->setWebUrl("http://127.0.0.1:1/page");
    nav->pushViewController(browser, false);
    ASSERT_NE(browser->webView(), nullptr);
    EXPECT_TRUE(testsupport::waitUntil([] { return frameprobes::toastShown("加载失败"); },
                                       testsupport::machineTime(5000)));
    EXPECT_FALSE(browser->webView()->isLoading());

    EXPECT_FALSE(plat::Camera::isAvailable());
    RecordingCameraDelegate recorder;
    auto* camera = new plat::Camera;
    camera->delegate = &recorder;
    camera->present(plat::Application::keyWindow());
    EXPECT_TRUE(
        testsupport::waitUntil([&] { return recorder.cancelled == 1; }, testsupport::machineTime(5000)));
    EXPECT_EQ(recorder.finished, 0);
    camera->dismiss();

    plat::PluginLoader::resetForTesting(searched);
    frameprobes::freshRun();
}

} // namespace
