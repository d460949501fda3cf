// Tessaly tests — the option popup, the numeric input popup with its checks, and the confirm box.
#include "app/FrameProbes.h"
#include "app/InputWithUnitCell.h"
#include "app/QXInputView.h"
#include "app/QXMessageBoxView.h"
#include "app/QXOptionCell.h"
#include "app/QXOptionView.h"
#include "core/util/QXHelper.h"
#include "platform/foundation/Tags.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/PopupPresenter.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/ImageView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class Popups : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        root = new plat::ViewController;
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override { frameprobes::freshRun(); }

    // Unit, row names and placeholders are set before the values, and the popup is presented last.
    // The popup is looked up by its class name, and the cast's result is used without a null
    // check.
    QXInputView* inputPopup(const QStringList& values, const QStringList& placeholders) {
        auto* popup = qobject_cast<QXInputView*>(QXHelper::getCustomerView("QXInputView"));
        popup->setUnit("(m)");
        popup->setNames({"车厢长", "车厢宽", "车厢高"});
        popup->setPlacHolders(placeholders);
        popup->setValues(values);
        plat::PopupPresenter::present(popup);
        return popup;
    }
    // Null until the table has built that row; the tests wait on it before they touch a cell.
    InputWithUnitCell* inputRow(QXInputView* popup, int row) {
        return qobject_cast<InputWithUnitCell*>(
            popup->tbView()->cellForRowAtIndexPath(plat::IndexPath{0, row}));
    }
    // selectAll comes first, so the typed text replaces the row's whole content. An empty text
    // becomes a single Backspace, which deletes the selection and leaves the row empty.
    void typeInto(InputWithUnitCell* cell, const QString& text) {
        ASSERT_NE(cell, nullptr);
        cell->userValue()->setFocus();
        cell->userValue()->selectAll();
        if (text.isEmpty())
            QTest::keyClick(cell->userValue(), Qt::Key_Backspace);
        else
            QTest::keyClicks(cell->userValue(), text);
    }

    plat::ViewController* root = nullptr;
};

TEST_F(Popups, OptionPopupMarksTheChosenRowAndReportsEveryTap) {
    auto* popup = qobject_cast<QXOptionView*>(QXHelper::getCustomerView("QXOptionView"));
    ASSERT_NE(popup, nullptr);
    QList<int> told;
    popup->setOptions({"敞篷", "厢车"});
    popup->setSelectIndex(1);
    popup->setBlock([&](int i) { told << i; });
    plat::PopupPresenter::present(popup);
    const int screenWidth = plat::Application::screenSize().width();
    // Width is the screen width less 20. Height is 44 per option, so two options give 88.
    EXPECT_EQ(popup->width(), screenWidth - 20);
    EXPECT_EQ(popup->height(), 2 * 44);

    auto row = [&](int r) {
        return qobject_cast<QXOptionCell*>(popup->tbView()->cellForRowAtIndexPath(plat::IndexPath{0, r}));
    };
    // Row cells appear only after layout, so this waits for the last row before reading either
    // one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return row(1) != nullptr; }));
    EXPECT_EQ(row(0)->label()->text(), "敞篷");
    EXPECT_FALSE(row(0)->button()->isSelected());
    EXPECT_TRUE(row(1)->button()->isSelected());

    // The already chosen row still reports; a tap on the other row's mark moves the mark.
    frameprobes::tap(row(1)->button());
    frameprobes::tap(row(0)->button());
    EXPECT_EQ(told, (QList<int>{1, 0}));
    EXPECT_EQ(popup->selectIndex(), 0);
    EXPECT_TRUE(row(0)->button()->isSelected());
    EXPECT_FALSE(row(1)->button()->isSelected());
    // Reporting a choice does not dismiss the popup.
    EXPECT_TRUE(plat::PopupPresenter::isPresented(popup)) << "the caller hides it";
}

// Forty options at 44 each make 1760, which is more than any screen height, so the height is cut
// to the screen height less 20. On a 667-high screen that is 647.
TEST_F(Popups, OptionPopupIsNeverTallerThanTheScreenLessTwenty) {
    auto* popup = qobject_cast<QXOptionView*>(QXHelper::getCustomerView("QXOptionView"));
    QStringList many;
    for (int i = 0; i < 40; ++i)
        many << QString("选项%1").arg(i);
    popup->setOptions(many);
    EXPECT_EQ(popup->height(), plat::Application::screenSize().height() - 20);
    // This popup was never presented, so it is deleted here directly.
    delete popup;
}

TEST_F(Popups, InputPopupChecksEachRowInOrder) {
    const QStringList placeholders = {"请输入车厢长(0~99.99)", "请输入车厢宽(0~99.99)",
                                      "请输入车厢高(0~99.99)"};
    struct Case {
        const char* name;
        QStringList values;
        QStringList placeholders;
        const char* toast; // nullptr: passes
    };
    // Rows are checked top to bottom and the first failing row decides the toast. In "fewer values
    // than rows" only row 0 has "1", so row 1 is empty and its placeholder is shown. A value over
    // 99.99 or one that is not a number shows the range message. Whitespace counts as empty, and
    // an empty row with no placeholder passes as 0.
    const QList<Case> cases = {
        {"all within range", {"4.2", "1.9", "99.99"}, placeholders, nullptr},
        {"just above the limit", {"4.2", "99.991", "1"}, placeholders, "请检查输入(0~99.99)"},
        {"empty row shows its placeholder", {"4.2", "", "1"}, placeholders, "请输入车厢宽(0~99.99)"},
        {"blank counts as empty", {"  ", "1", "1"}, placeholders, "请输入车厢长(0~99.99)"},
        {"empty row without placeholder counts as 0", {"", "1", "1"}, {}, nullptr},
        {"two decimal points", {"1.2.3", "1", "1"}, placeholders, "请检查输入(0~99.99)"},
        {"a lone point", {".", "1", "1"}, placeholders, "请检查输入(0~99.99)"},
        {"text", {"abc", "1", "1"}, placeholders, "请检查输入(0~99.99)"},
        {"leading point", {".5", "1", "1"}, placeholders, nullptr},
        {"fewer values than rows", {"1"}, placeholders, "请输入车厢宽(0~99.99)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own restarted run and a fresh window and root, so no popup is left
        // over from the case before.
        frameprobes::restart();
        SetUp();
        QXInputView* popup = inputPopup(c.values, c.placeholders);
        // Fewer values than rows are padded, so there is still one value for each of the three
        // rows.
        EXPECT_EQ(popup->inputValues().size(), 3) << "one value per row";
        QStringList told;
        bool called = false;
        popup->setBlock([&](const QStringList& v) {
            told = v;
            called = true;
        });
        frameprobes::tap(popup->sureButton());
        EXPECT_EQ(called, c.toast == nullptr);
        if (c.toast)
            EXPECT_TRUE(frameprobes::toastShown(c.toast));
        else
            EXPECT_EQ(told.size(), 3);
        // The popup stays presented after a pass as well as after a refusal.
        EXPECT_TRUE(plat::PopupPresenter::isPresented(popup));
    }
}

TEST_F(Popups, InputPopupRowsFollowTheTypingAndAnErasedRowIsEmpty) {
    QXInputView* popup = inputPopup({"4.2", "", "1.8"}, {"请输入车厢长", "请输入车厢宽", "请输入车厢高"});
    ASSERT_TRUE(testsupport::waitUntil([&] { return inputRow(popup, 2) != nullptr; }));
    // Three rows at 44 each plus 60 gives 192.
    EXPECT_EQ(popup->height(), 3 * 44 + 60);
    EXPECT_EQ(inputRow(popup, 0)->userValue()->text(), "4.2");
    EXPECT_EQ(inputRow(popup, 0)->unitLabel()->text(), "(m)");
    // The unit label is empty while its row is empty, and it shows "(m)" once the row holds text
    // (see the check after typing).
    EXPECT_EQ(inputRow(popup, 1)->unitLabel()->text(), "");
    EXPECT_EQ(inputRow(popup, 1)->userValue()->placeholderText(), "请输入车厢宽");
    EXPECT_EQ(inputRow(popup, 1)->userValue()->keyboardType(), plat::TextField::DecimalPad);

    typeInto(inputRow(popup, 1), "2.1");
    EXPECT_EQ(popup->inputValues(), (QStringList{"4.2", "2.1", "1.8"}));
    EXPECT_EQ(inputRow(popup, 1)->unitLabel()->text(), "(m)");

    // Erasing a row leaves it empty: the confirm refuses it with its placeholder.
    typeInto(inputRow(popup, 0), "");
    EXPECT_EQ(popup->inputValues().value(0), "");
    EXPECT_EQ(inputRow(popup, 0)->unitLabel()->text(), "");
    bool called = false;
    popup->setBlock([&](const QStringList&) { called = true; });
    frameprobes::tap(popup->sureButton());
    EXPECT_FALSE(called);
    EXPECT_TRUE(frameprobes::toastShown("请输入车厢长"));

    // A later setValues does not reset what is being edited.
    popup->setValues({"9", "9", "9"});
    // Values already being edited are kept; the second setValues changes none of the three rows.
    EXPECT_EQ(popup->inputValues(), (QStringList{"", "2.1", "1.8"}));
}

TEST_F(Popups, InputCellAsChooserRowShowsTheArrowAndTheUnitFocusesTheField) {
    QXInputView* popup = inputPopup({"4.2", "1", "1"}, {});
    ASSERT_TRUE(testsupport::waitUntil([&] { return inputRow(popup, 0) != nullptr; }));
    InputWithUnitCell* cell = inputRow(popup, 0);
    // By default the arrow is hidden and the field can be edited. setInputValid(false) reverses
    // both.
    EXPECT_TRUE(cell->arrowImgView()->isHidden());
    EXPECT_TRUE(cell->userValue()->isEnabled());
    frameprobes::tap(cell->unitLabel());
    EXPECT_TRUE(testsupport::waitUntil([&] { return cell->userValue()->hasFocus(); }));
    cell->setInputValid(false);
    EXPECT_FALSE(cell->arrowImgView()->isHidden());
    EXPECT_FALSE(cell->userValue()->isEnabled());
}

// Records every tag it is told about. It is also a QObject so that it can be created and deleted
// on its own in the last test.
class Recorder : public QObject, public QXMessageDelegate {
public:
    void QXMessageButtonClick(int tag) override { tags << tag; }
    QList<int> tags;
};

// Overrides nothing from the delegate interface, for the case of a delegate that does not answer.
class Silent : public QXMessageDelegate {};

TEST_F(Popups, ConfirmBoxReportsTheTagAndRemovesItself) {
    struct Case {
        const char* button;
        int tag;
    };
    for (const Case& c :
         {Case{"okButton", QXMessageBoxView::kOkTag}, Case{"cancelButton", QXMessageBoxView::kCancelTag}}) {
        SCOPED_TRACE(c.button);
        Recorder recorder;
        root->view()->resize(375, 603);
        auto* box = new QXMessageBoxView;
        QPointer<QXMessageBoxView> alive(box);
        box->view()->resize(375, 603);
        box->setDelegate(&recorder);
        box->show(root);
        // The message view is placed in the vertical middle: (603 − 140) / 2 = 231 with integer
        // division.
        EXPECT_EQ(box->topHeight(), (603 - 140) / 2);
        EXPECT_EQ(box->messageView()->y(), (603 - 140) / 2);
        EXPECT_EQ(box->view()->parentWidget(), root->view());
        EXPECT_TRUE(root->childViewControllers().contains(box));
        frameprobes::tap(box->view()->findChild<plat::Button*>(c.button));
        EXPECT_EQ(recorder.tags, QList<int>{c.tag});
        EXPECT_FALSE(root->childViewControllers().contains(box));
        // The box goes away only some time after the tap, so the QPointer is polled until it
        // becomes null.
        ASSERT_TRUE(testsupport::waitUntil([&] { return alive.isNull(); }));
    }
}

TEST_F(Popups, ConfirmBoxWithADelegateThatDoesNotAnswerClosesSilently) {
    Silent silent;
    auto* box = new QXMessageBoxView;
    QPointer<QXMessageBoxView> alive(box);
    box->setDelegate(&silent);
    box->show(root);
    frameprobes::tap(box->okButton());
    // With a delegate that does not answer, the tap still takes the box out of the root's
    // children.
    EXPECT_TRUE(root->childViewControllers().isEmpty());

    // A delegate that went away is not called.
    auto* recorder = new Recorder;
    auto* box2 = new QXMessageBoxView;
    box2->setDelegate(recorder);
    box2->show(root);
    // The delegate is deleted while its box is still up; the following tap must not reach it.
    delete recorder;
    frameprobes::tap(box2->cancelButton());
    EXPECT_TRUE(root->childViewControllers().isEmpty());
    // alive tracks only the first box, so this checks that the box closed under the silent
    // delegate is also deleted.
    EXPECT_TRUE(testsupport::waitUntil([&] { return alive.isNull(); }));
}

} // namespace
