// Tessaly worker client — reading barcodes and QR codes from pictures with ZXing, off the main thread.
#pragma once

#include "platform/media/CodeReader.h"
#include "platform/media/FrameSource.h"

#include <QFlags>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QThreadPool>
#include <functional>
#include <optional>

namespace plat {

// The texts of the codes of `kinds` anywhere in `image`, in the order the reader reports them; empty when
// there is none, the image is null or the codes plugin is missing. Safe on any thread.
QStringList decodeCodes(const QImage& image, CodeKinds kinds = kScannerCodeKinds);

// Decodes `image` on a worker thread and calls `done` with the texts on the main thread, unless `context`
// is gone by then (never inside this call).
void decodeCodesAsync(QImage image, CodeKinds kinds, QObject* context, std::function<void(QStringList)> done);

// Decodes the frames of a source while scanning: at most one frame is decoded at a time, on a thread of
// its own; a frame that arrives meanwhile waits in place of any earlier waiting one, so the scanner always
// works on the newest picture. Every frame with at least one code is reported on the main thread through
// codesRecognised while scanning; a result that comes back after stop() is dropped.
class CodeScanner : public QObject {
    Q_OBJECT
public:
    // `source` is not owned; it must outlive the scanner or be deleted with the same parent.
    explicit CodeScanner(FrameSource* source, QObject* parent = nullptr);
    ~CodeScanner() override;

    void setKinds(CodeKinds kinds) { kinds_ = kinds; }
    // Starts the source and the decoding of its frames.
    void start();
    // Stops the source; frames and results still under way are dropped.
    void stop();
    bool isScanning() const { return scanning_; }

    FrameSource* source() const { return source_; }
    bool isDecoding() const { return inFlight_; }
    int framesDecoded() const { return decoded_; }
    int framesSkipped() const { return skipped_; }

Q_SIGNALS:
    void codesRecognised(const QStringList& texts);

private:
    void frameArrived(const plat::Frame& frame);
    void launch(Frame frame);
    void decodedFrame(quint64 generation, const QStringList& texts);

    QPointer<FrameSource> source_;
    CodeKinds kinds_ = kScannerCodeKinds;
    bool scanning_ = false;
    bool inFlight_ = false;
    std::optional<Frame> waiting_;
    quint64 generation_ = 0; // moves on at each stop, so late results of an earlier run are dropped
    int decoded_ = 0;
    int skipped_ = 0;
    // Last member: destroyed first, so no decoding still runs when the rest goes.
    QThreadPool pool_;
};

} // namespace plat
