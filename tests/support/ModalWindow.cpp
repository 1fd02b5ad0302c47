// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ModalWindow.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {

ModalDriver::ModalDriver(std::function<void(QWidget &)> script)
    : m_script(std::move(script)), m_before(QApplication::activeModalWidget()),
      m_beforeActive(QApplication::activeWindow())
{
    m_timer.setInterval(0);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver()
{
    m_timer.stop();
    if (!m_driven)
        ADD_FAILURE() << "no modal window came up";
}

bool ModalDriver::waitUntilDone(int timeoutMs)
{
    return QTest::qWaitFor([this] { return m_done; }, timeoutMs);
}

void ModalDriver::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || window == m_before)
        return;
    m_timer.stop();
    m_driven = true;
    QPointer<QWidget> guard(window);
    const bool placedOverAWindow = window->parentWidget() != nullptr;
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == guard; }, 1000));
    m_script(*window);
    // The offscreen platform has no window manager to give the window below
    // the activation back: for a window placed over another the program
    // must, or its window keys would stop; one of its own is the test's.
    QWidget *below = m_before ? m_before.data() : m_beforeActive.data();
    if (below && below->isVisible() && !(guard && guard->isVisible())) {
        if (!placedOverAWindow)
            below->activateWindow();
        EXPECT_TRUE(
            QTest::qWaitFor([below] { return QApplication::activeWindow() == below; }, 1000))
            << "the window below did not become active again";
    }
    m_done = true;
    if (guard && guard->isVisible()) {
        ADD_FAILURE() << "the script left " << guard->metaObject()->className() << " open";
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else
            guard->close();
    }
}

} // namespace corvane::test
