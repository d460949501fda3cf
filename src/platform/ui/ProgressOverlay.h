// Tessaly worker client — the progress overlay (spinner and label; covers the window and swallows taps
// while shown) and its text-only form used for toasts (lets taps through).
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>

namespace plat {

class ProgressOverlay : public QWidget {
    Q_OBJECT
public:
    enum Mode { Indeterminate, Text };

    // Adds an overlay covering `window` (the key window when null) and shows it.
    static ProgressOverlay* showOn(QWidget* window, Mode mode = Indeterminate, bool animated = true);
    // Every overlay currently on `window` (the key window when null), bottom to top.
    static QList<ProgressOverlay*> overlaysOn(QWidget* window = nullptr);

    Mode mode() const { return mode_; }
    void setMode(Mode mode);
    QString labelText() const { return label_; }
    void setLabelText(const QString& text);
    QString detailsText() const { return details_; }
    void setDetailsText(const QString& text);
    void setLabelFont(const QFont& font);
    void setDetailsFont(const QFont& font);
    void setMargin(int margin);
    int margin() const { return margin_; }
    // Moves the box down (positive) or up from the window's centre.
    void setVerticalOffset(int offset);

    // Removes and deletes the overlay when hidden (default true).
    void setRemoveOnHide(bool remove) { removeOnHide_ = remove; }
    // Takes the overlay away (and deletes it when remove-on-hide is set).
    void dismiss(bool animated = true);
    void dismissAfter(double seconds, bool animated = true);

    // The rounded box drawn in the middle.
    QRect boxRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit ProgressOverlay(QWidget* window, Mode mode);
    Mode mode_;
    QString label_, details_;
    QFont labelFont_, detailsFont_;
    int margin_ = 20;
    int offset_ = 0;
    bool removeOnHide_ = true;
    int spinTimer_ = 0;
    int spinStep_ = 0;
};

} // namespace plat
