// Tessaly tests — a fresh, shown key window per test and taps routed as a user's would be.
#pragma once

#include <QPoint>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "support/Wait.h"

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::Application::resetKeyWindow();
        plat::Application::setScreenSize(QSize(375, 667));
        window = plat::Application::keyWindow();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        plat::Application::resetKeyWindow();
        testsupport::spin(0);
    }
    // A tap at window coordinates, delivered through the window so the widget under the point gets it.
    void tapAt(const QPoint& pos) {
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier, pos);
        testsupport::spin(0);
    }
    void tapOn(QWidget* w) { tapAt(w->mapTo(window, w->rect().center())); }

    plat::Window* window = nullptr;
};
