// Tessaly worker client — a photo slot of the real-name verification.
#pragma once

#include <QImage>
#include <QString>

// Three ways to fill a slot: placeholder (isNew false, image "id.png", imageName "id.png", imageUrl
// empty); photo on the server (isNew false, placeholder image, imageName empty, imageUrl its address);
// photo taken or picked (isNew true, the photo, imageName and imageUrl empty).
struct UserImage {
    bool isNew = false; // true: the slot holds a photo taken or picked here, which a submission uploads
    QImage image;       // what the slot shows
    QString imageName;  // the application's placeholder image name, else empty
    QString imageUrl;   // the photo's address on the server, else empty

    UserImage() = default;
    UserImage(bool isNew, QImage image, QString imageName, QString imageUrl)
        : isNew(isNew), image(std::move(image)), imageName(std::move(imageName)),
          imageUrl(std::move(imageUrl)) {}
};
