// Tessaly worker client — the format of downloaded picture bytes, told by their signature.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

namespace plat {

// "png", "jpeg", "gif", "webp" or "bmp" when `data` starts with that format's signature, else null.
// Decoding with the format named loads only that format's reader; without one, Qt asks every image plugin
// installed whether it can read the bytes, loading each of them (several milliseconds at the first picture).
inline const char* imageFormatOf(const QByteArray& data) {
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (data.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return "gif";
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return "webp";
    if (data.startsWith("BM"))
        return "bmp";
    return nullptr;
}

// Whether `data` holds a picture to its end, as its own format marks the end: JPEG's segments and coded
// data walked to the end-of-image marker, PNG's chunks to IEND, GIF's blocks to its trailer, the total
// length that a WebP (RIFF), BMP or ICO header announces reached. Bytes after that end are allowed (the
// picture is whole). False for bytes cut before it and for formats that mark no end of their own: for a
// picture whose length the transfer did not prove (no announced length, no compressed stream's end), this
// is what tells a whole one from one cut short, which most readers decode into a whole-size image all the
// same. Linear in the size, without decoding.
bool pictureIsWhole(const QByteArray& data);

// `data` decoded as the format its signature names, by that format's reader alone: given a format, Qt's
// reader still asks every image plugin in turn whether it reads that format (loading each of them, Qt Svg's
// among them) unless told not to guess. Bytes of no known signature are decoded by whichever reader takes
// them.
inline QImage decodeImage(const QByteArray& data) {
    const char* format = imageFormatOf(data);
    if (!format)
        return QImage::fromData(data);
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace plat
