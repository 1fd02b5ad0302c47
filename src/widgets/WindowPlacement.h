// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace corvane {

// Stored in dialog units of the window's font; windows inside an MDI area
// are measured from the area's top-left corner.
void SaveWindowPlacement(QWidget *window, const QString &section, const QString &fileName);
void RestoreWindowPlacement(QWidget *window, const QString &section, const QString &fileName);

} // namespace corvane
