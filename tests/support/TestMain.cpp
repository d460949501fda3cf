// Tessaly tests — the one main of every test program: an offscreen QApplication with its own
// temporary settings, data and cache folders, so no test reads or writes the user's files.
#include "platform/foundation/PluginLoader.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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
    QApplication app(argc, argv);
    QApplication::setOrganizationName("tessaly-tests");
    QApplication::setApplicationName("tessaly-tests");
    // The web and media plugins are built next to the client, not next to the test programs.
    plat::PluginLoader::addSearchPath(TESSALY_PLUGIN_DIR);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
