// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "support/ModalWindow.h"

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "app/Main.h"
#include "app/Manual.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"
#include "files/ImportDatabase.h"
#include "platform/Profile.h"
#include "platform/ProgramSettings.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/FontDialogs.h"
#include "widgets/ListFont.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QWindow>

#include <map>
#include <memory>

namespace corvane::test {
namespace {

// Drives a real main frame through its menus, buttons, keys and child windows, and checks what
// that does to the document, the settings file and the screen. Each test gets a fresh frame over
// the document of the base fixture, whose scripted message boxes and file dialogs give the user's
// answers and record the requests. Document notices and some toolbar commands are posted, so a
// test has to flush or wait before it looks at their effect. Where a test needs a browser, a
// recording starter takes its place.
class FrameTest : public AppTest {
protected:
    // The base fixture goes first because the frame is built over its document. A failed ASSERT
    // here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        AppTest::SetUp();
        frame = std::make_unique<Main>(doc, ProgramSettings());
        frame->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        // The frame refers to the base fixture's document, so it has to go before that fixture is
        // taken down. Resetting an empty pointer does nothing, so this also holds after a SetUp
        // that stopped early.
        frame.reset();
        AppTest::TearDown();
    }

    // A browser stand-in that records how it was started and reports its
    // window open, as the real one does.
    void installRecordingStarter(bool succeeds = true)
    {
        // The lambda keeps this fixture's address and writes to starts. That works because
        // TearDown destroys the frame, and the starter with it, while the fixture's members still
        // exist.
        frame->setBrowserStarter(
            [this, succeeds](Main &main, Document &, const DatabaseSource &source) {
                // Noted before the outcome is known, so a start that fails leaves an entry too.
                starts.push_back(source.newDatabase);
                if (succeeds)
                    main.document().tellOpened();
                return succeeds;
            });
    }

    // Takes the document method to call, then delivers at once whatever is queued for the frame
    // itself. Events for other objects stay queued, so a test that waits for those still has to
    // run the event loop.
    void notify(void (Document::*tell)())
    {
        (frame->document().*tell)();
        QCoreApplication::sendPostedEvents(frame.get());
    }

    // The browser's last steps.
    void closeBrowser()
    {
        // The frame keeps apart whether a browser runs and whether a database is open.
        // browserEnded settles only the first; the commands switch back when the closed notice
        // arrives, so a test of reopening needs both.
        frame->browserEnded();
        notify(&Document::tellClosed);
    }

    void activate()
    {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }

    // A function that returns a value can't use ASSERT. A missing child is therefore reported by
    // name here, and the null pointer still goes back to the caller.
    template <typename T> T *find(const char *name) const
    {
        T *child = frame->findChild<T *>(QLatin1String(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    // Puts the states into one map, so that a single comparison also catches a command that
    // changed when it should not have. Undo and Redo are not in it; the menu test looks at them on
    // their own.
    std::map<std::string, bool> enabledStates() const
    {
        std::map<std::string, bool> states;
        for (const char *name :
             {"fileNew", "fileOpen", "fileClose", "fileSave", "fileSaveAs", "fileSaveAndInstall",
              "filePrint", "filePrintPreview", "fileExportPdf", "fileExit", "editCut", "editCopy",
              "editPaste", "font", "setup", "about"})
            states[name] = find<QAction>(name)->isEnabled();
        for (const char *name : {"exitButton", "newButton", "openButton", "saveButton", "cutButton",
                                 "copyButton", "pasteButton", "installButton"})
            states[name] = find<QToolButton>(name)->isEnabled();
        return states;
    }

    // The area lists its windows in creation order unless told otherwise, so index 0 is the
    // information window opened first. A closed window leaves the list only when it is deleted,
    // which is why callers wait for the count to drop.
    std::vector<AboutWindow *> aboutWindows() const
    {
        std::vector<AboutWindow *> windows;
        for (QMdiSubWindow *window : frame->mdiArea()->subWindowList())
            if (auto *about = qobject_cast<AboutWindow *>(window))
                windows.push_back(about);
        return windows;
    }

    std::unique_ptr<Main> frame;
    // One entry for each attempt to start a browser, in order: true for a new database, false for
    // an existing file.
    std::vector<bool> starts;
};

// Separators come back as "-", so a comparison with the result checks the grouping as well as the
// texts. The text keeps its ampersands and the key after the tab.
std::vector<QString> ActionTexts(const QMenu *menu)
{
    std::vector<QString> texts;
    for (const QAction *action : menu->actions())
        texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

TEST_F(FrameTest, WindowHasTitleIconSizeAndNoStatusBar)
{
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Corvane for Windows"));
    EXPECT_FALSE(frame->windowIcon().isNull());
    // An icon made from a file name is not null even when the file can't be loaded. Only asking
    // for a pixmap shows that there is a picture in it.
    EXPECT_FALSE(frame->windowIcon().pixmap(32, 32).isNull());
    EXPECT_EQ(frame->font(), WindowFont());
    // The default size is 353 by 281 dialog units. The pixel size follows from the font, so a
    // fixed number of pixels here would fail wherever the font measures differently.
    EXPECT_EQ(frame->size(), DialogUnits(frame->font()).toPixels(QSize(353, 281)));
    EXPECT_EQ(frame->findChild<QStatusBar *>(), nullptr);
}

TEST_F(FrameTest, MenuBarHoldsTheMenusAndCommandsInOrder)
{
    std::vector<QString> bar;
    for (const QAction *action : frame->menuBar()->actions())
        bar.push_back(action->text());
    EXPECT_EQ(bar,
              (std::vector<QString>{"&File", "&Edit", "Font...", "Setup...", "About...", "&Help"}));

    EXPECT_EQ(
        ActionTexts(find<QMenu>("fileMenu")),
        (std::vector<QString>{"New...\tCtrl-N", "Open...\tCtrl-O", "Close\tCtrl-W", "-",
                              "Save\tCtrl-S", "Save &as...", "Recent Files", "Export...",
                              "Import...", "Save and install\tCtrl-I", "-", "&Print...",
                              "Print Pre&view...", "Export as P&DF...", "-", "E&xit\tAlt-F4"}));
    EXPECT_EQ(ActionTexts(find<QMenu>("editMenu")),
              (std::vector<QString>{"&Undo\tCtrl+Z", "&Redo\tCtrl+Y", "-", "Cut&\tCtrl+X",
                                    "&Copy\tCtrl+C", "&Paste\tCtrl+V"}));
    // Without a database there is nothing to undo or redo.
    EXPECT_FALSE(find<QAction>("editUndo")->isEnabled());
    EXPECT_FALSE(find<QAction>("editRedo")->isEnabled());
    // The whole list is compared, not just shortcut(), because Redo answers to two keys. The first
    // in the list is the one the item's text shows.
    EXPECT_EQ(find<QAction>("editUndo")->shortcuts(),
              QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
    EXPECT_EQ(find<QAction>("editRedo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}));
    EXPECT_EQ(ActionTexts(find<QMenu>("helpMenu")), (std::vector<QString>{"&Manual"}));
    EXPECT_EQ(find<QAction>("helpManual")->shortcut(), QKeySequence(Qt::Key_F1));
    // These items of the bar run their command directly, so a menu attached to one of them would
    // put a step in between.
    for (const char *command : {"font", "setup", "about"})
        EXPECT_EQ(find<QAction>(command)->menu(), nullptr) << command;
}

// The key an item shows is a key that runs it: the item's own first key,
// its toolbar button's window key, or the browser window's close key.
TEST_F(FrameTest, EveryKeyAnItemShowsRunsIt)
{
    // Starts with the items on the bar and adds those of each menu below it. findChildren goes
    // down through nested menus, so an item in a submenu is looked at too.
    QList<QAction *> items = frame->menuBar()->actions();
    for (const QMenu *menu : frame->menuBar()->findChildren<QMenu *>())
        items += menu->actions();
    // The Close item has no key of its own to offer; the key it shows belongs to the child
    // window's system menu. A plain child window has such a menu, so no real browser is needed.
    const QMdiSubWindow *browserLike = frame->mdiArea()->addSubWindow(new QWidget);
    int shown = 0;
    for (const QAction *item : items) {
        // The key is what follows the tab, and the dash form is turned into the one Qt parses:
        // "New...\tCtrl-N" gives "Ctrl-N" and then "Ctrl+N". This replacement would spoil a key
        // that is itself a minus, but no item shows one.
        const QString keyText = item->text().section(u'\t', 1);
        if (item->isSeparator() || item->menu() || keyText.isEmpty())
            continue;
        SCOPED_TRACE(item->objectName().toStdString());
        ++shown;
        const QKeySequence key = QKeySequence::fromString(QString(keyText).replace(u'-', u'+'),
                                                          QKeySequence::PortableText);
        ASSERT_FALSE(key.isEmpty()) << keyText.toStdString();
        // An item with keys of its own has to show the first of them. One without is left to the
        // search below, where its key must turn up on a button or in the system menu.
        if (!item->shortcuts().isEmpty()) {
            EXPECT_EQ(item->shortcut().toString().toStdString(), key.toString().toStdString());
        }
        QList<QKeySequence> acting = item->shortcuts();
        // Without an icon text of its own, an action derives one from its text, leaving out
        // ampersands and "...". So "New...\tCtrl-N" becomes "New", which is matched against the
        // accessible name of the toolbar button. A button named differently from its menu item
        // would not be found here.
        const QString command = item->iconText().section(u'\t', 0, 0).trimmed();
        for (const QToolButton *button : frame->findChildren<QToolButton *>()) {
            if (button->accessibleName() == command) {
                for (const QShortcut *windowKey : button->findChildren<QShortcut *>())
                    acting += windowKey->key();
            }
        }
        if (item->objectName() == QLatin1String("fileClose")) {
            for (const QAction *close : browserLike->systemMenu()->actions())
                acting += close->shortcuts();
        }
        EXPECT_TRUE(acting.contains(key)) << keyText.toStdString();
    }
    // Six items of the File menu and five of the Edit menu show a key. Without this count the test
    // would also pass if the loop skipped them all. Adding an item with a key means raising it.
    EXPECT_EQ(shown, 11);
}

TEST_F(FrameTest, ToolBarButtonsSitWhereTheTableSays)
{
    // What the user sees of a button; its position is taken from the frame's own layout. With
    // picture false the button has to show a text instead of an icon.
    struct Row {
        const char *name;
        const char *toolTip;
        bool picture;
    };
    const Row rows[] = {
        {"exitButton", "Exit (Alt-F4)", true},
        {"newButton", "New file (Ctrl-N)", true},
        {"openButton", "Open file (Ctrl-O)", true},
        {"saveButton", "Save file (Ctrl-S)", true},
        {"cutButton", "Cut (Ctrl-X)", true},
        {"copyButton", "Copy (Ctrl-C)", true},
        {"pasteButton", "Paste (Ctrl-V)", true},
        {"installButton", "Save and install pdb database (Ctrl-I)", false},
    };
    const DialogUnits du(frame->font());
    auto *toolBar = find<QToolBar>("toolBar");
    EXPECT_EQ(toolBar->height(), du.toPixelsY(frame->toolLayout().designSize().height()));
    int previousRight = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *button = find<QToolButton>(row.name);
        EXPECT_TRUE(toolBar->isAncestorOf(button));
        // As the frame's table states it, the texts fitting there.
        const DialogLayout::Control &c = frame->toolLayout().control(button);
        // Confirms that the lookup returned this button's own entry before its numbers are used.
        EXPECT_EQ(c.widget, button);
        EXPECT_EQ(button->geometry(), du.toPixels(QRect(c.x, c.y, c.w, c.h)));
        // Checks the order from left to right. QRect::right() is x + width - 1, so a button at 10
        // that is 20 wide gives 29, and the next one may not start before that.
        EXPECT_GE(button->x(), previousRight);
        previousRight = button->geometry().right();
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(row.toolTip));
        // A button that took the focus when clicked would take it away from the field that Cut,
        // Copy and Paste are meant to act on.
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        if (row.picture)
            EXPECT_FALSE(button->icon().pixmap(16, 16).isNull());
        else
            EXPECT_EQ(button->text(), QStringLiteral("Install"));
    }
}

TEST_F(FrameTest, NotificationsSwitchTheCommandStates)
{
    // These are enabled only while no database is open, the list after it only while one is. A
    // name in neither, such as fileExit, editCut or setup, has to stay enabled in both states.
    const std::vector<std::string> noDatabase = {"fileNew", "fileOpen", "font", "newButton",
                                                 "openButton"};
    const std::vector<std::string> database = {
        "fileClose",        "fileSave",      "fileSaveAs", "fileSaveAndInstall", "filePrint",
        "filePrintPreview", "fileExportPdf", "saveButton", "installButton"};
    auto expected = [&](bool open) {
        // The current states serve only as a source of names. Each is set to true, then the list
        // that doesn't fit the wanted state is set to false, so expected(true) turns off fileNew
        // and its group.
        std::map<std::string, bool> states = enabledStates();
        for (auto &[name, enabled] : states)
            enabled = true;
        for (const std::string &name : open ? noDatabase : database)
            states[name] = false;
        return states;
    };

    EXPECT_EQ(enabledStates(), expected(false));
    notify(&Document::tellOpened);
    EXPECT_EQ(enabledStates(), expected(true));
    EXPECT_TRUE(frame->databaseOpen());
    notify(&Document::tellClosed);
    EXPECT_EQ(enabledStates(), expected(false));
    EXPECT_FALSE(frame->databaseOpen());
}

TEST_F(FrameTest, NotificationsArriveOnlyThroughTheEventLoop)
{
    // Shows why notify flushes: tellOpened returns before the frame has changed, and the wait then
    // lets the posted notice arrive.
    frame->document().tellOpened();
    EXPECT_FALSE(frame->databaseOpen());
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame->databaseOpen(); }));
}

TEST_F(FrameTest, TwoQuickNewsStartOneBrowser)
{
    // The first New starts the browser, but its open notice is still queued, so New is not yet
    // disabled. The second New and the posted button click must therefore be refused because a
    // browser is already running. Only one true may be recorded.
    installRecordingStarter();
    Trigger(frame.get(), "fileNew");
    Trigger(frame.get(), "fileNew"); // before the frame has followed the open
    find<QToolButton>("newButton")->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(starts, std::vector<bool>{true});
    EXPECT_TRUE(frame->browserRunning());
    EXPECT_TRUE(starts.back());
    EXPECT_TRUE(frame->databaseOpen());
}

TEST_F(FrameTest, OpenStartsTheBrowserForAFile)
{
    installRecordingStarter();
    find<QToolButton>("openButton")->click();
    EXPECT_TRUE(starts.empty()); // the button posts the command
    EXPECT_TRUE(QTest::qWaitFor([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, std::vector<bool>{false});
    EXPECT_FALSE(starts.back());

    // Gives the event loop a turn, so that the frame follows the opening before the browser is
    // closed again.
    QTest::qWait(0);
    closeBrowser();
    Trigger(frame.get(), "fileNew");
    // The list holds the whole history: false from Open, then true from New. The second entry
    // shows that a finished browser doesn't block the next one.
    EXPECT_EQ(starts, (std::vector<bool>{false, true}));
}

TEST_F(FrameTest, BrowserThatCannotStartLeavesEverythingAsItWas)
{
    // The first pass has no starter at all, the second one that reports failure. In both, the
    // frame has to end up neither running a browser nor with changed commands.
    const std::map<std::string, bool> before = enabledStates();
    for (bool withStarter : {false, true}) {
        SCOPED_TRACE(withStarter);
        if (withStarter)
            installRecordingStarter(false);
        else
            frame->setBrowserStarter({});
        Trigger(frame.get(), "fileOpen");
        QCoreApplication::processEvents();
        EXPECT_FALSE(frame->browserRunning());
        EXPECT_EQ(enabledStates(), before);
    }
    // The single entry comes from the second pass, as an empty starter has nothing to record. The
    // frame shows no message of its own for a failed start.
    EXPECT_EQ(starts, std::vector<bool>{false});
    EXPECT_TRUE(messages.boxes().empty());
}

// A toolbar button whose command is posted, and the frame state in which
// the command is enabled.
struct PostedCommand {
    const char *name;
    const char *button;
    bool databaseOpen;
};

// gtest finds this function through the argument's namespace and uses it to print a parameter,
// which would otherwise appear as raw bytes.
void PrintTo(const PostedCommand &c, std::ostream *out)
{
    *out << c.name;
}

// Runs the same tests for New, Open and Install. They do different things, so a test doesn't look
// for one effect but counts traces of any kind.
class PostedCommandTest : public FrameTest, public ::testing::WithParamInterface<PostedCommand> {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // Start attempts are recorded but never report an open database. New and Open thus leave a
        // trace without changing the command state that the test has set up.
        installRecordingStarter(false);
        // With no install tool set, Save and install shows a box at once.
        frame->settings().installToolPath.clear();
        if (GetParam().databaseOpen)
            notify(&Document::tellOpened);
    }
    // Anything the command does leaves a trace here.
    size_t traces() const
    {
        // New and Open add to starts, Install adds a message box. File dialogs are counted as
        // well, so a save that got that far would also show. Zero means that the command has not
        // run.
        return starts.size() + messages.boxes().size() + dialogs.requests().size();
    }
    void click() { find<QToolButton>(GetParam().button)->click(); }
};

TEST_P(PostedCommandTest, DoesNotRunInsideAModalWindow)
{
    // The click only queues the command. It is then the dialog's own event loop that delivers it,
    // at a time when the frame must not act on it.
    click();
    QDialog modal;
    size_t tracesWhileModal = 0;
    bool wasModal = false;
    // Fires once exec() is running. processEvents hands out the queued command while the dialog is
    // still open, and the traces are counted before reject() ends it.
    QTimer::singleShot(0, &modal, [&] {
        QCoreApplication::processEvents();
        wasModal = QApplication::activeModalWidget() == &modal;
        tracesWhileModal = traces();
        modal.reject();
    });
    modal.exec();
    // Without this check, the test could pass because the dialog was not modal yet when the traces
    // were counted.
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(tracesWhileModal, 0u);
    // Looked at again after the dialog has gone: the command must not have been put off until then
    // and bring up a box or a file dialog now.
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_TRUE(dialogs.requests().empty());

    // Without a modal window the same click runs the command.
    click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return traces() > 0; }));
}

TEST_P(PostedCommandTest, DoesNotRunOnceItsCommandIsDisabled)
{
    // The command is queued first and the state switched after it by a direct call to the frame. A
    // notice sent through the document would be queued behind the command and come too late to
    // test this.
    click();
    // The other command set arrives before the posted command is handled.
    if (GetParam().databaseOpen)
        frame->followClosed();
    else
        frame->followOpened();
    // Enough turns of the event loop for the queued command to be handled, so that zero traces
    // means it was refused and not that it is still waiting.
    QTest::qWait(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(traces(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Buttons, PostedCommandTest,
                         ::testing::Values(PostedCommand{"New", "newButton", false},
                                           PostedCommand{"Open", "openButton", false},
                                           PostedCommand{"Install", "installButton", true}),
                         [](const ::testing::TestParamInfo<PostedCommand> &info) {
                             // The name becomes part of the test's name, where gtest takes only
                             // letters, digits and underscores and wants each one to be unique.
                             return std::string(info.param.name);
                         });

TEST_F(FrameTest, KeysFollowTheCommandState)
{
    installRecordingStarter();
    activate();
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->databaseOpen(); }));
    ASSERT_EQ(starts, std::vector<bool>{true});

    // Even with no browser running, the keys of the closed commands do nothing.
    frame->browserEnded();
    // The running browser would hold back New and Open by itself. With that out of the way, only
    // their disabled state can stop these keys, and that is what is tested.
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_EQ(starts, std::vector<bool>{true});

    // This calls browserEnded a second time, so the frame has to bear the repeat. It is the closed
    // notice that makes Ctrl+O work again.
    closeBrowser();
    QTest::keyClick(frame.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return starts.size() == 2; }));
    EXPECT_EQ(starts, (std::vector<bool>{true, false}));
}

TEST_F(FrameTest, SaveWritesToTheFileAndSaveAsAsksForAName)
{
    notify(&Document::tellOpened);
    const QString first = path(QStringLiteral("first.pdb"));
    // The document keeps its file name as bytes in the file system's encoding, so a QString has to
    // pass through encodeName both here and in the comparison below.
    doc.setPdbFileName(QFile::encodeName(first).toStdString());
    // Makes the document modified, so that the check after the save shows the flag really being
    // cleared.
    doc.markChanged();
    activate();
    QTest::keyClick(frame.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(first));
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_FALSE(doc.modified());

    const QString second = path(QStringLiteral("second.pdb"));
    dialogs.choose(second);
    Trigger(frame.get(), "fileSaveAs");
    ASSERT_EQ(dialogs.requests().size(), 1u);
    // Save as offers the current file as its preset. After the save, the document goes by the new
    // name, which a later plain Save would use.
    EXPECT_EQ(dialogs.requests()[0].presetPath, first);
    EXPECT_TRUE(QFile::exists(second));
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(second).toStdString());
    EXPECT_TRUE(messages.boxes().empty());
}

// One course of a close: whether there are changes, what the user answers, and whether the save
// dialog that may follow yields a name. The answer has no effect in the unchanged case, where no
// question comes.
struct CloseCase {
    const char *name;
    bool modified;
    MsgButton answer;
    bool chooseFile; // for the save dialog a Yes brings up
};

void PrintTo(const CloseCase &c, std::ostream *out)
{
    *out << c.name;
}

class FrameCloseTest : public FrameTest, public ::testing::WithParamInterface<CloseCase> {};

// A close whose save did not write the file keeps the frame and the
// database open: nothing is lost without an explicit No.
TEST_P(FrameCloseTest, AsksOnlyWhileModifiedAndEndsUnlessTheSaveFailed)
{
    const CloseCase &c = GetParam();
    if (c.modified)
        doc.markChanged();
    else
        doc.dropChanges();
    messages.answer(c.answer);
    const QString target = path(QStringLiteral("saved.pdb"));
    if (c.chooseFile)
        dialogs.choose(target);
    // A child window is needed to tell the two endings apart: it has to survive a close that is
    // called off and go away with one that is carried out.
    frame->about();

    Trigger(frame.get(), "fileExit");

    // Here asked means that the save dialog is reached, not merely the question. For
    // YesNeverSavedCancelled, asked is true and chooseFile false, so ends is false and the frame
    // stays. For No, asked is false and the frame ends without saving.
    const bool asked = c.modified && c.answer == MsgYes;
    const bool ends = !asked || c.chooseFile;
    EXPECT_EQ(frame->isVisible(), !ends);
    // When the frame ends, the flag is clear in each case: there were no changes, No dropped them,
    // or the save wrote them. When it stays, the changes must still be there.
    EXPECT_EQ(doc.modified(), !ends);
    const std::vector<MessageRequest> &boxes = messages.boxes();
    if (!c.modified) {
        EXPECT_TRUE(boxes.empty());
    } else {
        ASSERT_FALSE(boxes.empty());
        EXPECT_EQ(boxes[0].caption, QStringLiteral("Question"));
        EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
        EXPECT_EQ(boxes[0].text, QStringLiteral("Do you want to save this pdb database?"));
        EXPECT_EQ(boxes[0].buttons, MsgYes | MsgNo);
        EXPECT_EQ(boxes[0].defaultButton, MsgYes);
    }
    EXPECT_EQ(dialogs.requests().size(), asked ? 1u : 0u);
    EXPECT_EQ(QFile::exists(target), asked && c.chooseFile);
    // The failure is reported after the question, so it is the last text. In the other cases the
    // question is the only box, if there is one at all.
    if (asked && !c.chooseFile)
        EXPECT_EQ(messages.texts().back(), QStringLiteral("Saving pdb file failed."));
    else
        EXPECT_EQ(boxes.size(), c.modified ? 1u : 0u);

    if (!ends) {
        EXPECT_EQ(aboutWindows().size(), 1u);
        return;
    }
    // Placement saved, child windows closed with the frame.
    EXPECT_FALSE(ReadProfileString("Main", "Width", QString(), kSettingsFile).isEmpty());
    // A closed window is deleted by the event loop and not at once, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return aboutWindows().empty(); }));
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameCloseTest,
                         ::testing::Values(CloseCase{"Unchanged", false, MsgYes, false},
                                           CloseCase{"No", true, MsgNo, false},
                                           CloseCase{"YesNeverSavedCancelled", true, MsgYes, false},
                                           CloseCase{"YesNeverSavedChosen", true, MsgYes, true}),
                         [](const ::testing::TestParamInfo<CloseCase> &info) {
                             return std::string(info.param.name);
                         });

TEST_F(FrameTest, EveryWayOfClosingAsksOnce)
{
    // Each route ends in the same close but comes in another way: a command, the window system, a
    // key, and the end of the session.
    const std::vector<std::pair<const char *, std::function<void(Main &)>>> routes = {
        {"exit button", [](Main &m) { m.findChild<QToolButton *>("exitButton")->click(); }},
        {"close box", [](Main &m) { m.windowHandle()->close(); }},
        {"Alt+F4", [](Main &m) { QTest::keyClick(&m, Qt::Key_F4, Qt::AltModifier); }},
        {"session end", [](Main &m) { m.applicationShutdown(); }},
    };
    for (const auto &[name, route] : routes) {
        SCOPED_TRACE(name);
        // A fresh set for each route, so that the texts compared below come from this close alone.
        ScriptedMessages boxes;
        boxes.answer(MsgNo);
        // Another frame over the same document. The fixture's frame stays open, and this one is
        // destroyed at the end of each pass.
        Main other(doc, ProgramSettings());
        other.open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
        // Window shortcuts match only in the active window, which matters for the route that sends
        // a key.
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
        doc.markChanged();
        route(other);
        other.close(); // a second request must not ask again
        EXPECT_FALSE(other.isVisible());
        // Comparing with a list of one text checks the number of questions as well as the wording:
        // asking again on the second close would add an entry.
        EXPECT_EQ(boxes.texts(),
                  std::vector<QString>{QStringLiteral("Do you want to save this pdb database?")});
        EXPECT_FALSE(doc.modified());
    }
}

// A child window that notes, when it is closed, how far the frame's close
// steps have got.
class CloseRecordingChild : public QMdiSubWindow {
public:
    explicit CloseRecordingChild(std::function<void()> onClose) : m_onClose(std::move(onClose)) {}

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Runs before the base class handles the event, so what is noted is the state at the
        // moment the close arrives.
        m_onClose();
        QMdiSubWindow::closeEvent(event);
    }

private:
    std::function<void()> m_onClose;
};

TEST_F(FrameTest, CloseStepsAskThenSavePlacementThenCloseTheChildren)
{
    // The stored width serves as the sign that the placement was written. This relies on the
    // settings file having no such entry when the test begins, which the check on
    // placementAtQuestion confirms.
    auto placementWritten = [] {
        return !ReadProfileString("Main", "Width", QString(), kSettingsFile).isEmpty();
    };
    // The flags start with the opposite of what is expected, so a callback that never runs makes
    // the test fail.
    bool placementAtQuestion = true;
    const test::Answering<MessageAnswerer> answering(SetMessageAnswerer,
                                                     [&](const MessageRequest &) {
                                                         // Noted at the moment of the question, as checking
                                                         // after the close could not tell which step came
                                                         // first.
                                                         placementAtQuestion = placementWritten();
                                                         return MsgNo;
                                                     });
    int childCloses = 0;
    bool modifiedAtChildClose = true;
    bool placementAtChildClose = false;
    // Adding the child to the area hands it over to the area, so nothing here deletes it. Its
    // callback refers to local variables, so it has to be closed before the test returns, as the
    // count of one confirms.
    auto *child = new CloseRecordingChild([&] {
        ++childCloses;
        modifiedAtChildClose = doc.modified();
        placementAtChildClose = placementWritten();
    });
    child->setWidget(new QLineEdit);
    frame->mdiArea()->addSubWindow(child);
    child->show();
    doc.markChanged();

    frame->close();

    EXPECT_FALSE(placementAtQuestion);
    EXPECT_EQ(childCloses, 1);
    // Answering No drops the changes before the children close. A child that looked at the
    // document while closing would find nothing left to save.
    EXPECT_FALSE(modifiedAtChildClose);
    EXPECT_TRUE(placementAtChildClose);
}

TEST_F(FrameTest, SessionEndAsksOnlyWhenTheSessionManagerAllowsIt)
{
    // The refused case has to come first: it leaves the frame open and the changes in place, while
    // the allowed one closes the frame. As the boxes add up over both passes, the counts are 0 and
    // then 1.
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        doc.markChanged();
        messages.answer(MsgNo);
        frame->commitSessionData(allowed);
        EXPECT_EQ(messages.boxes().size(), allowed ? 1u : 0u);
        EXPECT_EQ(doc.modified(), !allowed);
        EXPECT_EQ(frame->isVisible(), !allowed);
    }
}

TEST_F(FrameTest, FontChoiceIsStoredAndReadBackAtTheNextStart)
{
    QString askedTitle;
    QFont offered;
    {
        // The answerer plays the dialog: it receives the title and the current font, changes the
        // font in place and returns true for OK. The inner block limits it to this one command.
        const test::Answering<FontDialogAnswerer> answering(
            SetFontDialogAnswerer, [&](const QString &title, QFont *font) {
                askedTitle = title;
                offered = *font;
                // Has 28 characters, and the twentieth is the blank after "Wide". The name thus
                // tests both the cut and the trimming, which leaves 19.
                font->setFamily(QStringLiteral("Twenty Letters Wide Typeface"));
                font->setPointSize(14);
                font->setWeight(QFont::Bold);
                font->setItalic(true);
                font->setUnderline(true);
                return true;
            });
        Trigger(frame.get(), "font");
    }

    EXPECT_EQ(askedTitle, QStringLiteral("Choose font settings"));
    EXPECT_EQ(offered.family(), QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(offered.pointSize(), 9);
    EXPECT_EQ(offered.weight(), QFont::Normal);
    EXPECT_FALSE(offered.italic());

    // Cut to 20 characters, and the blank the cut leaves at the end goes too.
    EXPECT_EQ(frame->settings().listFontFace, "Twenty Letters Wide");
    EXPECT_EQ(frame->settings().listFontSize, 14);
    // The style is a single number: the weight plus one flag each for italic and underline. Bold
    // gives 700, so the sum is 700 + 4096 + 8192 = 12988, the text expected in the file below.
    EXPECT_EQ(frame->settings().listFontStyle, 700 + 4096 + 8192);
    EXPECT_EQ(ReadProfileString("Global", "TypeFace", QString(), kSettingsFile),
              QStringLiteral("Twenty Letters Wide"));
    EXPECT_EQ(ReadProfileString("Global", "FontSize", QString(), kSettingsFile),
              QStringLiteral("14"));
    EXPECT_EQ(ReadProfileString("Global", "FontStyle", QString(), kSettingsFile),
              QStringLiteral("12988"));

    // Read from the file again, not taken from the frame, as the next start of the program would
    // do.
    const ProgramSettings next = ReadProgramSettings();
    EXPECT_EQ(next.listFontFace, frame->settings().listFontFace);
    EXPECT_EQ(next.listFontSize, frame->settings().listFontSize);
    EXPECT_EQ(next.listFontStyle, frame->settings().listFontStyle);

    // The next dialog starts from the stored choice.
    {
        // This one only looks at the font it is offered and cancels, which leaves the stored
        // choice as it is.
        const test::Answering<FontDialogAnswerer> answering(SetFontDialogAnswerer,
                                                            [&](const QString &, QFont *font) {
                                                                offered = *font;
                                                                return false;
                                                            });
        Trigger(frame.get(), "font");
    }
    EXPECT_EQ(offered.family(), QStringLiteral("Twenty Letters Wide"));
    // Underline has to survive the way through the style number, and strikeout, which was never
    // chosen, must not appear with it.
    EXPECT_TRUE(offered.underline());
    EXPECT_FALSE(offered.strikeOut());
}

// The next start would read such a size as the default, so the choice would
// not survive it; the size stays as it was, the rest of the choice is taken.
TEST_F(FrameTest, FontSizeNoListIsShownInKeepsTheOldSize)
{
    for (const int size : {513, 1000}) {
        SCOPED_TRACE(size);
        const test::Answering<FontDialogAnswerer> answering(SetFontDialogAnswerer,
                                                            [&](const QString &, QFont *font) {
                                                                font->setPointSize(size);
                                                                // Changed together with the size, to show that only
                                                                // the size is refused: the style becomes 700 while
                                                                // the size stays at 9, in memory and in the file.
                                                                font->setWeight(QFont::Bold);
                                                                return true;
                                                            });
        Trigger(frame.get(), "font");
        EXPECT_EQ(frame->settings().listFontSize, 9);
        EXPECT_EQ(frame->settings().listFontStyle, 700);
        const ProgramSettings next = ReadProgramSettings();
        EXPECT_EQ(next.listFontSize, 9);
        EXPECT_EQ(next.listFontStyle, 700);
    }
}

TEST_F(FrameTest, CancelledFontChangesNothing)
{
    {
        // Changes the font before cancelling, so a frame that used it without looking at the
        // answer would be caught.
        const test::Answering<FontDialogAnswerer> answering(SetFontDialogAnswerer,
                                                            [](const QString &, QFont *font) {
                                                                font->setPointSize(30);
                                                                return false;
                                                            });
        Trigger(frame.get(), "font");
    }
    EXPECT_EQ(frame->settings().listFontFace, "MS Sans Serif");
    EXPECT_EQ(frame->settings().listFontSize, 9);
    EXPECT_EQ(frame->settings().listFontStyle, 400);
    // The section must not be there at all. Writing the old values back would leave the settings
    // equal and still fail here.
    EXPECT_FALSE(settingsText().contains(QStringLiteral("Global")));
}

TEST_F(FrameTest, EveryAboutOpensAnotherWindowAndAClickClosesOnlyThatOne)
{
    for (int i = 0; i < 3; ++i)
        Trigger(frame.get(), "about");
    std::vector<AboutWindow *> windows = aboutWindows();
    ASSERT_EQ(windows.size(), 3u);

    const QPoint areaCentre = frame->mdiArea()->viewport()->rect().center();
    for (AboutWindow *window : windows) {
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Corvane Information"));
        // Centres are whole pixels, so halving an odd and an even size can differ by one in each
        // direction. The distance adds both, which makes 2 the limit.
        EXPECT_LE((window->geometry().center() - areaCentre).manhattanLength(), 2);
    }

    // Read together with the buttons below, index by index: a right press, a left press and a left
    // double click. Each one has to close a window.
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonPress,
                                  QEvent::MouseButtonDblClick};
    const Qt::MouseButton buttons[] = {Qt::RightButton, Qt::LeftButton, Qt::LeftButton};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Turns null when the window is deleted, so it can be asked about after the click, where a
        // plain pointer would dangle.
        QPointer<AboutWindow> target = windows[i];
        QWidget *content = target->widget();
        // Halfway across and 3 pixels above the lower edge, so the click has to work away from the
        // middle of the window too.
        const QPointF where(content->width() / 2.0, content->height() - 3.0);
        QMouseEvent click(types[i], where, content->mapToGlobal(where), buttons[i], buttons[i],
                          Qt::NoModifier);
        QApplication::sendEvent(content, &click);
        EXPECT_TRUE(QTest::qWaitFor([&] { return target.isNull(); }));
        // Leaves 2, 1 and 0 windows in turn: a click that closed its neighbours as well would give
        // a smaller number.
        EXPECT_EQ(aboutWindows().size(), 2u - i);
    }
}

// The window has no close box, so the keyboard must close it.
TEST_F(FrameTest, TheInformationWindowClosesOnEscapeAndEnter)
{
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(int(key));
        Trigger(frame.get(), "about");
        // Exactly one window in each pass also means that the key of the pass before really closed
        // its own.
        ASSERT_EQ(aboutWindows().size(), 1u);
        QPointer<AboutWindow> window = aboutWindows().front();
        // The window has to take the focus by itself when it opens. Otherwise a user's key would
        // go elsewhere, although the test sends it straight to the window.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window && window->hasFocus(); }));
        QTest::keyClick(window.data(), key);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }));
    }
}

// The window itself, not its parent that shares the activation with it.
bool BecomesActive(QWidget *window)
{
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

// Looks at all levels of the tree for exactly this text. It gives the first match, or null when
// there is none, which the caller has to check.
QTreeWidgetItem *ContentsItem(QTreeWidget *contents, const QString &heading)
{
    const QList<QTreeWidgetItem *> found =
        contents->findItems(heading, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

TEST_F(FrameTest, TheHelpWindowFindsAndGoesBackAndForth)
{
    Trigger(frame.get(), "helpManual");
    QPointer<HelpWindow> help = HelpWindow::Current();
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(BecomesActive(help));
    QTextBrowser *text = help->text();
    auto *contents = help->findChild<QTreeWidget *>(QStringLiteral("helpContents"));
    auto *find = help->findChild<QLineEdit *>(QStringLiteral("helpFind"));
    auto *back = help->findChild<QToolButton *>(QStringLiteral("helpBack"));
    auto *forward = help->findChild<QToolButton *>(QStringLiteral("helpForward"));
    ASSERT_TRUE(contents && find && back && forward);

    // The contents hold the headings, the lower ones under theirs.
    QTreeWidgetItem *messagesItem = ContentsItem(contents, QStringLiteral("Messages"));
    QTreeWidgetItem *keys = ContentsItem(contents, QStringLiteral("Keys at a glance"));
    QTreeWidgetItem *finding = ContentsItem(contents, QStringLiteral("Finding records"));
    ASSERT_TRUE(messagesItem && keys && finding);
    ASSERT_NE(finding->parent(), nullptr);
    EXPECT_EQ(finding->parent()->text(0), QStringLiteral("The record browser"));

    // Ctrl+F reaches the field from the text; Enter and F3 go from match
    // to match, round the end.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_F, Qt::ControlModifier);
    EXPECT_TRUE(find->hasFocus());
    const QString wanted = QStringLiteral("record form");
    // Counted in the manual's own text, so the test goes on working when the manual changes, as
    // long as the words occur at least three times.
    const int count = int(text->document()->toPlainText().count(wanted, Qt::CaseInsensitive));
    ASSERT_GT(count, 2);
    QTest::keyClicks(find, wanted);
    QTest::keyClick(find, Qt::Key_Return);
    // Enter finds the first match, then F3 is pressed count times, which gives count + 1 places.
    // With three matches they are first, second, third and first again, so places[3] has to equal
    // places[0].
    std::vector<int> places{text->textCursor().selectionStart()};
    for (int i = 0; i < count; ++i) {
        QTest::keyClick(find, Qt::Key_F3);
        EXPECT_EQ(text->textCursor().selectedText().toLower(), wanted);
        places.push_back(text->textCursor().selectionStart());
    }
    // Forward through every match, then round to the first.
    for (int i = 1; i < count; ++i)
        EXPECT_LT(places[i - 1], places[i]) << i;
    EXPECT_EQ(places[count], places[0]);
    // The search stands on the first match again, so a step backwards has to go round the start to
    // the last one.
    QTest::keyClick(find, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(text->textCursor().selectionStart(), places[count - 1]);
    find->setText(QStringLiteral("no such words in the manual"));
    EXPECT_FALSE(help->findNext());

    // Chosen headings make the history that Back and Forward walk.
    EXPECT_FALSE(back->isEnabled());
    contents->setCurrentItem(messagesItem);
    // Setting the current item doesn't count as a click, so the signal a mouse click would send is
    // sent by hand.
    emit contents->itemClicked(messagesItem, 0);
    EXPECT_EQ(text->source().fragment(), QStringLiteral("messages"));
    emit contents->itemClicked(keys, 0);
    EXPECT_EQ(text->source().fragment(), QStringLiteral("keys-at-a-glance"));
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(text->source().fragment(), QStringLiteral("messages"));
    EXPECT_TRUE(forward->isEnabled());
    // The keys go to the find field on purpose: Back and Forward have to work from there as well
    // as from the text.
    QTest::keyClick(find, Qt::Key_Right, Qt::AltModifier);
    EXPECT_EQ(text->source().fragment(), QStringLiteral("keys-at-a-glance"));
    QTest::keyClick(find, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(text->source().fragment(), QStringLiteral("messages"));
    forward->click();
    EXPECT_EQ(text->source().fragment(), QStringLiteral("keys-at-a-glance"));

    // A second F1 raises the same window; Escape closes it.
    frame->activateWindow();
    // F1 belongs to the frame's menu, so the frame has to be the active window before the key is
    // sent.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == frame.get(); }));
    QTest::keyClick(frame.get(), Qt::Key_F1);
    EXPECT_EQ(HelpWindow::Current(), help.data());
    // Calling the manual again goes to its start, though the same window stood at another heading.
    EXPECT_EQ(text->source().fragment(), QStringLiteral("starting-corvane"));
    ASSERT_TRUE(BecomesActive(help));
    QTest::keyClick(text, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return help.isNull(); }));
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(FrameTest, TheHelpWindowTakesKeysWhileAModalWindowWaitsAndStaysAfterIt)
{
    QPointer<HelpWindow> help;
    {
        // Has to exist before the command is triggered, because Trigger doesn't return until the
        // setup window is closed. The driver runs this code while that window is waiting.
        ModalDriver setup([&](QWidget &w) {
            QTest::keyClick(&w, Qt::Key_F1);
            help = HelpWindow::Current();
            ASSERT_NE(help, nullptr);
            ASSERT_TRUE(BecomesActive(help));
            auto *find = help->findChild<QLineEdit *>(QStringLiteral("helpFind"));
            find->setFocus();
            // Through the window system, which drops what a modal window
            // blocks.
            for (char c : std::string("setup"))
                QTest::keyClick(help->windowHandle(), c);
            EXPECT_EQ(find->text(), QStringLiteral("setup"));
            // Typing in the help window must not have ended the setup window or its modal state.
            EXPECT_EQ(QApplication::activeModalWidget(), &w);
            // The dialog's keys stay its own: Escape there still cancels it.
            ASSERT_TRUE(BecomesActive(&w));
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        Trigger(frame.get(), "setup");
        ASSERT_TRUE(setup.waitUntilDone());
    }
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // The help was called from the setup window but belongs to the frame. As a child of the
    // dialog, it would be destroyed along with it.
    EXPECT_EQ(help->parentWidget(), frame.get());
    help->close();
}

TEST_F(FrameTest, AMissingManualIsSaidAndNothingOpened)
{
    // Nothing creates this file, so the frame is sent to a manual that isn't there.
    const QString missing = path(QStringLiteral("share/doc/corvane/manual.html"));
    frame->setManualFile(missing);
    Trigger(frame.get(), "helpManual");
    EXPECT_EQ(HelpWindow::Current(), nullptr);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::Warning);
    // The box has to name the file that was looked for, written with the platform's own
    // separators.
    EXPECT_TRUE(messages.boxes()[0].text.contains(QDir::toNativeSeparators(missing)))
        << messages.boxes()[0].text.toStdString();
}

TEST_F(FrameTest, TheManualIsFoundBesideTheInstallPrefixBeforeTheBuildTree)
{
    const QString bin = path(QStringLiteral("prefix/bin"));
    ASSERT_TRUE(QDir().mkpath(bin));
    // Only the bin folder exists so far, so the search falls through to the build tree. The manual
    // has to be there for this test to pass.
    const QString fromBuildTree = ManualFile(bin);
    ASSERT_TRUE(QFileInfo(fromBuildTree).isFile()) << fromBuildTree.toStdString();

    const QString installed = path(QStringLiteral("prefix/share/doc/corvane/manual.html"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(installed).path()));
    QFile file(installed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An empty file is enough, since finding the manual depends on the file being there and not on
    // what it holds.
    file.close();
    EXPECT_EQ(ManualFile(bin), installed);
    EXPECT_NE(fromBuildTree, installed);
}

TEST_F(FrameTest, SetupShowsTheStoredLocationWithoutADatabase)
{
    frame->settings().installToolPath = "/opt/handheld/instapp.exe";
    QString shown;
    QString title;
    {
        // Set up before Trigger for the same reason as in the help test. The values are copied out
        // while the form is open, and the click on Cancel ends it so that Trigger can return.
        test::ModalDriver driver(test::As<SetupForm>([&](SetupForm &form) {
            title = form.windowTitle();
            shown = form.findChild<QLineEdit *>("location")->text();
            form.findChild<QPushButton *>("cancel")->click();
        }));
        Trigger(frame.get(), "setup");
    }
    EXPECT_EQ(title, QStringLiteral("Application setup"));
    EXPECT_EQ(shown, QStringLiteral("/opt/handheld/instapp.exe"));
}

TEST_F(FrameTest, ClipboardCommandsActOnTheFocusedField)
{
    auto *field = new QLineEdit(QStringLiteral("hello world"));
    field->setObjectName(QStringLiteral("field"));
    // The area wraps the field in a child window and owns both from here on.
    QMdiSubWindow *child = frame->mdiArea()->addSubWindow(field);
    child->show();
    activate();
    frame->mdiArea()->setActiveSubWindow(child);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    // The steps build on each other. Cutting 5 characters at 0 leaves " world", pasting at the end
    // gives " worldhello", copying 5 from position 1 takes "world", and pasting it at 0 gives
    // "world worldhello".
    field->setSelection(0, 5);
    Trigger(frame.get(), "editCut");
    EXPECT_EQ(field->text(), QStringLiteral(" world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));

    field->setCursorPosition(field->text().size());
    // The result is checked right after the click, with no event loop in between. The clipboard
    // buttons therefore have to act at once, unlike New, Open and Install.
    find<QToolButton>("pasteButton")->click();
    EXPECT_EQ(field->text(), QStringLiteral(" worldhello"));

    field->setSelection(1, 5);
    find<QToolButton>("copyButton")->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));
    field->setCursorPosition(0);
    Trigger(frame.get(), "editPaste");
    EXPECT_EQ(field->text(), QStringLiteral("world worldhello"));

    // Takes "world" and the blank after it, six characters, which leaves "worldhello".
    field->setSelection(0, 6);
    find<QToolButton>("cutButton")->click();
    EXPECT_EQ(field->text(), QStringLiteral("worldhello"));
}

TEST_F(FrameTest, ClipboardKeysActOnTheFocusedFieldAndLeaveTheFrameOpen)
{
    auto *field = new QLineEdit(QStringLiteral("hello world"));
    QMdiSubWindow *child = frame->mdiArea()->addSubWindow(field);
    child->show();
    activate();
    frame->mdiArea()->setActiveSubWindow(child);
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    // Emptied first, so that the text found after Ctrl+X can only come from this cut.
    QApplication::clipboard()->clear();

    field->setSelection(0, 5);
    QTest::keyClick(field, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral(" world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("hello"));
    EXPECT_TRUE(frame->isVisible());

    field->setSelection(1, 5);
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral(" world"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("world"));

    field->setCursorPosition(0);
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field->text(), QStringLiteral("world world"));

    // A close that was merely queued by one of the keys would come now, before the last look at
    // the frame.
    QCoreApplication::processEvents();
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(FrameTest, SaveAndInstallHandsTheSavedFileToTheTool)
{
    const QString tool = WriteInstallTool(path(QStringLiteral("tool")));
    frame->settings().installToolPath = QFile::encodeName(tool).toStdString();
    // The blank in the name is deliberate: the tool has to receive the path as one argument, not
    // as two.
    const QString target = path(QStringLiteral("shopping list.pdb"));
    // The document has no file name yet, so the save asks for one. The answer has to be ready
    // before the key is pressed.
    dialogs.choose(target);
    // Save and install is disabled without a database, and its key would do nothing.
    notify(&Document::tellOpened);
    activate();
    QTest::keyClick(frame.get(), Qt::Key_I, Qt::ControlModifier);
    EXPECT_EQ(WaitForToolArguments(tool), QStringList{target});
    EXPECT_TRUE(QFile::exists(target));
}

TEST_F(FrameTest, PlacementComesBackAtTheNextStart)
{
    frame->move(40, 50);
    frame->resize(500, 400);
    QCoreApplication::processEvents();
    // Read after the events are processed, so that it holds the geometry the window really got.
    const QRect before = frame->geometry();
    frame->close();

    EXPECT_FALSE(ReadProfileString("Main", "Width", QString(), kSettingsFile).isEmpty());

    // Gets default settings, so a matching position can only come from the placement that the
    // first frame wrote to the file when it closed.
    Main next(doc, ProgramSettings());
    next.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&next));
    // Kept in dialog units, so back to within one unit.
    const DialogUnits du(next.font());
    EXPECT_LE(std::abs(next.geometry().x() - before.x()), du.toPixelsX(1));
    EXPECT_LE(std::abs(next.geometry().y() - before.y()), du.toPixelsY(1));
    EXPECT_LE(std::abs(next.width() - before.width()), du.toPixelsX(1));
    EXPECT_LE(std::abs(next.height() - before.height()), du.toPixelsY(1));
}

} // namespace
} // namespace corvane::test

#include "MainTest.moc"
