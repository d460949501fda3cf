// Tessaly tests — user defaults skip rewriting their file for unchanged values, and never drop a change.
#include <QSettings>
#include <QVariant>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/foundation/UserDefaults.h"

namespace {

ino_t fileIdentity(const QString& path) {
    struct stat info {};
    return ::stat(path.toLocal8Bit().constData(), &info) == 0 ? info.st_ino : 0;
}

TEST(UserDefaultsWriteTest, RewritesTheFileOnlyWhenAValueChanges) {
    struct Case {
        const char* what;
        QVariant stored;
        QVariant next;
        bool rewritten;
        QString onDisk;
    };
    const std::vector<Case> cases = {
        {"same text", QString("demo"), QString("demo"), false, "demo"},
        {"same flag", true, true, false, "true"},
        {"flag written as its text", true, QString("true"), false, "true"},
        {"number written as its text", QString("1"), 1, false, "1"},
        {"flag turned off", true, false, true, "false"},
        {"text changed", QString("abc"), QString("abd"), true, "abd"},
        {"text that only looks like the flag", QString("true "), true, true, "true"},
    };
    auto& defaults = plat::UserDefaults::standard();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        defaults.clearAll();
        defaults.setValue("key", c.stored);
        const ino_t before = fileIdentity(defaults.filePath());
        ASSERT_NE(before, ino_t(0));
        defaults.setValue("key", c.next);
        // The store replaces the file on every write, so a new file means a rewrite.
        EXPECT_EQ(fileIdentity(defaults.filePath()) != before, c.rewritten);
        EXPECT_EQ(QSettings(defaults.filePath(), QSettings::IniFormat).value("key").toString(), c.onDisk);
    }
    defaults.clearAll();
}

} // namespace
