// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

class DialogUnits;

// Pixels a control needs to show its fixed text uncut, frame and margins
// included; 0 for a control without one.
int TextWidthNeeded(const QWidget *control);

// Pixels an entry box or a drop-down in a font other than its window's
// needs to show a line of that font uncut, its frame included; 0 for any
// other control.
int TextHeightNeeded(const QWidget *control);

// The height in dialog units to give a control designed `designed` units
// high: higher where its font's line needs it.
int FittedHeight(const DialogUnits &du, const QWidget *control, int designed);

// The width in dialog units to give a control designed `designed` units
// wide: wider where the desktop's font makes its text wider than that.
int FittedWidth(const DialogUnits &du, const QWidget *control, int designed);

} // namespace corvane
