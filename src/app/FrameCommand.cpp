// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrameCommand.h"

#include "app/DesktopKeys.h"

namespace corvane {

// Derives what a menu item shows, which keys its own shortcut answers to and when it is enabled,
// all from the fields of one table row.
QString FrameCommand::label() const
{
    const QString shown = QLatin1String(text);
    return key.isEmpty() ? shown : shown + u'\t' + keyText(style);
}

QString FrameCommand::keyText(KeyStyle keyStyle) const
{
    QString written = key.toString(QKeySequence::PortableText);
    // Ctrl+Shift+S becomes Ctrl-Shift-S.
    if (keyStyle == KeyStyle::Hyphen)
        written.replace(u'+', u'-');
    return written;
}

QList<QKeySequence> FrameCommand::shortcuts() const
{
    QList<QKeySequence> keys;
    // A key that a button or the browser window handles is shown in the label but left out here;
    // two shortcuts on one key would be ambiguous.
    if (place == KeyPlace::Item && !key.isEmpty())
        keys.append(key);
    if (desktopKey != QKeySequence::UnknownKey)
        keys.append(DesktopKeys(desktopKey));
    if (!unshownKey.isEmpty())
        keys.append(unshownKey);
    return keys;
}

bool FrameCommand::enabled(bool databaseOpen) const
{
    switch (state) {
    case CommandState::Always:
        return true;
    case CommandState::DatabaseOpen:
        return databaseOpen;
    case CommandState::NoDatabase:
        return !databaseOpen;
    }
    return true;
}

} // namespace corvane
