// Tessaly tests — a text field's editing ends once, however it ends: another field taking the focus, Tab
// (with or without a field to go to), a tap anywhere outside it (buttons and rows take no focus), its screen
// covered, presented over or left; a tap inside it goes on with the editing.
#include <QPointer>
#include <QSignalSpy>
#include <functional>

#include "UiFixture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace {

class TextFieldEditing : public UiTest {
protected:
    // A screen with `fields` text fields, one above the other, a button and a label, on a navigation stack.
    void SetUp() override {
        UiTest::SetUp();
        nav = new plat::NavigationController(new plat::ViewController);
        window->setRootViewController(nav);
        screen = new plat::ViewController;
        nav->pushViewController(screen, false);
        QWidget* v = screen->view();
        field = new plat::TextField(v);
        field->setGeometry(20, 20, 200, 30);
        other = new plat::TextField(v);
        other->setGeometry(20, 60, 200, 30);
        button = new plat::Button(v);
        button->setTitle("按钮");
        button->setGeometry(20, 100, 100, 40);
        label = new plat::Label(v);
        label->setText("标题");
        label->setGeometry(20, 150, 100, 30);
        for (QWidget* w : std::initializer_list<QWidget*>{field, other, button, label})
            w->show();
        testsupport::spin(0);
        // The window's activation gives the first field the focus.
        if (field->hasFocus())
            field->clearFocus();
    }

    QPointer<plat::NavigationController> nav;
    QPointer<plat::ViewController> screen;
    QPointer<plat::TextField> field;
    QPointer<plat::TextField> other;
    QPointer<plat::Button> button;
    QPointer<plat::Label> label;
};

TEST_F(TextFieldEditing, EndsOnceHoweverItEnds) {
    struct Way {
        const char* name;
        bool otherField; // whether a second field stands on the screen
        std::function<void()> end;
    };
    const QList<Way> ways = {
        {"another field takes the focus", true, [this] { tapOn(other); }},
        {"tab to another field", true, [this] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"tab with no field to go to", false, [this] { QTest::keyClick(field, Qt::Key_Tab); }},
        {"backtab with no field to go to", false,
         [this] { QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier); }},
        {"a tap on a button", false, [this] { tapOn(button); }},
        {"a tap on a label", false, [this] { tapOn(label); }},
        {"a tap on the screen's background", false,
         [this] { tapAt(screen->view()->mapTo(window, QPoint(300, 400))); }},
        {"the screen covered by a pushed one", false,
         [this] { nav->pushViewController(new plat::ViewController, false); }},
        {"the screen presented over", false,
         [this] { nav->presentViewController(new plat::ViewController, false); }},
        {"the screen left", false, [this] { nav->popViewController(false); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        TearDown();
        SetUp();
        if (!way.otherField)
            delete other;
        int clicks = 0;
        QObject::connect(button, &plat::Button::clicked, button, [&] { ++clicks; });
        QSignalSpy began(field.data(), &plat::TextField::editingDidBegin);
        QSignalSpy ended(field.data(), &plat::TextField::editingDidEnd);
        tapOn(field);
        ASSERT_TRUE(field->hasFocus());
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(began.count(), 1);
        QTest::keyClicks(field, "abc");
        tapOn(field); // a tap inside goes on with the editing
        EXPECT_EQ(ended.count(), 0);

        way.end();
        EXPECT_EQ(ended.count(), 1);
        EXPECT_FALSE(field->isEditing());
        EXPECT_FALSE(field->hasFocus()) << "no typing goes on into it";
        testsupport::spin(0);
        if (!field) // the screen left is gone
            continue;
        EXPECT_FALSE(field->isEditing());
        if (std::string(way.name) == "a tap on a button") {
            EXPECT_EQ(clicks, 1) << "the tap still reaches the button";
        }
        // Nothing more once it has ended.
        if (field && field->isVisible())
            tapOn(button);
        testsupport::spin(0);
        EXPECT_EQ(ended.count(), 1);
        EXPECT_EQ(began.count(), 1);
    }
}

} // namespace
