// Tessaly tests — the placeholder text view's fading and the date popup's report.
#include "app/QXDateView.h"

#include "app/UIPlaceHolderTextView.h"
#include <QCalendarWidget>

#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "support/Wait.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::waitUntil;

TEST(PlaceHolderTextView, ShowsThePlaceholderOnlyWhileEmptyAndFadesOnTypingAndSetText) {
    UIPlaceHolderTextView view;
    view.resize(300, 120);
    view.show();
    view.setPlaceholder(QString());
    // An empty placeholder leaves placeHolderLabel() null, so the next ASSERT shows whether a
    // non-empty one creates the label.
    EXPECT_EQ(view.placeHolderLabel(), nullptr) << "an empty placeholder never makes the label";

    view.setText("已有内容");
    view.setPlaceholder("请输入");
    ASSERT_NE(view.placeHolderLabel(), nullptr);
    EXPECT_EQ(plat::tag(view.placeHolderLabel()), UIPlaceHolderTextView::kPlaceHolderTag);
    // The text is set before the placeholder, so the label is created hidden (alpha 0).
    EXPECT_EQ(view.placeholderAlpha(), 0) << "set while text is present it stays invisible";

    view.setText(QString());
    // The alpha changes over time rather than at once, so these checks poll up to
    // machineTime(2000) instead of reading it straight away.
    EXPECT_TRUE(waitUntil([&] { return view.placeholderAlpha() == 1; }, testsupport::machineTime(2000)));
    view.setFocus();
    QTest::keyClicks(&view, "x");
    EXPECT_TRUE(waitUntil([&] { return view.placeholderAlpha() == 0; }, testsupport::machineTime(2000)));
    QTest::keyClick(&view, Qt::Key_Backspace);
    EXPECT_TRUE(waitUntil([&] { return view.placeholderAlpha() == 1; }, testsupport::machineTime(2000)));
}

TEST(DateView, ReportsThePickedDayWithThePickersTimeOrACancel) {
    QXDateView popup;
    QList<QPair<int, QString>> reports;
    popup.setBlock([&](int code, const QString& text) { reports.append({code, text}); });
    // The day comes from the picker (the 20th) and the time of day comes from this call
    // (09:30:15), which gives the expected "2016-05-20 09:30:15".
    popup.setDateTime(QDateTime(QDate(2016, 5, 1), QTime(9, 30, 15)));
    popup.datePickerView()->setSelectedDate(QDate(2016, 5, 20));
    QTest::mouseClick(popup.sureButton(), Qt::LeftButton);
    QTest::mouseClick(popup.cancelButton(), Qt::LeftButton);
    // With the popup itself as the sender nothing is reported, so the list holds only the confirm
    // and the cancel.
    popup.buttonAction(&popup); // any other sender does nothing
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports.at(0), qMakePair(QXDateView::kConfirmed, QString("2016-05-20 09:30:15")));
    EXPECT_EQ(reports.at(1).first, QXDateView::kCancelled);
    // A cancel carries a null text, not just an empty one.
    EXPECT_TRUE(reports.at(1).second.isNull());
}
