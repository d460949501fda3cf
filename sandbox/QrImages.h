// tessaly-sandbox — pick-up QR codes as pictures in the demo photo library.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace sandbox {

// The text of an order's pick-up code, as the warehouse prints it:
// {"flag":0,"message":"","object":{"orderId":N}}.
QByteArray pickupPayload(qint64 orderId);

// A QR code of `text` (UTF-8) on a white square of `side` pixels with a quiet zone.
QImage qrImage(const QByteArray& text, int side = 480);

// `code` (a grayscale picture, as qrImage() draws it) with `caption` (letters, digits and "-"; others are
// left blank) drawn in black dots on a white band below it. The band is as deep as it takes for the square
// cut from the middle of the picture (a photo library's thumbnail) to show the caption whole.
QImage withCaption(const QImage& code, const QString& caption);

// The folder the demo photos go to ("--photos-dir DIR" on the command line); empty when none was given.
QString demoPhotosDir();

// Writes "pickup-order-<id>.png" of every order awaiting pick-up that a demo worker holds, and the
// refused codes ("pickup-refused-*.png"), into demoPhotosDir(). Takes the store's lock. Nothing without a
// folder; false when a picture could not be written.
bool writeDemoPhotos();

// Writes the pick-up code picture of one order (after a grab), its order number ("ORDER_NO") under the
// code. Hold the store's lock or not; nothing without a folder.
bool writePickupPhoto(qint64 orderId);

} // namespace sandbox
