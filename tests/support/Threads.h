// Tessaly tests — the threads a process runs, as the kernel lists them.
#pragma once

#include <QDir>
#include <QFile>

namespace testsupport {

// The HTTP threads of Qt's network managers now running in this process (Qt names each
// "QNetworkAccessManager thread"; the kernel keeps the first 15 characters).
inline int networkThreads() {
    int count = 0;
    const QDir tasks("/proc/self/task");
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + "/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "QNetworkAccessM")
            ++count;
    }
    return count;
}

} // namespace testsupport
