// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Main.h"

#include "app/AboutWindow.h"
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

constexpr int kToolBarHeight = 15;

enum class EditCommand { Cut, Copy, Paste };

// The clipboard commands act on whatever entry field has the focus.
void EditFocusedField(EditCommand command)
{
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

// The desktop's key for a command, as its platform has it, else the usual
// one; none that a window of ours already gives another command.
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

} // namespace

Main::Main(Document &doc, ProgramSettings settings, QWidget *parent)
    : QMainWindow(parent), m_doc(doc), m_settings(std::move(settings))
{
    InitResources();
    setObjectName(QStringLiteral("Main"));
    setAcceptDrops(true);
    setWindowTitle(QStringLiteral("Corvane for Windows"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/corvane-%1.png").arg(size), QSize(size, size));
    setWindowIcon(icon);
    setFont(WindowFont());
    m_manualFile = ManualFile(QCoreApplication::applicationDirPath());
    InstallHelpKey(this, [this] { return m_manualFile; });

    m_mdiArea = new QMdiArea(this);
    m_mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(m_mdiArea);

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

void Main::buildMenus()
{
    auto add = [this](QMenu *menu, const char *name, const QString &text) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QLatin1String(name));
        return action;
    };

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    // The text after the tab is shown right-aligned as the key; the keys
    // themselves belong to the toolbar buttons.
    m_newAction = add(file, "fileNew", QStringLiteral("New...\tCtrl-N"));
    m_openAction = add(file, "fileOpen", QStringLiteral("Open...\tCtrl-O"));
    // Its key is the browser window's own close key.
    m_closeAction = add(file, "fileClose", QStringLiteral("Close\tCtrl-W"));
    file->addSeparator();
    m_saveAction = add(file, "fileSave", QStringLiteral("Save\tCtrl-S"));
    m_saveAsAction = add(file, "fileSaveAs", QStringLiteral("Save &as..."));
    m_saveAsAction->setShortcuts(DesktopKeys(QKeySequence::SaveAs));
    m_recentMenu = file->addMenu(QStringLiteral("Recent Files"));
    m_recentMenu->setObjectName(QStringLiteral("recentFilesMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &Main::fillRecentFiles);
    m_exportAction = add(file, "fileExport", QStringLiteral("Export..."));
    m_importAction = add(file, "fileImportCsv", QStringLiteral("Import..."));
    m_installAction = add(file, "fileSaveAndInstall", QStringLiteral("Save and install\tCtrl-I"));
    file->addSeparator();
    m_printAction = add(file, "filePrint", QStringLiteral("&Print..."));
    m_printAction->setShortcuts(DesktopKeys(QKeySequence::Print));
    m_previewAction = add(file, "filePrintPreview", QStringLiteral("Print Pre&view..."));
    m_pdfAction = add(file, "fileExportPdf", QStringLiteral("Export as P&DF..."));
    file->addSeparator();
    m_exitAction = add(file, "fileExit", QStringLiteral("E&xit\tAlt-F4"));
    // The window system's close key, for desktops that leave it to us.
    m_exitAction->setShortcuts(QList<QKeySequence>{QKeySequence(Qt::ALT | Qt::Key_F4)} +
                               DesktopKeys(QKeySequence::Quit));

    QMenu *edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoMenu = new UndoMenu(edit, m_mdiArea, this);
    edit->addSeparator();
    m_cutAction = add(edit, "editCut", QStringLiteral("Cut&\tCtrl+X"));
    m_cutAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_X));
    m_copyAction = add(edit, "editCopy", QStringLiteral("&Copy\tCtrl+C"));
    m_copyAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    m_pasteAction = add(edit, "editPaste", QStringLiteral("&Paste\tCtrl+V"));
    m_pasteAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_V));

    m_fontAction = menuBar()->addAction(QStringLiteral("Font..."));
    m_fontAction->setObjectName(QStringLiteral("font"));
    m_setupAction = menuBar()->addAction(QStringLiteral("Setup..."));
    m_setupAction->setObjectName(QStringLiteral("setup"));
    m_aboutAction = menuBar()->addAction(QStringLiteral("About..."));
    m_aboutAction->setObjectName(QStringLiteral("about"));

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    m_manualAction = add(help, "helpManual", QStringLiteral("&Manual"));
    // F1 itself is taken for every window by the help key.
    m_manualAction->setShortcut(QKeySequence(Qt::Key_F1));

    const std::pair<QAction *, void (Main::*)()> commands[] = {
        {m_newAction, &Main::newDatabase},
        {m_openAction, &Main::openDatabase},
        {m_closeAction, &Main::closeDatabase}, // the browser's own close
        {m_saveAction, &Main::save},
        {m_saveAsAction, &Main::saveAs},
        {m_exportAction, &Main::exportText},
        {m_importAction, &Main::importCsv},
        {m_installAction, &Main::saveAndInstall},
        {m_printAction, &Main::print},
        {m_previewAction, &Main::printPreview},
        {m_pdfAction, &Main::exportPdf},
        {m_exitAction, &Main::exit},
        {m_cutAction, &Main::cut},
        {m_copyAction, &Main::copy},
        {m_pasteAction, &Main::paste},
        {m_fontAction, &Main::chooseFont},
        {m_setupAction, &Main::setup},
        {m_aboutAction, &Main::about},
        {m_manualAction, &Main::manual},
    };
    for (const auto &[action, command] : commands) {
        // A key of the frame (Alt+F4, Ctrl+X) still matches while another
        // window's loop runs on top, before that window has activated.
        connect(action, &QAction::triggered, this, [this, command = command] {
            if (!ModalWindowOpen())
                (this->*command)();
        });
    }
}

QToolButton *Main::addToolButton(QWidget *panel, const char *name, const QString &picture,
                                 const QString &toolTip)
{
    auto *button = new QToolButton(panel);
    button->setObjectName(QLatin1String(name));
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

    m_exitButton = addToolButton(panel, "exitButton", QStringLiteral(":/icons/exit.png"),
                                 QStringLiteral("Exit (Alt-F4)"));
    m_newButton = addToolButton(panel, "newButton", QStringLiteral(":/icons/new.png"),
                                QStringLiteral("New file (Ctrl-N)"));
    m_openButton = addToolButton(panel, "openButton", QStringLiteral(":/icons/open.png"),
                                 QStringLiteral("Open file (Ctrl-O)"));
    m_saveButton = addToolButton(panel, "saveButton", QStringLiteral(":/icons/save.png"),
                                 QStringLiteral("Save file (Ctrl-S)"));
    m_cutButton = addToolButton(panel, "cutButton", QStringLiteral(":/icons/cut.png"),
                                QStringLiteral("Cut (Ctrl-X)"));
    m_copyButton = addToolButton(panel, "copyButton", QStringLiteral(":/icons/copy.png"),
                                 QStringLiteral("Copy (Ctrl-C)"));
    m_pasteButton = addToolButton(panel, "pasteButton", QStringLiteral(":/icons/paste.png"),
                                  QStringLiteral("Paste (Ctrl-V)"));
    m_installButton = addToolButton(panel, "installButton", QStringLiteral("Install"),
                                    QStringLiteral("Save and install pdb database (Ctrl-I)"));
    // Install is as wide as its text needs; the panel holds it.
    using L = DialogLayout;
    m_toolLayout = DialogLayout(QSize(124, kToolBarHeight),
                                {
                                    {m_exitButton, 1, 1, 12, 12},
                                    {m_newButton, 15, 1, 12, 12},
                                    {m_openButton, 27, 1, 12, 12},
                                    {m_saveButton, 39, 1, 12, 12},
                                    {m_cutButton, 53, 1, 12, 12},
                                    {m_copyButton, 65, 1, 12, 12},
                                    {m_pasteButton, 77, 1, 12, 12},
                                    {m_installButton, 91, 1, 32, 12, L::Fixed, L::Fit::Design},
                                });
    const QSize size = m_toolLayout.fittedSize(du);
    panel->setMinimumWidth(du.toPixelsX(size.width()));
    m_toolLayout.place(du, size);

    // A screen reader names a button by its command, as the menu shows it.
    const std::pair<QToolButton *, const QAction *> commands[] = {
        {m_exitButton, m_exitAction},   {m_newButton, m_newAction},
        {m_openButton, m_openAction},   {m_saveButton, m_saveAction},
        {m_cutButton, m_cutAction},     {m_copyButton, m_copyAction},
        {m_pasteButton, m_pasteAction}, {m_installButton, m_installAction},
    };
    for (const auto &[button, action] : commands)
        button->setAccessibleName(action->iconText().section(QLatin1Char('\t'), 0, 0).trimmed());

    SetWindowKey(m_newButton, QKeySequence(Qt::CTRL | Qt::Key_N));
    SetWindowKey(m_openButton, QKeySequence(Qt::CTRL | Qt::Key_O));
    SetWindowKey(m_saveButton, QKeySequence(Qt::CTRL | Qt::Key_S));
    SetWindowKey(m_installButton, QKeySequence(Qt::CTRL | Qt::Key_I));

    // New, Open and Install post their command, as the menu would run it;
    // Save runs at once.
    connect(m_exitButton, &QToolButton::clicked, this, &Main::exit);
    connect(m_newButton, &QToolButton::clicked, this,
            [this] { postCommand(m_newAction, &Main::newDatabase); });
    connect(m_openButton, &QToolButton::clicked, this,
            [this] { postCommand(m_openAction, &Main::openDatabase); });
    connect(m_saveButton, &QToolButton::clicked, this, &Main::save);
    connect(m_cutButton, &QToolButton::clicked, this, &Main::cut);
    connect(m_copyButton, &QToolButton::clicked, this, &Main::copy);
    connect(m_pasteButton, &QToolButton::clicked, this, &Main::paste);
    connect(m_installButton, &QToolButton::clicked, this,
            [this] { postCommand(m_installAction, &Main::saveAndInstall); });
}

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

void Main::setDatabaseOpen(bool open)
{
    m_databaseOpen = open;
    for (QAction *action : {m_saveAction, m_saveAsAction, m_installAction, m_exportAction,
                            m_printAction, m_previewAction, m_pdfAction, m_closeAction})
        action->setEnabled(open);
    for (QToolButton *button : {m_saveButton, m_installButton})
        button->setEnabled(open);
    for (QAction *action : {m_newAction, m_openAction, m_importAction, m_fontAction})
        action->setEnabled(!open);
    for (QToolButton *button : {m_newButton, m_openButton})
        button->setEnabled(!open);
}

void Main::open()
{
    show();
    m_opened = true;
    RestoreWindowPlacement(this, kMainSection, kSettingsFile);
}

void Main::startBrowser(const DatabaseSource &source)
{
    if (m_browserRunning)
        return;
    m_browserRunning = true;
    if (!m_browserStarter || !m_browserStarter(*this, m_doc, source))
        m_browserRunning = false;
}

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
    startBrowser({true, {}, {}});
}

void Main::openDatabase()
{
    startBrowser({false, {}, {}});
}

void Main::closeDatabase()
{
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (qobject_cast<BrowseRecordWindow *>(window))
            window->close();
    }
}

void Main::save()
{
    if (ExportDatabase(m_doc, false))
        AddRecentFile(PathFromBytes(m_doc.pdbFileName));
}

void Main::saveAs()
{
    if (ExportDatabase(m_doc, true))
        AddRecentFile(PathFromBytes(m_doc.pdbFileName));
}

void Main::exportText()
{
    ExportText(m_doc, this);
}

void Main::importCsv()
{
    if (m_browserRunning)
        return;
    NewDatabaseFill fill = PrepareCsvImport(this);
    if (fill)
        startBrowser({true, {}, std::move(fill)});
}

void Main::fillRecentFiles()
{
    m_recentMenu->clear();
    const QStringList files = ReadRecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QAction *action = m_recentMenu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(
            QString(file).replace(u'&', QStringLiteral("&&"))));
        action->setObjectName(QStringLiteral("recentFile%1").arg(i + 1));
        connect(action, &QAction::triggered, this, [this, file] { openRecentFile(file); });
    }
    if (files.isEmpty())
        m_recentMenu->addAction(QStringLiteral("(none)"))->setEnabled(false);
}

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
    PrintRecords(PrintOutput::Printer, m_mdiArea, m_doc, m_settings, this);
}

void Main::printPreview()
{
    PrintRecords(PrintOutput::Preview, m_mdiArea, m_doc, m_settings, this);
}

void Main::exportPdf()
{
    PrintRecords(PrintOutput::Pdf, m_mdiArea, m_doc, m_settings, this);
}

void Main::chooseFont()
{
    QFont font =
        ListFont(m_settings.listFontFace, m_settings.listFontSize, m_settings.listFontStyle);
    if (!AskFont(QStringLiteral("Choose font settings"), &font))
        return;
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
    close();
}

void Main::applicationShutdown()
{
    // A halt is no shutdown: nothing is asked, saved or closed.
    if (m_closed || ProgramEnding())
        return;
    close();
    // The program ends whatever the answer: what could not be saved is kept
    // where the next start finds it.
    if (!m_closed && m_doc.modified())
        KeepUnsavedWork(m_doc);
}

bool Main::commitSessionData(bool interactionAllowed)
{
    if (!interactionAllowed) {
        if (m_doc.modified())
            KeepUnsavedWork(m_doc);
        return true;
    }
    close();
    return m_closed;
}

void Main::followOpened()
{
    setDatabaseOpen(true);
    m_undoMenu->follow();
    AddRecentFile(PathFromBytes(m_doc.pdbFileName)); // a new database has none yet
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

bool Main::runCloseSteps()
{
    if (m_closed)
        return true;
    // Not under another window's loop, and not twice at once.
    if (m_closing || ModalWindowOpen())
        return false;
    m_closing = true;
    const bool mayClose = AskToSaveBeforeClose(m_doc);
    m_closing = false;
    if (!mayClose)
        return false;
    if (m_opened)
        SaveWindowPlacement(this, kMainSection, kSettingsFile);
    m_mdiArea->closeAllSubWindows();
    if (m_browserRunning)
        return false;
    m_closed = true;
    return true;
}

} // namespace corvane
