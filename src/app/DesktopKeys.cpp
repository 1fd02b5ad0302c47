// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopKeys.h"

namespace corvane {

QList<QKeySequence> DesktopKeys(QKeySequence::StandardKey command)
{
    static const QList<QKeySequence> taken = {
        QKeySequence(Qt::CTRL | Qt::Key_N),
        QKeySequence(Qt::CTRL | Qt::Key_O),
        QKeySequence(Qt::CTRL | Qt::Key_S),
        QKeySequence(Qt::CTRL | Qt::Key_I),
        QKeySequence(Qt::CTRL | Qt::Key_W),
        QKeySequence(Qt::CTRL | Qt::Key_X),
        QKeySequence(Qt::CTRL | Qt::Key_C),
        QKeySequence(Qt::CTRL | Qt::Key_V),
        QKeySequence(Qt::CTRL | Qt::Key_Z),
        QKeySequence(Qt::CTRL | Qt::Key_Y),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
        QKeySequence(Qt::CTRL | Qt::Key_F),
        QKeySequence(Qt::ALT | Qt::Key_F4),
        QKeySequence(Qt::Key_F1),
        QKeySequence(Qt::Key_F3),
        QKeySequence(Qt::SHIFT | Qt::Key_F3),
        QKeySequence(Qt::Key_Insert),
        QKeySequence(Qt::Key_Delete),
        QKeySequence(Qt::Key_Return),
        QKeySequence(Qt::Key_Enter),
        QKeySequence(Qt::Key_Escape),
        QKeySequence(Qt::CTRL | Qt::Key_Return),
        QKeySequence(Qt::CTRL | Qt::Key_Enter),
    };
    QList<QKeySequence> keys = QKeySequence::keyBindings(command);
    if (keys.isEmpty()) {
        // Some platforms' tables leave these out.
        if (command == QKeySequence::Quit)
            keys = {QKeySequence(Qt::CTRL | Qt::Key_Q)};
        else if (command == QKeySequence::SaveAs)
            keys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)};
        else if (command == QKeySequence::Print)
            keys = {QKeySequence(Qt::CTRL | Qt::Key_P)};
    }
    keys.removeIf([](const QKeySequence &key) {
        // An Alt with a letter is a window's mnemonic.
        return taken.contains(key) || key[0].keyboardModifiers() == Qt::AltModifier;
    });
    return keys;
}

} // namespace corvane
