// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/CatList.h"

#include "categories/CatListWindow.h"
#include "categories/EditCat.h"
#include "categories/EditCatDialog.h"
#include "format/PdbFormat.h"
#include "platform/Profile.h"
#include "support/DocumentImages.h"
#include "support/RecordFixture.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListColumns.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <functional>
#include <string>

namespace corvane {
namespace {

using test::As;
using test::ModalDriver;

// Works the category editor as a user would and checks the list it shows, the label bytes it
// stores and the category codes of the records. CatList returns when its window has closed, so a
// test hands run() a script that a modal driver plays inside the window, and checks the result and
// the document afterwards. New and Rename open a second modal dialog from within that script, and
// its driver has to be armed before the button is pressed. Labels are indexed from 0 while codes
// start at 1, so label 2 belongs to code 3.
std::string LabelBytes(const Document &doc, std::size_t k)
{
    // Labels lie 16 bytes apart: label 3 starts 48 bytes after kLabelsOffset. The copy goes by
    // length, so NUL bytes are kept and can be compared.
    const auto *start = doc.appInfo().bytes.data() + AppInfoBlock::kLabelsOffset + 16 * k;
    return std::string(reinterpret_cast<const char *>(start), kCategoryLabelWidth);
}

// Fills with NULs up to the width, and would also cut a longer text to it.
std::string Padded(std::string text, std::size_t width = kCategoryLabelWidth)
{
    text.resize(width, '\0');
    return text;
}

// The fixture's categories: Work (code 2), Home (3) and Books (5).
class CatListTest : public test::RecordTest {
protected:
    std::uint8_t run(std::uint8_t result, const std::function<void(CatListWindow &)> &script)
    {
        // Armed before the call, because CatList does not return until the script has closed the
        // window. A script therefore has to end with a step that closes it, such as okButton or
        // Escape.
        ModalDriver driver(As<CatListWindow>(script));
        return CatList(doc, settings, result, 10, 20);
    }

    static QTreeWidget *list(QWidget &window)
    {
        return window.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
    }
    // The names come in the order of the rows, not sorted here, so comparing with a fixed list
    // also tests the window's sorting.
    static QStringList names(QWidget &window)
    {
        QStringList shown;
        for (int i = 0; i < list(window)->topLevelItemCount(); ++i)
            shown << list(window)->topLevelItem(i)->text(0);
        return shown;
    }
    static void click(QWidget &window, const char *name)
    {
        auto *button = window.findChild<QPushButton *>(QLatin1String(name));
        // A fatal failure leaves this helper but not the calling script, which goes on with its
        // next step.
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    static void choose(QWidget &window, const QString &name)
    {
        const QList<QTreeWidgetItem *> found = list(window)->findItems(name, Qt::MatchExactly);
        // The name has to be unique in the list; with two entries called "Home" this stops instead
        // of picking one of them.
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        list(window)->setCurrentItem(found.first());
    }
    // Arms the name dialog that the next New or Rename opens: it retypes
    // the name (unless null) and confirms, or cancels.
    static std::unique_ptr<ModalDriver> answerName(const QString &typed, bool confirm = true,
                                                   QString *offered = nullptr)
    {
        // The lambda copies its captures because it runs after answerName has returned. The caller
        // keeps the returned driver in a variable while it opens the dialog, and the string behind
        // offered has to live as long.
        return std::make_unique<ModalDriver>(As<EditCatDialog>([=](EditCatDialog &dialog) {
            auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            EXPECT_EQ(QApplication::focusWidget(), field);
            // Read before any key is sent, so it holds the name the dialog proposed.
            if (offered)
                *offered = field->text();
            // Null and empty differ here: a null QString confirms the proposed name untouched,
            // while an empty one would erase it.
            if (!typed.isNull()) {
                field->selectAll();
                QTest::keyClick(field, Qt::Key_Backspace);
                for (QChar c : typed)
                    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            }
            QTest::keyClick(field, confirm ? Qt::Key_Return : Qt::Key_Escape);
        }));
    }
};

TEST_F(CatListTest, ListsTheNamedCategoriesSortedAndReturnsTheGivenResult)
{
    // Adds three labels, one of them a second "Home", to test the sort order and names that occur
    // twice.
    test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setCategoryLabel(6, "banana"); });
    test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setCategoryLabel(7, "Zoo"); });
    test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setCategoryLabel(8, "Home"); });
    // 7 is a result handed in by the caller; it has to come back unchanged because no category is
    // deleted.
    const std::uint8_t result = run(7, [&](CatListWindow &window) {
        EXPECT_EQ(window.windowTitle(), "Edit categories");
        // Capitals before small letters; two categories may share a name.
        EXPECT_EQ(names(window), QStringList({"Books", "Home", "Home", "Work", "Zoo", "banana"}));
        EXPECT_EQ(list(window)->indexOfTopLevelItem(list(window)->currentItem()), 0);
        EXPECT_EQ(QApplication::focusWidget(), list(window));
        // One column of 64 units, drawn with its border, that the user sizes.
        EXPECT_EQ(list(window)->columnCount(), 1);
        EXPECT_EQ(list(window)->header()->sectionSize(0), DialogUnits(window.font()).toPixelsX(64));
        EXPECT_NE(dynamic_cast<ListColumns *>(list(window)->itemDelegate()), nullptr);
        // The column's right border, at the middle of the first row, which is where the user would
        // take hold of it.
        const QPoint border(
            list(window)->header()->sectionSize(0),
            list(window)->visualItemRect(list(window)->topLevelItem(0)).center().y());
        QWidget *body = list(window)->viewport();
        QTest::mousePress(body, Qt::LeftButton, {}, border);
        // The move event is built by hand so that it reports the left button as held, which makes
        // it a drag. 30 pixels to the right must widen the column by exactly 30.
        QMouseEvent move(QEvent::MouseMove, border + QPoint(30, 0), body->mapToGlobal(border),
                         Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(body, &move);
        QTest::mouseRelease(body, Qt::LeftButton, {}, border + QPoint(30, 0));
        EXPECT_EQ(list(window)->header()->sectionSize(0),
                  DialogUnits(window.font()).toPixelsX(64) + 30);
        QTest::keyClick(list(window), Qt::Key_Escape);
    });
    EXPECT_EQ(result, 7);
    EXPECT_FALSE(doc.modified());
}

TEST_F(CatListTest, NewTakesTheLowestFreeCodeAndStoresTheNameNulFilled)
{
    struct Case {
        const char *what;
        QString typed;
        std::string label; // the 16 bytes stored
        QString shown;
    };
    const Case cases[] = {
        {"Short", QStringLiteral("Music"), Padded("Music"), QStringLiteral("Music")},
        {"TrailingBlanksDropped", QStringLiteral("  Garden   "), Padded("  Garden"),
         QStringLiteral("  Garden")},
        {"SixteenWithoutNul", QStringLiteral("ABCDEFGHIJKLMNOPQR"), "ABCDEFGHIJKLMNOP",
         QStringLiteral("ABCDEFGHIJKLMNOP")},
        {"Windows1252", QStringLiteral("Caf\u00e9 \u20ac"), Padded("Caf\xE9 \x80"),
         QStringLiteral("Caf\u00e9 \u20ac")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Labels 1, 2 and 4 are in use, so clearing label 3 makes it the lowest free one again for
        // each row.
        test::EditAppInfo(doc, [&](AppInfoBlock &info) {
            info.setCategoryLabel(3, std::string());
        }); // code 4 free again
        // Clears the modified mark of the row before, so the check at the end speaks for this row.
        doc.dropChanges();
        run(0, [&](CatListWindow &window) {
            QString offered = QStringLiteral("not asked");
            const auto name = answerName(c.typed, true, &offered);
            QTest::keyClick(list(window), Qt::Key_Insert);
            // The marker text has to be gone: an empty string shows that the dialog opened and
            // proposed no name, while "not asked" would mean that it did not open.
            EXPECT_EQ(offered, QString());
            ASSERT_NE(list(window)->currentItem(), nullptr);
            EXPECT_EQ(list(window)->currentItem()->text(0), c.shown);
            click(window, "okButton");
        });
        EXPECT_EQ(LabelBytes(doc, 3), c.label);
        EXPECT_TRUE(doc.modified());
    }
}

TEST_F(CatListTest, NewAfterADeleteReusesTheFreedCode)
{
    const std::int64_t home = addRecord(3, "at home");
    const std::uint8_t result = run(0, [&](CatListWindow &window) {
        choose(window, QStringLiteral("Home"));
        // The answer is set before the click, because the question comes up while click() is still
        // running.
        messages.answer(MsgYes);
        click(window, "deleteButton");
        EXPECT_EQ(names(window), QStringList({"Books", "Work"}));
        const auto name = answerName(QStringLiteral("Garden"));
        click(window, "newButton");
        EXPECT_EQ(names(window), QStringList({"Books", "Garden", "Work"}));
        EXPECT_EQ(list(window)->currentItem()->text(0), "Garden");
        click(window, "okButton");
    });
    // The caller passed 0, but after a delete the result is Unfiled, even though the freed code is
    // in use again.
    EXPECT_EQ(result, kCategoryUnfiled);
    // Label 3 was free as well; the new name goes to label 2 because that is the lower one.
    EXPECT_EQ(LabelBytes(doc, 2), Padded("Garden"));
    // The record moved to Unfiled and does not follow the new category.
    select(home);
    EXPECT_EQ(doc.work().buffer().catNr, kCategoryUnfiled);
}

TEST_F(CatListTest, AllFifteenInUseRefusesNew)
{
    // Covers all labels from 1 to 15, including the fixture's three, so no code is left for New.
    for (std::size_t k = 1; k <= 15; ++k)
        test::EditAppInfo(
            doc, [&](AppInfoBlock &info) { info.setCategoryLabel(k, "C" + std::to_string(k)); });
    const AppInfoBlock before = doc.appInfo();
    run(0, [&](CatListWindow &window) {
        // No driver for a name dialog is armed: the refusal has to come before a name is asked
        // for.
        click(window, "newButton");
        EXPECT_EQ(list(window)->topLevelItemCount(), 15);
        click(window, "okButton");
    });
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, "Edit category");
    EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(messages.boxes()[0].text,
              "All categories are used.\r\nPlease delete a category before adding another.");
    EXPECT_EQ(doc.appInfo(), before);
    EXPECT_FALSE(doc.modified());
}

TEST_F(CatListTest, RenameKeepsTheCodeAndMovesTheEntryToItsPlace)
{
    const std::int64_t record = addRecord(2, "at work");
    run(4, [&](CatListWindow &window) {
        choose(window, QStringLiteral("Work"));
        QString offered;
        const auto name = answerName(QStringLiteral("Art"), true, &offered);
        QTest::keyClick(list(window), Qt::Key_R, Qt::AltModifier);
        // The shortcut may open the dialog after keyClick has returned, so the test waits for the
        // answer before it looks at the list.
        EXPECT_TRUE(name->waitUntilDone());
        EXPECT_EQ(offered, "Work");
        EXPECT_EQ(names(window), QStringList({"Art", "Books", "Home"}));
        EXPECT_EQ(list(window)->currentItem()->text(0), "Art");

        // A double-click renames the entry under the pointer.
        const auto again = answerName(QStringLiteral("Novels"));
        QTreeWidgetItem *books = list(window)->findItems("Books", Qt::MatchExactly).first();
        const QPoint at = list(window)->visualItemRect(books).center();
        // A single click goes first, as with a real mouse. "Art" was current until then, so
        // renaming "Books" shows that the pointer decides.
        QTest::mouseClick(list(window)->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list(window)->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(names(window), QStringList({"Art", "Home", "Novels"}));
        click(window, "okButton");
    });
    // The new name lies in the old label's place, so the record that holds code 2 belongs to "Art"
    // without being changed.
    EXPECT_EQ(LabelBytes(doc, 1), Padded("Art"));
    EXPECT_EQ(LabelBytes(doc, 4), Padded("Novels"));
    select(record);
    EXPECT_EQ(doc.work().buffer().catNr, 2);
}

TEST_F(CatListTest, CancelOrNoChangesNothing)
{
    const std::int64_t record = addRecord(3, "at home");
    const AppInfoBlock before = doc.appInfo();
    const std::uint8_t result = run(5, [&](CatListWindow &window) {
        {
            // The inner blocks end each name driver before the next one is armed.
            const auto name = answerName(QStringLiteral("Ignored"), false);
            click(window, "newButton");
        }
        {
            choose(window, QStringLiteral("Home"));
            const auto name = answerName(QStringLiteral("Ignored"), false);
            click(window, "renameButton");
        }
        // The No is set before Delete is pressed. The later check for exactly one box also shows
        // that cancelling the name dialogs raised none.
        messages.answer(MsgNo);
        QTest::keyClick(list(window), Qt::Key_Delete);
        EXPECT_EQ(names(window), QStringList({"Books", "Home", "Work"}));
        click(window, "okButton");
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(doc.appInfo(), before);
    EXPECT_FALSE(doc.modified());
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, "Question");
    // No is the default button, so a careless Enter does not delete a category.
    EXPECT_EQ(messages.boxes()[0].defaultButton, MsgNo);
    EXPECT_EQ(messages.boxes()[0].buttons, MsgYes | MsgNo);
    select(record);
    EXPECT_EQ(doc.work().buffer().catNr, 3);
}

TEST_F(CatListTest, OkWithTheSameNameSetsModifiedButAnEmptyNameIsRefused)
{
    run(0, [&](CatListWindow &window) {
        choose(window, QStringLiteral("Books"));
        const auto name = answerName(QString());
        click(window, "renameButton");
        // Confirming counts as a change even when the name is the same, so the document is marked
        // while the list stays as it was.
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(names(window), QStringList({"Books", "Home", "Work"}));

        // Blanks only would leave the code free: the dialog stays.
        ModalDriver blank(As<EditCatDialog>([](EditCatDialog &dialog) {
            auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            QTest::keyClicks(field, QStringLiteral("   "));
            QTest::keyClick(field, Qt::Key_Return);
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(QApplication::focusWidget(), field);
            // Escape is needed to end the dialog that refused the blanks; otherwise click() on New
            // would not return.
            QTest::keyClick(field, Qt::Key_Escape);
        }));
        click(window, "newButton");
        EXPECT_EQ(list(window)->topLevelItemCount(), 3);
        click(window, "okButton");
    });
    EXPECT_TRUE(doc.appInfo().categoryFree(3));
}

TEST_F(CatListTest, DeleteMovesTheCategorysRecordsToUnfiledAndReturns98)
{
    const std::int64_t home1 = addRecord(3, "home one");
    const std::int64_t work = addRecord(2, "work");
    const std::int64_t home2 = addRecord(3, "home two");
    // A record with kCategoryNone is in no category and has to keep that value when the others
    // move.
    const std::int64_t none = addRecord(kCategoryNone, "none");
    const std::uint8_t result = run(2, [&](CatListWindow &window) {
        choose(window, QStringLiteral("Home"));
        messages.answer(MsgYes);
        click(window, "deleteButton");
        EXPECT_EQ(names(window), QStringList({"Books", "Work"}));
        // The selection goes to the entry that followed the deleted one: "Work", not "Books".
        EXPECT_EQ(list(window)->currentItem()->text(0), "Work");
        click(window, "okButton");
    });
    EXPECT_EQ(result, kCategoryUnfiled);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(LabelBytes(doc, 2), Padded(""));
    // A batch left open after the moves would also take in later changes to the work file.
    EXPECT_FALSE(doc.work().inBatch());
    // The cast gives all four pairs the same type; with a plain 2 the list's element type could
    // not be deduced.
    for (const auto &[position, catNr] :
         {std::pair{home1, kCategoryUnfiled}, std::pair{work, std::uint8_t(2)},
          std::pair{home2, kCategoryUnfiled}, std::pair{none, kCategoryNone}}) {
        select(position);
        EXPECT_EQ(doc.work().buffer().catNr, catNr) << position;
    }
}

TEST_F(CatListTest, FailedMovesAreIgnoredAndTheLabelIsFreedAllTheSame)
{
    const std::int64_t home = addRecord(3, "home");
    // A second connection to the work file makes the record updates fail while the window is in
    // use.
    test::RawDb other(doc.workFileName());
    other.refuse("UPDATE");
    const std::uint8_t result = run(0, [&](CatListWindow &window) {
        choose(window, QStringLiteral("Home"));
        messages.answer(MsgYes);
        click(window, "deleteButton");
        click(window, "okButton");
    });
    // Updates are allowed again before the record is read back for the checks.
    other.allow("UPDATE");
    EXPECT_EQ(result, kCategoryUnfiled);
    EXPECT_TRUE(doc.appInfo().categoryFree(2));
    EXPECT_EQ(messages.boxes().size(), 1u); // the question only
    select(home);
    // The failed move leaves the record on code 3, although the label of that code is now free.
    EXPECT_EQ(doc.work().buffer().catNr, 3);
}

TEST_F(CatListTest, WithoutASelectionRenameAndDeleteAsk)
{
    // Clears the fixture's three labels, so the list is empty and no entry can be selected.
    for (std::size_t k : {1u, 2u, 4u})
        test::EditAppInfo(doc,
                          [&](AppInfoBlock &info) { info.setCategoryLabel(k, std::string()); });
    run(0, [&](CatListWindow &window) {
        EXPECT_EQ(list(window)->topLevelItemCount(), 0);
        // Neither a name dialog nor a question may follow, so no driver or answer is prepared;
        // both buttons raise the same message.
        click(window, "renameButton");
        click(window, "deleteButton");
        click(window, "okButton");
    });
    ASSERT_EQ(messages.boxes().size(), 2u);
    for (const MessageRequest &box : messages.boxes()) {
        EXPECT_EQ(box.caption, "Edit category");
        EXPECT_EQ(box.text, "Select a category name!");
    }
}

TEST_F(CatListTest, ResizeKeepsTheButtonsElevenUnitsAboveTheBottom)
{
    run(0, [&](CatListWindow &window) {
        const DialogUnits du(window.font());
        window.resize(du.toPixelsX(150), du.toPixelsY(200));
        // Converted back from the real window size, because the resize may not give exactly the
        // units asked for.
        const int w = du.fromPixelsX(window.width());
        const int h = du.fromPixelsY(window.height());
        const QSize design = window.layout().designSize();
        // The list keeps its distance to the right and bottom edges: in a window 20 units taller
        // than the design it is 20 units taller itself, and the buttons below move down by the
        // same 20.
        const DialogLayout::Control &l = window.layout().control(list(window));
        EXPECT_EQ(list(window)->geometry(), du.toPixels(QRect(l.x, l.y, w - (design.width() - l.w),
                                                              h - (design.height() - l.h))));
        for (const char *name : {"okButton", "newButton", "renameButton", "deleteButton"}) {
            auto *button = window.findChild<QPushButton *>(QLatin1String(name));
            const DialogLayout::Control &b = window.layout().control(button);
            EXPECT_EQ(button->y(), du.toPixelsY(h - (design.height() - b.y))) << name;
            EXPECT_FALSE(button->focusPolicy() & Qt::TabFocus) << name;
        }
        click(window, "okButton");
    });
}

TEST_F(CatListTest, NameDialogRemembersWhereItWas)
{
    QPoint movedTo;
    run(0, [&](CatListWindow &window) {
        ModalDriver first(As<EditCatDialog>([&](EditCatDialog &dialog) {
            // The offset differs in x and y and is well above one unit, so a dialog put back at
            // its first place would be noticed.
            dialog.move(dialog.pos() + QPoint(37, 23));
            movedTo = dialog.pos();
            // Escape is used on purpose: the position has to be remembered even when the dialog is
            // cancelled.
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }));
        click(window, "newButton");
        ModalDriver second(As<EditCatDialog>([&](EditCatDialog &dialog) {
            // Stored in dialog units: back within one unit.
            const DialogUnits du(dialog.font());
            // Turning pixels into whole dialog units and back loses the remainder, so up to one
            // unit of difference is accepted.
            EXPECT_LE(std::abs(dialog.x() - movedTo.x()), du.toPixelsX(1));
            EXPECT_LE(std::abs(dialog.y() - movedTo.y()), du.toPixelsY(1));
            EXPECT_NE(dialog.pos(), movedTo - QPoint(37, 23));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        }));
        click(window, "newButton");
        click(window, "okButton");
    });
    // The place is kept in the profile file and not just in memory; reading with an empty default
    // shows that the entry exists.
    EXPECT_NE(ReadProfileString("EditCat", "XPosit", QString(), kSettingsFile), QString());
}

} // namespace
} // namespace corvane
