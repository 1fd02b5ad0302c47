// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FrameCommands.h"

#include "app/Main.h"

#include <vector>

namespace corvane {

// Holds the two static tables from which the frame builds its menus and toolbar, with the lookups
// that join them. A button names its command by the menu item's object name, and FindFrameCommand
// turns that name into the row that holds the key and the member to run. Main walks the command
// table by index and keeps its actions in the same order.
std::span<const FrameCommand> FrameCommands()
{
    constexpr auto H = KeyStyle::Hyphen;
    constexpr auto P = KeyStyle::Plus;
    constexpr auto Item = KeyPlace::Item;
    constexpr auto Button = KeyPlace::Button;
    constexpr auto Always = CommandState::Always;
    constexpr auto Open = CommandState::DatabaseOpen;
    constexpr auto Closed = CommandState::NoDatabase;
    // Rows of one menu must stay together: Main::buildMenus opens a new menu as soon as the title
    // differs from the row before.
    const char *file = "&File";
    const char *edit = "&Edit";
    // An empty sequence means no key: the label gets no tab and the tooltip no brackets.
    const QKeySequence none;
    // New, Open, Save and Install take their keys from their toolbar
    // buttons; Close is the browser window's own close.
    static const std::vector<FrameCommand> commands = {
        {file, "fileNew", "New...", Qt::CTRL | Qt::Key_N, H, Button, Closed, &Main::newDatabase},
        {file, "fileOpen", "Open...", Qt::CTRL | Qt::Key_O, H, Button, Closed, &Main::openDatabase},
        {file, "fileClose", "Close", Qt::CTRL | Qt::Key_W, H, KeyPlace::Browser, Open,
         &Main::closeDatabase},
        {file, nullptr, nullptr},
        {file, "fileSave", "Save", Qt::CTRL | Qt::Key_S, H, Button, Open, &Main::save},
        {file, "fileSaveAs", "Save &as...", none, H, Item, Open, &Main::saveAs,
         QKeySequence::SaveAs},
        {file, "fileExport", "Export...", none, H, Item, Open, &Main::exportText},
        {file, "fileImportCsv", "Import...", none, H, Item, Closed, &Main::importCsv},
        {file, "fileSaveAndInstall", "Save and install", Qt::CTRL | Qt::Key_I, H, Button, Open,
         &Main::saveAndInstall},
        {file, nullptr, nullptr},
        {file, "filePrint", "&Print...", none, H, Item, Open, &Main::print, QKeySequence::Print},
        {file, "filePrintPreview", "Print Pre&view...", none, H, Item, Open, &Main::printPreview},
        {file, "fileExportPdf", "Export as P&DF...", none, H, Item, Open, &Main::exportPdf},
        {file, nullptr, nullptr},
        // Alt+F4 for desktops that leave the window system's close key to us.
        {file, "fileExit", "E&xit", Qt::ALT | Qt::Key_F4, H, Item, Always, &Main::exit,
         QKeySequence::Quit},
        {edit, nullptr, nullptr},
        {edit, "editCut", "Cut&", Qt::CTRL | Qt::Key_X, P, Item, Always, &Main::cut},
        {edit, "editCopy", "&Copy", Qt::CTRL | Qt::Key_C, P, Item, Always, &Main::copy},
        {edit, "editPaste", "&Paste", Qt::CTRL | Qt::Key_V, P, Item, Always, &Main::paste},
        {nullptr, "font", "Font...", none, H, Item, Closed, &Main::chooseFont},
        {nullptr, "setup", "Setup...", none, H, Item, Always, &Main::setup},
        {nullptr, "about", "About...", none, H, Item, Always, &Main::about},
        // F1 itself is taken for every window by the help key.
        {"&Help", "helpManual", "&Manual", none, H, Item, Always, &Main::manual,
         QKeySequence::UnknownKey, Qt::Key_F1},
    };
    // The vector is static and const, so spans and row pointers stay valid and a row's index never
    // changes.
    return commands;
}

// Separators have no name and are passed over. The toolbar code uses the result without a null
// test, so a button's command must match a row here exactly.
const FrameCommand *FindFrameCommand(const char *name)
{
    for (const FrameCommand &command : FrameCommands()) {
        if (!command.separator() && qstrcmp(command.name, name) == 0)
            return &command;
    }
    return nullptr;
}

// New gives "New file (Ctrl-N)". The hyphen is used even for Edit's commands, so Cut's tooltip
// says Ctrl-X where its menu item says Ctrl+X.
QString FrameButtonToolTip(const FrameButton &button)
{
    const FrameCommand *command = FindFrameCommand(button.command);
    const QString tip = QLatin1String(button.toolTip);
    return command && !command->key.isEmpty()
               ? QStringLiteral("%1 (%2)").arg(tip, command->keyText(KeyStyle::Hyphen))
               : tip;
}

// Each x continues from the button before: New ends at 15 + 12 = 27, where Open begins. Groups are
// two units apart, and Install ends at 91 + 32 = 123, inside the 124 units Main lays out.
std::span<const FrameButton> FrameButtons()
{
    // New, Open and Install post their command, as the menu would run it.
    static const FrameButton buttons[] = {
        {"exitButton", ":/icons/exit.png", "Exit", "fileExit", 1, 12, false, false},
        {"newButton", ":/icons/new.png", "New file", "fileNew", 15, 12, true, false},
        {"openButton", ":/icons/open.png", "Open file", "fileOpen", 27, 12, true, false},
        {"saveButton", ":/icons/save.png", "Save file", "fileSave", 39, 12, false, false},
        {"cutButton", ":/icons/cut.png", "Cut", "editCut", 53, 12, false, false},
        {"copyButton", ":/icons/copy.png", "Copy", "editCopy", 65, 12, false, false},
        {"pasteButton", ":/icons/paste.png", "Paste", "editPaste", 77, 12, false, false},
        {"installButton", "Install", "Save and install pdb database", "fileSaveAndInstall", 91, 32,
         true, true},
    };
    return buttons;
}

} // namespace corvane
