// Tessaly worker client — a segmented control.
#include "platform/ui/SegmentedControl.h"

#include "platform/ui/Button.h"

namespace plat {

// Builds one Button per title, in order, as children named segment0, segment1 and so on; they get
// no geometry until the first resize.
SegmentedControl::SegmentedControl(const QStringList& titles, QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < titles.size(); ++i) {
        auto* button = new Button(titles.at(i), this);
        button->setObjectName(QString("segment%1").arg(i));
        button->setTitleFont(QFont(font().family(), 13));
        // Each lambda keeps its own index. A tap on the segment already selected does nothing;
        // otherwise the selection and styling change before valueChanged, so a slot sees the new
        // index.
        connect(button, &Button::clicked, this, [this, i] {
            if (i == selected_)
                return;
            setSelectedSegmentIndex(i);
            Q_EMIT valueChanged(i);
        });
        buttons_.append(button);
    }
    // Styles segment 0 as selected from the start, since selected_ starts at 0.
    restyle();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // An index out of range leaves the selection and the styling unchanged.
    if (index < 0 || index >= buttons_.size())
        return;
    selected_ = index;
    restyle();
}

QString SegmentedControl::titleForSegment(int index) const {
    // Out of range gives an empty QString.
    return index >= 0 && index < buttons_.size() ? buttons_.at(index)->title() : QString();
}

void SegmentedControl::setTintColor(const QColor& color) {
    tint_ = color;
    restyle();
}

void SegmentedControl::restyle() {
    for (int i = 0; i < buttons_.size(); ++i) {
        Button* b = buttons_.at(i);
        // The selected segment gets a tint fill with a white title, the others a white fill with a
        // tint title; every segment keeps a 1-pixel tint border.
        const bool on = i == selected_;
        b->setSelected(on);
        b->setBackgroundColor(on ? tint_ : QColor(Qt::white));
        b->setTitleColor(on ? QColor(Qt::white) : tint_);
        b->setBorder(1, tint_);
    }
}

void SegmentedControl::resizeEvent(QResizeEvent*) {
    const int n = int(buttons_.size());
    if (n == 0)
        return;
    // Integer division leaves a remainder, and the last segment takes it: width 100 with 3
    // segments gives w = 33, x = 0, 33, 66, and a last width of 34.
    const int w = width() / n;
    for (int i = 0; i < n; ++i)
        buttons_.at(i)->setGeometry(i * w, 0, i == n - 1 ? width() - i * w : w, height());
}

} // namespace plat
