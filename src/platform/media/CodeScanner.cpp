// Tessaly worker client — reading barcodes and QR codes from pictures (ZXing, in the codes plugin).
#include "platform/media/CodeScanner.h"
#include "platform/foundation/PluginLoader.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <memory>

Q_LOGGING_CATEGORY(lcCodeScanner, "tessaly.platform.codescanner")

namespace plat {
namespace {

// One worker thread, made once and never freed. Album decodes run one after another, apart from
// each scanner's own pool.
QThreadPool& sharedPhotoPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(1);
        return p;
    }();
    return *pool;
}

} // namespace

QStringList decodeCodes(const QImage& source, CodeKinds kinds) {
    // A null picture or an empty set of kinds returns no texts without loading the plugin.
    if (source.isNull() || !kinds)
        return {};
    const CodeReader* reader = CodeReader::shared();
    if (!reader) {
        qCWarning(lcCodeScanner) << "no code reader: the codes plugin is missing";
        return {};
    }
    return reader->read(source, kinds);
}

const CodeReader* CodeReader::shared() {
    // The first call's result is kept for the whole process, including a null reader when the
    // plugin is missing.
    static const std::unique_ptr<CodeReader> reader =
        PluginLoader::create<CodeReader>(QStringLiteral("tessaly-codes"));
    return reader.get();
}

void decodeCodesAsync(QImage image, CodeKinds kinds, QObject* context,
                      std::function<void(QStringList)> done) {
    // Loading the plugin here means the pool thread only reads the reader pointer that is already
    // stored.
    CodeReader::shared(); // the plugin is loaded here, on the caller's thread
    QPointer<QObject> guard(context);
    sharedPhotoPool().start([image = std::move(image), kinds, guard, done = std::move(done)] {
        const QStringList texts = decodeCodes(image, kinds);
        // The result is posted to the application object's thread. The guard drops it if context
        // was destroyed meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, texts] {
                if (guard)
                    done(texts);
            },
            Qt::QueuedConnection);
    });
}

CodeScanner::CodeScanner(FrameSource* source, QObject* parent) : QObject(parent), source_(source) {
    CodeReader::shared(); // the plugin is loaded here, on the caller's thread
    // With one thread, at most one frame decodes at a time; frameArrived relies on this through
    // inFlight_.
    pool_.setMaxThreadCount(1);
    if (source_)
        connect(source_, &FrameSource::frameAvailable, this, &CodeScanner::frameArrived);
}

CodeScanner::~CodeScanner() {
    // The flag is cleared first, then the destructor waits so no running task still uses this
    // after destruction.
    scanning_ = false;
    pool_.waitForDone();
}

void CodeScanner::start() {
    scanning_ = true;
    if (source_)
        source_->start();
}

void CodeScanner::stop() {
    scanning_ = false;
    // Bumping the generation drops the result of a decode already running, even if start() is
    // called again before it arrives.
    ++generation_;
    waiting_.reset();
    if (source_)
        source_->stop();
}

void CodeScanner::frameArrived(const Frame& frame) {
    if (!scanning_ || frame.isNull())
        return;
    // Only the newest frame waits. If B and C arrive while A decodes, C replaces B and skipped_
    // becomes 1.
    if (inFlight_) {
        if (waiting_)
            ++skipped_;
        waiting_ = frame;
        return;
    }
    launch(frame);
}

void CodeScanner::launch(Frame frame) {
    inFlight_ = true;
    const quint64 generation = generation_;
    const CodeKinds kinds = kinds_;
    pool_.start([this, frame = std::move(frame), generation, kinds] {
        const QStringList texts = decodeCodes(frame.toImage(), kinds);
        // `this` outlives the task: its pool waits for it before the object goes.
        QMetaObject::invokeMethod(
            this, [this, generation, texts] { decodedFrame(generation, texts); }, Qt::QueuedConnection);
    });
}

void CodeScanner::decodedFrame(quint64 generation, const QStringList& texts) {
    // inFlight_ is cleared even for stale results, so the waiting frame or the next one can
    // launch.
    inFlight_ = false;
    ++decoded_;
    if (generation == generation_ && scanning_ && !texts.isEmpty()) {
        qCDebug(lcCodeScanner) << "codes in frame:" << texts.size();
        Q_EMIT codesRecognised(texts);
    }
    // The handler may have stopped the scanner; then the waiting frame is gone too.
    if (scanning_ && waiting_) {
        Frame next = std::move(*waiting_);
        waiting_.reset();
        launch(std::move(next));
    }
}

} // namespace plat
