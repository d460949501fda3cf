// Tessaly worker client — the format of downloaded picture bytes, told by their signature.
#include "platform/foundation/ImageFormat.h"

#include <cstring>

namespace plat {
namespace {

quint32 le16(const uchar* p) {
    return quint32(p[0]) | quint32(p[1]) << 8;
}
quint32 le32(const uchar* p) {
    return le16(p) | le16(p + 2) << 16;
}
quint32 be16(const uchar* p) {
    return quint32(p[0]) << 8 | quint32(p[1]);
}
quint32 be32(const uchar* p) {
    return be16(p) << 16 | be16(p + 2);
}

// Segments are skipped by their lengths, so an end marker inside one (an embedded preview picture's)
// never counts; coded data after a start-of-scan runs to the next marker (0xFF not followed by a stuffed
// 0x00 or a restart marker).
bool jpegIsWhole(const uchar* d, qsizetype n) {
    qsizetype p = 2; // after the start-of-image marker
    while (p < n) {
        if (d[p] != 0xFF) {
            // Stray bytes between segments, which readers skip: on to the next marker.
            const void* next = std::memchr(d + p, 0xFF, size_t(n - p));
            if (!next)
                return false;
            p = static_cast<const uchar*>(next) - d;
        }
        while (p < n && d[p] == 0xFF) // fill bytes
            ++p;
        if (p >= n)
            return false;
        const uchar marker = d[p++];
        if (marker == 0xD9)
            return true;
        if (marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7))
            continue; // markers without a segment
        if (p + 2 > n)
            return false;
        const qsizetype length = be16(d + p);
        if (length < 2)
            return false;
        p += length;
        if (marker != 0xDA)
            continue;
        // Coded data up to the next marker.
        while (true) {
            if (p >= n)
                return false;
            const void* next = std::memchr(d + p, 0xFF, size_t(n - p));
            if (!next)
                return false;
            qsizetype q = static_cast<const uchar*>(next) - d;
            while (q + 1 < n && d[q + 1] == 0xFF)
                ++q;
            if (q + 1 >= n)
                return false;
            const uchar after = d[q + 1];
            if (after == 0x00 || (after >= 0xD0 && after <= 0xD7)) {
                p = q + 2;
                continue;
            }
            p = q;
            break;
        }
    }
    return false;
}

bool pngIsWhole(const uchar* d, qsizetype n) {
    qsizetype p = 8; // after the signature
    while (p + 8 <= n) {
        const qsizetype length = be32(d + p);
        if (length > 0x7FFFFFFF)
            return false;
        const bool end = std::memcmp(d + p + 4, "IEND", 4) == 0;
        p += 12 + length; // length, type, data, CRC
        if (end)
            return p <= n;
    }
    return false;
}

// Sub-blocks from `p` up to their empty terminator; the position after it, or -1 past the end.
qsizetype gifSubBlocks(const uchar* d, qsizetype n, qsizetype p) {
    while (p < n) {
        const qsizetype size = d[p++];
        if (size == 0)
            return p;
        p += size;
    }
    return -1;
}

bool gifIsWhole(const uchar* d, qsizetype n) {
    if (n < 13)
        return false;
    qsizetype p = 13; // signature and logical screen descriptor
    if (d[10] & 0x80)
        p += 3 * (qsizetype(2) << (d[10] & 7)); // global colour table
    while (p < n) {
        const uchar block = d[p++];
        if (block == 0x3B)
            return true;
        if (block == 0x21) { // extension: label, then sub-blocks
            p = p + 1 < n ? gifSubBlocks(d, n, p + 1) : -1;
        } else if (block == 0x2C) { // image: descriptor, local colour table, code size, then sub-blocks
            if (p + 9 > n)
                return false;
            const uchar flags = d[p + 8];
            p += 9;
            if (flags & 0x80)
                p += 3 * (qsizetype(2) << (flags & 7));
            p = p + 1 < n ? gifSubBlocks(d, n, p + 1) : -1;
        } else {
            return false;
        }
        if (p < 0)
            return false;
    }
    return false;
}

bool bmpIsWhole(const uchar* d, qsizetype n) {
    if (n < 26)
        return false;
    const qint64 fileSize = le32(d + 2);
    const qint64 pixelsAt = le32(d + 10);
    if (fileSize >= 26 && fileSize >= pixelsAt)
        return n >= fileSize;
    // Some writers leave the file size 0: the pixels' own size then tells.
    const quint32 headerSize = le32(d + 14);
    qint64 width = 0, height = 0, bits = 0, compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = le16(d + 18);
        height = le16(d + 20);
        bits = le16(d + 24);
    } else if (headerSize >= 40 && n >= 38) {
        width = qint32(le32(d + 18));
        height = qint32(le32(d + 22));
        bits = le16(d + 28);
        compression = le32(d + 30);
        imageSize = le32(d + 34);
    } else {
        return false;
    }
    if (imageSize > 0)
        return n >= pixelsAt + imageSize;
    if (compression != 0 && compression != 3) // coded pixels need their size
        return false;
    const qint64 stride = (qAbs(width) * bits + 31) / 32 * 4;
    return width != 0 && height != 0 && n >= pixelsAt + stride * qAbs(height);
}

bool icoIsWhole(const uchar* d, qsizetype n) {
    const qsizetype count = le16(d + 4);
    if (count == 0 || n < 6 + 16 * count)
        return false;
    qint64 end = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const uchar* entry = d + 6 + 16 * i;
        end = qMax(end, qint64(le32(entry + 12)) + qint64(le32(entry + 8)));
    }
    return n >= end;
}

} // namespace

bool pictureIsWhole(const QByteArray& data) {
    const auto* d = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    const char* format = imageFormatOf(data);
    if (!format)
        // Icons (type 1) and cursors (type 2), which Qt's ICO reader takes.
        return n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && icoIsWhole(d, n);
    if (std::strcmp(format, "jpeg") == 0)
        return jpegIsWhole(d, n);
    if (std::strcmp(format, "png") == 0)
        return pngIsWhole(d, n);
    if (std::strcmp(format, "gif") == 0)
        return gifIsWhole(d, n);
    if (std::strcmp(format, "webp") == 0)
        return n >= qint64(le32(d + 4)) + 8; // the RIFF size counts what follows its own field
    if (std::strcmp(format, "bmp") == 0)
        return bmpIsWhole(d, n);
    return false;
}

} // namespace plat
