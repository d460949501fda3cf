// Tessaly worker client — settings shared by the client, the sandbox and the tests.
#pragma once

#include <QString>
#include <QStringList>

namespace config {

// The value of a setting. Looked up, first hit wins: a test override, the environment variable
// TESSALY_<KEY> (key upper-cased, '/' and '.' turned into '_', e.g. "api/base_url" -> TESSALY_API_BASE_URL),
// the config file (INI, see configFilePath()), the compiled-in default. An unknown key without any of
// these gives a null QString.
QString value(const QString& key);

// The compiled-in default of a known key (null for an unknown key).
QString defaultValue(const QString& key);

// Every known key, in the order the README documents them.
QStringList knownKeys();

// The environment variable that overrides a key.
QString environmentName(const QString& key);

// The config file: $TESSALY_CONFIG when set, else <user config dir>/tessaly/tessaly.ini.
QString configFilePath();

// Changes whenever a setting may have changed: an override set or cleared, the config file written or
// replaced (watched once an application object exists). Code that holds settings in memory reads them again
// only when this moved. The environment is the process's own and read as it is at that time.
quint64 generation();

// Tests: force a value (a null QString removes the override).
void setOverride(const QString& key, const QString& value);
void clearOverrides();

} // namespace config
