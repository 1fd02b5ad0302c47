// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include "app/SetupForm.h"
#include "platform/FileCodePage.h"
#include "platform/Profile.h"
#include "platform/ProgramSettings.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/FileDialogs.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace corvane::test {
namespace {

// Drives a real setup dialog through its widgets and checks what it shows on opening, what
// accepting it stores, and what cancelling it or looking up a path leaves alone. The fixture puts
// one known path into both the settings object and the profile file before it builds the form, and
// the tests compare those two stores with the text field afterwards. The parameterized suites run
// one body over several ways of ending the form or of answering the look-up dialog. Key events
// need an active window, so the fixture waits for that before a test body starts.
const std::string kStored = "/opt/handheld/instapp.exe";

class SetupFormTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base set-up comes before the profile write and the form; TearDown goes the other
        // way, destroying the form before the base cleans up.
        TempDirTest::SetUp();
        settings.installToolPath = kStored;
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the bodies can use form
        // and field without testing them for null.
        ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", QString::fromStdString(kStored),
                                       kSettingsFile));
        form = std::make_unique<SetupForm>(settings);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        // Focus is given to widgets of an active window, so without this wait the hasFocus()
        // checks could fail by timing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        field = form->findChild<QLineEdit *>("location");
        ASSERT_NE(field, nullptr);
    }
    void TearDown() override
    {
        form.reset();
        TempDirTest::TearDown();
    }

    // The check is an EXPECT because the ASSERT macros return without a value, which a function
    // returning a pointer cannot do.
    QPushButton *button(const char *name) const
    {
        auto *found = form->findChild<QPushButton *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString storedSetting() const
    {
        return ReadProfileString("Main", "Instapp.exe", QStringLiteral("<none>"), kSettingsFile);
    }
    // The first key typed replaces the selection. An empty text sends no key and so would leave
    // the old content in place; use clear() for that case.
    void retype(const QString &text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    // Declared before form, so it is destroyed after the form that was built on it.
    ProgramSettings settings;
    std::unique_ptr<SetupForm> form;
    // Owned by the form as a child widget. A test that replaces form must look the field up again,
    // as this pointer dies with the old one.
    QLineEdit *field = nullptr;
};

TEST_F(SetupFormTest, WindowHoldsItsControls)
{
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Application setup"));
    EXPECT_TRUE(form->isModal());
    const DialogUnits du(form->font());
    EXPECT_EQ(form->font(), WindowFont());
#ifndef Q_OS_WIN
    // Which program can be the install tool where instapp.exe does not exist.
    EXPECT_TRUE(form->findChild<QLineEdit *>("location")
                    ->toolTip()
                    .contains(QStringLiteral("any program that takes the saved .pdb file")));
#endif
    // The design size is in dialog units, which depend on the font, so it is converted with the
    // form's own font. Equal minimum and maximum sizes below mean the user cannot resize the
    // window.
    EXPECT_EQ(form->size(), du.toPixels(form->layout().designSize()));
    EXPECT_EQ(form->minimumSize(), form->maximumSize());
    EXPECT_TRUE(form->windowFlags() & Qt::WindowCloseButtonHint);

    EXPECT_EQ(form->findChild<QLabel *>("locationLabel")->text(),
              QStringLiteral("Location of instapp.exe:"));
    EXPECT_EQ(field->maxLength(), 255);
    EXPECT_EQ(field->text(), QString::fromStdString(kStored));
    // Focus may arrive some events after the window is shown, hence the wait instead of a plain
    // check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));

    EXPECT_EQ(button("lookUp")->text(), QStringLiteral("..."));
    EXPECT_EQ(button("lookUp")->toolTip(), QStringLiteral("Look up location"));
    EXPECT_TRUE(button("lookUp")->focusPolicy() & Qt::TabFocus);
    EXPECT_EQ(button("okay")->toolTip(), QStringLiteral("Save and exit (Enter)"));
    EXPECT_EQ(button("cancel")->toolTip(), QStringLiteral("Exit without saving (Escape)"));
    // With a default or auto-default button, QDialog would press it on a plain Enter in the field,
    // which EnterAloneDoesNotClose forbids.
    for (const char *name : {"lookUp", "okay", "cancel"}) {
        EXPECT_FALSE(button(name)->isDefault()) << name;
        EXPECT_FALSE(button(name)->autoDefault()) << name;
    }
    // Refusing focus keeps these two out of the Tab order that the Tab test walks.
    for (const char *name : {"okay", "cancel"})
        EXPECT_EQ(button(name)->focusPolicy(), Qt::NoFocus) << name;
}

TEST_F(SetupFormTest, ControlsSitWhereTheTableSays)
{
    const DialogUnits du(form->font());
    // Each control of the form's table, the texts fitting their places.
    const std::vector<DialogLayout::Control> &controls = form->layout().controls();
    // The count is fatal and exact: a control added to the form's table has to be counted here
    // too.
    ASSERT_EQ(controls.size(), 7u);
    for (const DialogLayout::Control &c : controls) {
        ASSERT_NE(c.widget, nullptr);
        const QString name = c.widget->objectName();
        // findChild returns the first match, so this also fails when two widgets share an object
        // name.
        EXPECT_EQ(form->findChild<QWidget *>(name), c.widget) << name.toStdString();
        // A control with the OwnSize rule picks its own width and height, so its position alone is
        // compared with the table; the others must match in all four values.
        if (c.rule & DialogLayout::OwnSize)
            EXPECT_EQ(c.widget->pos(), QPoint(du.toPixelsX(c.x), du.toPixelsY(c.y)));
        else
            EXPECT_EQ(c.widget->geometry(), du.toPixels(QRect(c.x, c.y, c.w, c.h)))
                << name.toStdString();
    }
    EXPECT_EQ(controls[0].widget, form->findChild<QLabel *>("locationLabel"));
}

// The walk has two stops, so Shift+Tab from the field reaches the same button as Tab does.
TEST_F(SetupFormTest, TabGoesFromTheFieldToTheLookUpButtonAndBack)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(button("lookUp")->hasFocus());
    QTest::keyClick(button("lookUp"), Qt::Key_Tab);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(button("lookUp")->hasFocus());
}

TEST_F(SetupFormTest, EnterAloneDoesNotClose)
{
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(form->isVisible());
}

// The name becomes part of the test's name, so it has to be unique within its suite and made of
// letters, digits or underscores.
struct Ending {
    const char *name;
    std::function<void(SetupForm &)> act;
};

// GoogleTest finds this overload by argument lookup and uses it in failure output; otherwise it
// would print the raw bytes of the struct.
void PrintTo(const Ending &e, std::ostream *out)
{
    *out << e.name;
}

// WithParamInterface adds the parameter alone. TestWithParam would bring in a second testing::Test
// base beside the one the fixture already has.
class SetupOkayTest : public SetupFormTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SetupOkayTest, StoresTheFieldWithoutTrailingBlanks)
{
    struct Row {
        QString typed;
        QString stored;
    };
    const Row rows[] = {
        {QStringLiteral("C:\\handheld\\instapp.exe  "),
         QStringLiteral("C:\\handheld\\instapp.exe")},
        {QStringLiteral("/opt/hand  held/instapp "), QStringLiteral("/opt/hand  held/instapp")},
        // Leading blanks too: the settings never give them back.
        {QStringLiteral("  /opt/instapp "), QStringLiteral("/opt/instapp")},
        {QStringLiteral("   "), QString()},
        {QString(), QString()},
    };
    for (const auto &[typed, stored] : rows) {
        SCOPED_TRACE(typed.toStdString());
        // One form serves all five rows. Okay hid it in the row before, so it is shown and
        // activated again before keys are sent.
        if (!form->isVisible()) {
            form->show();
            form->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        }
        // The last row types nothing, so without clear() the path of an earlier row could pass for
        // the result.
        field->clear();
        QTest::keyClicks(field, typed);
        GetParam().act(*form);
        EXPECT_EQ(form->result(), QDialog::Accepted);
        EXPECT_FALSE(form->isVisible());
        // Both stores must agree. Three blanks end as an empty path in each, while the double
        // blank inside "hand  held" is kept.
        EXPECT_EQ(settings.installToolPath, stored.toStdString());
        EXPECT_EQ(storedSetting(), stored);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SetupOkayTest,
    ::testing::Values(Ending{"Button",
                             [](SetupForm &f) { f.findChild<QPushButton *>("okay")->click(); }},
                      Ending{"CtrlEnter",
                             [](SetupForm &f) {
                                 QTest::keyClick(f.findChild<QLineEdit *>("location"),
                                                 Qt::Key_Return, Qt::ControlModifier);
                             }}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

// The code page of new databases: the form shows the one kept, and Okay
// keeps the one chosen, which a new database then takes; Cancel keeps none.
TEST_F(SetupFormTest, KeepsTheCodePageOfNewDatabasesOnOkayOnly)
{
    // The choice is checked through NewDatabaseCodePage() and not through the settings object, as
    // it is kept apart from installToolPath.
    auto *box = form->findChild<QComboBox *>("codePage");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentData().toInt(), int(CodePage::Windows1252));
    EXPECT_EQ(form->findChild<QLabel *>("codePageLabel")->buddy(), box);
    // Korean is picked before Cancel so that the form differs from what is kept; otherwise a
    // Cancel that saved would go unnoticed.
    box->setCurrentIndex(box->findData(int(CodePage::Korean)));
    button("cancel")->click();
    EXPECT_EQ(NewDatabaseCodePage(), CodePage::Windows1252);

    // The old form's children go with it, so the box is looked up again. This form is not shown,
    // and click() works without a window.
    form = std::make_unique<SetupForm>(settings);
    box = form->findChild<QComboBox *>("codePage");
    box->setCurrentIndex(box->findData(int(CodePage::Korean)));
    form->findChild<QPushButton *>("okay")->click();
    EXPECT_EQ(NewDatabaseCodePage(), CodePage::Korean);
    // The profile holds the code page as a name, not as the number the combo box carries.
    EXPECT_EQ(ReadProfileString("Global", "CodePage", QString(), kSettingsFile), "cp949");
    // A third form proves that the choice outlasts the form on which it was made.
    form = std::make_unique<SetupForm>(settings);
    EXPECT_EQ(form->findChild<QComboBox *>("codePage")->currentData().toInt(),
              int(CodePage::Korean));
}

class SetupCancelTest : public SetupFormTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(SetupCancelTest, StoresNothing)
{
    // The typed text differs from the stored path, so an ending that saved would show in both
    // checks below.
    retype(QStringLiteral("/somewhere/else.exe"));
    GetParam().act(*form);
    EXPECT_FALSE(form->isVisible());
    // QDialog treats close() as a reject, so the CloseBox case gives the same result as the button
    // and Escape.
    EXPECT_EQ(form->result(), QDialog::Rejected);
    EXPECT_EQ(settings.installToolPath, kStored);
    EXPECT_EQ(storedSetting(), QString::fromStdString(kStored));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, SetupCancelTest,
    ::testing::Values(Ending{"Button",
                             [](SetupForm &f) { f.findChild<QPushButton *>("cancel")->click(); }},
                      Ending{"Escape",
                             [](SetupForm &f) {
                                 QTest::keyClick(f.findChild<QLineEdit *>("location"),
                                                 Qt::Key_Escape);
                             }},
                      Ending{"CloseBox", [](SetupForm &f) { f.close(); }}),
    [](const ::testing::TestParamInfo<Ending> &info) { return std::string(info.param.name); });

// A look-up dialog that browses elsewhere, as a real one may.
struct LookUp {
    const char *name;
    // True answers with a file, false stands for Cancel in the look-up dialog.
    bool choose;
};

void PrintTo(const LookUp &l, std::ostream *out)
{
    *out << l.name;
}

class SetupLookUpTest : public SetupFormTest, public ::testing::WithParamInterface<LookUp> {};

// After a cancelled look-up the field goes back to the stored path and drops the typed text,
// although that text was offered to the dialog as its preset.
TEST_P(SetupLookUpTest, FillsTheFieldAndKeepsTheWorkingDirectory)
{
    const QString before = QDir::currentPath();
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString chosen = QDir(elsewhere).filePath(QStringLiteral("instapp.exe"));
    std::vector<FileDialogRequest> requests;
    const bool choose = GetParam().choose;
    {
        // The block limits the answerer to the one click. The lambda captures by reference, so the
        // variables it uses are declared outside the block.
        const test::Answering<FileDialogAnswerer> answering(
            SetFileDialogAnswerer, [&](const FileDialogRequest &request, QString *answer) {
                requests.push_back(request);
                // A file dialog may change the process's working directory while the user browses.
                // The form has to restore it, which the comparison with before checks.
                QDir::setCurrent(elsewhere);
                if (choose)
                    *answer = chosen;
                return choose;
            });
        retype(QStringLiteral("typed but not kept"));
        // The answerer runs inside click(), so the request is recorded by the time click()
        // returns.
        button("lookUp")->click();
    }

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].kind, FileDialogRequest::Open);
    EXPECT_EQ(requests[0].title, QStringLiteral("Locate instapp.exe"));
    EXPECT_EQ(requests[0].filterName, QStringLiteral("exe files"));
    EXPECT_EQ(requests[0].filterPattern, QStringLiteral("*.exe"));
    EXPECT_TRUE(requests[0].allFilesToo); // on Linux any program can be the tool
    EXPECT_EQ(requests[0].presetPath, QStringLiteral("typed but not kept"));
    EXPECT_EQ(field->text(), choose ? chosen : QString::fromStdString(kStored));
    EXPECT_EQ(QDir::currentPath(), before);
    EXPECT_TRUE(form->isVisible());
    // Nothing is stored before Okay.
    EXPECT_EQ(settings.installToolPath, kStored);
}

INSTANTIATE_TEST_SUITE_P(Cases, SetupLookUpTest,
                         ::testing::Values(LookUp{"Chosen", true}, LookUp{"Cancelled", false}),
                         [](const ::testing::TestParamInfo<LookUp> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace corvane::test
