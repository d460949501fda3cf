// Tessaly tests — the first web page of a window: until the page paints, the window keeps showing what it
// showed (the screen beneath, the page's own cover) and never goes black. Read from the screen's pixels,
// which on an X display (QT_QPA_PLATFORM=xcb) are what the display shows.
#include "platform/widgets/WebView.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"
#include "support/WebPages.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

using testsupport::html;
using testsupport::machineTime;
using testsupport::ScriptedServer;
using testsupport::waitUntil;

namespace {

// The share of the window's pixels that are black, as the screen shows them.
double blackShare(const QWidget& window) {
    const QRect area(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QImage shot = window.screen()
                            ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                            .toImage()
                            .convertToFormat(QImage::Format_RGB32);
    if (shot.isNull())
        return 0;
    qint64 black = 0;
    for (int y = 0; y < shot.height(); y += 4) {
        const auto* line = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        for (int x = 0; x < shot.width(); x += 4)
            if (qRed(line[x]) < 24 && qGreen(line[x]) < 24 && qBlue(line[x]) < 24)
                ++black;
    }
    return double(black) / double(((shot.height() + 3) / 4) * ((shot.width() + 3) / 4));
}

TEST(WebViewFirstPaint, TheWindowNeverGoesBlackWhileItsFirstPageComes) {
    ScriptedServer server;
    server.answer("page", testsupport::ScriptedAnswer::text(
                              "<html><body style='background:#3060c0'><p>关于</p></body></html>",
                              "text/html; charset=utf-8"));
    // A screen of its own colour, and the page laid over most of it.
    QWidget window;
    window.resize(375, 667);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(240, 200, 60));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.show();
    ASSERT_TRUE(waitUntil([&] { return window.windowHandle() && window.windowHandle()->isExposed(); },
                          machineTime(5000)));
    testsupport::spin(100);
    ASSERT_LT(blackShare(window), 0.01) << "the screen beneath shows";

    auto* web = new plat::WebView(&window);
    web->setGeometry(0, 64, 375, 603);
    web->show();
    QSignalSpy finished(web, &plat::WebView::didFinishLoad);
    double darkest = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { darkest = std::max(darkest, blackShare(window)); });
    sampler.start(10);
    web->load(QUrl(server.baseUrl() + "page"));
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, machineTime(15000)));
    // Its first paints, after the load's end.
    const auto pageShows = [&] {
        const QPoint middle = web->mapToGlobal(web->rect().center());
        const QImage shot = window.screen()->grabWindow(0, middle.x(), middle.y(), 1, 1).toImage();
        return !shot.isNull() && shot.pixelColor(0, 0) == QColor(0x30, 0x60, 0xc0);
    };
    EXPECT_TRUE(waitUntil(pageShows, machineTime(5000))) << "the page paints";
    testsupport::spin(200);
    sampler.stop();
    EXPECT_LT(darkest, 0.25) << "at its darkest, " << int(darkest * 100) << "% of the window was black";
}

} // namespace
