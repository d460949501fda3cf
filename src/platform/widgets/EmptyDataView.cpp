// Tessaly worker client — the empty-list placeholder: what a list shows while it has no rows.
#include "platform/widgets/EmptyDataView.h"

namespace plat {

EmptyDataView::EmptyDataView(EmptyDataViewDelegate* delegate, QWidget* parent)
    : QWidget(parent), delegate_(delegate) {
    setObjectName("emptyDataView");
    // Every mouse event passes through to the widgets beneath, so the list under the placeholder
    // still gets its presses and drags.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QWidget* EmptyDataView::customView() {
    // asked_ is set before the call, so a delegate that returns nullptr is not asked again.
    if (!asked_ && delegate_) {
        asked_ = true;
        custom_ = delegate_->customViewForEmptyDataView(this);
        if (custom_) {
            custom_->setParent(this);
            // The custom view passes touches through as well; without this it would catch them
            // over the whole placeholder.
            custom_->setAttribute(Qt::WA_TransparentForMouseEvents);
            custom_->setGeometry(rect());
            custom_->show();
        }
    }
    return custom_;
}

void EmptyDataView::showEvent(QShowEvent* event) {
    // Builds the custom view before the first show, so it appears already sized.
    customView();
    QWidget::showEvent(event);
}

void EmptyDataView::resizeEvent(QResizeEvent*) {
    if (custom_)
        custom_->setGeometry(rect());
}

} // namespace plat
