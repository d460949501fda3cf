// Tessaly worker client — the camera scanner view: the live picture behind a dimmed frame with a clear
// square, a moving scan line, the torch and photo buttons and two hints; reports each recognised code.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QWidget>
#include <functional>

class QPropertyAnimation;
namespace plat {
class Button;
class CodeScanner;
class FrameSource;
class Label;
} // namespace plat

class QRCodeReaderViewDelegate {
public:
    virtual ~QRCodeReaderViewDelegate() = default;
    // The text of the first code of a frame.
    virtual void readerScanResult(const QString& text) = 0;
};

// Lays itself out from the screen's size (W x H), not from its own frame; the scan screen gives it exactly
// the screen's bounds. Codes anywhere in the picture are reported, not only those inside the square. The
// capture starts at construction; frames come from plat::createFrameSource (the camera, or what a test
// injected) and are decoded off the main thread. Without a usable camera the square says what is missing
// and the photo button still works.
class QRCodeReaderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerSize = 20;
    static constexpr double kScanLineSeconds = 1.5;

    explicit QRCodeReaderView(const QRect& frame, QWidget* parent = nullptr);
    ~QRCodeReaderView() override;

    QRCodeReaderViewDelegate* delegate = nullptr;
    // Called by the photo button.
    std::function<void()> imageButtonBlock;

    // Capture on and off; neither touches the scan line.
    void start();
    void stop();
    // One pass of the scan line from the top of the square to its bottom; passes repeat while
    // is_Anmotion is false. While a pass is under way it only marks the loop unfinished: one loop runs at
    // most. is_AnmotionFinished turns true when a pass ends with is_Anmotion set.
    void loopDrawLine();

    bool is_Anmotion() const { return is_Anmotion_; }
    void setIs_Anmotion(bool value) { is_Anmotion_ = value; }
    bool is_AnmotionFinished() const { return is_AnmotionFinished_; }
    void setIs_AnmotionFinished(bool value) { is_AnmotionFinished_ = value; }

    // The torch button's action: asks for the other state and shows the state the torch really took.
    void turnBtnEvent();
    // Switches the torch of a device that has one; answers whether it is on afterwards.
    bool turnTorchOn(bool on);
    void imageButtonClick();

    // "666666" -> the colour of that hexadecimal RGB value; no text gives black.
    static QColor colorFromHexRGB(const QString& text);
    // The rectangle of interest of the scan square `r` within the bounds `b`, in the normalised picture
    // coordinates (height axis first); it encloses the whole picture.
    static QRectF getScanCrop(const QRectF& r, const QRectF& b);

    // The scan square (L, T, S, S).
    QRect scanRect() const { return scanRect_; }
    bool isRunning() const { return running_; }
    QWidget* readLineView() const { return readLineView_; }
    plat::Button* torchButton() const { return torchButton_; }
    plat::Button* photoButton() const { return photoButton_; }
    // Says what keeps the camera from scanning (hidden while it works).
    plat::Label* statusLabel() const { return statusLabel_; }
    plat::FrameSource* frameSource() const { return source_; }
    bool hasPreview() const { return preview_ != nullptr; }
    plat::CodeScanner* scanner() const { return scanner_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setOverlayPickerView(QWidget* view);
    void codesRecognised(const QStringList& texts);
    void showSourceStatus();

    QRect scanRect_;
    bool is_Anmotion_ = false;
    bool is_AnmotionFinished_ = false;
    bool running_ = false;
    plat::FrameSource* source_ = nullptr;
    plat::CodeScanner* scanner_ = nullptr;
    QWidget* preview_ = nullptr;
    QImage lastFrame_; // drawn when the source has no preview of its own
    QWidget* readLineView_ = nullptr;
    QPointer<QPropertyAnimation> lineAnimation_;
    plat::Button* torchButton_ = nullptr;
    plat::Button* photoButton_ = nullptr;
    plat::Label* statusLabel_ = nullptr;
};
