// Tessaly worker client — the popup presenter: centred popups over a dimmed, tap-to-close layer.
#include "platform/ui/PopupPresenter.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace plat {
namespace {
// The popup carries this property pointing back to its layer, so dismiss() and isPresented() can
// find the layer from the popup alone.
constexpr const char* kLayerProperty = "plat_popup_layer";
// One flag shared by every popup and read at each background release, so a change also applies to
// popups already shown.
bool& tapCloses() {
    static bool value = true;
    return value;
}

class PopupLayer : public QWidget {
public:
    PopupLayer(QWidget* popup, std::function<void()> onClose) : popup_(popup), onClose_(std::move(onClose)) {
        setObjectName("popupBackground");
        popup->setParent(this);
        popup->setProperty(kLayerProperty, QVariant::fromValue<QObject*>(this));
        // The filter lets the layer recentre the popup whenever the popup itself is resized, not
        // just when the layer is.
        popup->installEventFilter(this);
        popup->show();
        // A popup its owner deletes takes its dim layer with it.
        connect(popup, &QObject::destroyed, this, &PopupLayer::close);
    }
    ~PopupLayer() override {
        // Torn down with the window: no callback, and the popup's own deletion must not call back here.
        closing_ = true;
        if (popup_)
            disconnect(popup_, nullptr, this, nullptr);
    }
    void close() {
        if (closing_)
            return;
        // Set before anything else, so a second close() returns at once. This covers one from
        // onClose, or from the popup being deleted along with the layer.
        closing_ = true;
        if (auto* win = qobject_cast<Window*>(parentWidget()))
            win->removeOverlay(this);
        hide();
        if (onClose_) {
            // The callback is moved out and cleared before it runs, so it runs at most once even
            // if it reaches close() again.
            auto fn = std::move(onClose_);
            onClose_ = nullptr;
            fn();
        }
        deleteLater();
    }
    void centre() {
        if (popup_)
            popup_->move((width() - popup_->width()) / 2, (height() - popup_->height()) / 2);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), PopupPresenter::dimColor());
    }
    void resizeEvent(QResizeEvent*) override { centre(); }
    // The press is taken so it never reaches widgets under the dim layer; the decision to close
    // waits for the release.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The popup is a child of the layer, so its geometry and the release point share
        // coordinates; only a release outside the popup closes.
        if (tapCloses() && popup_ && !popup_->geometry().contains(e->position().toPoint()))
            close();
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == popup_ && event->type() == QEvent::Resize)
            centre();
        // Returning false lets the popup still handle its own resize.
        return false;
    }

private:
    QPointer<QWidget> popup_;
    std::function<void()> onClose_;
    bool closing_ = false;
};

// Only PopupLayer's constructor sets this property, so the widget it names is taken to be a layer.
PopupLayer* layerOf(const QWidget* popup) {
    if (!popup)
        return nullptr;
    return static_cast<PopupLayer*>(
        qobject_cast<QWidget*>(popup->property(kLayerProperty).value<QObject*>()));
}
} // namespace

void PopupPresenter::present(QWidget* popup, std::function<void()> onClose) {
    // A popup that is already presented is not wrapped in a second layer.
    if (!popup || isPresented(popup))
        return;
    auto* layer = new PopupLayer(popup, std::move(onClose));
    Application::keyWindow()->addOverlay(layer);
    layer->centre();
}

void PopupPresenter::dismiss(QWidget* popup) {
    if (PopupLayer* layer = layerOf(popup))
        layer->close();
}

bool PopupPresenter::isPresented(const QWidget* popup) {
    PopupLayer* layer = layerOf(popup);
    return layer && layer->parentWidget();
}

QWidget* PopupPresenter::backgroundOf(const QWidget* popup) {
    return layerOf(popup);
}

void PopupPresenter::setDismissOnBackgroundTap(bool dismiss) {
    tapCloses() = dismiss;
}
bool PopupPresenter::dismissOnBackgroundTap() {
    return tapCloses();
}

} // namespace plat
