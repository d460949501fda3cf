// Tessaly worker client — the code reader (ZXing), from the codes plugin (libtessaly-codes.so).
#pragma once

#include <QFlags>
#include <QImage>
#include <QStringList>

namespace plat {

enum class CodeKind : unsigned {
    QRCode = 1 << 0,
    EAN13 = 1 << 1,
    EAN8 = 1 << 2,
    Code128 = 1 << 3,
};
Q_DECLARE_FLAGS(CodeKinds, CodeKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(CodeKinds)
inline constexpr CodeKinds kScannerCodeKinds =
    CodeKinds(CodeKind::QRCode) | CodeKind::EAN13 | CodeKind::EAN8 | CodeKind::Code128;

// Reads the codes in a picture. It lives in a plugin so that a start which scans nothing never maps ZXing.
class CodeReader {
public:
    static constexpr char kFactoryName[] = "code-reader";

    virtual ~CodeReader() = default;
    // The texts of the codes of `kinds` in `image`, in the order the reader reports them (a picture in a
    // pixel layout the reader does not take is made grey first). Safe on any thread.
    virtual QStringList read(const QImage& image, CodeKinds kinds) const = 0;

    // The plugin's reader, loaded on the first call; null when the plugin is missing. The first call is best
    // made on the main thread (the scanner and the album scan make it there before decoding elsewhere).
    static const CodeReader* shared();
};

} // namespace plat
