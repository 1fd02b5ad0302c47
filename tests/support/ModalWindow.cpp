#include "support/ModalWindow.h"

#include <QApplication>
#include <QDialog>
#include <QTest>

#include <gtest/gtest.h>

namespace corvane::test {

ModalDriver::ModalDriver(std::function<void(QWidget &)> script)
    : m_script(std::move(script)), m_before(QApplication::activeModalWidget())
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

void ModalDriver::poll()
{
    QWidget *window = QApplication::activeModalWidget();
    if (!window || window == m_before)
        return;
    m_timer.stop();
    m_driven = true;
    QPointer<QWidget> guard(window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(window));
    m_script(*window);
    if (guard && guard->isVisible()) {
        ADD_FAILURE() << "the script left " << guard->metaObject()->className() << " open";
        if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
            dialog->reject();
        else
            guard->close();
    }
}

} // namespace corvane::test
