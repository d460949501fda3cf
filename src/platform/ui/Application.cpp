// Tessaly worker client — the application: screen size, device facts, the key window, activation.
#include "platform/ui/Application.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>

#include "platform/foundation/Config.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
// The screen size lives in a function-local static, so it exists before any window and stays
// 375x667 points until setup() or setScreenSize() changes it.
QSize& screen() {
    static QSize size(375, 667);
    return size;
}
// A guarded pointer: if the key window is deleted anywhere it reads as null, and the next
// keyWindow() builds a new one.
QPointer<Window>& window() {
    static QPointer<Window> w;
    return w;
}
} // namespace

// Parented to the application object, so it goes with it; the state hook is connected only when a
// GUI application is running.
Application::Application() : QObject(qApp) {
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(gui, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) { setActive(state == Qt::ApplicationActive); });
    }
}

Application* Application::instance() {
    // A QPointer, so once the instance has been deleted with its parent a later call makes a fresh
    // one.
    static QPointer<Application> app;
    if (!app)
        app = new Application;
    return app;
}

void Application::setup(const QStringList& arguments) {
    static const QRegularExpression re("^(\\d+)x(\\d+)$");
    // Every matching argument is applied in turn, so the last valid one wins; text such as "0x10"
    // or "abc" is skipped and the size stays as it was.
    for (int i = 0; i < arguments.size(); ++i) {
        QString sizeText;
        if (arguments[i] == "--screen" && i + 1 < arguments.size())
            sizeText = arguments[i + 1];
        else if (arguments[i].startsWith("--screen="))
            sizeText = arguments[i].mid(9);
        if (sizeText.isEmpty())
            continue;
        const auto m = re.match(sizeText);
        if (m.hasMatch() && m.captured(1).toInt() > 0 && m.captured(2).toInt() > 0)
            setScreenSize(QSize(m.captured(1).toInt(), m.captured(2).toInt()));
    }
    QFont font = QApplication::font();
    font.setFamily(systemFontFamily());
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
    // Creating the singleton here connects the activation hook before any state change arrives.
    instance();
}

QSize Application::screenSize() {
    return screen();
}

void Application::setScreenSize(const QSize& size) {
    screen() = size;
    if (window())
        window()->setFixedSize(size); // a phone's screen: the window never takes another size
}

Window* Application::keyWindow() {
    if (!window()) {
        window() = new Window;
        window()->setFixedSize(screen());
    }
    return window();
}

void Application::resetKeyWindow() {
    if (window()) {
        // The static is cleared before the delete, so anything calling keyWindow() while the
        // window is torn down gets a new window, not the dying one.
        Window* w = window();
        window() = nullptr;
        w->hide();
        delete w;
    }
}

void Application::setActive(bool active) {
    // A repeated report of the same state emits nothing, so listeners see the two signals strictly
    // alternate.
    if (active == active_)
        return;
    active_ = active;
    if (active)
        Q_EMIT didBecomeActive();
    else
        Q_EMIT willResignActive();
}

QString Device::model() {
    return config::value("device/model");
}

QString Device::systemVersion() {
    return config::value("device/system_version");
}

int Device::systemMajorVersion() {
    // "10.3.3" gives the section "10" and so 10; an empty or non-numeric version gives 0.
    return systemVersion().section('.', 0, 0).toInt();
}

} // namespace plat
