// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/FilterBox.h"

#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QWheelEvent>

namespace corvane {

void FilterBox::wheelEvent(QWheelEvent *event)
{
    // Index signals fire inside the base handler, so their slots find stepping() true.
    const QScopedValueRollback step(m_stepping, true);
    QComboBox::wheelEvent(event);
}

void FilterBox::keyPressEvent(QKeyEvent *event)
{
    // Restored on return, so a later pick from the list a key opened does not count as stepping.
    const QScopedValueRollback step(m_stepping, true);
    QComboBox::keyPressEvent(event);
}

} // namespace corvane
