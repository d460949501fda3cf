// Tessaly tests — a program that cannot go on without its plugins hears about each one that cannot be had
// (the benchmarks stop there rather than measure screens without their drawings); one that is found is
// handed out without a word.
#include "platform/foundation/PluginLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

namespace {

struct Missing {
    QString name;
    QString error;
};

std::vector<Missing>& heard() {
    static std::vector<Missing> calls;
    return calls;
}

void record(const QString& name, const QString& error) {
    heard().push_back({name, error});
}

TEST(PluginLoader, TellsTheMissingPluginHandlerOfEachPluginThatCannotBeHad) {
    const QStringList searched = plat::PluginLoader::searchPaths();
    QTemporaryDir broken;
    ASSERT_TRUE(broken.isValid());
    QFile junk(QDir(broken.path()).filePath("libtessaly-junk.so"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shared library");
    junk.close();

    struct Case {
        const char* name;
        bool found;
        const char* reasonNames; // a part of the reason the handler is given
    };
    const Case cases[] = {
        {"tessaly-drawings", true, ""},                       // built next to the client
        {"tessaly-nonesuch", false, "libtessaly-nonesuch.so"}, // in no folder searched
        {"tessaly-junk", false, "libtessaly-junk.so"},         // there, but not a plugin at all
    };
    plat::PluginLoader::resetForTesting(searched + QStringList{broken.path()});
    plat::PluginLoader::setMissingPluginHandler(record);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        heard().clear();
        QString error;
        EXPECT_EQ(plat::PluginLoader::load(QString::fromLatin1(c.name), &error) != nullptr, c.found);
        if (c.found) {
            EXPECT_TRUE(heard().empty());
            continue;
        }
        ASSERT_EQ(heard().size(), 1u);
        EXPECT_EQ(heard().front().name, QString::fromLatin1(c.name));
        EXPECT_TRUE(heard().front().error.contains(QString::fromLatin1(c.reasonNames))) << error.toStdString();
        EXPECT_EQ(heard().front().error, error);
        // Asked again, the answer is the one kept from the first lookup: still missing, not told twice.
        EXPECT_EQ(plat::PluginLoader::load(QString::fromLatin1(c.name)), nullptr);
        EXPECT_EQ(heard().size(), 1u);
    }
    plat::PluginLoader::setMissingPluginHandler(nullptr);
    plat::PluginLoader::resetForTesting(searched);
}

} // namespace
