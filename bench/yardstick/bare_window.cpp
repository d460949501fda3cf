// Tessaly benchmarks — the start-up yardstick: a minimal Qt Widgets program (one 375x667 window), which ends
// at its first paint. It links only Qt Widgets, so it pays for what any Qt Widgets program pays and nothing
// more.
#include <QApplication>
#include <QTimer>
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
        // After the paint has reached the window's backing store.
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
    window.show();
    return app.exec();
}
