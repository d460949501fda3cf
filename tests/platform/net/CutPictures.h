// Tessaly tests — pictures of every format the picture readers take, whole and cut short, in every framing a
// server sends them in, for a CutServer to serve: plain with its length, plain without one (the close ends
// it), plain in chunks answered at once (the answer is waiting as the request goes out: Qt may then take a
// cut for a whole answer, with nothing on the reply to tell), gzip with its length and gzip in chunks.
#pragma once

#include "CutServer.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QSize>
#include <string>
#include <vector>

namespace testsupport {

struct CutPicture {
    std::string name;
    Cut cut;
    bool whole; // sent whole: shown and kept
    QSize size; // the picture's size
    int tries;  // loads of it (a cut that Qt takes for whole only now and then goes out more often)
};

namespace cutpictures {

constexpr int kSide = 40;

// Varied pixels, so that the coded bytes hold every value (end marks among them).
inline QImage noise() {
    QImage image(kSide, kSide, QImage::Format_RGB32);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y * 7) % 256, (x + y * 59) % 256));
    return image;
}

inline QByteArray saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 90);
    return bytes;
}

// A JPEG that carries a small JPEG of its own (a preview) in an application segment right after its
// start: a cut just after the preview's end mark ends with the format's end mark.
inline QByteArray jpegWithPreview() {
    const QByteArray main = saved(noise(), "JPEG");
    const QByteArray preview = saved(noise().scaled(8, 8), "JPEG");
    const QByteArray payload = QByteArray("PREVIEW", 8) + preview + QByteArray(16, '\0');
    const int length = int(payload.size()) + 2;
    QByteArray segment("\xFF\xE2");
    segment += char(length >> 8);
    segment += char(length & 0xFF);
    return main.left(2) + segment + payload + main.mid(2);
}

// A GIF (Qt writes none) of 128 colours in fixed 8-bit codes: a clear code every 100 pixels keeps the
// code table from growing wider. A comment with ';' (the format's end mark) in it comes first.
inline QByteArray gif() {
    auto le16 = [](int v) { return QByteArray(1, char(v & 0xFF)) + char(v >> 8); };
    QByteArray out("GIF89a");
    out += le16(kSide) + le16(kSide);
    out += char(0xF6); // a global colour table of 128 entries, 8-bit colour resolution
    out += QByteArray(2, '\0');
    for (int i = 0; i < 128; ++i)
        out += QByteArray(1, char(i * 2)) + char(255 - i * 2) + char(i * 7);
    const QByteArray comment = "drawn; for tests; only;";
    out += QByteArray("\x21\xFE", 2) + char(comment.size()) + comment + '\0';
    out += '\x2C' + le16(0) + le16(0) + le16(kSide) + le16(kSide) + '\0';
    out += char(7); // code size: 7-bit pixels, 8-bit codes
    QByteArray codes(1, char(0x80));
    for (int i = 0; i < kSide * kSide; ++i) {
        if (i > 0 && i % 100 == 0)
            codes += char(0x80);
        codes += char((i * 13 + i / kSide) % 128);
    }
    codes += char(0x81);
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        out += char(block.size()) + block;
    }
    out += '\0';
    out += ';';
    return out;
}

struct Picture {
    const char* name;
    QByteArray bytes;
    QByteArray contentType;
    QByteArray endMark; // the bytes the format ends with, where it marks its end that way
};

inline std::vector<Picture> pictures() {
    std::vector<Picture> list = {
        {"JPEG", saved(noise(), "JPEG"), "image/jpeg", "\xFF\xD9"},
        {"JPEG with a preview", jpegWithPreview(), "image/jpeg", "\xFF\xD9"},
        {"PNG", saved(noise(), "PNG"), "image/png", QByteArray("IEND\xAE\x42\x60\x82", 8)},
        {"GIF", gif(), "image/gif", ";"},
        {"BMP", saved(noise(), "BMP"), "image/bmp", {}},
        {"ICO", saved(noise(), "ICO"), "image/x-icon", {}},
    };
    if (QImageWriter::supportedImageFormats().contains("webp"))
        list.push_back({"WebP", saved(noise(), "WEBP"), "image/webp", {}});
    return list;
}

} // namespace cutpictures

// Every picture whole in every framing, and cut short: at half, at all but one byte and, where the format
// marks its end, just after the last end mark before the real one (a preview's, a ';' in a comment).
inline std::vector<CutPicture> cutPictures() {
    using namespace cutpictures;
    enum Framing { Length, Close, Chunked, Gzip, GzipChunked };
    const std::pair<Framing, const char*> framings[] = {
        {Length, "plain, length announced"},
        {Close, "plain, no length (the close ends it)"},
        {Chunked, "plain, chunked, answered at once"},
        {Gzip, "gzip, length announced"},
        {GzipChunked, "gzip, chunked"},
    };
    std::vector<CutPicture> table;
    for (const Picture& picture : pictures()) {
        for (const auto& [framing, framingName] : framings) {
            const bool gzipped = framing == Gzip || framing == GzipChunked;
            Cut cut;
            cut.body = gzipped ? compressed(picture.bytes) : picture.bytes;
            cut.contentType = picture.contentType;
            cut.contentEncoding = gzipped ? "gzip" : "";
            cut.announceLength = framing != Close;
            cut.chunked = framing == Chunked || framing == GzipChunked;
            const qsizetype n = cut.body.size();
            std::vector<std::pair<std::string, qsizetype>> points = {
                {"whole", n}, {"half", n / 2}, {"all but one byte", n - 1}};
            if (!gzipped && !picture.endMark.isEmpty()) {
                const qsizetype mark =
                    picture.bytes.lastIndexOf(picture.endMark, n - picture.endMark.size() - 1);
                if (mark > 0)
                    points.push_back({"just after an end mark inside", mark + picture.endMark.size()});
            }
            for (const auto& [point, sent] : points) {
                Cut c = cut;
                c.sent = sent;
                const bool whole = sent == n;
                table.push_back({std::string(picture.name) + ", " + framingName + ", " + point, c, whole,
                                 QSize(kSide, kSide), framing == Chunked && !whole ? 3 : 1});
            }
        }
    }
    return table;
}

} // namespace testsupport
