// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramSettings.h"
#include "widgets/DialogLayout.h"

#include <QMainWindow>

#include <functional>
#include <utility>
#include <vector>

class QAction;
class QMenu;
class QMdiArea;
class QToolBar;
class QToolButton;

namespace corvane {

struct DatabaseSource;
class Document;
class UndoMenu;

// The application frame: menus, toolbar and the area of the child windows.
class Main : public QMainWindow {
    Q_OBJECT
public:
    // Starts the record browser on the database from the source; false when
    // it could not be started. The browser calls browserEnded() as it ends.
    using BrowserStarter = std::function<bool(Main &, Document &, const DatabaseSource &)>;

    Main(Document &doc, ProgramSettings settings, QWidget *parent = nullptr);
    ~Main() override;

    // Shows the frame and restores its placement.
    void open();

    void setBrowserStarter(BrowserStarter starter) { m_browserStarter = std::move(starter); }
    // One browser at a time.
    void startBrowser(const DatabaseSource &source);
    bool browserRunning() const { return m_browserRunning; }
    // The browser's last step: another may start.
    void browserEnded() { m_browserRunning = false; }

    QMdiArea *mdiArea() const { return m_mdiArea; }
    // The toolbar buttons' places, stated once.
    const DialogLayout &toolLayout() const { return m_toolLayout; }
    Document &document() const { return m_doc; }
    // The frame keeps them for the run; the windows it opens are given them.
    ProgramSettings &settings() { return m_settings; }
    bool databaseOpen() const { return m_databaseOpen; }
    // The commands and menus as the document opens or closes in the browser.
    void followOpened();
    void followClosed();

    void newDatabase();
    void openDatabase();
    // Opens that file as Open would, without asking for one. An open
    // database is closed first, with the question of a close.
    void openFile(const QString &path);
    void openRecentFile(const QString &path);
    // File > Close: the browser's close, with its save question.
    void closeDatabase();
    void save();
    void saveAs();
    void exportText();
    void importCsv();
    void saveAndInstall();
    // The records as the browser shows them.
    void print();
    void printPreview();
    void exportPdf();
    void chooseFont();
    void setup();
    void about();
    // Help > Manual: the manual in the help window.
    void manual();
    // The manual that Help > Manual opens; found beside the program at first.
    void setManualFile(const QString &path) { m_manualFile = path; }
    void cut();
    void copy();
    void paste();

    // Exit, its key and the toolbar's exit button: a close request.
    void exit();
    // The application is ending: a close request; what it cannot save is
    // kept in a file of its own.
    void applicationShutdown();
    // The session manager asks for unsaved work. With its leave to interact
    // this is a close request, and false when the frame stays open; without
    // it nothing is asked, Modified stays, and the work is kept in a file of
    // its own.
    bool commitSessionData(bool interactionAllowed);

protected:
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void buildMenus();
    void buildToolBar();
    QAction *commandAction(const char *name) const;
    QToolButton *addToolButton(QWidget *panel, const char *name, const QString &picture,
                               const QString &toolTip);
    // Runs the command later, unless its action has been disabled or a modal
    // window has opened by then.
    void postCommand(QAction *action, void (Main::*command)());
    void setDatabaseOpen(bool open);
    void fillRecentFiles();
    bool runCloseSteps(); // false: the frame stays open

    Document &m_doc;
    ProgramSettings m_settings;
    BrowserStarter m_browserStarter;
    bool m_browserRunning = false;
    bool m_databaseOpen = false;
    bool m_opened = false;
    bool m_closed = false;
    bool m_closing = false;

    QMdiArea *m_mdiArea = nullptr;
    QToolBar *m_toolBar = nullptr;
    DialogLayout m_toolLayout;

    // One for each of the menu table's rows, null for a separator.
    std::vector<QAction *> m_actions;
    QMenu *m_recentMenu = nullptr;
    UndoMenu *m_undoMenu = nullptr;
    QString m_manualFile;

    // Each button is enabled as its command is.
    std::vector<std::pair<QToolButton *, QAction *>> m_buttons;
};

} // namespace corvane
