// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader hears: every control of every window that takes input
// or a click has a name, read through Qt's accessibility interface as the
// desktop's bridge reads it.
#include "AppTestSupport.h"
#include "support/ModalWindow.h"
#include "support/TestPdb.h"

#include "app/AboutWindow.h"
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
#include <QTreeView>

#include <functional>
#include <memory>

namespace corvane::test {
namespace {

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

QString Describe(QAccessibleInterface *node)
{
    QString text;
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
    if (!node || node->state().invisible)
        return;
    if (TakesInput(node->role())) {
        QString name = node->text(QAccessible::Name);
        if (node->role() == QAccessible::ComboBox) {
            name.clear();
            for (const auto &[label, relation] : node->relations(QAccessible::Label))
                name += label->text(QAccessible::Name);
        }
        if (name.trimmed().isEmpty())
            *unnamed << Describe(node);
    }
    for (int i = 0; i < node->childCount(); ++i)
        CollectUnnamed(node->child(i), unnamed);
}

QStringList UnnamedControls(QWidget &window)
{
    QStringList unnamed;
    CollectUnnamed(QAccessible::queryAccessibleInterface(&window), &unnamed);
    return unnamed;
}

class WindowNamesTest;
using Check = std::function<void(QWidget &)>;

struct WindowCase {
    const char *window;
    // Opens the window, runs the check on it and closes it again.
    std::function<void(WindowNamesTest &, const Check &)> visit;
};

class WindowNamesTest : public TempDirTest, public ::testing::WithParamInterface<WindowCase> {
public:
    void SetUp() override
    {
        TempDirTest::SetUp();
        frame = std::make_unique<Main>(doc, ProgramSettings());
        InstallBrowserStarter(*frame);
        frame->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        doc.modified = false;
        frame.reset();
        TempDirTest::TearDown();
    }

    // Its second field's label is empty, as a handheld may leave it.
    BrowseRecordWindow *openBooks()
    {
        AppInfoBlock info = SampleAppInfo();
        info.setFieldLabel2("");
        WriteFile(path("list.pdb"),
                  QByteArray::fromStdString(
                      BuildPdb(SampleHeader(), info,
                               {Record(1, {"Dune", "Herbert", "desert"}),
                                Record(0, {"atlas", "", ""}), Record(2, {"", "Walker", ""})})));
        dialogs.choose(path("list.pdb"));
        Trigger(frame.get(), "fileOpen");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        BrowseRecordWindow *window = frame->findChild<BrowseRecordWindow *>();
        EXPECT_NE(window, nullptr);
        return window;
    }

    DocumentState doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<Main> frame;
};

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
    box->setCurrentIndex(box->findText(QStringLiteral("Edit Categories...")));
}

void PrintPreview(Main &frame, const Check &options, const Check &preview)
{
    std::unique_ptr<ModalDriver> previewDriver;
    ModalDriver optionsDriver(As<PrintOptionsDialog>([&](PrintOptionsDialog &dialog) {
        options(dialog);
        previewDriver =
            std::make_unique<ModalDriver>(As<PrintPreviewWindow>([&](PrintPreviewWindow &w) {
                preview(w);
                QTest::keyClick(&w, Qt::Key_Escape);
            }));
        Click(dialog, "okayButton");
    }));
    Trigger(&frame, "filePrintPreview");
    ASSERT_TRUE(optionsDriver.waitUntilDone());
    ASSERT_TRUE(previewDriver && previewDriver->waitUntilDone());
}

const Check kNone = [](QWidget &) {};

const WindowCase kWindows[] = {
    {"Frame", [](WindowNamesTest &test, const Check &check) { check(*test.frame); }},
    {"Browser",
     [](WindowNamesTest &test, const Check &check) {
         if (BrowseRecordWindow *browser = test.openBooks())
             check(*browser);
     }},
    {"Find",
     [](WindowNamesTest &test, const Check &check) {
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
     [](WindowNamesTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<UpRecordForm>([&](UpRecordForm &form) {
             check(form);
             Click(form, "cancelButton");
         }));
         browser->newRecord();
     }},
    {"CategoryList",
     [](WindowNamesTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<CatListWindow>([&](CatListWindow &list) {
             check(list);
             Click(list, "okButton");
         }));
         EditCategories(*browser);
     }},
    {"CategoryName",
     [](WindowNamesTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<CatListWindow>([&](CatListWindow &list) {
             {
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
     [](WindowNamesTest &test, const Check &check) {
         BrowseRecordWindow *browser = test.openBooks();
         ASSERT_NE(browser, nullptr);
         ModalDriver driver(As<DBHSetupDialog>([&](DBHSetupDialog &dialog) {
             check(dialog);
             Click(dialog, "cancelButton");
         }));
         browser->customize();
     }},
    {"Setup",
     [](WindowNamesTest &test, const Check &check) {
         ModalDriver driver(As<SetupForm>([&](SetupForm &form) {
             check(form);
             Click(form, "cancel");
         }));
         Trigger(test.frame.get(), "setup");
     }},
    {"About",
     [](WindowNamesTest &test, const Check &check) {
         Trigger(test.frame.get(), "about");
         auto *about = test.frame->findChild<AboutWindow *>();
         ASSERT_NE(about, nullptr);
         check(*about);
     }},
    {"PrintOptions",
     [](WindowNamesTest &test, const Check &check) {
         ASSERT_NE(test.openBooks(), nullptr);
         PrintPreview(*test.frame, check, kNone);
     }},
    {"PrintPreview",
     [](WindowNamesTest &test, const Check &check) {
         ASSERT_NE(test.openBooks(), nullptr);
         PrintPreview(*test.frame, kNone, check);
     }},
};

TEST_P(WindowNamesTest, NamesEveryControlThatTakesInputOrAClick)
{
    bool checked = false;
    QStringList unnamed;
    GetParam().visit(*this, [&](QWidget &window) {
        checked = true;
        unnamed = UnnamedControls(window);
    });
    EXPECT_TRUE(checked) << "the window never came";
    EXPECT_EQ(unnamed.join(u'\n').toStdString(), "");
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowNamesTest, ::testing::ValuesIn(kWindows),
                         [](const auto &info) { return std::string(info.param.window); });

} // namespace
} // namespace corvane::test
