// Tessaly worker client — the photo library's folder from the settings.
#include "core/util/PhotoLibrarySetting.h"

#include "platform/foundation/Config.h"
#include "platform/media/PhotoLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The library folder of the "photos/library_dir" setting; a relative one is looked for from the working
// folder, then upwards from the program's folder (a build folder inside the source tree).
QString libraryFolder() {
    const QString setting = config::value(QStringLiteral("photos/library_dir"));
    if (setting.isEmpty() || QDir::isAbsolutePath(setting))
        return setting;
    if (QFileInfo(QDir::current().filePath(setting)).isDir())
        return QDir::current().absoluteFilePath(setting);
    QDir dir(QCoreApplication::applicationDirPath());
    for (int up = 0; up < 4; ++up) {
        if (QFileInfo(dir.filePath(setting)).isDir())
            return dir.absoluteFilePath(setting);
        if (!dir.cdUp())
            break;
    }
    return QDir::current().absoluteFilePath(setting);
}

} // namespace

void usePhotoLibrarySetting() {
    plat::PhotoLibrary& library = plat::PhotoLibrary::shared();
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (library.rootPath().isEmpty() || QDir(library.rootPath()) == QDir(pictures)) {
        const QString folder = libraryFolder();
        if (!folder.isEmpty())
            library.setRootPath(folder);
    }
}
