// Tessaly worker client — the format of downloaded picture bytes, told by their signature.
#pragma once

#include <QByteArray>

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

} // namespace plat
