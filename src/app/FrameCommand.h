// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

#include <utility>

namespace corvane {

class Main;

// How a key is written in a text: File's items and every tooltip join its
// parts with a hyphen, Edit's items with a plus.
enum class KeyStyle { Hyphen, Plus };

// What makes the key shown with a command act.
enum class KeyPlace {
    Item,    // the menu item's own shortcut
    Button,  // its toolbar button's window key
    Browser, // the browser window's own close key
};

// Which frame state the command may run in.
enum class CommandState { Always, DatabaseOpen, NoDatabase };

// One row of the frame's menus; a row without a name is a separator. The
// item's text, its key text and its keys all come from the row, so a key
// is stated once.
struct FrameCommand {
    using Run = void (Main::*)();

    FrameCommand(const char *menu, const char *name, const char *text, QKeySequence key = {},
                 KeyStyle style = KeyStyle::Hyphen, KeyPlace place = KeyPlace::Item,
                 CommandState state = CommandState::Always, Run run = nullptr,
                 QKeySequence::StandardKey desktopKey = QKeySequence::UnknownKey,
                 QKeySequence unshownKey = {})
        : menu(menu), name(name), text(text), key(std::move(key)), style(style), place(place),
          state(state), run(run), desktopKey(desktopKey), unshownKey(std::move(unshownKey))
    {
    }

    const char *menu; // its menu's title; null on the menu bar itself
    const char *name; // the item's object name
    const char *text; // without the key
    QKeySequence key; // the key the item shows
    KeyStyle style;
    KeyPlace place;
    CommandState state;
    Run run;
    // Keys the item does not show: the desktop's own for the command, and
    // one that every window gives it.
    QKeySequence::StandardKey desktopKey;
    QKeySequence unshownKey;

    bool separator() const { return name == nullptr; }
    // The text with the key after a tab, where the menu shows it.
    QString label() const;
    QString keyText(KeyStyle keyStyle) const;
    // The keys the item's own shortcut answers to.
    QList<QKeySequence> shortcuts() const;
    bool enabled(bool databaseOpen) const;
};

} // namespace corvane
