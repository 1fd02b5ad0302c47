// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace corvane {

BusyCursor::BusyCursor()
{
    // The cast also gives null when no application object exists.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        // Qt stacks override cursors, so the destructor may take one off only if this object put
        // one on.
        m_active = true;
    }
}

BusyCursor::~BusyCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

NormalCursor::NormalCursor()
{
    // Without an override cursor there is nothing to cover, and widgets keep their own cursors.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()) &&
        QGuiApplication::overrideCursor()) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
        m_active = true;
    }
}

NormalCursor::~NormalCursor()
{
    if (m_active)
        QGuiApplication::restoreOverrideCursor();
}

} // namespace corvane
