// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/AccessibleName.h"

#include <QComboBox>
#include <QLabel>

namespace corvane {

void SetAccessibleName(QWidget *control, const QString &name)
{
    control->setAccessibleName(name);
    if (!qobject_cast<QComboBox *>(control) || !control->parentWidget())
        return;
    // Qt looks for the label among the box's siblings; an '&' in its text
    // would make a key.
    auto *label = new QLabel(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")),
                             control->parentWidget());
    label->setObjectName(control->objectName() + QStringLiteral("Name"));
    label->setBuddy(control);
    label->hide();
}

} // namespace corvane
