// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AboutWindow.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {
namespace {

// Opens the information window in a shown MDI area and checks its frame flags, fixed size, text
// positions and closing by mouse. SetUp gives each test a new area and window, and the tests read
// expected sizes from the window's own layout in dialog units of its font. The window is held by a
// QPointer, which turns null once the window is deleted; the closing test relies on that.
class AboutWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        area.resize(800, 600);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        window = AboutWindow::Open(&area);
    }

    QLabel *label(const char *name) const
    {
        // EXPECT_NE, since an ASSERT returns without a value and cannot stand in a function that
        // returns a pointer.
        auto *found = window->findChild<QLabel *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QMdiArea area;
    QPointer<AboutWindow> window;
};

TEST_F(AboutWindowTest, FixedWindowWithoutSystemMenuOrCloseBox)
{
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Information"));
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMinMaxButtonsHint);
    EXPECT_EQ(window->systemMenu(), nullptr);
    // HasFixedBorder in WindowPlacement.cpp takes this same equality as its sign of a fixed
    // window.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    EXPECT_EQ(window->font(), WindowFont(8));
    const DialogUnits du(window->font());
    EXPECT_EQ(window->widget()->size(), du.toPixels(window->layout().designSize()));
    EXPECT_TRUE(window->rect().contains(window->widget()->geometry()));
}

TEST_F(AboutWindowTest, TextsSitAtTheirPlaces)
{
    const DialogUnits du(window->font());
    struct Row {
        const char *name;
        const char *text;
    };
    // A null text marks a row whose wording is left open: that label must just not be blank.
    for (const Row &row :
         {Row{"programName", "Corvane "}, Row{"version", "Version 0.55 beta 12/19/1999"},
          Row{"maker1", nullptr}, Row{"maker2", nullptr}}) {
        SCOPED_TRACE(row.name);
        QLabel *text = label(row.name);
        if (row.text)
            EXPECT_EQ(text->text(), QString::fromLatin1(row.text));
        else
            EXPECT_FALSE(text->text().trimmed().isEmpty());
        const DialogLayout::Control &c = window->layout().control(text);
        EXPECT_EQ(c.widget, text);
        EXPECT_EQ(text->pos(), QPoint(du.toPixelsX(c.x), du.toPixelsY(c.y)));
        EXPECT_TRUE(window->widget()->rect().contains(text->geometry()));
    }
    const DialogLayout::Control &second = window->layout().control(label("maker2"));
    EXPECT_EQ(label("maker2")->size(), du.toPixels(QSize(second.w, second.h)));
    EXPECT_EQ(label("programName")->font().pointSize(), 12);
    EXPECT_EQ(label("programName")->font().weight(), QFont::Bold);
    EXPECT_EQ(label("version")->font().pointSize(), WindowFont(8).pointSize());
}

TEST_F(AboutWindowTest, OnlyLeftAndRightClicksInsideCloseIt)
{
    QWidget *content = window->widget();
    const QPointF where(10, 10);
    // Deferred deletes are carried out at once, so a window that the event had closed with
    // deleteLater would already be null in the checks that follow.
    auto send = [&](QEvent::Type type, Qt::MouseButton button) {
        QMouseEvent event(type, where, content->mapToGlobal(where), button, button, Qt::NoModifier);
        QApplication::sendEvent(content, &event);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    send(QEvent::MouseButtonPress, Qt::MiddleButton);
    EXPECT_FALSE(window.isNull());
    EXPECT_TRUE(window->isVisible());

    // A click on a text counts as a click in the window.
    QLabel *version = label("version");
    QTest::mouseClick(version, Qt::LeftButton, Qt::NoModifier, version->rect().center());
    // The deletion may need the event loop, which qWaitFor keeps running until the pointer is null
    // or the time is up.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
}

} // namespace
} // namespace corvane::test
