// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include "app/AboutWindow.h"
#include "app/FrameCommands.h"
#include "app/Manual.h"
#include "app/SaveAndInstall.h"
#include "app/SetupForm.h"
#include "app/UndoMenu.h"
#include "files/ExportDatabase.h"
#include "files/ExportText.h"
#include "files/ImportDatabase.h"
#include "files/ImportText.h"
#include "files/UnsavedWork.h"
#include "platform/AnsiCodec.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/ProgramEnd.h"
#include "platform/RecentFiles.h"
#include "platform/SettingsKeys.h"
#include "print/PrintRecords.h"
#include "records/BrowseRecordWindow.h"
#include "resources/Resources.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/FontDialogs.h"
#include "widgets/ListFont.h"
#include "widgets/MessageBox.h"
#include "widgets/WindowKeys.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QSessionManager>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

namespace corvane {

namespace {

// Runs the program's main frame: it builds menus and toolbar from the command table, starts a
// browser for the document and settles unsaved work before closing. A command goes from an action
// or a button to a member of Main, either directly or through the event queue. The document's
// opened and closed signals come back queued and decide which commands are enabled. m_actions
// matches the command table index for index, and m_browserRunning keeps a second browser from
// starting. The frame's closing passes through runCloseSteps.
constexpr int kToolBarHeight = 15;

enum class EditCommand { Cut, Copy, Paste };

// The clipboard commands act on whatever entry field has the focus.
void EditFocusedField(EditCommand command)
{
    // With no focus, or with the focus on another kind of widget, every cast gives null and the
    // command does nothing.
    QWidget *focused = QApplication::focusWidget();
    if (auto *line = qobject_cast<QLineEdit *>(focused)) {
        command == EditCommand::Cut    ? line->cut()
        : command == EditCommand::Copy ? line->copy()
                                       : line->paste();
    } else if (auto *text = qobject_cast<QTextEdit *>(focused)) {
        command == EditCommand::Cut    ? text->cut()
        : command == EditCommand::Copy ? text->copy()
                                       : text->paste();
    } else if (auto *plain = qobject_cast<QPlainTextEdit *>(focused)) {
        command == EditCommand::Cut    ? plain->cut()
        : command == EditCommand::Copy ? plain->copy()
                                       : plain->paste();
    }
}

} // namespace

Main::Main(Document &doc, ProgramSettings settings, QWidget *parent)
    : QMainWindow(parent), m_doc(doc), m_settings(std::move(settings))
{
    // Comes first because the icons below are read from the resources.
    InitResources();
    setObjectName(QStringLiteral("Main"));
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Corvane for Windows"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    // Set before the toolbar is built and the frame sized, as both convert dialog units with this
    // font.
    setFont(WindowFont());
    m_manualFile = ManualFile(QCoreApplication::applicationDirPath());
    InstallHelpKey(this, [this] { return m_manualFile; });

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

    // The order matters: the Edit menu's UndoMenu takes the area made above, the toolbar looks up
    // actions that buildMenus creates, and setDatabaseOpen needs actions and buttons alike.
    buildMenus();
    buildToolBar();
    setDatabaseOpen(false);
    // Queued: the frame follows in its own loop, after the browser's step.
    connect(&m_doc, &Document::opened, this, &Main::followOpened, Qt::QueuedConnection);
    connect(&m_doc, &Document::closed, this, &Main::followClosed, Qt::QueuedConnection);
    ReturnActivationOnClose();

    resize(DialogUnits(font()).toPixels(QSize(353, 281)));

    connect(qApp, &QCoreApplication::aboutToQuit, this, &Main::applicationShutdown);
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        // Asked once and remembered, because it decides both whether the user may be questioned
        // and whether the interaction must be released at the end.
        const bool interactionAllowed = manager.allowsInteraction();
        const bool done = commitSessionData(interactionAllowed);
        if (interactionAllowed) {
            // A save that did not happen keeps the session from ending.
            if (!done)
                manager.cancel();
            manager.release();
        }
    });
#endif
}

Main::~Main()
{
    // A browser still open goes with the area after this frame has gone; its
    // end must not reach back into it.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList())
        window->disconnect(this);
}

// Turns each table row into one action or separator, in table order. A change of title opens the
// next menu.
void Main::buildMenus()
{
    QMenu *menu = nullptr;
    for (const FrameCommand &command : FrameCommands()) {
        // A row without a menu goes straight onto the menu bar. Forgetting the current menu makes
        // a later titled row start a new one.
        if (!command.menu) {
            menu = nullptr;
        } else if (!menu || menu->title() != QLatin1String(command.menu)) {
            menu = menuBar()->addMenu(QLatin1String(command.menu));
            // "&File" gives the object name "fileMenu", which is looked up below when the recent
            // files are added.
            menu->setObjectName(menu->title().remove(u'&').toLower() + QStringLiteral("Menu"));
            if (menu->objectName() == QLatin1String("editMenu"))
                m_undoMenu = new UndoMenu(menu, m_mdiArea, this);
        }
        if (command.separator()) {
            menu->addSeparator();
            // The null holds the separator's place, so that m_actions[i] still belongs to
            // commands[i].
            m_actions.push_back(nullptr);
            continue;
        }
        QAction *action =
            menu ? menu->addAction(command.label()) : menuBar()->addAction(command.label());
        action->setObjectName(QLatin1String(command.name));
        // New, Open, Save and Install get no shortcut from this list although their labels show a
        // key; buildToolBar gives that key to their buttons.
        action->setShortcuts(command.shortcuts());
        // A key of the frame (Alt+F4, Ctrl+X) still matches while another
        // window's loop runs on top, before that window has activated.
        connect(action, &QAction::triggered, this, [this, run = command.run] {
            if (!ModalWindowOpen())
                (this->*run)();
        });
        m_actions.push_back(action);
    }
    auto *file = findChild<QMenu *>(QStringLiteral("fileMenu"));
    m_recentMenu = new QMenu(QStringLiteral("Recent Files"), file);
    m_recentMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    // Inserted before Export, which puts the recent files right after Save as. The actions must
    // exist by now, since commandAction searches them.
    file->insertMenu(commandAction("fileExport"), m_recentMenu);
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Main::fillRecentFiles);
}

// Finds the row by name and returns the action at the same index, so it works only once buildMenus
// has filled m_actions. An unknown name gives null.
QAction *Main::commandAction(const char *name) const
{
    const std::span<const FrameCommand> commands = FrameCommands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!commands[i].separator() && qstrcmp(commands[i].name, name) == 0)
            return m_actions[i];
    }
    return nullptr;
}

QToolButton *Main::addToolButton(QWidget *panel, const char *name, const QString &picture,
                                 const QString &toolTip)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
    // A leading colon marks a resource path. Other strings, such as "Install", become the button's
    // text.
    if (picture.startsWith(QLatin1Char(':')))
        button->setIcon(QIcon(picture));
    else
        button->setText(picture);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setIconSize(QSize(16, 16));
    MakeCommandButton(button);
    return button;
}

// Lays the buttons out on one panel in dialog units instead of leaving their places to QToolBar,
// whose own margins and spacing are set to zero.
void Main::buildToolBar()
{
    const DialogUnits du(font());
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("toolBar"));
    m_toolBar->setMovable(false);
    m_toolBar->setFloatable(false);
    m_toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    // The toolbar is part of the frame; the user cannot hide it.
    m_toolBar->toggleViewAction()->setVisible(false);
    m_toolBar->setFocusPolicy(Qt::NoFocus);
    m_toolBar->setContentsMargins(0, 0, 0, 0);
    if (QLayout *layout = m_toolBar->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    m_toolBar->setFixedHeight(du.toPixelsY(kToolBarHeight));
    addToolBar(Qt::TopToolBarArea, m_toolBar);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("toolPanel"));
    panel->setFont(font());
    panel->setFixedHeight(du.toPixelsY(kToolBarHeight));
    panel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_toolBar->addWidget(panel);

    std::vector<DialogLayout::Control> controls;
    for (const FrameButton &row : FrameButtons()) {
        // No null test here: a button whose command is missing from the table would crash the
        // start.
        const FrameCommand &command = *FindFrameCommand(row.command);
        QAction *action = commandAction(row.command);
        QToolButton *button =
            addToolButton(panel, row.name, QLatin1String(row.picture), FrameButtonToolTip(row));
        // A screen reader names a button by its command, as the menu shows it.
        button->setAccessibleName(action->iconText().section(u'\t', 0, 0).trimmed());
        // The counterpart of FrameCommand::shortcuts(), which leaves out just these keys, so that
        // each has a single owner.
        if (command.place == KeyPlace::Button)
            SetWindowKey(button, command.key);
        connect(button, &QToolButton::clicked, this,
                [this, action, run = command.run, posted = row.posted] {
                    // A posted command runs after the click has been fully handled; the others run
                    // inside it.
                    posted ? postCommand(action, run) : (this->*run)();
                });
        // The pair lets setDatabaseOpen copy each action's state to its button.
        m_buttons.push_back({button, action});
        // Install is as wide as its text needs; the panel holds it.
        controls.push_back({button, row.x, 1, row.width, 12, DialogLayout::Fixed,
                            row.fitsText ? DialogLayout::Fit::Design : DialogLayout::Fit::None});
    }
    m_toolLayout = DialogLayout(QSize(124, kToolBarHeight), std::move(controls));
    // The fitted size serves both the panel's minimum width and the placing, so a wide Install
    // text still has room.
    const QSize size = m_toolLayout.fittedSize(du);
    panel->setMinimumWidth(du.toPixelsX(size.width()));
    m_toolLayout.place(du, size);
}

// Queues the command and tests its conditions on arrival, not at the click, because the database
// or a modal window may have changed in between.
void Main::postCommand(QAction *action, void (Main::*command)())
{
    QMetaObject::invokeMethod(
        this,
        [this, action, command] {
            // A posted command may arrive inside another window's modal loop
            // (a record form, a message box), where its store work and file
            // writes would overlap that window's.
            if (!action->isEnabled() || QApplication::activeModalWidget() != nullptr)
                return;
            (this->*command)();
        },
        Qt::QueuedConnection);
}

// Sets the actions from the table first and then copies their state to the buttons. With a
// database open, New and Open are disabled while Save and Install are enabled.
void Main::setDatabaseOpen(bool open)
{
    m_databaseOpen = open;
    const std::span<const FrameCommand> commands = FrameCommands();
    for (std::size_t i = 0; i < commands.size(); ++i) {
        if (m_actions[i])
            m_actions[i]->setEnabled(commands[i].enabled(open));
    }
    for (const auto &[button, action] : m_buttons)
        button->setEnabled(action->isEnabled());
}

void Main::open()
{
    show();
    // Marks that the frame has been shown; runCloseSteps saves the window's placement only then.
    m_opened = true;
    RestoreWindowPlacement(this, kMainSection, kSettingsFile);
}

void Main::startBrowser(const DatabaseSource &source)
{
    if (m_browserRunning)
        return;
    // Raised before the starter runs, so a call that arrives during the start returns at once. A
    // missing starter or a failed start lowers it again.
    m_browserRunning = true;
    if (!m_browserStarter || !m_browserStarter(*this, m_doc, source))
        m_browserRunning = false;
}

// Replaces the current database with the one at path. The old browser must have closed first; if
// it stays open, the new file is not opened.
void Main::openFile(const QString &path)
{
    // A drop or a file from the command line that arrives while a window of
    // ours runs its own loop would close the database under it.
    if (ModalWindowOpen()) {
        QApplication::beep();
        return;
    }
    if (m_browserRunning) {
        // The browser's close asks the save question and ends the document.
        m_mdiArea->closeAllSubWindows();
        // Delivers the calls already queued for the frame, such as followClosed, before the flag
        // is read again.
        QCoreApplication::sendPostedEvents(this);
        if (m_browserRunning)
            return;
    }
    startBrowser({false, QFile::encodeName(path).toStdString(), {}});
}

namespace {

// The first local file of a drop that looks like a List database, else its
// first local file: what it holds is for the open to judge.
QString DroppedDatabase(const QMimeData *data)
{
    // For notes.txt followed by list.PDB the result is list.PDB, as the ending is compared without
    // regard to case. Folders and remote addresses are skipped, and an empty string means nothing
    // usable.
    if (!data || !data->hasUrls())
        return QString();
    QString first;
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile() || QFileInfo(url.toLocalFile()).isDir())
            continue;
        if (url.toLocalFile().endsWith(QLatin1String(".pdb"), Qt::CaseInsensitive))
            return url.toLocalFile();
        if (first.isEmpty())
            first = url.toLocalFile();
    }
    return first;
}

} // namespace

// Uses the same test as dropEvent, so a drag is accepted only if its drop would yield a path.
void Main::dragEnterEvent(QDragEnterEvent *event)
{
    if (!DroppedDatabase(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void Main::dropEvent(QDropEvent *event)
{
    const QString path = DroppedDatabase(event->mimeData());
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    // After the drop has ended: the open may show windows of its own.
    QTimer::singleShot(0, this, [this, path] { openFile(path); });
}

void Main::newDatabase()
{
    // The source's three parts are whether the database is new, the file's path, and what fills
    // it.
    startBrowser({true, {}, {}});
}

void Main::openDatabase()
{
    startBrowser({false, {}, {}});
}

void Main::closeDatabase()
{
    // The list is a copy, so a window that leaves the area does not upset the loop. Other windows,
    // such as the information window, stay open.
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (qobject_cast<BrowseRecordWindow *>(window))
            window->close();
    }
}

void Main::save()
{
    // The path is read after the export and only when it succeeded, so a failed or abandoned save
    // adds no recent file.
    if (ExportDatabase(m_doc, false))
        AddRecentFile(PathFromBytes(m_doc.pdbFileName()));
}

void Main::saveAs()
{
    if (ExportDatabase(m_doc, true))
        AddRecentFile(PathFromBytes(m_doc.pdbFileName()));
}

void Main::exportText()
{
    ExportText(m_doc, this);
}

void Main::importCsv()
{
    // Tested before the import is prepared, so the user is not asked for a file that startBrowser
    // would then refuse.
    if (m_browserRunning)
        return;
    NewDatabaseFill fill = PrepareCsvImport(this);
    // An empty fill means there is nothing to import, and no browser is started.
    if (fill)
        startBrowser({true, {}, std::move(fill)});
}

// Rebuilt each time the menu is about to show, so it reflects the stored list at that moment.
void Main::fillRecentFiles()
{
    m_recentMenu->clear();
    const QStringList files = ReadRecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        // The number is the item's mnemonic, while ampersands in the path are doubled to show as
        // themselves: a third file R&D.pdb becomes "&3 R&&D.pdb". The path is filled in last, so a
        // %1 within it is left alone.
        QAction *action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString(file).replace(u'&', QStringLiteral("&&"))));
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, file] { openRecentFile(file); });
    }
    if (files.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

// A file that has gone is dropped from the list before the message appears; an existing one takes
// the same way as a dropped file.
void Main::openRecentFile(const QString &path)
{
    if (!QFileInfo::exists(path)) {
        RemoveRecentFile(path);
        ShowMessage(QString(), MsgIcon::Warning,
                    QStringLiteral("The file %1 no longer exists.\nIt has been removed from the "
                                   "recent files.")
                        .arg(path),
                    MsgOk, MsgOk);
        return;
    }
    openFile(path);
}

void Main::saveAndInstall()
{
    SaveAndInstall(m_doc, m_settings);
}

void Main::print()
{
    // The rows window is looked up at each call and is null if the area holds none. The three
    // print commands differ only in the output they name.
    PrintRecords(PrintOutput::Printer, m_mdiArea->findChild<BrowseRows *>(), m_doc, m_settings,
                 this);
}

void Main::printPreview()
{
    PrintRecords(PrintOutput::Preview, m_mdiArea->findChild<BrowseRows *>(), m_doc, m_settings,
                 this);
}

void Main::exportPdf()
{
    PrintRecords(PrintOutput::Pdf, m_mdiArea->findChild<BrowseRows *>(), m_doc, m_settings, this);
}

// Takes over face, size and style separately, so one value that cannot be kept does not cost the
// others. Cancelling changes nothing.
void Main::chooseFont()
{
    QFont font =
        ListFont(m_settings.listFontFace, m_settings.listFontSize, m_settings.listFontStyle);
    if (!AskFont(QStringLiteral("Choose font settings"), &font))
        return;
    // Cutting to the longest face the settings hold can leave a blank at the end, so the trimming
    // comes second.
    const QString face = WithoutTrailingBlanks(font.family().left(kListFontFaceKey.maximum));
    std::string faceBytes;
    // A face Windows-1252 cannot hold cannot be kept in the settings.
    if (ToAnsi(face, &faceBytes))
        m_settings.listFontFace = faceBytes;
    // A size the next start would not take back (a pixel size, or one past
    // what the lists are shown in) keeps the old one.
    if (font.pointSize() > 0 && TakesSettingInt(kListFontSizeKey, font.pointSize()))
        m_settings.listFontSize = font.pointSize();
    m_settings.listFontStyle = ListFontStyle(font);
    // Written from m_settings and not from the chosen font, so a refused face or size stores the
    // old value again.
    WriteSetting(kListFontFaceKey, FromAnsi(m_settings.listFontFace));
    WriteSettingInt(kListFontSizeKey, m_settings.listFontSize);
    WriteSettingInt(kListFontStyleKey, m_settings.listFontStyle);
}

void Main::setup()
{
    SetupForm form(m_settings, this);
    form.exec();
}

void Main::about()
{
    AboutWindow::Open(m_mdiArea);
}

void Main::manual()
{
    OpenManual(m_manualFile, ManualSection(objectName()), this);
}

void Main::cut()
{
    EditFocusedField(EditCommand::Cut);
}

void Main::copy()
{
    EditFocusedField(EditCommand::Copy);
}

void Main::paste()
{
    EditFocusedField(EditCommand::Paste);
}

void Main::exit()
{
    // Sends a close event, so Exit goes through the same steps as the window's own close button.
    close();
}

void Main::applicationShutdown()
{
    // A halt is no shutdown: nothing is asked, saved or closed.
    if (m_closed || ProgramEnding())
        return;
    // Asks the save question through closeEvent. m_closed is still false afterwards if any step
    // refused.
    close();
    // The program ends whatever the answer: what could not be saved is kept
    // where the next start finds it.
    if (!m_closed && m_doc.modified())
        KeepUnsavedWork(m_doc);
}

// Returns whether the session may end. When the user may not be asked, modified work is kept aside
// and the answer is yes.
bool Main::commitSessionData(bool interactionAllowed)
{
    if (!interactionAllowed) {
        if (m_doc.modified())
            KeepUnsavedWork(m_doc);
        return true;
    }
    close();
    // True only if all the close steps went through, so a cancelled save question counts as a
    // refusal.
    return m_closed;
}

void Main::followOpened()
{
    setDatabaseOpen(true);
    m_undoMenu->follow();
    // Runs from the event queue, when the opened document can already name its file.
    AddRecentFile(PathFromBytes(m_doc.pdbFileName())); // a new database has none yet
}

void Main::followClosed()
{
    setDatabaseOpen(false);
    m_undoMenu->follow();
}

void Main::closeEvent(QCloseEvent *event)
{
    if (runCloseSteps())
        event->accept();
    else
        event->ignore();
}

// Decides whether the frame may close. Any refusal leaves m_closed false, so a later attempt
// starts again from the save question.
bool Main::runCloseSteps()
{
    if (m_closed)
        return true;
    // Not under another window's loop, and not twice at once.
    if (m_closing || ModalWindowOpen())
        return false;
    // Raised while the question is open, so a second close request arriving meanwhile is refused
    // and does not ask twice.
    m_closing = true;
    const bool mayClose = AskToSaveBeforeClose(m_doc);
    m_closing = false;
    if (!mayClose)
        return false;
    // A frame that open() never showed has no placement worth keeping and would overwrite the
    // stored one.
    if (m_opened)
        SaveWindowPlacement(this, kMainSection, kSettingsFile);
    m_mdiArea->closeAllSubWindows();
    // A browser that did not close keeps the frame open as well.
    if (m_browserRunning)
        return false;
    // Set last, so that later calls, such as the one at shutdown, find the work done and ask
    // nothing more.
    m_closed = true;
    return true;
}

} // namespace corvane
