// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>

namespace corvane {

// The desktop's key for a command, as its platform has it, else the usual
// one; none that a window of ours already gives another command.
QList<QKeySequence> DesktopKeys(QKeySequence::StandardKey command);

} // namespace corvane
