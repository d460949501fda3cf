// Tessaly tests — the one main of every test program: an offscreen QApplication with its own
// temporary settings, data and cache folders, so no test reads or writes the user's files.
#include "platform/foundation/PluginLoader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Whether LeakSanitizer checks this run: the last "detect_leaks" in ASAN_OPTIONS says.
bool leaksChecked() {
    const QByteArray options = qgetenv("ASAN_OPTIONS");
    const qsizetype at = options.lastIndexOf("detect_leaks=");
    return at >= 0 && options.mid(at + int(sizeof "detect_leaks=") - 1, 1) == "1";
}

} // namespace

int main(int argc, char** argv) {
    // Offscreen unless the environment names a platform (the web pages are also tried on an X display).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
    qputenv("TESSALY_CONFIG", (home.path() + "/tessaly.ini").toLocal8Bit());
    // LeakSanitizer's stop-the-world tracer crashes (signal 11 in its walk of thread-local storage) at the
    // exit of some leak-checked programs when their application has no shared OpenGL context, and ends the
    // same programs clean when it has one. The leak-checked programs open no web page; the others run
    // without the attribute, as the client does.
    if (leaksChecked())
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setOrganizationName("tessaly-tests");
    QApplication::setApplicationName("tessaly-tests");
    // The web and media plugins are built next to the client, not next to the test programs.
    plat::PluginLoader::addSearchPath(TESSALY_PLUGIN_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
