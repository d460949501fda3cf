// Tessaly worker client — a multi-line text view that shows a grey placeholder while it is empty, fading
// it in and out as the text empties and fills.
#pragma once

#include "platform/ui/TextField.h"

#include <QLabel>

#include <QColor>
#include <QPointer>

class QLabel;

class UIPlaceHolderTextView : public plat::TextView {
    Q_OBJECT
public:
    static constexpr int kPlaceHolderTag = 999;
    static constexpr int kFadeMs = 250;

    explicit UIPlaceHolderTextView(QWidget* parent = nullptr);

    void setPlaceholder(const QString& placeholder);
    QString placeholder() const { return placeholder_; }
    void setPlaceholderColor(const QColor& color);
    QColor placeholderColor() const { return placeholderColor_; }

    // Sets the text and fades the placeholder as typing does.
    void setText(const QString& text);

    // The placeholder label; null until a non-empty placeholder was laid out.
    QLabel* placeHolderLabel() const { return placeHolderLabel_; }
    // The label's opacity now (0 hidden .. 1 shown).
    double placeholderAlpha() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void textChanged();
    void layoutPlaceholder();
    void fadeTo(double alpha, bool animated);

    QString placeholder_;
    QColor placeholderColor_ = QColor(191, 191, 191);
    QPointer<QLabel> placeHolderLabel_;
};
