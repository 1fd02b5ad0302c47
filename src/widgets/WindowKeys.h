#pragma once

#include <QKeySequence>

class QAbstractButton;
class QPushButton;
class QString;
class QWidget;

namespace corvane {

// Buttons carry their key for the whole window and never take the focus or
// act as a default button.
void SetWindowKey(QAbstractButton *button, const QKeySequence &key);
void MakeCommandButton(QAbstractButton *button);
// A command button with its name and tooltip.
QPushButton *AddCommandButton(QWidget *parent, const QString &text, const char *objectName,
                              const QString &toolTip);

} // namespace corvane
