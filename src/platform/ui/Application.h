// Tessaly worker client — the application: screen size, device facts, the key window and the
// activation events that the application delegate listens to.
#pragma once

#include <QObject>
#include <QSize>
#include <QStringList>

namespace plat {

class Window;

class Application : public QObject {
    Q_OBJECT
public:
    static Application* instance();

    // Reads "--screen WxH" (default 375x667 points) and sets the application font (the Chinese-capable
    // family when installed). Call once after the QApplication exists.
    static void setup(const QStringList& arguments);

    static QSize screenSize();
    static void setScreenSize(const QSize& size);
    static int statusBarHeight() { return 20; }

    // The key window, created on first use (not shown until Window::makeKeyAndVisible()).
    static Window* keyWindow();
    // Tests: closes and deletes the key window and everything in it; the next keyWindow() is new.
    static void resetKeyWindow();

    bool isActive() const { return active_; }
    // Activation as the phone reports it (the desktop's application state feeds it); emits the matching
    // signal on a change.
    void setActive(bool active);

Q_SIGNALS:
    void didBecomeActive();
    void willResignActive();

private:
    Application();
    bool active_ = false;
};

// Device facts. Model name and system version are settings ("device/model", default "iPhone";
// "device/system_version", default "10.3.3"), since the screens branch on them.
class Device {
public:
    static QString model();
    static QString systemName() { return "iOS"; }
    static QString systemVersion();
    // The whole major number of the system version (10 for "10.3.3").
    static int systemMajorVersion();
    static QSize screenSize() { return Application::screenSize(); }
};

} // namespace plat
