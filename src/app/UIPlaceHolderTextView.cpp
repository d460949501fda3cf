// Tessaly worker client — a multi-line text view with a fading placeholder.
#include "app/UIPlaceHolderTextView.h"

#include "platform/foundation/Tags.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

UIPlaceHolderTextView::UIPlaceHolderTextView(QWidget* parent) : plat::TextView(parent) {
    // Every textDidChange fades the placeholder in or out.
    connect(this, &plat::TextView::textDidChange, this, [this] { textChanged(); });
}

void UIPlaceHolderTextView::setPlaceholder(const QString& placeholder) {
    // Setting the same placeholder again skips the relayout.
    if (placeholder == placeholder_)
        return;
    placeholder_ = placeholder;
    layoutPlaceholder();
}

void UIPlaceHolderTextView::setPlaceholderColor(const QColor& color) {
    placeholderColor_ = color;
    // Before the label exists the color is only stored; it is applied when the label is created.
    if (placeHolderLabel_)
        placeHolderLabel_->setStyleSheet(
            QStringLiteral("color:%1;background:transparent;").arg(color.name()));
}

void UIPlaceHolderTextView::setText(const QString& text) {
    plat::TextView::setText(text);
    // textChanged runs here as well, so text set by code also updates the placeholder.
    textChanged();
}

double UIPlaceHolderTextView::placeholderAlpha() const {
    if (!placeHolderLabel_)
        return 0;
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(placeHolderLabel_->graphicsEffect());
    // A label with no opacity effect reports 1; with no label at all the result is 0.
    return effect ? effect->opacity() : 1.0;
}

void UIPlaceHolderTextView::resizeEvent(QResizeEvent* event) {
    plat::TextView::resizeEvent(event);
    layoutPlaceholder();
}

void UIPlaceHolderTextView::layoutPlaceholder() {
    // An empty placeholder clears the label's text but keeps the label.
    if (placeholder_.isEmpty()) {
        if (placeHolderLabel_)
            placeHolderLabel_->setText(QString());
        return;
    }
    const bool fresh = !placeHolderLabel_;
    if (fresh) {
        // The label is created on the first non-empty placeholder, inside the viewport. Mouse
        // events pass through it to the text, and it starts fully transparent.
        placeHolderLabel_ = new QLabel(viewport());
        placeHolderLabel_->setObjectName(QStringLiteral("placeHolderLabel"));
        plat::setTag(placeHolderLabel_, kPlaceHolderTag);
        placeHolderLabel_->setWordWrap(true);
        placeHolderLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* effect = new QGraphicsOpacityEffect(placeHolderLabel_);
        effect->setOpacity(0);
        placeHolderLabel_->setGraphicsEffect(effect);
        setPlaceholderColor(placeholderColor_);
    }
    placeHolderLabel_->setFont(font());
    placeHolderLabel_->setText(placeholder_);
    const QMargins margins = viewportMargins();
    // The label is lined up with where text begins. For example, a document margin of 4 and a left
    // viewport margin of 2 give x 6, and the width is the viewport's width less 12.
    const int left = int(document()->documentMargin()) + margins.left();
    const int top = int(document()->documentMargin()) + margins.top();
    const int w = std::max(0, viewport()->width() - 2 * left);
    placeHolderLabel_->setGeometry(left, top, w, placeHolderLabel_->heightForWidth(w));
    placeHolderLabel_->lower();
    placeHolderLabel_->show();
    // With empty text the placeholder appears at once. Otherwise its opacity is left as it is.
    if (text().isEmpty())
        fadeTo(1, false);
}

void UIPlaceHolderTextView::textChanged() {
    if (placeholder_.isEmpty())
        return;
    if (!placeHolderLabel_)
        layoutPlaceholder();
    // Fades to fully visible when the text is empty, and to invisible otherwise.
    fadeTo(text().isEmpty() ? 1 : 0, true);
}

void UIPlaceHolderTextView::fadeTo(double alpha, bool animated) {
    auto* effect = placeHolderLabel_
                       ? qobject_cast<QGraphicsOpacityEffect*>(placeHolderLabel_->graphicsEffect())
                       : nullptr;
    if (!effect)
        return;
    if (!animated) {
        effect->setOpacity(alpha);
        return;
    }
    // Each call starts a new animation from the current opacity. The animation is a child of the
    // effect and deletes itself when it stops.
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(kFadeMs);
    animation->setEndValue(alpha);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
