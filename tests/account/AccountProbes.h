// Tessaly tests — probes the account screens share: a navigation stack in the window, the open action
// sheet, photo responders and the fields of a recorded multipart request.
#pragma once

#include "app/FrameProbes.h"
#include "platform/foundation/Permissions.h"
#include "platform/media/Camera.h"
#include "platform/media/ImagePicker.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "support/ScriptedServer.h"

#include <QImage>
#include <QTest>

namespace accountprobes {

// A navigation stack with a plain root screen in the key window.
inline plat::NavigationController* showStack() {
    auto* root = new plat::ViewController;
    auto* nav = new plat::NavigationController(root);
    plat::Window* window = plat::Application::keyWindow();
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    return nav;
}

// The action sheet lying over the window, or null.
inline plat::ActionSheet* openSheet(int timeoutMs = testsupport::machineTime(2000)) {
    plat::ActionSheet* sheet = nullptr;
    testsupport::waitUntil(
        [&] {
            for (QWidget* w : plat::Application::keyWindow()->overlays())
                if ((sheet = qobject_cast<plat::ActionSheet*>(w)) && sheet->isVisible())
                    return true;
            sheet = nullptr;
            return false;
        },
        timeoutMs);
    return sheet;
}

// A small photo of one colour.
inline QImage photo(const QColor& color = QColor(40, 120, 200), int w = 64, int h = 48) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(color);
    return image;
}

// The camera takes `shot`; the photo library hands out one photo of `color` for every address.
inline void answerPhotos(const QImage& shot, const QColor& libraryColor = QColor(200, 60, 60)) {
    plat::Camera::setResponderForTesting([shot] { return std::optional<QImage>(shot); });
    plat::ImagePicker::setResponderForTesting(
        [](const plat::ImagePicker&) { return std::optional<QList<QUrl>>({QUrl("file:///album/one.jpg")}); });
    plat::PhotoLibrary::shared().setImageSourceForTesting(
        [libraryColor](const QUrl&) { return photo(libraryColor); });
}

inline void resetPhotos() {
    plat::ImagePicker::setResponderForTesting({});
    plat::Camera::setResponderForTesting({});
    plat::PhotoLibrary::shared().setImageSourceForTesting({});
    plat::Permissions::reset();
}

// Names of the plain fields of a multipart request, sorted; file parts listed as "file:<name>".
inline QStringList partNames(const testsupport::RecordedRequest& r) {
    QStringList names;
    for (const testsupport::RecordedPart& p : r.parts) {
        if (p.name == "reqEncStr" || p.name == "reqTime")
            continue;
        names << (p.isFile() ? "file:" + p.name : p.name);
    }
    names.sort();
    return names;
}

inline QJsonObject answer(const QJsonObject& fields) {
    QJsonObject o = fields;
    o.insert("code", 0);
    return o;
}

} // namespace accountprobes
