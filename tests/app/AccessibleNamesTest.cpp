// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears: every control of every window that takes input
// or a click has a name, read through Qt's accessibility interface as the
// desktop's bridge reads it.
#include "AppTestSupport.h"
#include "support/ModalWindow.h"
#include "support/TestPdb.h"

#include "app/AboutWindow.h"
#include "app/HelpWindow.h"
#include "app/Main.h"
#include "app/SetupForm.h"
#include "app/StartUp.h"
#include "categories/CatListWindow.h"
#include "categories/DBHSetupDialog.h"
#include "categories/EditCatDialog.h"
#include "platform/ProgramSettings.h"
#include "print/PrintOptionsDialog.h"
#include "print/PrintPreviewWindow.h"
#include "records/BrowseRecordWindow.h"
#include "records/FindBar.h"
#include "records/UpRecordForm.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace corvane::test {
namespace {

// Walks the accessibility tree of the program's windows and lists controls that take input or a
// click but have no name. A table of window cases opens the windows one after another and hands
// them to a check, which collects the unnamed controls; further tests compare the exact names of
// list cells, tool bar buttons and record form boxes. Modal windows are handled by a ModalDriver,
// which has to exist before the call that opens its window. The fixture writes a small database
// and opens it through the frame's own command.
bool TakesInput(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonMenu:
    case QAccessible::CheckBox:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::MenuItem:
    case QAccessible::PageTab:
    case QAccessible::RadioButton:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::Table:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

// Names a control in a failure message by role, class and object name. An interface without a
// QObject, as an item of a view can be, gives its role alone.
QString Describe(QAccessibleInterface *node)
{
    QString text;
    // The temporary QDebug ends with this statement and so has flushed into text before more is
    // appended.
    QDebug(&text).nospace().noquote() << node->role();
    if (QObject *object = node->object())
        text += QStringLiteral(" %1 \"%2\"")
                    .arg(QLatin1String(object->metaObject()->className()), object->objectName());
    return text;
}

// The shown controls that take input or a click and have no name; a combo
// box on this desktop is named by its label, the current item being its
// value.
void CollectUnnamed(QAccessibleInterface *node, QStringList *unnamed)
{
    // An invisible node ends the walk for its whole branch, so controls on a hidden panel are not
    // reported.
    if (!node || node->state().invisible)
        return;
    if (TakesInput(node->role())) {
        QString name = node->text(QAccessible::Name);
        if (node->role() == QAccessible::ComboBox) {
            // The combo box's own name does not count: without a label it is reported even when Qt
            // gives it some other name.
            name.clear();
            for (const auto &[label, relation] : node->relations(QAccessible::Label))
                name += label->text(QAccessible::Name);
        }
        // A name made of spaces is as good as none to a listener.
        if (name.trimmed().isEmpty())
            *unnamed << Describe(node);
    }
    // The children are visited whatever the node's own role or name, since a plain container may
    // hold controls.
    for (int i = 0; i < node->childCount(); ++i)
        CollectUnnamed(node->child(i), unnamed);
}

QStringList UnnamedControls(QWidget &window)
{
    QStringList unnamed;
    CollectUnnamed(QAccessible::queryAccessibleInterface(&window), &unnamed);
    return unnamed;
}

// The frame, and in it a database opened as the user opens it.
class ScreenReaderTest : public OpenFrameTest {
public:
    // By default its second field's label is empty, as a handheld may
    // leave it.
    BrowseRecordWindow *openBooks(const std::string &field1Label = "Title",
                                  const std::string &field2Label = "")
    {
        // Writes three records to list.pdb, replacing the file of an earlier call, and opens it
        // through the frame's menu command. The result is the first browser found under the frame,
        // so an earlier one has to be closed and settled before the next call.
        AppInfoBlock info = SampleAppInfo();
        info.setFieldLabel1(field1Label);
        info.setFieldLabel2(field2Label);
        WriteFile(path("list.pdb"),
                  QByteArray::fromStdString(
                      BuildPdb(SampleHeader(), info,
                               {Record(1, {"Dune", "Herbert", "desert"}),
                                Record(0, {"atlas", "", ""}), Record(2, {"", "Walker", ""})})));
        // The answer to the file dialog is laid ready before the command that asks for it.
        dialogs.choose(path("list.pdb"));
        Trigger(frame.get(), "fileOpen");
        settle();
        BrowseRecordWindow *window = frame->findChild<BrowseRecordWindow *>();
        EXPECT_NE(window, nullptr);
        return window;
    }

    // The frame takes the browser's posted events, and a closed browser goes.
    static void settle()
    {
        // Sending posted events without a type leaves deferred deletes waiting at this loop level,
        // so the next call asks for them by type.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
};

using Check = std::function<void(QWidget &)>;

struct WindowCase {
    // Also becomes the end of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char *window;
    // Opens the window, runs the check on it and closes it again.
    std::function<void(ScreenReaderTest &, const Check &)> visit;
};

// GoogleTest finds this by argument lookup when it prints the parameter; without it a failure
// would show the bytes of the struct.
void PrintTo(const WindowCase &c, std::ostream *out)
{
    *out << c.window;
}

class WindowNamesTest : public ScreenReaderTest,
                        public ::testing::WithParamInterface<WindowCase> {};

// The ASSERT leaves just this helper; the caller goes on after a missing button.
void Click(QWidget &window, const char *name)
{
    auto *button = window.findChild<QPushButton *>(QLatin1String(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

void EditCategories(BrowseRecordWindow &browser)
{
    auto *box = browser.findChild<QComboBox *>(QStringLiteral("categoryBox"));
    ASSERT_NE(box, nullptr);
    // Selecting this entry is what opens the category list, so callers set up their driver first.
    box->setCurrentIndex(box->findText(QStringLiteral("Edit Categories...")));
}

// Runs both windows of a print preview: the options dialog, whose okay button leads on, then the
// preview, which Escape closes. Either check may be kNone when that window is just passed through.
void PrintPreview(Main &frame, const Check &options, const Check &preview)
{
    // Held outside the handler because the preview outlasts it: a driver local to the handler
    // would be gone when the handler returns.
    std::unique_ptr<ModalDriver> previewDriver;
    ModalDriver optionsDriver(As<PrintOptionsDialog>([&](PrintOptionsDialog &dialog) {
        options(dialog);
        // Created before the okay button is clicked, so that it is in place when the preview
        // opens.
        previewDriver =
            std::make_unique<ModalDriver>(As<PrintPreviewWindow>([&](PrintPreviewWindow &w) {
                preview(w);
                QTest::keyClick(&w, Qt::Key_Escape);
            }));
        Click(dialog, "okayButton");
    }));
    Trigger(&frame, "filePrintPreview");
    ASSERT_TRUE(optionsDriver.waitUntilDone());
    // The pointer is still null if the options handler was not run, so it is tested before the
    // wait.
    ASSERT_TRUE(previewDriver && previewDriver->waitUntilDone());
}

const Check kNone = [](QWidget &) {};

// An ASSERT inside a visit returns from that lambda alone, and the check may then not have run;
// the test notices this through its checked flag.
const WindowCase kWindows[] = {
    {"Frame", [](ScreenReaderTest &test, const Check &check) { check(*test.frame); }},
    {"Browser",
     [](ScreenReaderTest &test, const Check &check) {
         if (BrowseRecordWindow *browser = test.openBooks())
             check(*browser);
     }},
    {"Find",
     [](ScreenReaderTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         browser->showFindBar();
         auto *bar = browser->findChild<FindBar *>();
         ASSERT_NE(bar, nullptr);
         // Its clear button shows once there is text.
         QTest::keyClicks(bar->findChild<QLineEdit *>(), QStringLiteral("du"));
         check(*bar);
     }},
    {"RecordForm",
     [](ScreenReaderTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         // The handler checks the form while it is open, then cancels it.
         ModalDriver driver(As<UpRecordForm>([&](UpRecordForm &form) {
             check(form);
             Click(form, "cancelButton");
         }));
         browser->newRecord();
     }},
    {"CategoryList",
     [](ScreenReaderTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<CatListWindow>([&](CatListWindow &list) {
             check(list);
             Click(list, "okButton");
         }));
         EditCategories(*browser);
     }},
    {"CategoryName",
     [](ScreenReaderTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<CatListWindow>([&](CatListWindow &list) {
             {
                 // A second driver, for the dialog that the list's new button opens. It lives in a
                 // block of its own, so it is gone before the list is closed.
                 ModalDriver name(As<EditCatDialog>([&](EditCatDialog &dialog) {
                     check(dialog);
                     Click(dialog, "cancelButton");
                 }));
                 Click(list, "newButton");
             }
             Click(list, "okButton");
         }));
         EditCategories(*browser);
     }},
    {"DatabaseSetup",
     [](ScreenReaderTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<DBHSetupDialog>([&](DBHSetupDialog &dialog) {
             check(dialog);
             Click(dialog, "cancelButton");
         }));
         browser->customize();
     }},
    {"Setup",
     [](ScreenReaderTest &test, const Check &check) {
         ModalDriver driver(As<SetupForm>([&](SetupForm &form) {
             check(form);
             Click(form, "cancel");
         }));
         Trigger(test.frame.get(), "setup");
     }},
    {"About",
     [](ScreenReaderTest &test, const Check &check) {
         Trigger(test.frame.get(), "about");
         auto *about = test.frame->findChild<AboutWindow *>();
         ASSERT_NE(about, nullptr);
         check(*about);
     }},
    {"PrintOptions",
     [](ScreenReaderTest &test, const Check &check) {
         ASSERT_NE(test.openBooks(), nullptr);
         PrintPreview(*test.frame, check, kNone);
     }},
    {"PrintPreview",
     [](ScreenReaderTest &test, const Check &check) {
         ASSERT_NE(test.openBooks(), nullptr);
         PrintPreview(*test.frame, kNone, check);
     }},
    {"Help",
     [](ScreenReaderTest &test, const Check &check) {
         Trigger(test.frame.get(), "helpManual");
         // Reached through Current, as the window is not looked up among the frame's children.
         QPointer<HelpWindow> help = HelpWindow::Current();
         ASSERT_NE(help, nullptr);
         check(*help);
         help->close();
     }},
};

TEST_P(WindowNamesTest, NamesEveryControlThatTakesInputOrAClick)
{
    // An empty list of unnamed controls would also result if the check had not run, so the run
    // itself is recorded. The check works while the window is open; the results are kept here and
    // judged after the visit.
    bool checked = false;
    QStringList unnamed;
    GetParam().visit(*this, [&](QWidget &window) {
        checked = true;
        unnamed = UnnamedControls(window);
    });
    EXPECT_TRUE(checked) << "the window never came";
    EXPECT_EQ(unnamed.join(u'\n').toStdString(), "");
}

// The generator puts the window's name in place of the index, as in
// Windows/WindowNamesTest.NamesEveryControlThatTakesInputOrAClick/Browser.
INSTANTIATE_TEST_SUITE_P(Windows, WindowNamesTest, ::testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.window); });

QString SpokenName(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name) : QStringLiteral("<none>");
}

// Each row is read cell by cell, each field with its column's name.
TEST_F(ScreenReaderTest, RecordListReadsEachFieldWithItsColumn)
{
    BrowseRecordWindow *browser = openBooks();
    ASSERT_NE(browser, nullptr);
    QAccessibleInterface *list =
        QAccessible::queryAccessibleInterface(browser->findChild<QTreeView *>("recordList"));
    ASSERT_NE(list, nullptr);
    // The tree view is read through its table interface, which gives cells by row and column.
    QAccessibleTableInterface *table = list->tableInterface();
    ASSERT_NE(table, nullptr);
    QStringList rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table->columnCount(); ++column) {
            QAccessibleInterface *cell = table->cellAt(row, column);
            ASSERT_NE(cell, nullptr);
            QString header;
            for (QAccessibleInterface *name : cell->tableCellInterface()->columnHeaderCells())
                header += name->text(QAccessible::Name);
            // Gives header and value as one text, for example Title=Dune; an empty field leaves
            // nothing after the sign.
            cells << header + u'=' + cell->text(QAccessible::Name);
        }
        rows << cells.join(u',');
    }
    // The second label was stored empty, so its column reads Field 2. The rows are not in the
    // order written (Dune, atlas, empty title) but in that of the titles' character codes: the
    // empty one first, then D (68) before a (97).
    EXPECT_EQ(rows.join(u'|').toStdString(),
              "Title=,Field 2=Walker|Title=Dune,Field 2=Herbert|Title=atlas,Field 2=");
}

TEST_F(ScreenReaderTest, ToolBarButtonsAreNamedByTheirCommands)
{
    QStringList names;
    // The order here must match that of the expected names below.
    for (const char *button : {"exitButton", "newButton", "openButton", "saveButton", "cutButton",
                               "copyButton", "pasteButton", "installButton"})
        names << SpokenName(frame->findChild<QToolButton *>(QLatin1String(button)));
    EXPECT_EQ(names.join(u'|').toStdString(), "Exit|New|Open|Save|Cut|Copy|Paste|Save and install");
}

// The record form's boxes are named by the database's labels, a missing one
// by the field's number; an '&' in a label is text, not a key.
TEST_F(ScreenReaderTest, RecordFormBoxesAreNamedByTheirLabels)
{
    struct Case {
        std::string label;
        QString name;
    };
    // The empty label falls back to the field's number. In R&D a label that read the ampersand as
    // a key would take Alt+D, and A&&B would be shown with a single ampersand; both must come
    // through unchanged.
    const Case cases[] = {{"Title", "Title"}, {"", "Field 1"}, {"R&D", "R&D"}, {"A&&B", "A&&B"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        BrowseRecordWindow *browser = openBooks(c.label, "Author");
        ASSERT_NE(browser, nullptr);
        QStringList names;
        // Starts as true, so the check below cannot pass unless the handler has set it.
        bool movedFocus = true;
        ModalDriver driver(As<UpRecordForm>([&](UpRecordForm &form) {
            auto *field2 = form.findChild<QLineEdit *>(QStringLiteral("field2Edit"));
            // Focus starts in the second box, so that a key wrongly made from the first label
            // would be seen to move it away.
            field2->setFocus();
            for (const char *box : {"categoryBox", "field1Edit", "field2Edit", "notesEdit"}) {
                QAccessibleInterface *node = QAccessible::queryAccessibleInterface(
                    form.findChild<QWidget *>(QLatin1String(box)));
                QString name;
                for (const auto &[label, relation] : node->relations(QAccessible::Label))
                    name += label->text(QAccessible::Name);
                // The combo box gives its label alone; the other boxes give their own name, a
                // slash and the label's, so that a difference between the two shows.
                names << (node->role() == QAccessible::ComboBox
                              ? name
                              : node->text(QAccessible::Name) + u'/' + name);
            }
            if (c.label.find('&') != std::string::npos) {
                // D follows the ampersand in R&D, and B follows the pair in A&&B; both keys are
                // tried for either label.
                QTest::keyClick(&form, Qt::Key_D, Qt::AltModifier);
                QTest::keyClick(&form, Qt::Key_B, Qt::AltModifier);
            }
            // Read before the cancel click, while the form and its boxes are still in use.
            movedFocus = !field2->hasFocus();
            Click(form, "cancelButton");
        }));
        browser->newRecord();
        ASSERT_TRUE(driver.waitUntilDone());
        const QString label = c.label.empty() ? QString() : QString::fromStdString(c.label);
        // With the empty label this expects Category:|Field 1/|Author/Author|Notes:/Notes: because
        // the box has a name of its own while its label has no text.
        EXPECT_EQ(names.join(u'|').toStdString(),
                  QStringLiteral("Category:|%1/%2|Author/Author|Notes:/Notes:")
                      .arg(c.name, label)
                      .toStdString());
        EXPECT_FALSE(movedFocus);
        // The closed browser must be gone before the next round, or openBooks could find it
        // instead of the new one.
        browser->close();
        settle();
    }
}

} // namespace
} // namespace corvane::test
