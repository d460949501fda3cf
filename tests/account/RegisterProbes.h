// Tessaly tests — a login-like navigation for the registration, recovery, password and skill screens.
#pragma once

#include "account/AccountForms.h"
#include "app/FrameProbes.h"
#include "app/SelectPlacesViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/widgets/TableView.h"
#include "support/ScriptedServer.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace registerprobes {

using testsupport::RecordedRequest;
using testsupport::ScriptedAnswer;

// The root every step is pushed on, standing for the login screen.
class Root : public plat::ViewController {
public:
    using plat::ViewController::ViewController;
};

// A top-level "code" of 0 with the given RESULT. SetUp also answers every unscripted route with
// result(0).
inline ScriptedAnswer result(int value) {
    return ScriptedAnswer::json({{"code", 0}, {"RESULT", value}});
}

// Builds ID/NAME objects in the order given.
inline QJsonArray places(const QList<QPair<QString, QString>>& rows) {
    QJsonArray out;
    for (const auto& [id, name] : rows)
        out.append(QJsonObject{{"ID", id}, {"NAME", name}});
    return out;
}

// The place tree: 江苏省 (南京市: 玄武区, 秦淮区), 香港 (no cities).
inline ScriptedAnswer placeAnswer(const RecordedRequest& r) {
    // Routes are told apart by path. Anything not provinces or cities is answered as counties.
    if (r.route == "common/getProvinces")
        return ScriptedAnswer::json(
            {{"code", 0}, {"RESULT", 0}, {"PROVINCE_LIST", places({{"32", "江苏省"}, {"81", "香港"}})}});
    if (r.route == "common/getCities")
        return ScriptedAnswer::json(
            {{"code", 0},
             {"RESULT", 0},
             {"CITY_LIST",
              r.queryValue("provinceId") == "32" ? places({{"3201", "南京市"}}) : QJsonArray()}});
    return ScriptedAnswer::json({{"code", 0},
                                 {"RESULT", 0},
                                 {"COUNTY_LIST", r.queryValue("cityId") == "3201"
                                                     ? places({{"320102", "玄武区"}, {"320104", "秦淮区"}})
                                                     : QJsonArray()}});
}

inline void tapRow(plat::TableView* table, int row, int section = 0) {
    ASSERT_NE(table, nullptr);
    const plat::IndexPath path = plat::IndexPath::forRow(row, section);
    // Scrolling the row to the top first makes sure it is on screen. The row rectangle is in
    // content coordinates, so the content offset is subtracted. For example, a row centred at y
    // 620 with offset 600 is clicked at y 20 of the widget.
    table->scrollToRowAtIndexPath(path, plat::TableView::ScrollPosition::Top);
    const QPoint at = table->rectForRowAtIndexPath(path).center() - table->contentOffset().toPoint();
    QTest::mouseClick(table, Qt::LeftButton, {}, at);
}

inline void tapNamed(plat::ViewController* screen, const QString& name) {
    // Finds the button by object name under the screen's view; a missing name fails the test and
    // prints the name.
    auto* button = frameprobes::find<plat::Button>(screen->view(), name);
    ASSERT_NE(button, nullptr) << qPrintable(name);
    frameprobes::tap(button);
}

inline void typeInto(plat::ViewController* screen, const QString& name, const QString& text) {
    auto* field = frameprobes::find<plat::TextField>(screen->view(), name);
    ASSERT_NE(field, nullptr) << qPrintable(name);
    // setText(), so no key events or focus changes are involved.
    field->setText(text);
}

// The colour a button is painted with, a little in from its left edge.
inline QColor paintedColor(QWidget* widget) {
    // Reads one pixel 8 in from the left at half height, inside the button's painted fill, not at
    // its centre where a title is drawn.
    return widget->grab().toImage().pixelColor(8, widget->height() / 2);
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        frameprobes::freshRun();
        // The script is cleared before anything is answered, so the fallback and the three place
        // handlers are the only answers when a test begins.
        server.clearScript();
        server.clearRequests();
        server.useAsApiBase();
        server.setFallback(result(0));
        server.handle("common/getProvinces", placeAnswer);
        server.handle("common/getCities", placeAnswer);
        server.handle("common/getCounties", placeAnswer);
        // A Root under a new navigation controller is made the key window's root, so pushed
        // screens have a stack to sit on.
        root = new Root;
        nav = new plat::NavigationController(root);
        plat::Window* window = plat::Application::keyWindow();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
    }
    void TearDown() override { frameprobes::freshRun(); }

    // Pushes without animation, then spins the event loop once so the screen's first queued work
    // runs before the test goes on.
    template <class T> T* push(T* screen) {
        nav->pushViewController(screen, false);
        testsupport::spin(0);
        return screen;
    }
    template <class T> T* top() const { return qobject_cast<T*>(nav->topViewController()); }
    // Returns nullptr if the type never reaches the top in time, so callers check the result.
    template <class T> T* waitTop(int timeoutMs = testsupport::machineTime(5000)) const {
        T* found = nullptr;
        testsupport::waitUntil([&] { return (found = top<T>()) != nullptr; }, timeoutMs);
        return found;
    }
    // Taps row `row` of section `section` of `table` on `screen`, then row `pick` of the place picker that
    // opens; back on `screen` afterwards.
    void pickPlace(plat::ViewController* screen, plat::TableView* table, int section, int row, int pick) {
        tapRow(table, row, section);
        SelectPlacesViewController* picker = nullptr;
        // The wait ends only once the picker has loaded more than `pick` rows, so the tap below
        // lands on a real row.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] {
                picker = top<SelectPlacesViewController>();
                return picker && picker->tbView()->numberOfRowsInSection(0) > pick;
            },
            testsupport::machineTime(5000)));
        EXPECT_FALSE(picker->isNest());
        // The picker's sType is the row number tapped on the screen.
        EXPECT_EQ(picker->sType(), uint(row));
        tapRow(picker->tbView(), pick);
        // Ends only when the picker has closed and `screen` is on top again.
        ASSERT_TRUE(testsupport::waitUntil([&] { return nav->topViewController() == screen; },
                                           testsupport::machineTime(5000)));
    }
    bool waitMessage(const QString& text) const {
        return testsupport::waitUntil([&] { return frameprobes::messageShown(text); },
                                      testsupport::machineTime(5000));
    }

    testsupport::ScriptedServer server;
    Root* root = nullptr;
    plat::NavigationController* nav = nullptr;
};

} // namespace registerprobes
