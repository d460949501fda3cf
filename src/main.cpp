// Tessaly worker client — application entry.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle("Tessaly");
    window.resize(375, 667);
    window.show();
    return app.exec();
}
