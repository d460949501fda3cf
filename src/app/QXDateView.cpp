// Tessaly worker client — a date popup reporting the picked day as text.
#include "app/QXDateView.h"

#include "core/util/MainButton.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {
// The popup's width is the screen width minus this, set in the constructor.
constexpr int kSideMargins = 20;
// Format of the text passed on confirm. It includes the time of day from dateTime_, which the
// calendar never changes.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
} // namespace

QXDateView::QXDateView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("QXDateView"));
    setAutoFillBackground(true);
    resize(plat::Application::screenSize().width() - kSideMargins, kHeight);
    auto* layout = new QVBoxLayout(this);
    titleLabel_ = new plat::Label(QStringLiteral("选择日期"), this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setFont(plat::systemFont(16));
    titleLabel_->setAlignment(Qt::AlignHCenter);
    layout->addWidget(titleLabel_);
    datePickerView_ = new QCalendarWidget(this);
    datePickerView_->setObjectName(QStringLiteral("datePickerView"));
    // dateTime_ has already been set to the current date and time by its member initialiser, so
    // the calendar opens on today.
    datePickerView_->setSelectedDate(dateTime_.date());
    datePickerView_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Only the date part is replaced. The time of day set at construction or by setDateTime stays,
    // so the confirmed text carries that time.
    connect(datePickerView_, &QCalendarWidget::selectionChanged, this,
            [this] { dateTime_.setDate(datePickerView_->selectedDate()); });
    layout->addWidget(datePickerView_, 1);
    auto* buttons = new QHBoxLayout;
    cancelButton_ = new plat::Button(QStringLiteral("取消"), this);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    sureButton_ = new plat::Button(QStringLiteral("确定"), this);
    sureButton_->setObjectName(QStringLiteral("sureButton"));
    mainbutton::style(sureButton_);
    for (plat::Button* b : {cancelButton_, sureButton_}) {
        b->setFixedHeight(40);
        buttons->addWidget(b);
        // Each button passes itself, so buttonAction can tell the two apart by pointer.
        connect(b, &plat::Button::clicked, this, [this, b] { buttonAction(b); });
    }
    layout->addLayout(buttons);
}

void QXDateView::setDateTime(const QDateTime& dateTime) {
    // dateTime_ is assigned before the calendar is updated. The selectionChanged handler then only
    // replaces the date and keeps the new time of day.
    dateTime_ = dateTime;
    datePickerView_->setSelectedDate(dateTime.date());
}

void QXDateView::buttonAction(QObject* sender) {
    // Without a block a press does nothing. Nothing here hides the popup.
    if (!block_)
        return;
    if (sender == cancelButton_)
        block_(kCancelled, QString());
    else if (sender == sureButton_)
        block_(kConfirmed, dateTime_.toString(kDateFormat));
}
