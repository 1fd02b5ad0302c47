// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace corvane {

// Names a control that has no label beside it for screen readers. On this
// desktop a combo box is spoken by the label whose buddy it is, its own name
// being the item it shows, so a combo box gets a hidden label of its own.
void SetAccessibleName(QWidget *control, const QString &name);

} // namespace corvane
