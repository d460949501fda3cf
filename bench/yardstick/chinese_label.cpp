// Tessaly benchmarks — the start-up yardstick for a first screen that shows Chinese text: a minimal Qt
// Widgets program (one 375x667 window holding one QLabel with a line of Chinese text), which ends at its
// first paint. It links only Qt Widgets, so it pays for what any Qt Widgets program that draws Chinese text
// pays (the font configuration, the font database, one font and its glyphs) and nothing more.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace {

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent* event) override {
        QWidget::paintEvent(event);
        if (painted_)
            return;
        painted_ = true;
        // After the paint (the label's included) has reached the window's backing store.
        QTimer::singleShot(0, [] {
            std::fputs("READY\n", stdout);
            std::fflush(stdout);
            std::_Exit(0);
        });
    }

private:
    bool painted_ = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Window window;
    window.resize(375, 667);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("今日可抢订单，点击查看详情"), &window), 0, Qt::AlignTop);
    window.show();
    return app.exec();
}
