// Tessaly tests — a process that quits while the push channel is busy (its stream open and a token binding
// unanswered, or its registration unanswered) ends the channel, its network manager and that manager's
// thread while the application object still stands: it exits with 0, no sanitizer report, no warning, and
// no thread left behind at exit.
#include "platform/foundation/Config.h"
#include "platform/sdk/PushSdk.h"
#include "support/HostilePushService.h"
#include "support/Wait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using Answer = testsupport::HostilePushService::Answer;
using testsupport::waitUntil;

// Set in the environment of the process the test below starts: "stream" or "register".
const char* const kQuittingChild = "TESSALY_TEST_PUSH_QUITTING";

// At exit (after main() returned, the application object gone): the names of the threads still there
// besides the main one, on standard error.
void reportThreadsLeft() {
    QStringList left;
    const QString self = QString::number(QCoreApplication::applicationPid());
    for (const QString& task : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (task == self)
            continue;
        QFile comm("/proc/self/task/" + task + "/comm");
        left << (comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : task);
    }
    std::fprintf(stderr, "threads left at exit: %d [%s]\n", int(left.size()), qPrintable(left.join(", ")));
}

// The quitting process: the channel started against the test's service and left as it is.
TEST(PushChannelQuit, ChildLeavesTheChannelBusy) {
    const QByteArray mode = qgetenv(kQuittingChild);
    if (mode.isEmpty())
        GTEST_SKIP() << "the process QuittingWithTheChannelBusyEndsItFirst starts";
    std::atexit(reportThreadsLeft);
    plat::PushSdk::start(config::value("push/app_id"), config::value("push/app_key"),
                         config::value("push/app_secret"), nullptr);
    plat::PushSdk::registerDeviceToken("feedface");
    if (mode == "stream") {
        ASSERT_TRUE(waitUntil([] { return plat::PushSdk::isConnected(); }, testsupport::machineTime(10000)));
    }
    // The binding (or the registration) is on its way and stays unanswered.
    testsupport::spin(500);
}

TEST(PushChannelQuit, QuittingWithTheChannelBusyEndsItFirst) {
    if (!qEnvironmentVariableIsEmpty(kQuittingChild))
        GTEST_SKIP() << "inside the quitting process";
    struct Case {
        const char* mode;
        Answer registerAnswer;
        Answer bindAnswer;
    };
    for (const Case& c : {Case{"stream", Answer::Normal, Answer::Dripping},
                          Case{"register", Answer::Dripping, Answer::Normal}}) {
        SCOPED_TRACE(c.mode);
        testsupport::HostilePushService service;
        service.setRegisterAnswer(c.registerAnswer);
        service.setBindAnswer(c.bindAnswer);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(kQuittingChild, c.mode);
        env.insert(config::environmentName("push/service_url"), service.serviceUrl());
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=PushChannelQuit.ChildLeavesTheChannelBusy"});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const QString err = QString::fromUtf8(child.readAllStandardError());
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << qPrintable(err);
        EXPECT_EQ(child.exitCode(), 0) << qPrintable(out) << qPrintable(err);
        EXPECT_TRUE(out.contains("[  PASSED  ] 1 test")) << qPrintable(out);
        for (const char* bad : {"Sanitizer", "runtime error", "QThread", "QObject", "QTimer"})
            EXPECT_FALSE(err.contains(bad)) << bad << "\n" << qPrintable(err);
        EXPECT_TRUE(err.contains("threads left at exit: 0 ")) << qPrintable(err);
        // The process quit with the calls it was meant to have open.
        if (QByteArray(c.mode) == "stream") {
            EXPECT_GE(service.streamsOpened(), 1);
            EXPECT_GE(service.binds(), 1);
        } else {
            EXPECT_GE(service.registrations(), 1);
            EXPECT_EQ(service.streamsOpened(), 0);
        }
    }
}

} // namespace
