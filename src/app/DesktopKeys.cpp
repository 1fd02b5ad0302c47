// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopKeys.h"

#include "app/FrameCommands.h"

namespace corvane {

// Starts from the platform's bindings for a standard command, fills in a usual key for Quit,
// SaveAs or Print where the platform lists none, then drops the keys already spoken for. The
// result can be empty, so a caller must cope with a command that gets no key.
QList<QKeySequence> DesktopKeys(QKeySequence::StandardKey command)
{
    // The other windows' keys; the frame's own come from its table.
    static const QList<QKeySequence> taken = [] {
        QList<QKeySequence> keys = {
            QKeySequence(Qt::CTRL | Qt::Key_Z),
            QKeySequence(Qt::CTRL | Qt::Key_Y),
            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
            QKeySequence(Qt::CTRL | Qt::Key_F),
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
        // Reading the table here cannot loop back: its rows store only the standard key's number,
        // and DesktopKeys runs later, from FrameCommand::shortcuts().
        for (const FrameCommand &frameCommand : FrameCommands()) {
            if (!frameCommand.key.isEmpty())
                keys.append(frameCommand.key);
        }
        return keys;
    }();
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
    // The filter covers the fallbacks too. It tests for Alt alone, so Alt+F4 goes while Ctrl+Alt+Q
    // would pass.
    keys.removeIf([](const QKeySequence &key) {
        // An Alt with a letter is a window's mnemonic.
        return taken.contains(key) || key[0].keyboardModifiers() == Qt::AltModifier;
    });
    return keys;
}

} // namespace corvane
