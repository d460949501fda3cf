// Tessaly worker client — settings shared by the client, the sandbox and the tests.
#include "platform/foundation/Config.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <atomic>
#include <utility>
#include <vector>

namespace config {
namespace {

// Known settings and their compiled-in defaults. Client and sandbox read the same table, so they agree
// out of the box; the values are this installation's own and may be changed in the config file.
const std::vector<std::pair<QString, QString>>& defaults() {
    // Built once on first call; its order is what knownKeys returns, and defaultValue searches it
    // from the top and returns the first matching entry.
    static const std::vector<std::pair<QString, QString>> table = {
        {"api/base_url", "http://127.0.0.1:8808/app/"},
        {"sign/constant", "3f9a1c7e5b2d4860"},
        {"sign/unique", "8c1e4f0a9b7d2c6e5a3f1b0d9e8c7a6b"},
        {"des/key", "tessaly.worker.client.furniture.delta"},
        {"des/iv", "20160818"},
        {"sdk/statistics_key", "5d3a9c01e7"},
        {"sdk/map_key", "T7sY2kQ9vLm4Xa8RzP3nWc6Hd1Jf5GbE"},
        {"sdk/wechat_app_id", "wx4f2c8e1a9b3d7c60"},
        {"sdk/weibo_app_key", "3920571846"},
        {"sdk/qq_app_id", "1105478263"},
        {"sdk/qq_redirect_url", "https://www.tessaly.example/share/qq"},
        {"share/page_url", "https://www.tessaly.example/"},
        {"share/qq_preview_image_url", "https://www.tessaly.example/images/icon.png"},
        {"share/wechat_installed", "false"},
        {"share/qq_installed", "false"},
        {"share/weibo_installed", "false"},
        {"share/qq_send_result", "0"},
        {"push/app_id", "Tq3Vx8Lm2Rk7Ws5Yn9Pb4C"},
        {"push/app_key", "Hd3Yy3Iy7Lf6Gy2Kc5Lr8E"},
        {"push/app_secret", "Bw5Ar3Fk7Iv1Nc7Or3Xv6Q"},
        {"push/service_url", ""},
        {"push/keepalive_seconds", "25"},
        {"push/request_timeout_seconds", "20"},
        {"push/retry_ms", "1000"},
        {"upgrade/store_id", "5208316947"},
        {"upgrade/store_lookup_url", ""},
        {"finance/base_url", "http://127.0.0.1:8809/finance"},
        {"finance/salt", "qx_rovk_app"},
        {"photos/library_dir", "sandbox/data/photos"},
        {"map/tile_url", ""},
        {"location/position", ""},
        {"location/nmea_file", ""},
        {"device/model", "iPhone"},
        {"device/system_version", "10.3.3"},
        {"net/timeout_ms", "60000"},
        {"net/upload_timeout_ms", "30000"},
        {"net/json_max_bytes", "8388608"},
        {"net/image_timeout_ms", "30000"},
        {"net/image_max_bytes", "16777216"},
    };
    return table;
}

// Test overrides, checked before the environment, the file and the defaults.
QHash<QString, QString>& overrides() {
    static QHash<QString, QString> map;
    return map;
}

// Starts at 1 and only ever grows; it is atomic because generation() may be read from any thread
// while the watcher and override calls increment it.
std::atomic<quint64> g_generation{1};

// Watches the config file and its folder (an editor or QSettings replaces the file, which ends a watch on
// the file alone), so settings held in memory are read again after a change.
void watchConfigFile() {
    // Only the application's own thread watches (the sandbox signs from its server's threads).
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    // Set only after the thread check passes, so a call from another thread, or one made before
    // the application exists, does not use up the single start.
    static bool started = false;
    if (started)
        return;
    started = true;
    // The watcher is a child of the application object and lives as long as it.
    auto* watcher = new QFileSystemWatcher(QCoreApplication::instance());
    const QString path = configFilePath();
    const QString folder = QFileInfo(path).absolutePath();
    // Adds back whichever path dropped out of the watch list; a config file that does not exist
    // yet is skipped and is added after a folder change once it appears.
    auto rewatch = [watcher, path, folder] {
        if (!watcher->files().contains(path) && QFile::exists(path))
            watcher->addPath(path);
        if (!watcher->directories().contains(folder) && QFileInfo::exists(folder))
            watcher->addPath(folder);
    };
    rewatch();
    // Each notification raises the generation even if the contents did not change, which only
    // costs holders one extra read.
    QObject::connect(watcher, &QFileSystemWatcher::fileChanged, watcher, [rewatch] {
        ++g_generation;
        rewatch();
    });
    QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, watcher, [rewatch] {
        ++g_generation;
        rewatch();
    });
}

} // namespace

// The first call on the application's thread starts the watch; before that, only override changes
// move the number.
quint64 generation() {
    watchConfigFile();
    return g_generation;
}

// For example "net/timeout_ms" becomes TESSALY_NET_TIMEOUT_MS; '-' is also turned into '_'.
QString environmentName(const QString& key) {
    QString name = key.toUpper();
    name.replace('/', '_').replace('.', '_').replace('-', '_');
    return "TESSALY_" + name;
}

QString configFilePath() {
    // An empty TESSALY_CONFIG counts as unset.
    const QByteArray env = qgetenv("TESSALY_CONFIG");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        .filePath("tessaly/tessaly.ini");
}

QString defaultValue(const QString& key) {
    for (const auto& [k, v] : defaults())
        if (k == key)
            return v;
    return {};
}

QStringList knownKeys() {
    QStringList keys;
    for (const auto& entry : defaults())
        keys << entry.first;
    return keys;
}

// Each call reads the environment again and reopens the file, so callers that read often should
// cache against generation().
QString value(const QString& key) {
    if (auto it = overrides().constFind(key); it != overrides().constEnd())
        return *it;
    const QByteArray env = qgetenv(environmentName(key).toLatin1().constData());
    // isNull rather than isEmpty: a variable set to an empty string overrides the key with an
    // empty value.
    if (!env.isNull())
        return QString::fromUtf8(env);
    const QString path = configFilePath();
    if (QFile::exists(path)) {
        QSettings file(path, QSettings::IniFormat);
        // A key present in the file with an empty value wins over the compiled-in default.
        if (file.contains(key))
            return file.value(key).toString();
    }
    return defaultValue(key);
}

void setOverride(const QString& key, const QString& value) {
    // Only a null value removes the key; an empty string is stored as an override.
    if (value.isNull())
        overrides().remove(key);
    else
        overrides().insert(key, value);
    // Raised even when the value is unchanged.
    ++g_generation;
}

void clearOverrides() {
    overrides().clear();
    ++g_generation;
}

} // namespace config
