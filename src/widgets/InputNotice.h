// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QString>

class QLabel;
class QWidget;

namespace corvane {

// A balloon under an entry control, or under the place near in it (in the
// control's coordinates), that says what an input left out. It goes after
// a while, when the control loses the focus or hides, and at the next
// notice; it takes no focus, so typing goes on.
void ShowInputNotice(QWidget *control, const QString &text, const QRect &near = QRect());

// The control's balloon while it shows, else null.
QLabel *ShownInputNotice(const QWidget *control);

} // namespace corvane
