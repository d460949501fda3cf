// Tessaly tests — settings: environment, config file and defaults, in that order.
#include "platform/foundation/Config.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <gtest/gtest.h>

TEST(Config, EnvironmentBeatsFileBeatsDefault) {
    const QString key = "sign/constant";
    // The variable name is TESSALY_ followed by the key upper-cased, with the slash turned into an
    // underscore.
    EXPECT_EQ(config::environmentName(key), "TESSALY_SIGN_CONSTANT");
    EXPECT_EQ(config::value(key), config::defaultValue(key));
    {
        // Scoped so that QSettings writes the file when it is destroyed, before value() reads it.
        QSettings file(config::configFilePath(), QSettings::IniFormat);
        file.setValue(key, "00000000000000ff");
    }
    EXPECT_EQ(config::value(key), "00000000000000ff");
    qputenv("TESSALY_SIGN_CONSTANT", "0123456789abcdef");
    // The environment wins while the file still holds its own value.
    EXPECT_EQ(config::value(key), "0123456789abcdef");
    qunsetenv("TESSALY_SIGN_CONSTANT");
    // With both the variable and the file gone, the default returns, and no file is left for other
    // tests.
    QFile::remove(config::configFilePath());
    EXPECT_EQ(config::value(key), config::defaultValue(key));
}

TEST(Config, DefaultsHaveTheirForms) {
    // Only the forms of the defaults are checked, never their values.
    EXPECT_TRUE(config::defaultValue("sign/constant").contains(QRegularExpression("^[0-9a-f]{16}$")));
    EXPECT_TRUE(config::defaultValue("sign/unique").contains(QRegularExpression("^[0-9a-f]{32}$")));
    EXPECT_EQ(config::defaultValue("des/key").size(), 37);
    EXPECT_TRUE(config::defaultValue("des/iv").contains(QRegularExpression("^[0-9]{8}$")));
    EXPECT_TRUE(config::value("nothing/such").isNull());
}
