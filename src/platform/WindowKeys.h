#pragma once

#include <QKeySequence>

class QAbstractButton;
class QWidget;

namespace corvane {

// Buttons carry their key for the whole window and never take the focus or
// act as a default button.
void SetWindowKey(QAbstractButton *button, const QKeySequence &key);
void MakeCommandButton(QAbstractButton *button);

} // namespace corvane
