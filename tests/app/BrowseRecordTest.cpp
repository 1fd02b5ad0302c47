// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"

#include "app/HelpWindow.h"
#include "app/Main.h"
#include "app/Manual.h"
#include "app/StartUp.h"
#include "categories/CatListWindow.h"
#include "categories/DBHSetupDialog.h"
#include "files/RecoverDatabase.h"
#include "files/UnsavedWork.h"
#include "format/Categories.h"
#include "format/PdbFormat.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "platform/PathText.h"
#include "platform/Profile.h"
#include "platform/RecentFiles.h"
#include "platform/SettingsKeys.h"
#include "print/PrintOptionsDialog.h"
#include "print/PrintPreviewWindow.h"
#include "records/BrowseRecordWindow.h"
#include "records/FindBar.h"
#include "records/UpRecordForm.h"
#include "rows/BrowseRows.h"
#include "store/Document.h"
#include "support/ModalWindow.h"
#include "support/PdfText.h"
#include "support/RawDb.h"
#include "support/TestPdb.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/FontDialogs.h"
#include "widgets/InputNotice.h"
#include "widgets/ListColumns.h"
#include "widgets/TextFit.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace corvane {
namespace {

using test::As;
using test::ModalDriver;

// File category index 1 is Fiction (code 2), 2 is Travel (code 3).
std::vector<test::TestRecord> SampleRecords()
{
    // The order is unsorted on purpose: the export test expects it as the file's order, while the
    // lists come out sorted. Many tests count on these numbers: six records in all, three in
    // Fiction, two in Unfiled and one in Travel, with two records titled "Dune" that only the
    // author tells apart.
    return {
        test::Record(1, {"Dune", "Herbert", "desert"}), test::Record(0, {"atlas", "", ""}),
        test::Record(2, {"Alps", "Walker", "a\nb"}),    test::Record(1, {"Dune", "Anderson", ""}),
        test::Record(0, {"Zen", "Pirsig", ""}),         test::Record(1, {"Emma", "Austen", ""}),
    };
}

// A saved file read back by its layout: header, record list, AppInfo block
// and each record's bytes up to the next one.
struct SavedList {
    DbHeader header;
    AppInfoBlock info;
    std::vector<std::pair<std::uint8_t, RecordTexts>> records; // code, texts; sorted
};

// Each bound is checked twice, once as an expectation that reports it and once as a guard that
// returns. The second is needed because the decoding that follows would read beyond the bytes; the
// caller then gets what was decoded up to there.
SavedList ReadSaved(const std::string &bytes)
{
    SavedList saved;
    const auto *data = reinterpret_cast<const std::uint8_t *>(bytes.data());
    EXPECT_GE(bytes.size(), kHeaderSize);
    if (bytes.size() < kHeaderSize)
        return saved;
    saved.header = DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(data, kHeaderSize));
    const std::size_t count = std::size_t(saved.header.recordCount);
    std::vector<RecordEntry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        // The record list starts right behind the header, so entry i lies at the header's size
        // plus i entries. The whole entry must fit before it is decoded.
        const std::size_t at = kHeaderSize + kRecordEntrySize * i;
        if (at + kRecordEntrySize > bytes.size())
            return saved;
        entries.push_back(DecodeRecordEntry(
            std::span<const std::uint8_t, kRecordEntrySize>(data + at, kRecordEntrySize)));
    }
    const std::size_t info = saved.header.appInfoOffset;
    EXPECT_LE(info + kAppInfoSize, bytes.size());
    if (info + kAppInfoSize > bytes.size())
        return saved;
    std::copy(data + info, data + info + kAppInfoSize, saved.info.bytes.begin());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::size_t start = entries[i].dataOffset;
        // The layout holds no record lengths: a record ends where the next entry's data starts,
        // and the last one ends with the file. This takes the entries to be in ascending order of
        // their offsets, which the check on start and end below verifies.
        const std::size_t end = i + 1 < entries.size() ? entries[i + 1].dataOffset : bytes.size();
        EXPECT_LE(start, end);
        EXPECT_LE(end, bytes.size());
        if (start > end || end > bytes.size())
            return saved;
        saved.records.emplace_back(entries[i].categoryCode,
                                   DecodeRecordData(data + start, end - start));
    }
    // Sorting by field 1, field 2 and then the code lets a test compare the records without
    // knowing the order the save wrote them in. The notes are not part of the key, so records that
    // differ in the notes alone have no fixed order.
    std::sort(saved.records.begin(), saved.records.end(), [](const auto &a, const auto &b) {
        return std::tie(a.second.field1, a.second.field2, a.first) <
               std::tie(b.second.field1, b.second.field2, b.first);
    });
    return saved;
}

// The helpers work the real frame through its actions, keys and buttons. Many of these calls open
// a modal window and return only when it has ended, so the driver of that window has to be armed
// before the call and kept until after it. The browser is looked up again on each use, since a
// close and an open replace it.
class BrowseRecordTest : public test::OpenFrameTest {
protected:
    QString writePdb(const std::vector<test::TestRecord> &records,
                     const AppInfoBlock &info = test::SampleAppInfo(),
                     const QString &name = QStringLiteral("list.pdb"))
    {
        // A call with the same name writes the file again, so a test that loops over cases starts
        // each one from the same bytes, whatever the case before saved.
        WriteFile(path(name),
                  QByteArray::fromStdString(test::BuildPdb(test::SampleHeader(), info, records)));
        return path(name);
    }

    // Open as the user does: the menu command and the file dialog.
    BrowseRecordWindow *open(const QString &file)
    {
        // The name is handed to the scripted dialog first, because the dialog is asked while the
        // action runs. The result is null when the open was refused and no browser came up.
        dialogs.choose(file);
        Trigger("fileOpen");
        return settle();
    }

    BrowseRecordWindow *startNew(const QString &name)
    {
        // The driver is armed before the action, whose setup dialog blocks until it is closed. The
        // preset name is selected first so that the typed one replaces it instead of being added
        // to it.
        ModalDriver driver(As<DBHSetupDialog>([&](DBHSetupDialog &dialog) {
            auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            field->selectAll();
            QTest::keyClicks(field, name);
            dialog.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        Trigger("fileNew");
        return settle();
    }

    // Lets the frame take the browser's posted events, and a closed
    // browser go.
    BrowseRecordWindow *settle()
    {
        // The order matters: the posted events may close a browser and ask for its deletion, and
        // Qt holds back such deferred deletions until they are asked for by type or the loop that
        // posted them is reached again. Without the second call a closed browser could still be
        // found by browser().
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        return browser();
    }

    // Null when no database is open. With several browsers the first found would be returned, so
    // tests that care about the number count the children themselves.
    BrowseRecordWindow *browser() const
    {
        const QList<BrowseRecordWindow *> found = frame->findChildren<BrowseRecordWindow *>();
        return found.isEmpty() ? nullptr : found.first();
    }

    // This member hides the free function of the same name, so that one is called with its
    // namespace.
    void Trigger(const char *action) { test::Trigger(frame.get(), action); }

    // A function that returns a value cannot use the fatal asserts of GoogleTest, so a missing
    // widget is recorded with its name and null is returned.
    template <class T> T *find(const char *name) const
    {
        T *found = browser() ? browser()->findChild<T *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    QTreeView *list() const { return find<QTreeView>("recordList"); }
    QComboBox *categories() const { return find<QComboBox>("categoryBox"); }

    // The shown rows as "Field 1|Field 2", top to bottom.
    QStringList rows() const
    {
        QStringList shown;
        const QAbstractItemModel *model = list()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            shown << model->index(row, 0).data().toString() + u'|' +
                         model->index(row, 1).data().toString();
        return shown;
    }
    // All entries of the box in their shown order, the command entry "Edit Categories..." at the
    // end included.
    QStringList choices() const
    {
        QStringList names;
        for (int i = 0; i < categories()->count(); ++i)
            names << categories()->itemText(i);
        return names;
    }
    // The first selected row counted from 0, or -1 when nothing is selected.
    int selected() const
    {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.first().row();
    }
    // Chooses by the shown text, as a person would. Choosing "Edit Categories..." runs the
    // category editor inside setCurrentIndex, so its driver must be armed before this is called.
    // The assert leaves only this helper, and the test then goes on.
    void filter(const QString &name)
    {
        const int index = categories()->findText(name);
        ASSERT_GE(index, 0) << name.toStdString();
        categories()->setCurrentIndex(index);
    }
    void selectRow(int row) { list()->setCurrentIndex(list()->model()->index(row, 0)); }
    // A window-wide key, pressed where the focus is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Without a focus widget the key goes to the browser itself, so a key is sent even where
        // the focus has been lost.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : browser();
        QTest::keyClick(target, key, modifiers);
    }

    // Ctrl+F from the list: the browser's find window.
    // Until the find window's typed texts are searched.
    void searched()
    {
        // Typing in the find field only leaves a search pending. A test that reads the selection
        // or the message right after typing has to call this first, or it may read the state
        // before the search.
        const FindBar *bar = browser()->findChild<FindBar *>();
        ASSERT_TRUE(QTest::qWaitFor([bar] { return !bar->searchPending(); }));
    }
    FindBar *showFindBar()
    {
        // The focus is put into the list first, since press() sends the key to the focus widget.
        // The result is null if the browser has no find window after the key.
        list()->setFocus();
        press(Qt::Key_F, Qt::ControlModifier);
        return browser()->findChild<FindBar *>();
    }

    // Drives the record form that the next step opens.
    static std::unique_ptr<ModalDriver> onForm(std::function<void(UpRecordForm &)> script)
    {
        // The driver is returned on the heap so that a test can name it and keep it for the length
        // of a block. A result that is not kept would be destroyed at the end of its statement,
        // before the form opens.
        return std::make_unique<ModalDriver>(As<UpRecordForm>(std::move(script)));
    }
    static void typeInto(QWidget *box, const QString &text)
    {
        // The text goes in at the cursor and what is there stays: "s" typed into a field holding
        // "Dune" gives "Dunes". Each line break is sent as the Return key, which makes a new line
        // in the notes.
        box->setFocus();
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(box, Qt::Key_Return);
            else
                QTest::keyClicks(box, QString(c));
        }
    }
    template <class T> static T *in(QWidget &window, const char *name)
    {
        // The same look-up as find(), for windows other than the browser, such as the record form.
        T *found = window.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static void okay(QWidget &form) { in<QPushButton>(form, "okayButton")->click(); }

    // Deletes a category in the category editor, answering Yes, and leaves
    // the editor by Okay or by the key given.
    void deleteCategory(const QString &name, Qt::Key leaveBy = Qt::Key_unknown)
    {
        ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
            auto *names = w.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
            // The name must be in the list, as the first match is used without a check.
            names->setCurrentItem(names->findItems(name, Qt::MatchExactly).first());
            // The answer is queued before the click, because the question comes up while click()
            // is still running.
            messages.answer(MsgYes);
            w.findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
            if (leaveBy == Qt::Key_unknown)
                w.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            else
                QTest::keyClick(&w, leaveBy);
        }));
        // The driver above is in place by now; this choice opens the editor and returns once the
        // script has left it.
        filter(QStringLiteral("Edit Categories..."));
    }
};

TEST_F(BrowseRecordTest, NewDatabaseShowsAnEmptyListAndNewStillWorks)
{
    // The name goes in through the setup dialog, and the tests of title, list and buttons below
    // read what a database without a file looks like.
    BrowseRecordWindow *window = startNew(QStringLiteral("Groceries"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Groceries[*]");
    EXPECT_TRUE(window->isWindowModified()); // named, and never saved
    EXPECT_TRUE(frame->browserRunning());
    // The working file stands in the current folder while a database is open; tests of closing
    // look for its absence.
    EXPECT_TRUE(QFile::exists(path("arbeit.tps")));
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(button("editButton")->isEnabled());
    EXPECT_FALSE(button("deleteButton")->isEnabled());
    EXPECT_TRUE(button("newButton")->isEnabled());
    // A new database has no named categories, so only the two fixed filters and the command entry
    // are there.
    EXPECT_EQ(choices(), QStringList({"All", "Unfiled", "Edit Categories..."}));
    EXPECT_EQ(QApplication::focusWidget(), list());
    // The document is open: New and Open wait for it to close.
    EXPECT_FALSE(frame->findChild<QAction *>(QStringLiteral("fileNew"))->isEnabled());
    EXPECT_TRUE(frame->findChild<QAction *>(QStringLiteral("fileSave"))->isEnabled());
    // The key is sent to the frame as well as the disabled action being checked: a second browser
    // would show here as two children.
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(frame->findChildren<BrowseRecordWindow *>().size(), 1);

    const auto form = onForm([&](UpRecordForm &f) {
        EXPECT_EQ(f.windowTitle(), "Record will be Added");
        typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Milk"));
        okay(f);
    });
    // The driver for the form is armed above; this key opens the form and returns after its Okay,
    // so the row can be read at once.
    press(Qt::Key_Insert);
    EXPECT_EQ(rows(), QStringList({"Milk|"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_TRUE(button("editButton")->isEnabled());
    EXPECT_TRUE(doc.modified());
}

TEST_F(BrowseRecordTest, OpenListsTheRecordsSortedAndTheCategoriesByName)
{
    AppInfoBlock info = test::SampleAppInfo();
    // Slot 5 gets a name that sorts before those of slots 1 and 2, so the choices come out right
    // only if they are sorted by name and not listed by slot.
    info.setCategoryLabel(5, "Art");
    std::vector<test::TestRecord> records = SampleRecords();
    // Field 2 of 121 characters shows and sorts by its first 120.
    records.push_back(test::Record(0, {"Zen", std::string(120, 'b') + "a", ""}));
    // This shorter text would sort ahead of the longer one above if all 121 characters counted.
    // Cut to 120 the two are equal, and both are shown as the same 120 letters.
    records.push_back(test::Record(0, {"Zen", std::string(120, 'b'), ""}));
    BrowseRecordWindow *window = open(writePdb(records, info));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), "Books[*]");
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), "Title");
    EXPECT_EQ(list()->model()->headerData(1, Qt::Horizontal).toString(), "Author");
    // Each column's right border is drawn in the body too.
    EXPECT_NE(dynamic_cast<ListColumns *>(list()->itemDelegate()), nullptr);
    EXPECT_EQ(choices(),
              QStringList({"All", "Art", "Fiction", "Travel", "Unfiled", "Edit Categories..."}));
    // The six choices are all visible when the list drops down, so it needs no scrolling.
    EXPECT_EQ(categories()->maxVisibleItems(), 6);
    const QString b120(120, u'b');
    // Capitals first; rows equal when cut keep the order they were read in.
    EXPECT_EQ(rows(), QStringList({"Alps|Walker", "Dune|Anderson", "Dune|Herbert", "Emma|Austen",
                                   "Zen|Pirsig", "Zen|" + b120, "Zen|" + b120, "atlas|"}));
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(button("sortButton")->text(), "&Sort by: Title");

    press(Qt::Key_S, Qt::AltModifier); // the mnemonic clicks at once
    // Sorted by author, the empty author of "atlas" comes first and the two authors of small b's
    // come last, since small letters sort after capitals here.
    EXPECT_EQ(window->sortOrder(), kSortByField2);
    EXPECT_EQ(button("sortButton")->text(), "&Sort by: Author");
    EXPECT_EQ(rows(), QStringList({"atlas|", "Dune|Anderson", "Emma|Austen", "Dune|Herbert",
                                   "Zen|Pirsig", "Alps|Walker", "Zen|" + b120, "Zen|" + b120}));
    button("sortButton")->click();
    EXPECT_EQ(window->sortOrder(), kSortByField1);
    EXPECT_EQ(rows().first(), "Alps|Walker");

    // A double-click on a heading sorts by that column.
    QHeaderView *header = list()->header();
    // The point lies five pixels inside the second column, in the coordinates of the header's
    // viewport, where the event is sent.
    const QPoint second(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, second);
    EXPECT_EQ(window->sortOrder(), kSortByField2);

    struct Case {
        QString filter;
        QStringList shown;
    };
    // The first case starts with the list sorted by author, from the double-click above. Each
    // choice of a filter has to bring it back to the title's order, which the checks in the loop
    // ask for. "Art" has no records, so there Edit and Delete must be off.
    for (const Case &c :
         {Case{"Fiction", {"Dune|Anderson", "Dune|Herbert", "Emma|Austen"}},
          Case{"Unfiled", {"Zen|Pirsig", "Zen|" + b120, "Zen|" + b120, "atlas|"}}, Case{"Art", {}},
          Case{"All",
               {"Alps|Walker", "Dune|Anderson", "Dune|Herbert", "Emma|Austen", "Zen|Pirsig",
                "Zen|" + b120, "Zen|" + b120, "atlas|"}}}) {
        SCOPED_TRACE(c.filter.toStdString());
        filter(c.filter);
        EXPECT_EQ(rows(), c.shown);
        EXPECT_EQ(window->sortOrder(), kSortByField1);
        EXPECT_EQ(button("sortButton")->text(), "&Sort by: Title");
        EXPECT_EQ(button("editButton")->isEnabled(), !c.shown.isEmpty());
        EXPECT_EQ(button("deleteButton")->isEnabled(), !c.shown.isEmpty());
        // The browser counts the filters from 1 and the box from 0, so "All" is row 1 at index 0.
        EXPECT_EQ(window->filterRow(), categories()->currentIndex() + 1);
    }
    // Sorting and filtering only change the view; a mark here would bring a save question at the
    // close for nothing.
    EXPECT_FALSE(doc.modified());
}

TEST_F(BrowseRecordTest, NewRecordGoesToItsSortedPlaceOnlyWhenItMatchesTheFilter)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    filter(QStringLiteral("Fiction"));
    // An assert, since the rows expected below only make sense from this start.
    ASSERT_EQ(rows(), QStringList({"Dune|Anderson", "Dune|Herbert", "Emma|Austen"}));

    // Equal to a shown row: it goes after it, and it is selected.
    {
        // The block ends this driver before the next form gets its own, so that each script meets
        // only the form it was written for.
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_EQ(in<QComboBox>(f, "categoryBox")->currentText(), "Fiction");
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Dune"));
            typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral("Anderson"));
            okay(f);
        });
        button("newButton")->click();
    }
    EXPECT_EQ(rows(),
              QStringList({"Dune|Anderson", "Dune|Anderson", "Dune|Herbert", "Emma|Austen"}));
    // The old "Dune|Anderson" keeps row 0 and the new one takes row 1, behind its equal.
    EXPECT_EQ(selected(), 1);
    // The two equal rows cannot be told apart by their text, so the position is compared: row 1
    // must carry the position of the record the store has just added.
    EXPECT_EQ(browser()->rows()->at(1).position, doc.work().position());

    // Filed under another category: stored, not shown, selection kept.
    selectRow(3);
    {
        const auto form = onForm([&](UpRecordForm &f) {
            in<QComboBox>(f, "categoryBox")->setCurrentText(QStringLiteral("Travel"));
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Beach"));
            okay(f);
        });
        press(Qt::Key_Insert);
    }
    // Still the four rows of Fiction, with the selection on the row chosen before; the added
    // record shows up only under its own filter below.
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(selected(), 3);
    filter(QStringLiteral("Travel"));
    EXPECT_EQ(rows(), QStringList({"Alps|Walker", "Beach|"}));

    // Under "All" a new record starts without a category.
    filter(QStringLiteral("All"));
    {
        const auto form = onForm([&](UpRecordForm &f) {
            // An index of -1 means that nothing is chosen in the box. Left so, the record is
            // stored with kCategoryNone, as the check after the form shows.
            EXPECT_EQ(in<QComboBox>(f, "categoryBox")->currentIndex(), -1);
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Cello"));
            okay(f);
        });
        press(Qt::Key_Insert);
    }
    EXPECT_EQ(rows().at(selected()), "Cello|");
    EXPECT_EQ(doc.work().buffer().catNr, kCategoryNone);

    // Cancel changes nothing.
    const QStringList before = rows();
    {
        // The form is left by Escape without any typing, so both the rows and their order have to
        // stay.
        const auto form = onForm([&](UpRecordForm &f) { QTest::keyClick(&f, Qt::Key_Escape); });
        press(Qt::Key_Insert);
    }
    EXPECT_EQ(rows(), before);
}

TEST_F(BrowseRecordTest, EditAndDeleteActOnTheSelectedRow)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    filter(QStringLiteral("Fiction"));
    ASSERT_EQ(rows(), QStringList({"Dune|Anderson", "Dune|Herbert", "Emma|Austen"}));

    // Enter edits; a changed text moves the row to its new place.
    selectRow(0);
    {
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_EQ(f.windowTitle(), "Record will be Changed");
            EXPECT_EQ(in<QLineEdit>(f, "field2Edit")->text(), "Anderson");
            // The form opens with the record's texts, and typing adds to them: "Dune" becomes
            // "Dunes". This sorts after "Dune|Herbert", so the row moves from 0 to 1 and the
            // selection has to follow it.
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("s"));
            okay(f);
        });
        press(Qt::Key_Return);
    }
    EXPECT_EQ(rows(), QStringList({"Dune|Herbert", "Dunes|Anderson", "Emma|Austen"}));
    EXPECT_EQ(selected(), 1);

    // A double-click on a row edits it; moved to another category, its row
    // goes and the row that took its place is selected.
    {
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_EQ(in<QLineEdit>(f, "field1Edit")->text(), "Dune");
            in<QComboBox>(f, "categoryBox")->setCurrentText(QStringLiteral("Unfiled"));
            okay(f);
        });
        // The row's rectangle is given in the coordinates of the list's viewport, so the clicks go
        // to the viewport and not to the list.
        const QRect first = list()->visualRect(list()->model()->index(0, 0));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, first.center());
        QTest::mouseDClick(list()->viewport(), Qt::LeftButton, {}, first.center());
    }
    EXPECT_EQ(rows(), QStringList({"Dunes|Anderson", "Emma|Austen"}));
    // The record left the filter from row 0, and the selection is now on "Dunes|Anderson", which
    // moved up into that row.
    EXPECT_EQ(selected(), 0);

    // Delete asks through the form only.
    selectRow(1);
    {
        // The same form serves for deleting, with its own title, and its Okay is the only
        // confirmation.
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_EQ(f.windowTitle(), "Record will be Deleted");
            EXPECT_EQ(in<QLineEdit>(f, "field1Edit")->text(), "Emma");
            okay(f);
        });
        press(Qt::Key_Delete);
    }
    EXPECT_EQ(rows(), QStringList({"Dunes|Anderson"}));
    // The deleted row was the last, so no row moved into its place and the selection goes to the
    // row above, number 0.
    EXPECT_EQ(selected(), 0);
    {
        const auto form = onForm([&](UpRecordForm &f) { okay(f); });
        button("deleteButton")->click();
    }
    // With the last shown record gone there is nothing to select, and the two buttons that need a
    // row must go off.
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_FALSE(button("editButton")->isEnabled());
    EXPECT_FALSE(button("deleteButton")->isEnabled());
    EXPECT_TRUE(messages.boxes().empty());

    filter(QStringLiteral("Unfiled"));
    // The record moved to Unfiled through the double-click is here now, in its sorted place; the
    // two deleted ones are nowhere.
    EXPECT_EQ(rows(), QStringList({"Dune|Herbert", "Zen|Pirsig", "atlas|"}));
}

TEST_F(BrowseRecordTest, ACancelledChangeOrDeleteLeavesTheRowsAndTheSelection)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    filter(QStringLiteral("Fiction"));
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);
    // Both forms must treat Escape alike. The middle one of three rows is selected, so a selection
    // that slipped to either neighbour would be seen.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Delete}) {
        SCOPED_TRACE(key);
        selectRow(1);
        {
            // Edits typed before the cancel count for nothing.
            const auto form = onForm([&](UpRecordForm &f) {
                typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("x"));
                QTest::keyClick(&f, Qt::Key_Escape);
            });
            press(key);
        }
        EXPECT_EQ(rows(), before);
        EXPECT_EQ(selected(), 1);
    }
}

// The form is a window of its own beside the browser's subwindow: opening
// and closing it neither moves nor restores the browser.
// The store's records as "code|offset|size|field 1|field 2|notes", sorted:
// what an undo must give back, whatever position it gives the record.
QStringList StoredRecords(Work &work)
{
    QStringList records;
    // A failed read is recorded and the list returned as far as it got. The position handed to the
    // callback is not used.
    EXPECT_TRUE(work.readRecords(Work::ReadOrder::Storage, [&](std::int64_t, const WorkRecord &r) {
        records << QStringLiteral("%1|%2|%3|%4|%5|%6")
                       .arg(r.catNr)
                       .arg(r.offset)
                       .arg(r.recSize)
                       .arg(QString::fromStdString(r.field1), QString::fromStdString(r.field2),
                            QString::fromStdString(r.notes));
    }));
    records.sort();
    return records;
}

// One edit with what its undo does: taking back an add deletes, taking back a change updates, and
// taking back a delete inserts. The warning is the one the store's refusal of that write brings
// up.
struct UndoCase {
    const char *name;
    const char *button;
    const char *row; // the row edited or deleted, as rows() shows it
    std::function<void(QWidget &)> form;
    // The words that follow "Undo" or "Redo" in the menu.
    const char *step;
    const char *undoWrite; // what an undo asks of the store
    const char *undoWarning;
};

TEST_F(BrowseRecordTest, UndoAndRedoOfARecordEditFollowTheStoreTheRowsAndModified)
{
    const auto field = [](QWidget &form, const char *name) { return in<QLineEdit>(form, name); };
    // The cases cover the three kinds of edit, with the change once more as a move out of the
    // shown category. The rows named are those that the Fiction filter shows for the sample
    // records.
    const UndoCase cases[] = {
        {"add", "newButton", "",
         [&](QWidget &f) {
             typeInto(field(f, "field1Edit"), QStringLiteral("Kafka"));
             typeInto(field(f, "field2Edit"), QStringLiteral("Trial"));
             okay(f);
         },
         "Add Record", "DELETE", "Delete Operation Error"},
        {"change", "editButton", "Dune|Herbert",
         [&](QWidget &f) {
             typeInto(field(f, "field1Edit"), QStringLiteral("s"));
             typeInto(in<QPlainTextEdit>(f, "notesEdit"), QStringLiteral("\nstorm"));
             okay(f);
         },
         "Change Record", "UPDATE", "Update Operation Error"},
        {"change to another category", "editButton", "Emma|Austen",
         [&](QWidget &f) {
             in<QComboBox>(f, "categoryBox")->setCurrentText(QStringLiteral("Travel"));
             okay(f);
         },
         "Change Record", "UPDATE", "Update Operation Error"},
        {"delete", "deleteButton", "Dune|Anderson", [&](QWidget &f) { okay(f); }, "Delete Record",
         "INSERT", "Record Insert Error"},
    };
    // Each key the menu names, the undo after a redo included.
    const std::pair<bool, QKeySequence> steps[] = {
        {false, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {true, QKeySequence(Qt::CTRL | Qt::Key_Y)},
        {false, QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {true, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
    };
    auto *undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    auto *redo = frame->findChild<QAction *>(QStringLiteral("editRedo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(redo, nullptr);
    for (const UndoCase &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        filter(QStringLiteral("Fiction"));
        EXPECT_FALSE(undo->isEnabled());
        // What follows the tab is the key that the menu shows at the right edge, so the text stays
        // complete while there is no step to name.
        EXPECT_EQ(undo->text(), "&Undo\tCtrl+Z");
        EXPECT_FALSE(redo->isEnabled());
        EXPECT_EQ(redo->text(), "&Redo\tCtrl+Y");

        const QStringList rowsBefore = rows();
        const QStringList storedBefore = StoredRecords(doc.work());
        // An add has no row to work on and leaves the selection as the filter set it.
        if (*c.row != '\0')
            selectRow(int(rowsBefore.indexOf(QString::fromLatin1(c.row))));
        {
            const auto form = onForm([&](UpRecordForm &f) { c.form(f); });
            button(c.button)->click();
        }
        const QStringList rowsAfter = rows();
        const QStringList storedAfter = StoredRecords(doc.work());
        // A check of the test itself: if the edit had changed nothing, the comparisons of before
        // and after below would hold without any undo.
        ASSERT_NE(storedAfter, storedBefore);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo %1\tCtrl+Z").arg(c.step));
        EXPECT_FALSE(redo->isEnabled());

        // A step the store refuses shows the edit's warning and stays.
        const std::size_t boxes = messages.boxes().size();
        {
            // A second connection to the same working file makes the store refuse just the kind of
            // write the undo needs. The refusal is lifted before the block ends, so the steps
            // further down can succeed.
            test::RawDb other(doc.workFileName());
            other.refuse(c.undoWrite);
            list()->setFocus();
            press(Qt::Key_Z, Qt::ControlModifier);
            other.allow(c.undoWrite);
        }
        ASSERT_EQ(messages.boxes().size(), boxes + 1);
        EXPECT_EQ(messages.boxes()[boxes].caption, QString::fromLatin1(c.undoWarning));
        // The refused undo must leave the store, the rows and the menu as the edit made them, so
        // that the same step can be tried again.
        EXPECT_EQ(StoredRecords(doc.work()), storedAfter);
        EXPECT_EQ(rows(), rowsAfter);
        EXPECT_TRUE(undo->isEnabled());
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo %1\tCtrl+Z").arg(c.step));

        for (const auto &[forward, key] : steps) {
            SCOPED_TRACE(key.toString().toStdString());
            list()->setFocus();
            QTest::keySequence(list(), key);
            // Each undo has to give the store's content from before the edit and each redo that
            // from after it, however often the steps are repeated.
            EXPECT_EQ(StoredRecords(doc.work()), forward ? storedAfter : storedBefore);
            EXPECT_EQ(rows(), forward ? rowsAfter : rowsBefore);
            // Undone, the document is the file as opened again.
            EXPECT_EQ(doc.modified(), forward);
            EXPECT_EQ(undo->isEnabled(), forward);
            EXPECT_EQ(redo->isEnabled(), !forward);
            EXPECT_EQ(forward ? undo->text() : redo->text(),
                      forward ? QStringLiteral("&Undo %1\tCtrl+Z").arg(c.step)
                              : QStringLiteral("&Redo %1\tCtrl+Y").arg(c.step));
        }
        // Every shown row reads back from the store by its position.
        for (const BrowseRow &row : browser()->rows()->rows())
            EXPECT_TRUE(doc.work().reget(row.position));
        // The last step above was a redo, so "All" has to show as many rows as the store holds
        // records after the edit.
        filter(QStringLiteral("All"));
        EXPECT_EQ(rows().size(), storedAfter.size());

        // The case ends with the edit in force, so the close asks. No leaves the file as written,
        // and the next case opens it anew.
        messages.answer(MsgNo);
        browser()->close();
        settle();
    }
    // Two boxes a case: the warning of the refused undo and the save question at the close. Any
    // other box would make the sum wrong.
    EXPECT_EQ(messages.boxes().size(), 2 * std::size(cases));
}

TEST_F(BrowseRecordTest, UndoAndRedoOfACategoryEditBringTheLabelAndTheMovedRecordsBack)
{
    // Selects a category in the editor's list by its name, which must be there.
    const auto pick = [](CatListWindow &w, const char *name) {
        auto *names = w.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
        names->setCurrentItem(
            names->findItems(QString::fromLatin1(name), Qt::MatchExactly).first());
    };
    // Returns a driver for the small name dialog that opens over the editor. The caller keeps it
    // until the button that opens the dialog has been clicked.
    const auto name = [](const char *text) {
        return std::make_unique<ModalDriver>(As<QDialog>([text](QDialog &d) {
            auto *field = d.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            field->selectAll();
            QTest::keyClicks(field, QString::fromLatin1(text));
            QTest::keyClick(field, Qt::Key_Return);
        }));
    };
    struct Case {
        const char *name;
        const char *selected; // the category the edit acts on, or none
        const char *newName;  // what "Edit category" is given, or nothing
        const char *button;
        const char *step;
    };
    // Only the delete has no new name, and the test uses this to tell which window comes up: the
    // name dialog, or the delete's question.
    const Case cases[] = {
        {"add", nullptr, "Art", "newButton", "Add Category"},
        {"rename", "Fiction", "Novels", "renameButton", "Rename Category"},
        {"delete", "Fiction", nullptr, "deleteButton", "Delete Category"},
    };
    auto *undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        // Turns the filter to Unfiled and joins the choices and the rows into one text. A changed
        // label shows in the first part and records moved by a delete in the second: after Fiction
        // is deleted its three records appear among the rows.
        const auto shown = [&] {
            filter(QStringLiteral("Unfiled"));
            return choices().join(u',') + u'/' + rows().join(u',');
        };
        const QStringList storedBefore = StoredRecords(doc.work());
        const QString shownBefore = shown();
        {
            ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
                if (c.selected)
                    pick(w, c.selected);
                // The driver is made before the button is clicked and lives to the end of this
                // script, which is as long as the name dialog needs it.
                const auto dialog = c.newName ? name(c.newName) : nullptr;
                if (!c.newName)
                    messages.answer(MsgYes); // the delete's question
                w.findChild<QPushButton *>(QLatin1String(c.button))->click();
                w.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            }));
            filter(QStringLiteral("Edit Categories..."));
        }
        const QStringList storedAfter = StoredRecords(doc.work());
        const QString shownAfter = shown();
        // Without a visible change the comparisons below would prove nothing, so the test stops
        // here.
        ASSERT_NE(shownAfter, shownBefore);
        EXPECT_EQ(undo->text(), QStringLiteral("&Undo %1\tCtrl+Z").arg(c.step));
        // Undo, redo, and both once more: the second round shows that a step still works after it
        // has been taken back and done again.
        for (const bool forward : {false, true, false, true}) {
            SCOPED_TRACE(forward);
            list()->setFocus();
            press(forward ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(StoredRecords(doc.work()), forward ? storedAfter : storedBefore);
            EXPECT_EQ(shown(), forward ? shownAfter : shownBefore);
            EXPECT_EQ(doc.modified(), forward);
        }
        // The last step was a redo, so the database counts as changed and the close asks.
        messages.answer(MsgNo);
        browser()->close();
        settle();
    }
}

// The filter's list follows the document's category names, whoever changes
// them, in their sorted place.
TEST_F(BrowseRecordTest, TheCategoryListFollowsTheDocumentsNames)
{
    struct Case {
        const char *what;
        std::uint8_t code;
        const char *name;
        QStringList choices;
    };
    // The cases build on each other within one open database. The code is the slot plus one, so
    // code 2 is Fiction in slot 1; renamed "Zoo" it moves behind Travel. An empty name frees the
    // slot of code 6, and "Art" disappears.
    const Case cases[] = {
        {"added", 6, "Art", {"All", "Art", "Fiction", "Travel", "Unfiled", "Edit Categories..."}},
        {"renamed", 2, "Zoo", {"All", "Art", "Travel", "Zoo", "Unfiled", "Edit Categories..."}},
        {"freed", 6, "", {"All", "Travel", "Zoo", "Unfiled", "Edit Categories..."}},
    };
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        doc.setCategoryName(c.code, c.name);
        EXPECT_EQ(choices(), c.choices);
    }
    // Drops the mark so that the close has nothing to ask about.
    doc.dropChanges();
    browser()->close();
    settle();
}

TEST_F(BrowseRecordTest, TheUndoHistoryEndsWithTheDatabase)
{
    auto *undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    {
        // The delete gives the history one step, which must be gone after the database is closed
        // without saving.
        const auto form = onForm([&](UpRecordForm &f) { okay(f); });
        selectRow(0);
        button("deleteButton")->click();
    }
    EXPECT_TRUE(undo->isEnabled());
    messages.answer(MsgNo);
    browser()->close();
    settle();
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->text(), "&Undo\tCtrl+Z");

    // The file was not saved, so it opens with the deleted record back in it. A step left over
    // from the first opening would delete or insert a record in this one.
    ASSERT_NE(open(path("list.pdb")), nullptr);
    const QStringList stored = StoredRecords(doc.work());
    EXPECT_FALSE(undo->isEnabled());
    list()->setFocus();
    // The key is tried as well as the action's state being checked: it must not reach the store
    // either.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(StoredRecords(doc.work()), stored);
    EXPECT_FALSE(doc.modified());
}

// The category editor's Food, delete it with its one record and go back and
// forth: each step finds the record the step before it restored.
TEST_F(BrowseRecordTest, UndoAndRedoAcrossACategoryDeleteFindItsRecordAndKeepTheFilter)
{
    AppInfoBlock info = test::SampleAppInfo();
    // Slot 3 is code 4, one that the sample records do not use, so the record added below is the
    // only one in it.
    info.setCategoryLabel(3, "Food");
    ASSERT_NE(open(writePdb(SampleRecords(), info)), nullptr);
    auto *redo = frame->findChild<QAction *>(QStringLiteral("editRedo"));
    const QStringList opened = StoredRecords(doc.work());
    {
        const auto form = onForm([&](UpRecordForm &f) {
            in<QComboBox>(f, "categoryBox")->setCurrentText(QStringLiteral("Food"));
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Bread"));
            // Ctrl+Return in the field ends the form as its Okay does.
            QTest::keyClick(&f, Qt::Key_Return, Qt::ControlModifier);
        });
        list()->setFocus();
        press(Qt::Key_Insert);
    }
    const QStringList added = StoredRecords(doc.work());
    // The editor is left by Escape here, and the delete made in it still stands.
    deleteCategory(QStringLiteral("Food"), Qt::Key_Escape);
    const QStringList moved = StoredRecords(doc.work());
    // The record must really have moved to Unfiled, or the steps below would have nothing to find
    // again.
    ASSERT_NE(moved, added);
    EXPECT_EQ(categories()->currentText(), "Unfiled");
    const QStringList unfiledRows = rows();
    ASSERT_TRUE(unfiledRows.contains(QStringLiteral("Bread|")));

    struct Step {
        bool forward;
        const QStringList *stored;
        const char *filter; // where the list stands after it
        QStringList rows;
        bool categoryFood;
    };
    // From the deleted category back: the first undo restores Food and its record, the second
    // takes the record away while Food stays, as it was in the file. The two redos go the same way
    // forward, and the last ends on Unfiled with the rows noted above.
    const Step steps[] = {
        // Undone, the delete shows the record where it took it back to.
        {false, &added, "Food", {"Bread|"}, true},
        {false, &opened, "Food", {}, true},
        {true, &added, "Food", {"Bread|"}, true},
        {true, &moved, "Unfiled", unfiledRows, false},
    };
    // The delete's question is already among the boxes; the steps must add none.
    const std::size_t boxes = messages.boxes().size();
    for (const Step &s : steps) {
        SCOPED_TRACE(std::string(s.forward ? "redo to " : "undo to ") + s.filter);
        list()->setFocus();
        press(s.forward ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(messages.texts().size(), boxes) << messages.texts().back().toStdString();
        EXPECT_EQ(StoredRecords(doc.work()), *s.stored);
        EXPECT_EQ(categories()->currentText(), QString::fromLatin1(s.filter));
        EXPECT_EQ(rows(), s.rows);
        EXPECT_EQ(choices().contains(QStringLiteral("Food")), s.categoryFood);
        for (const BrowseRow &row : browser()->rows()->rows())
            EXPECT_TRUE(doc.work().reget(row.position));
    }
    // After as many redos as undos the history stands at its end again.
    EXPECT_FALSE(redo->isEnabled());
    messages.answer(MsgNo);
    browser()->close();
    settle();
}

// Another station deleted a record a step names: the step shows the store's
// warning once, changes nothing, and is then no longer offered, nor are the
// steps that build on it.
TEST_F(BrowseRecordTest, AStepWhoseRecordIsGoneIsNoLongerOffered)
{
    struct Case {
        const char *name;
        bool category; // a category delete, else two changes of a record
        bool forward;  // the step tried: redo after an undo, else undo
        const char *gone;
    };
    // The category's last record in storage order, so that the others have
    // moved when its turn fails.
    const Case cases[] = {
        {"undo of a change", false, false, "Zen"},
        {"redo of a change", false, true, "Zen"},
        {"undo of a category delete", true, false, "Emma"},
        {"redo of a category delete", true, true, "Emma"},
    };
    auto *undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    auto *redo = frame->findChild<QAction *>(QStringLiteral("editRedo"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        if (c.category) {
            // Deletes Fiction, which moves its three records in a single step. "Emma" is the one
            // of them that is taken away from outside further down.
            deleteCategory(QStringLiteral("Fiction"));
        } else {
            // Two edits of one record, the second finding the row as the first left it: "Pirsig"
            // becomes "Pirsig1" and then "Pirsig12". The history then holds two steps on the
            // record, and both have to go when it is missing.
            const char *const edits[][2] = {{"Zen|Pirsig", "1"}, {"Zen|Pirsig1", "2"}};
            for (const auto &[row, typed] : edits) {
                const auto form = onForm([&](UpRecordForm &f) {
                    typeInto(in<QLineEdit>(f, "field2Edit"), QString::fromLatin1(typed));
                    okay(f);
                });
                selectRow(int(rows().indexOf(QString::fromLatin1(row))));
                button("editButton")->click();
            }
        }
        // To try a redo the edits are taken back first: one step for the category, two for the
        // changes.
        if (c.forward) {
            list()->setFocus();
            for (int i = c.category ? 1 : 2; i > 0; --i)
                press(Qt::Key_Z, Qt::ControlModifier);
        }
        ASSERT_NE(c.forward ? redo : undo, nullptr);
        ASSERT_TRUE((c.forward ? redo : undo)->isEnabled());
        const QStringList shown = rows();
        {
            test::RawDb other(doc.workFileName());
            // Deletes behind the program's back through a connection of its own. The browser is
            // not told, so its rows still show the record.
            ASSERT_EQ(other.exec("DELETE FROM work WHERE CAST(field1 AS TEXT) = '" +
                                 std::string(c.gone) + "'"),
                      SQLITE_OK)
                << other.message();
        }
        const QStringList stored = StoredRecords(doc.work());
        const std::size_t boxes = messages.boxes().size();
        // The first try fails and shows the warning; the second must do nothing, which is why just
        // one more box is expected.
        for (int attempt = 0; attempt < 2; ++attempt) {
            list()->setFocus();
            press(c.forward ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
        }
        ASSERT_EQ(messages.boxes().size(), boxes + 1);
        EXPECT_EQ(messages.boxes()[boxes].caption, "Update Operation Error");
        EXPECT_FALSE(undo->isEnabled());
        EXPECT_FALSE(redo->isEnabled());
        EXPECT_EQ(rows(), shown);
        // A step on several records runs as a batch in the store. None may stay open after the
        // failure, and the records that had already been moved must be back, which the next check
        // compares.
        EXPECT_FALSE(doc.work().inBatch());
        EXPECT_EQ(StoredRecords(doc.work()), stored);
        // The answer is queued only where the close is going to ask.
        if (doc.modified())
            messages.answer(MsgNo);
        browser()->close();
        settle();
    }
}

// Modified follows the history: clear where the steps stand at the file as
// opened or last saved, and set after anything the history cannot take back.
TEST_F(BrowseRecordTest, ModifiedIsClearExactlyWhereTheHistoryStandsAtTheSavedFile)
{
    struct Case {
        const char *script;   // c change, z undo, y redo, s save, m Customize
        const char *modified; // after each action, 1 set
    };
    // A new step after an undo past the save drops the saved state for good;
    // Customize, which has no step, keeps it set until the next save.
    const Case cases[] = {
        {"cz", "10"},       {"czy", "101"},     {"cszyz", "10101"},   {"cczszyy", "1110101"},
        {"csczz", "10101"}, {"cszcz", "10111"}, {"cszczy", "101111"}, {"cmz", "111"},
        {"mczy", "1111"},   {"csmzy", "10111"}, {"cmsczy", "110101"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        // Written and opened anew for each script, as a save in the one before has changed the
        // file.
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        const std::string script = c.script;
        for (std::size_t i = 0; i < script.size(); ++i) {
            SCOPED_TRACE(i);
            const std::size_t boxes = messages.boxes().size();
            switch (script[i]) {
            case 'c': {
                const auto form = onForm([&](UpRecordForm &f) {
                    // The field grows by one letter each time, so each change is a real one.
                    typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral("x"));
                    okay(f);
                });
                selectRow(0);
                button("editButton")->click();
                break;
            }
            case 'm': {
                // Customize with one letter added to the name. It changes the database without
                // adding a step to the history.
                ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
                    typeInto(d.findChild<QLineEdit *>(QStringLiteral("nameEdit")),
                             QStringLiteral("s"));
                    d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
                }));
                button("customizeButton")->click();
                break;
            }
            case 's':
                Trigger("fileSave");
                break;
            default:
                list()->setFocus();
                press(script[i] == 'y' ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
                break;
            }
            // None of the actions may bring a message, a refused step or a failed save included.
            EXPECT_EQ(messages.boxes().size(), boxes);
            EXPECT_EQ(doc.modified(), c.modified[i] == '1');
        }
        // The close asks only where something would be lost.
        const std::size_t boxes = messages.boxes().size();
        // The answer is ready in either case; whether it was asked for is seen from the number of
        // boxes, which must match the last character of the expected marks.
        messages.answer(MsgNo);
        browser()->close();
        EXPECT_EQ(settle(), nullptr);
        EXPECT_EQ(messages.boxes().size() - boxes,
                  std::size_t(c.modified[script.size() - 1] == '1' ? 1 : 0));
    }
}

// What the desktop shows of the browser's title, read where the window
// manager gets it: the frame's title, which a maximized browser's joins.
TEST_F(BrowseRecordTest, TheTitleIsMarkedExactlyWhileChangesAreUnsaved)
{
    struct Case {
        const char *script; // c change, z undo, y redo, s save, m rename to "Books [*] 2"
        std::vector<const char *> shown; // the browser's part of the title after each
    };
    // The star comes from the unsaved changes alone: in "csz" it goes with the save and comes back
    // when the undo leaves the saved state.
    const Case cases[] = {
        {"cz", {"Books*", "Books"}},
        {"csz", {"Books*", "Books", "Books*"}},
        {"cszy", {"Books*", "Books", "Books*", "Books"}},
        {"csczz", {"Books*", "Books", "Books*", "Books", "Books*"}},
        // A name's own "[*]" is no mark.
        {"ms", {"Books [*] 2*", "Books [*] 2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        browser()->showMaximized();
        // The pending events are handled first, since the title reaches the window's handle only
        // after them.
        const auto shown = [&] {
            QCoreApplication::processEvents();
            return frame->windowHandle()->title();
        };
        // A freshly opened database has no star; this is the frame's own title with the browser's
        // in brackets.
        EXPECT_EQ(shown().toStdString(), "Corvane for Windows - [Books]");
        EXPECT_FALSE(browser()->isWindowModified());
        const std::string script = c.script;
        for (std::size_t i = 0; i < script.size(); ++i) {
            SCOPED_TRACE(i);
            switch (script[i]) {
            case 'c': {
                const auto form = onForm([&](UpRecordForm &f) {
                    typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral("x"));
                    okay(f);
                });
                selectRow(0);
                button("editButton")->click();
                break;
            }
            case 'm': {
                ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
                    auto *name = d.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
                    // The cursor is put at the end of the name so that the typed text is added
                    // there. The name then holds "[*]", the very mark that Qt replaces in window
                    // titles, and has to come out as written.
                    name->end(false);
                    typeInto(name, QStringLiteral(" [*] 2"));
                    d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
                }));
                button("customizeButton")->click();
                break;
            }
            case 's':
                Trigger("fileSave");
                break;
            default:
                list()->setFocus();
                press(script[i] == 'y' ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
                break;
            }
            const QString expected = QString::fromLatin1(c.shown[i]);
            EXPECT_EQ(shown().toStdString(),
                      "Corvane for Windows - [" + expected.toStdString() + "]");
            // The star at the end is compared with the window's flag and then with the document,
            // so the three cannot drift apart. "Books [*] 2" ends in a digit and so counts as
            // unmarked.
            EXPECT_EQ(browser()->isWindowModified(), expected.endsWith(u'*'));
            EXPECT_EQ(browser()->isWindowModified(), doc.modified());
        }
        messages.answer(MsgNo);
        browser()->close();
        EXPECT_EQ(settle(), nullptr);
    }
}

// A model of the document for the walk below: every state the history can
// reach, as the store should hold it, with what the browser should show.
struct WalkRecord {
    std::uint8_t catNr = kCategoryUnfiled;
    std::string field1, field2, notes;
    bool operator==(const WalkRecord &) const = default;
};
struct WalkState {
    // Two states are equal only if the records are at the same positions, so an undone delete has
    // to put the record back where it was.
    std::map<std::int64_t, WalkRecord> records; // by position: storage order
    // The label of category code c is at index c - 1; an empty one is a free slot.
    std::array<std::string, kCategoryCount> labels;
    bool operator==(const WalkState &) const = default;
};
// A step holds the whole state after it. The state before it is that of the step in front, or the
// opened one for the first, so going back needs no reverse operation in the model.
struct WalkStep {
    enum Kind { Record, CategoryAdd, CategoryRename, CategoryDelete };
    WalkState after;
    Kind kind = Record;
    // The category that the step is about; a step on a record leaves it 0.
    std::uint8_t code = 0;
    bool moved = false; // a category delete that moved records to Unfiled
};

WalkState ReadWalkState(Document &doc)
{
    // Reads the store directly, without the browser, so that a list that shows wrong rows and a
    // store that holds wrong records are told apart.
    WalkState state;
    EXPECT_TRUE(
        doc.work().readRecords(Work::ReadOrder::Storage, [&](std::int64_t at, const WorkRecord &r) {
            state.records[at] = {r.catNr, r.field1, r.field2, r.notes};
        }));
    for (std::size_t k = 0; k < kCategoryCount; ++k)
        state.labels[k] = doc.appInfo().categoryLabel(k);
    return state;
}

// The model of the history is a list of steps and the number of them in force. Index 0 is the file
// as opened, index n the state after step n, and steps beyond the index are those that a redo
// would bring back. The tests change the model and the program side by side and compare them with
// check().
class UndoWalkTest : public BrowseRecordTest, public ::testing::WithParamInterface<unsigned> {
protected:
    const WalkState &now() const { return m_index == 0 ? m_opened : m_steps[m_index - 1].after; }
    void push(WalkStep step)
    {
        // A new step cuts off the steps that were undone. With the save at 3 and the history back
        // at 1, state 3 is lost with them and no state equals the file any more; with the save at
        // 1 or before, it stays reachable.
        if (m_saved && *m_saved > m_index)
            m_saved.reset();
        m_steps.resize(m_index);
        m_steps.push_back(std::move(step));
        ++m_index;
    }
    // Where the filter goes after a step of the history, as a person would
    // look for the records the step moved.
    void follow(const WalkStep &step, bool forward)
    {
        // Steps on records leave the filter alone. This has to be called after the index has
        // moved, as now() must give the state that the step led to.
        if (step.kind == WalkStep::Record)
            return;
        const bool deletion = step.kind == WalkStep::CategoryDelete;
        // The filter's own category has no name in the new state. A delete done again leads to
        // Unfiled, where its records are, and an add taken back leads to "All". A delete taken
        // back while Unfiled is shown turns to the restored category, but only if it had moved
        // records.
        if (m_filter == step.code && now().labels[step.code - 1u].empty())
            m_filter = deletion ? kCategoryUnfiled : kCategoryAll;
        else if (deletion && !forward && m_filter == kCategoryUnfiled && step.moved)
            m_filter = step.code;
    }
    QString nameOf(std::uint8_t code) const
    {
        if (code == kCategoryAll)
            return QStringLiteral("All");
        if (code == kCategoryUnfiled)
            return QStringLiteral("Unfiled");
        // Asks the model's present state for the label, so a renamed category gets the name it has
        // now.
        return QString::fromStdString(now().labels[code - 1u]);
    }
    std::vector<std::uint8_t> namedCodes() const
    {
        std::vector<std::uint8_t> codes;
        // Starts at 2 because code 1 is Unfiled, which is listed on its own and cannot be renamed
        // or deleted here.
        for (std::uint8_t code = 2; code <= kCategoryCount; ++code)
            if (!now().labels[code - 1u].empty())
                codes.push_back(code);
        return codes;
    }

    void check()
    {
        const WalkState &model = now();
        // The store and the labels are compared first, as one value; the list and the menu are
        // checked afterwards against the same model.
        EXPECT_EQ(ReadWalkState(doc), model);
        QStringList names{"All", "Unfiled", "Edit Categories..."};
        for (const std::uint8_t code : namedCodes())
            names << nameOf(code);
        // Both sides are sorted before they are compared, here and for the rows, so this checks
        // what is shown but not in which order.
        QStringList shownNames = choices();
        names.sort();
        shownNames.sort();
        EXPECT_EQ(shownNames, names);
        EXPECT_EQ(categories()->currentText(), nameOf(m_filter));
        QStringList expected;
        for (const auto &[at, record] : model.records)
            if (m_filter == kCategoryAll || record.catNr == m_filter)
                expected << QString::fromStdString(record.field1 + '|' + record.field2);
        QStringList shown = rows();
        expected.sort();
        shown.sort();
        EXPECT_EQ(shown, expected);
        // An empty m_saved is unequal to any index, so after Customize the document counts as
        // modified wherever the history stands.
        EXPECT_EQ(doc.modified(), m_saved != m_index);
        EXPECT_EQ(m_undo->isEnabled(), m_index > 0);
        EXPECT_EQ(m_redo->isEnabled(), m_index < m_steps.size());
        // A warning that came up during a step shows as a box too many.
        EXPECT_EQ(messages.boxes().size(), m_boxes);
    }

    // The filter's choices, the command entry left out.
    static std::vector<std::uint8_t> choiceCodes(const WalkState &state)
    {
        // Goes through the program's own sorting of the names to get their order: "All", the named
        // ones, and Unfiled at the end.
        AppInfoBlock info;
        for (std::size_t k = 0; k < kCategoryCount; ++k)
            info.setCategoryLabel(k, state.labels[k]);
        std::vector<std::uint8_t> codes{kCategoryAll};
        for (const NamedCategory &named : SortedCategories(info))
            codes.push_back(named.code);
        codes.push_back(kCategoryUnfiled);
        return codes;
    }
    // The category editor, with one action on it, from the state before it
    // to the model's state now. After it the filter keeps its row, whatever
    // category the edit put there, or turns to Unfiled once the editor has
    // deleted one.
    void inEditor(const WalkState &before, std::function<void(CatListWindow &)> action)
    {
        {
            // The step must be pushed before this is called, because the filter is worked out
            // below from the state now() gives.
            ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
                action(w);
                w.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
            }));
            filter(QStringLiteral("Edit Categories..."));
        }
        const std::vector<std::uint8_t> was = choiceCodes(before);
        const std::vector<std::uint8_t> codes = choiceCodes(now());
        // The filter keeps its row, not its category. With Travel at index 2 of All, Fiction,
        // Travel, a new "Art" makes index 2 Fiction. A row beyond the new list is held at its last
        // entry.
        const auto row = std::size_t(std::find(was.begin(), was.end(), m_filter) - was.begin());
        m_filter = m_editorDeleted ? kCategoryUnfiled : codes[std::min(row, codes.size() - 1)];
    }
    static void pick(CatListWindow &w, const QString &name)
    {
        // The names given during the walk are unique, so the first match is the only one.
        auto *names = w.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
        names->setCurrentItem(names->findItems(name, Qt::MatchExactly).first());
    }
    static std::unique_ptr<ModalDriver> nameDialog(const QString &text)
    {
        // The driver for the name dialog over the editor. The text is captured by value, as the
        // script runs after this function has returned.
        return std::make_unique<ModalDriver>(As<QDialog>([text](QDialog &d) {
            auto *field = d.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
            field->selectAll();
            QTest::keyClicks(field, text);
            QTest::keyClick(field, Qt::Key_Return);
        }));
    }
    static void setText(QLineEdit *field, const std::string &text)
    {
        field->setFocus();
        field->selectAll();
        // Typing replaces the selection, but an empty text sends no key at all, so the old text
        // has to be deleted with a key of its own.
        if (text.empty())
            QTest::keyClick(field, Qt::Key_Delete);
        else
            QTest::keyClicks(field, QString::fromStdString(text));
    }

    WalkState m_opened;
    std::vector<WalkStep> m_steps;
    // How many of the steps are in force; the redo is on while it is less than their number.
    std::size_t m_index = 0;
    // The index whose state equals the file on disk, empty if there is none. It starts at 0, the
    // file as opened.
    std::optional<std::size_t> m_saved = 0;
    // The filter's category by its code, where the model expects it to stand.
    std::uint8_t m_filter = kCategoryAll;
    bool m_editorDeleted = false; // from then on the editor ends on Unfiled
    // The number of boxes that have come up for a known reason.
    std::size_t m_boxes = 0;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
};

// Random edits, undos, redos, saves and filters, each followed by a look at
// the store, the category slots, the list and Modified against the model.
TEST_P(UndoWalkTest, EveryStepLeavesTheStoreTheListAndModifiedAsTheModelSays)
{
    m_undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    m_redo = frame->findChild<QAction *>(QStringLiteral("editRedo"));
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    m_opened = ReadWalkState(doc);
    // The highest position in use. The model expects each added record at the next one and counts
    // on, so positions of deleted or undone records are not given out again.
    std::int64_t lastPosition = m_opened.records.rbegin()->first;
    int names = 0;
    // The seed is the test's parameter, so a walk that fails can be run again with the same
    // actions.
    std::mt19937 random(GetParam());
    // A number from 0 to n - 1. It must not be asked with 0, so the callers look for an empty list
    // first or have at least one entry.
    const auto below = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    // Short texts from the four letters a to d, so that equal rows come up often.
    const auto text = [&](std::size_t shortest, std::size_t longest) {
        std::string made(shortest + below(longest - shortest + 1), 'a');
        for (char &c : made)
            c = char('a' + below(4));
        return made;
    };
    const auto anyCategory = [&] {
        // Unfiled is added to the named ones, which also keeps the list from being empty.
        std::vector<std::uint8_t> codes = namedCodes();
        codes.push_back(kCategoryUnfiled);
        return codes[below(codes.size())];
    };
    enum Action {
        Add,
        Change,
        Delete,
        CatAdd,
        CatRename,
        CatDelete,
        Undo,
        Redo,
        Save,
        Filter,
        Setup
    };
    // The weights stand in the order of the enumeration above: of a total of 26.3 an add has 4, a
    // redo 6 and Customize 0.3, so about one action in four is a redo.
    std::discrete_distribution<int> actions({4, 4, 3, 1, 1, 1, 4, 6, 1, 1, 0.3});
    m_boxes = messages.boxes().size();
    check();
    constexpr int kSteps = 400;
    // Stops at the first failure, since the model and the program then differ and further steps
    // would only report that again.
    for (int i = 0; i < kSteps && !HasFailure(); ++i) {
        const auto action = Action(actions(random));
        SCOPED_TRACE("step " + std::to_string(i) + ", action " + std::to_string(int(action)));
        const int shownRows = int(rows().size());
        // A copy of the present state, which the case edits into the state expected after its
        // step.
        WalkState next = now();
        switch (action) {
        case Add: {
            const WalkRecord record{anyCategory(), text(1, 3), text(0, 2), ""};
            const auto form = onForm([&](UpRecordForm &f) {
                in<QComboBox>(f, "categoryBox")->setCurrentText(nameOf(record.catNr));
                setText(in<QLineEdit>(f, "field1Edit"), record.field1);
                setText(in<QLineEdit>(f, "field2Edit"), record.field2);
                okay(f);
            });
            button("newButton")->click();
            // The expected position is part of the model, so a record stored elsewhere is found by
            // the next check.
            next.records[++lastPosition] = record;
            push({next});
            break;
        }
        case Change:
        case Delete: {
            // An action that has nothing to work on is passed over, here and in other cases; the
            // loop goes on to the next one without a check.
            if (shownRows == 0)
                continue;
            const int row = int(below(std::size_t(shownRows)));
            // The row is picked in the list, and its position leads to the record in the model, so
            // equal rows are not mixed up.
            const std::int64_t at = browser()->rows()->at(row).position;
            WalkRecord record = next.records.at(at);
            const WalkRecord before = record;
            // Draws again until something differs, so that the change is a real one. The notes are
            // taken over, as the form is not told to alter them.
            while (action == Change && record == before)
                record = {anyCategory(), text(1, 3), text(0, 2), before.notes};
            const auto form = onForm([&](UpRecordForm &f) {
                // The delete's form shows the same fields but is only confirmed.
                if (action == Change) {
                    in<QComboBox>(f, "categoryBox")->setCurrentText(nameOf(record.catNr));
                    setText(in<QLineEdit>(f, "field1Edit"), record.field1);
                    setText(in<QLineEdit>(f, "field2Edit"), record.field2);
                }
                okay(f);
            });
            selectRow(row);
            button(action == Change ? "editButton" : "deleteButton")->click();
            if (action == Change)
                next.records[at] = record;
            else
                next.records.erase(at);
            push({next});
            break;
        }
        case CatAdd: {
            std::uint8_t code = 0;
            // The lowest free slot from code 2 on, which is where the editor is expected to put a
            // new category.
            for (std::uint8_t c = 2; c <= kCategoryCount && code == 0; ++c)
                if (next.labels[c - 1u].empty())
                    code = c;
            if (code == 0)
                continue;
            // The counter is shared with the renames and only grows, so no name comes up twice.
            const std::string name = "K" + std::to_string(++names);
            const WalkState before = next;
            next.labels[code - 1u] = name;
            // Pushed ahead of the editor, because inEditor() reads the state after the step.
            push({next, WalkStep::CategoryAdd, code});
            inEditor(before, [&](CatListWindow &w) {
                const auto dialog = nameDialog(QString::fromStdString(name));
                w.findChild<QPushButton *>(QStringLiteral("newButton"))->click();
            });
            break;
        }
        case CatRename:
        case CatDelete: {
            const std::vector<std::uint8_t> codes = namedCodes();
            if (codes.empty())
                continue;
            const std::uint8_t code = codes[below(codes.size())];
            const QString old = nameOf(code);
            const std::string name = "R" + std::to_string(++names);
            bool moved = false;
            const WalkState before = next;
            if (action == CatDelete) {
                // A delete turns the category's records into Unfiled ones and keeps them. Whether
                // there were any decides where an undo puts the filter.
                for (auto &[at, record] : next.records) {
                    if (record.catNr == code) {
                        record.catNr = kCategoryUnfiled;
                        moved = true;
                    }
                }
                next.labels[code - 1u].clear();
                // From here to the end of the walk, since each later use of the editor ends on
                // Unfiled as well.
                m_editorDeleted = true;
                ++m_boxes; // its question
            } else {
                next.labels[code - 1u] = name;
            }
            push({next, action == CatDelete ? WalkStep::CategoryDelete : WalkStep::CategoryRename,
                  code, moved});
            inEditor(before, [&](CatListWindow &w) {
                pick(w, old);
                if (action == CatDelete) {
                    // The question comes up inside the click, so its answer is queued before it.
                    messages.answer(MsgYes);
                    w.findChild<QPushButton *>(QStringLiteral("deleteButton"))->click();
                } else {
                    const auto dialog = nameDialog(QString::fromStdString(name));
                    w.findChild<QPushButton *>(QStringLiteral("renameButton"))->click();
                }
            });
            break;
        }
        case Undo:
        case Redo: {
            // In runs, so that a redo often comes after several undos.
            const bool forward = action == Redo;
            for (std::size_t run = 1 + below(3); run > 0; --run) {
                // At the end of the history the model stays as it is, but the key is still
                // pressed: it must then do nothing.
                if (forward ? m_index < m_steps.size() : m_index > 0) {
                    // A redo brings back the step at the index, an undo takes back the one before
                    // it.
                    const WalkStep &step = m_steps[forward ? m_index : m_index - 1];
                    m_index = forward ? m_index + 1 : m_index - 1;
                    follow(step, forward);
                }
                list()->setFocus();
                press(forward ? Qt::Key_Y : Qt::Key_Z, Qt::ControlModifier);
                // Looks after each step of a run except the last, which the check behind the
                // switch covers.
                if (run > 1)
                    check();
            }
            break;
        }
        case Save:
            // An empty database is not saved, with its own message.
            if (now().records.empty())
                continue;
            Trigger("fileSave");
            // The save makes the present state the one on disk, wherever in the history it stands.
            m_saved = m_index;
            break;
        case Filter: {
            // One choice in three is "All", so the walk does not spend most of its time in lists
            // of few rows.
            const std::uint8_t code = below(3) == 0 ? kCategoryAll : anyCategory();
            filter(nameOf(code));
            m_filter = code;
            break;
        }
        case Setup: {
            ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
                d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
            }));
            button("customizeButton")->click();
            // The setup's Okay counts as a change even with nothing altered, and no step can take
            // it back, so no state equals the file until the next save.
            m_saved.reset();
            break;
        }
        }
        check();
    }
    // The close asks exactly while something would be lost.
    const bool modified = m_saved != m_index;
    messages.answer(MsgNo);
    browser()->close();
    EXPECT_EQ(settle(), nullptr);
    EXPECT_EQ(messages.boxes().size(), m_boxes + (modified ? 1 : 0));
}

// Six walks, each repeatable by its seed.
INSTANTIATE_TEST_SUITE_P(Seeds, UndoWalkTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST_F(BrowseRecordTest, CtrlZInTheFormsFieldsUndoesTheTypingNotARecord)
{
    auto *undo = frame->findChild<QAction *>(QStringLiteral("editUndo"));
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    {
        // One added record first, so that there is a step that a Ctrl+Z in the form could wrongly
        // take back.
        const auto form = onForm([&](UpRecordForm &f) {
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Kafka"));
            okay(f);
        });
        button("newButton")->click();
    }
    ASSERT_TRUE(undo->isEnabled());
    const QStringList stored = StoredRecords(doc.work());
    const QStringList shown = rows();
    {
        const auto form = onForm([&](UpRecordForm &f) {
            auto *field1 = in<QLineEdit>(f, "field1Edit");
            auto *notes = in<QPlainTextEdit>(f, "notesEdit");
            // The texts as the form shows them are kept for the comparison after the typing has
            // been undone.
            const QString text = field1->text();
            const QString note = notes->toPlainText();
            typeInto(field1, QStringLiteral("xyz"));
            // One Ctrl+Z takes back the whole run of typed letters, and it is the field's own undo
            // that does it.
            QTest::keyClick(field1, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(field1->text(), text);
            typeInto(notes, QStringLiteral("note"));
            QTest::keyClick(notes, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(notes->toPlainText(), note);
            // The form is cancelled, so the store must be as it was. Had the key reached the
            // browser, the added record would be missing below.
            in<QPushButton>(f, "cancelButton")->click();
        });
        selectRow(0);
        button("editButton")->click();
    }
    EXPECT_EQ(StoredRecords(doc.work()), stored);
    EXPECT_EQ(rows(), shown);
    EXPECT_TRUE(undo->isEnabled());
    // The history still stands at the add, with its name in the menu.
    EXPECT_EQ(undo->text(), "&Undo Add Record\tCtrl+Z");
}

// Whether an icon shows anything at the sizes a title bar draws it.
bool ShowsAnything(const QIcon &icon)
{
    // An icon without any picture gives an empty image, so the loops over its pixels do not run
    // and the result is false. One pixel that is not fully transparent is enough for true.
    for (const int size : {16, 22, 32}) {
        const QImage image = icon.pixmap(size, size).toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0)
                    return true;
            }
        }
    }
    return false;
}

// The form has no icon, neither the browser's nor the program's, which a
// window without one of its own is given; the setup has its own.
TEST_F(BrowseRecordTest, TheFormsTitleBarShowsNoIcon)
{
    QApplication::setWindowIcon(frame->windowIcon()); // as the program starts
    // Takes the program's icon away again when the test ends, also by a failed assert, so that
    // later tests do not run with it.
    struct Restore {
        ~Restore() { QApplication::setWindowIcon(QIcon()); }
    } restore;
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // The browser must have a visible icon, or the form could not be seen to leave it out.
    ASSERT_TRUE(ShowsAnything(browser()->windowIcon()));
    for (const Qt::Key key : {Qt::Key_Insert, Qt::Key_Return, Qt::Key_Delete}) {
        SCOPED_TRACE(key);
        selectRow(0);
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_FALSE(ShowsAnything(f.windowIcon()));
            ASSERT_NE(f.windowHandle(), nullptr);
            // The handle holds what the window system is given, so an icon taken over from the
            // program would appear here even if the widget itself reports none.
            EXPECT_FALSE(ShowsAnything(f.windowHandle()->icon()));
            in<QPushButton>(f, "cancelButton")->click();
        });
        press(key);
    }
    ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
        EXPECT_TRUE(ShowsAnything(d.windowHandle()->icon()));
        d.reject();
    }));
    button("customizeButton")->click();
}

// Customize centres the setup on the browser, wherever the browser is in
// the frame.
TEST_F(BrowseRecordTest, TheSetupOpensCentredOnTheBrowser)
{
    // Room on the screen all round the frame, so that nothing is pushed back onto it.
    frame->move(frame->screen()->availableGeometry().center() - frame->rect().center());
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    BrowseRecordWindow *sub = browser();
    // The area in which the browser can be moved about inside the frame.
    const QRect area = sub->parentWidget()->rect();
    // Three corners of the area: top left, top right and bottom right.
    for (const QPoint at : {QPoint(0, 0), QPoint(area.width() - sub->width(), 0),
                            QPoint(area.width() - sub->width(), area.height() - sub->height())}) {
        SCOPED_TRACE(at.x());
        sub->move(at);
        const QPoint centre = sub->mapToGlobal(sub->rect().center());
        // The browser's centre has to be well away from the frame's, or a setup centred on the
        // frame would pass as well.
        ASSERT_GT((centre - frame->mapToGlobal(frame->rect().center())).manhattanLength(), 40);
        ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
            const QPoint shown = d.frameGeometry().center();
            // One pixel of difference is allowed for the halves lost when a centre is rounded.
            EXPECT_LE(std::abs(shown.x() - centre.x()), 1) << shown.x() << " " << centre.x();
            EXPECT_LE(std::abs(shown.y() - centre.y()), 1) << shown.y() << " " << centre.y();
            d.reject();
        }));
        button("customizeButton")->click();
    }
}

// The pixels a box has for its line of text, inside its frame, where the
// style draws it and cuts what goes beyond.
int TextRoom(const QWidget *box)
{
    // For a box with a list the style itself is asked where the text goes, as its arrow and frame
    // depend on the style.
    if (const auto *combo = qobject_cast<const QComboBox *>(box)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        option.frame = combo->hasFrame();
        return combo->style()
            ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo)
            .height();
    }
    // A line edit loses the width of its frame at the top and at the bottom.
    return box->height() -
           2 * box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, box);
}

// With the list font chosen in the frame, every box of it in the browser,
// the record form and the setup has room for its font's whole line, the
// descenders of "Hgjy" included, and the rows below make way for it.
TEST_F(BrowseRecordTest, EntryBoxesGrowToTheirFontsHeight)
{
    for (const int points : {9, 14, 20}) {
        SCOPED_TRACE(points);
        {
            // Stands in for the font dialog during this block only: it sets the size in the font
            // it is handed and returns true.
            const test::Answering<FontDialogAnswerer> answering(SetFontDialogAnswerer,
                                                                [&](const QString &, QFont *font) {
                                                                    font->setPointSize(points);
                                                                    return true;
                                                                });
            Trigger("font");
        }
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        // Each box, then what follows it in its window, top to bottom.
        const auto check = [points](QWidget &window, const std::vector<const char *> &names) {
            QWidget *above = nullptr;
            for (const char *name : names) {
                SCOPED_TRACE(name);
                auto *widget = window.findChild<QWidget *>(QLatin1String(name));
                ASSERT_NE(widget, nullptr);
                if (qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)) {
                    // The code page box is not drawn in the list font, so its size is not
                    // compared; its text still has to fit.
                    if (widget->objectName() != QStringLiteral("codePageBox")) {
                        EXPECT_EQ(widget->font().pointSize(), points); // the list font
                    }
                    EXPECT_GE(TextRoom(widget), QFontMetrics(widget->font()).height())
                        << widget->height();
                }
                if (above) {
                    EXPECT_GT(widget->geometry().top(), above->geometry().bottom());
                }
                EXPECT_LE(widget->geometry().bottom(), widget->parentWidget()->height());
                above = widget;
            }
        };
        check(*browser(), {"categoryBox", "recordList", "newButton"});
        // The Return key below edits the selected row, so one is selected first.
        selectRow(0);
        {
            const auto form = onForm([&](UpRecordForm &f) {
                check(f, {"categoryBox", "field1Edit", "field2Edit", "notesEdit", "okayButton"});
                in<QPushButton>(f, "cancelButton")->click();
            });
            press(Qt::Key_Return);
        }
        ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
            check(d, {"nameEdit", "field1Edit", "field2Edit", "codePageBox", "okayButton"});
            d.reject();
        }));
        button("customizeButton")->click();
        // The loop opens the database again for each size, and the browser must be gone before
        // that.
        browser()->close();
        EXPECT_EQ(settle(), nullptr);
    }
}

TEST_F(BrowseRecordTest, TheFormKeepsItsOwnPlacementAndLeavesTheBrowsers)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    BrowseRecordWindow *sub = browser();
    selectRow(0);

    sub->move(40, 30);
    QSize formSize; // as stored: in whole dialog units
    {
        const auto form = onForm([&](UpRecordForm &f) {
            f.resize(f.width() + 60, f.height() + 40);
            const DialogUnits units(f.font());
            // The size is stored in whole dialog units, so a size in pixels does not come back
            // exactly. Turning it into units and back gives the size that the next form is
            // expected to open with.
            formSize = QSize(units.toPixelsX(units.fromPixelsX(f.width())),
                             units.toPixelsY(units.fromPixelsY(f.height())));
            in<QPushButton>(f, "cancelButton")->click();
        });
        press(Qt::Key_Return);
    }
    // The form's move and resize must not be stored as the browser's, nor the other way round.
    EXPECT_EQ(sub->pos(), QPoint(40, 30));

    sub->move(120, 90);
    {
        const auto form = onForm([&](UpRecordForm &f) {
            // The second form opens in the size the first was left in, though it had been closed
            // by Cancel.
            EXPECT_EQ(f.size(), formSize);
            in<QPushButton>(f, "cancelButton")->click();
        });
        press(Qt::Key_Return);
    }
    EXPECT_EQ(sub->pos(), QPoint(120, 90));

    sub->showMaximized();
    {
        const auto form =
            onForm([&](UpRecordForm &f) { in<QPushButton>(f, "cancelButton")->click(); });
        press(Qt::Key_Return);
    }
    EXPECT_TRUE(sub->isMaximized());
    // The form's own entry is looked at, which has to say "No" even though the browser was
    // maximized when the form opened and closed.
    EXPECT_EQ(ReadProfileString(QStringLiteral("UpRecord"), QStringLiteral("Maximize"), QString(),
                                QStringLiteral("corvane.ini")),
              QStringLiteral("No"));
}

// Only a left double-click counts: on a row it edits, on the header it sorts
// by the column under the pointer, a border included; anywhere else it does
// nothing, and the sort button goes on toggling between the two columns.
TEST_F(BrowseRecordTest, DoubleClicksCountWithTheLeftButtonOverAColumnOrRowOnly)
{
    enum class On { Header, Row };
    // The place is a function because the columns' positions are known only once the header is
    // there. Each case names the sort it starts from, so that a double-click that sorts always has
    // something to change.
    const struct {
        const char *name;
        On on;
        Qt::MouseButton button;
        int startOrder;
        std::function<int(QHeaderView &)> x; // in the header's or the list's viewport
        int order;                           // afterwards
        int forms;                           // record forms opened
    } cases[] = {
        {"first column", On::Header, Qt::LeftButton, kSortByField2,
         [](QHeaderView &h) { return h.sectionViewportPosition(0) + 5; }, kSortByField1, 0},
        {"second column", On::Header, Qt::LeftButton, kSortByField1,
         [](QHeaderView &h) { return h.sectionViewportPosition(1) + 5; }, kSortByField2, 0},
        {"border, first side", On::Header, Qt::LeftButton, kSortByField2,
         [](QHeaderView &h) { return h.sectionViewportPosition(1) - 1; }, kSortByField1, 0},
        {"border, second side", On::Header, Qt::LeftButton, kSortByField1,
         [](QHeaderView &h) { return h.sectionViewportPosition(1) + 1; }, kSortByField2, 0},
        {"right of the last column", On::Header, Qt::LeftButton, kSortByField1,
         [](QHeaderView &h) { return h.sectionViewportPosition(1) + h.sectionSize(1) + 20; },
         kSortByField1, 0},
        {"right button on a column", On::Header, Qt::RightButton, kSortByField1,
         [](QHeaderView &h) { return h.sectionViewportPosition(1) + 5; }, kSortByField1, 0},
        {"left button on a row", On::Row, Qt::LeftButton, kSortByField1,
         [](QHeaderView &) { return 10; }, kSortByField1, 1},
        {"right button on a row", On::Row, Qt::RightButton, kSortByField1,
         [](QHeaderView &) { return 10; }, kSortByField1, 0},
    };
    BrowseRecordWindow *window = open(writePdb(SampleRecords()));
    ASSERT_NE(window, nullptr);
    QHeaderView *header = list()->header();
    // Both columns are made narrow so that there is room to the right of the last one, which one
    // case clicks on.
    header->resizeSection(0, 60);
    header->resizeSection(1, 60);

    int forms = 0;
    QTimer closer;
    closer.setInterval(5);
    // A form opened by a double-click runs its own loop inside the mouse call and would hold the
    // test there. The timer looks every 5 ms, counts the form and closes it.
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto *form = qobject_cast<UpRecordForm *>(QApplication::activeModalWidget())) {
            ++forms;
            form->reject();
        }
    });
    closer.start();

    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // One click is enough to reach the wanted start, as there are only two orders.
        if (window->sortOrder() != c.startOrder)
            button("sortButton")->click();
        ASSERT_EQ(window->sortOrder(), c.startOrder);
        forms = 0;
        if (c.on == On::Header) {
            QTest::mouseDClick(header->viewport(), c.button, {},
                               QPoint(c.x(*header), header->height() / 2));
        } else {
            // A person's double-click: a click, then the second press.
            const QRect first = list()->visualRect(list()->model()->index(0, 0));
            const QPoint at(c.x(*header), first.center().y());
            QTest::mouseClick(list()->viewport(), c.button, {}, at);
            QTest::mouseDClick(list()->viewport(), c.button, {}, at);
        }
        // Leaves time for a form that opens late to come up, be counted and be closed.
        QTest::qWait(30);
        EXPECT_EQ(window->sortOrder(), c.order);
        EXPECT_EQ(forms, c.forms);
        // A double-click on the border between the columns must not change their widths either.
        EXPECT_EQ(header->sectionSize(0), 60);
        EXPECT_EQ(header->sectionSize(1), 60);

        // The sort button still sorts by the other column, and then back.
        button("sortButton")->click();
        // The two orders are 1 and 2, so 3 minus one of them is the other. By author the empty one
        // of "atlas" comes first, by title "Alps".
        EXPECT_EQ(window->sortOrder(), 3 - c.order);
        EXPECT_EQ(rows().first(), c.order == kSortByField1 ? "atlas|" : "Alps|Walker");
        button("sortButton")->click();
        EXPECT_EQ(window->sortOrder(), c.order);
    }
}

// What the model's own checks and its tester find reaches the test,
// whatever asked the model: Qt only logs them.
std::vector<std::string> g_modelFaults;
// The handler that was in force before, kept here because Qt takes a plain function, which can
// hold no state of its own.
QtMessageHandler g_otherHandler = nullptr;

void KeepModelFault(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // The category may be null and is then treated as empty.
    const std::string_view category = context.category ? context.category : "";
    // Only warnings and worse count, and only those of Qt's item models and of its model tester.
    // Whatever the kind, the message then goes on to the handler from before.
    if (type != QtDebugMsg && type != QtInfoMsg &&
        (category.starts_with("qt.core.qabstractitemmodel") || category == "qt.modeltest"))
        g_modelFaults.push_back(std::string(category) + ": " + message.toStdString());
    if (g_otherHandler != nullptr)
        g_otherHandler(type, context, message);
}

// Collects the faults while it exists and gives the old handler back at its end. The list and the
// old handler are global, so two at a time would get in each other's way, and a copy would restore
// the handler twice.
class ModelFaults {
public:
    ModelFaults()
    {
        // Cleared at the start, so that faults from an earlier use are not counted here; they stay
        // readable after the end.
        g_modelFaults.clear();
        g_otherHandler = qInstallMessageHandler(KeepModelFault);
    }
    ~ModelFaults()
    {
        qInstallMessageHandler(g_otherHandler);
        g_otherHandler = nullptr;
    }
    ModelFaults(const ModelFaults &) = delete;
    ModelFaults &operator=(const ModelFaults &) = delete;
};

// Clicks on the empty list, and what the view and the tools ask of its
// model for them, find an empty answer for an index the rows do not hold,
// as from Qt's own models, and no fault: a view may ask for one.
TEST_F(BrowseRecordTest, TheEmptyListTakesRightDoubleClicksAndIndexesItDoesNotHold)
{
    ASSERT_NE(open(writePdb({})), nullptr);
    QAbstractItemModel *model = list()->model();
    // A second model with one row gives a valid index that does not belong to the list under test.
    BrowseRows other;
    other.setRows({MakeBrowseRow("a", "b", 0, 1)});
    {
        const ModelFaults faults;
        // In this mode the tester only logs what it finds, and the handler above picks it up. It
        // is made after the collector, so it is gone before the collector ends.
        const QAbstractItemModelTester tester(
            model, QAbstractItemModelTester::FailureReportingMode::Warning);
        QWidget *viewport = list()->viewport();
        // Halfway down the viewport, where an empty list has no row.
        const QPoint at(20, viewport->height() / 2);
        for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton, Qt::LeftButton}) {
            // A person's double-click: a click, then the second press; a
            // right press also asks for a context menu.
            QTest::mouseClick(viewport, button, {}, at);
            QTest::mouseDClick(viewport, button, {}, at);
            // A simulated press does not bring the menu event by itself, so it is sent by hand,
            // and so is the tool tip's below.
            QContextMenuEvent menu(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &menu);
            QHelpEvent tip(QEvent::ToolTip, at, viewport->mapToGlobal(at));
            QCoreApplication::sendEvent(viewport, &tip);
        }
        viewport->repaint();
        const struct {
            const char *name;
            QModelIndex index;
        } asked[] = {
            {"no index", QModelIndex()},
            {"another model's row", other.index(0, 0)},
        };
        for (const auto &a : asked) {
            EXPECT_FALSE(model->data(a.index).isValid()) << a.name;
            EXPECT_FALSE(model->data(a.index, Qt::ToolTipRole).isValid()) << a.name;
        }
        // A double-click where there is no row must not have opened a form.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_TRUE(g_modelFaults.empty()) << g_modelFaults.front();
    }
    Trigger("fileClose");
    EXPECT_EQ(settle(), nullptr);
}

// Each fixed text of a window, and each field label it shows, is shown
// whole, inside its window, and over no other text.
void ExpectTextsFit(QWidget &window, const std::string &where)
{
    std::vector<std::pair<QWidget *, QString>> texts;
    for (QWidget *child : window.findChildren<QWidget *>()) {
        // Children that are hidden within the window take no part; the window itself need not be
        // on the screen for this.
        if (!child->isVisibleTo(&window))
            continue;
        int needed = 0;
        QString text;
        // A label that wraps is left out, since it can take more lines instead of more width.
        if (auto *label = qobject_cast<QLabel *>(child); label && !label->wordWrap()) {
            text = label->text();
            needed = label->sizeHint().width();
        } else if (auto *button = qobject_cast<QPushButton *>(child)) {
            text = button->text();
            QStyleOptionButton option;
            option.initFrom(button);
            option.rect = button->rect();
            // The style says how much of the button is left for its contents. The rest of its
            // width is added to the text's, so the comparison below asks whether the text fits
            // into that inner part.
            const QRect inside =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            needed = QFontMetrics(button->font()).size(Qt::TextShowMnemonic, text).width() +
                     button->width() - inside.width();
        } else if (auto *tool = qobject_cast<QToolButton *>(child)) {
            // A tool button with an icon shows no text to check.
            text = tool->icon().isNull() ? tool->text() : QString();
            needed = tool->sizeHint().width();
        }
        if (text.isEmpty())
            continue;
        const std::string name = where + " \"" + text.toStdString() + '"';
        EXPECT_LE(needed, child->width()) << name;
        // The place is worked out relative to the window, so that widgets with different parents
        // can be compared.
        const QRect placed(child->mapTo(&window, QPoint(0, 0)), child->size());
        EXPECT_TRUE(window.rect().contains(placed)) << name;
        // Places in whole units may share a rounded pixel or the margin of a
        // line of text.
        for (const auto &[other, otherText] : texts) {
            const QRect otherPlaced(other->mapTo(&window, QPoint(0, 0)), other->size());
            // Each rectangle is made smaller by one pixel at the sides and two at the top and
            // bottom before the comparison, so that only a real overlap counts.
            EXPECT_FALSE(
                placed.adjusted(1, 2, -1, -2).intersects(otherPlaced.adjusted(1, 2, -1, -2)))
                << name << " over \"" << otherText.toStdString() << '"';
        }
        // Added after the comparison, so each pair is looked at once and no text is compared with
        // itself.
        texts.emplace_back(child, text);
    }
}

TEST_F(BrowseRecordTest, EveryWindowsTextsFitTheirPlacesInTheDesktopsFont)
{
    AppInfoBlock info = test::SampleAppInfo();
    info.setFieldLabel1("Sixteen characters");
    // The literal is split because the letter c is a hexadecimal digit and would be read as part
    // of the escape before it.
    info.setFieldLabel2("N\xe4"
                        "chster Schritt");
    const QString file = writePdb(SampleRecords(), info);
    const QFont desktop = QApplication::font();
    struct Font {
        QString family; // empty: the desktop's own
        int points;
    };
    const Font fonts[] = {{QString(), 0},
                          {QStringLiteral("DejaVu Sans"), 10},
                          {QStringLiteral("DejaVu Serif"), 12},
                          {QStringLiteral("DejaVu Sans Mono"), 10},
                          {QStringLiteral("DejaVu Sans"), 20}};
    for (const Font &f : fonts) {
        QFont font = desktop;
        if (!f.family.isEmpty()) {
            font.setFamily(f.family);
            font.setPointSize(f.points);
        }
        SCOPED_TRACE(font.family().toStdString() + ' ' + std::to_string(font.pointSize()));
        // The frame is taken down before the font changes and built again after it, so that all
        // its sizes are worked out from the new font.
        frame.reset();
        QApplication::setFont(font);
        frame = std::make_unique<Main>(doc, ProgramSettings());
        InstallBrowserStarter(*frame);
        frame->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ExpectTextsFit(*frame, "frame");
        ASSERT_NE(open(file), nullptr);
        ExpectTextsFit(*browser(), "browser");

        {
            const auto form = onForm([&](UpRecordForm &f) {
                ExpectTextsFit(f, "record form");
                in<QPushButton>(f, "cancelButton")->click();
            });
            press(Qt::Key_Insert);
        }
        {
            ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
                ExpectTextsFit(w, "category editor");
                {
                    // The name dialog opens over the editor, so its driver is armed inside the
                    // editor's script.
                    ModalDriver name(As<QDialog>([&](QDialog &d) {
                        ExpectTextsFit(d, "category name");
                        d.reject();
                    }));
                    w.findChild<QPushButton *>(QStringLiteral("newButton"))->click();
                }
                w.accept();
            }));
            filter(QStringLiteral("Edit Categories..."));
        }
        {
            ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
                ExpectTextsFit(d, "database setup");
                d.reject();
            }));
            button("customizeButton")->click();
        }
        {
            // This driver takes whatever modal window comes up and treats it as a dialog.
            ModalDriver setup([&](QWidget &w) {
                ExpectTextsFit(w, "application setup");
                static_cast<QDialog &>(w).reject();
            });
            Trigger("setup");
        }
        Trigger("about");
        QCoreApplication::processEvents();
        // The about window does not block, so it is looked up by its content's name after the
        // events have run, and closed directly.
        auto *about = frame->findChild<QWidget *>(QStringLiteral("aboutContent"));
        ASSERT_NE(about, nullptr);
        ExpectTextsFit(*about, "about");
        about->window()->close();
        QCoreApplication::processEvents();
    }
    // The last frame goes before the desktop's font comes back, so that it is not laid out once
    // more. The tear-down can cope with a frame that is already gone.
    frame.reset();
    QApplication::setFont(desktop);
}

TEST_F(BrowseRecordTest, NewStopsAtTwoThousandRecordsWhateverTheFilterShows)
{
    // Exactly 2000 records, of which only the first is in Fiction. The filter then shows a single
    // row while the limit is reached.
    std::vector<test::TestRecord> records;
    for (int i = 0; i < 2000; ++i)
        records.push_back(test::Record(i == 0 ? 1 : 0, {"r" + std::to_string(i), "", ""}));
    ASSERT_NE(open(writePdb(records)), nullptr);
    filter(QStringLiteral("Fiction"));
    ASSERT_EQ(rows().size(), 1);
    // No driver is armed, as the message has to come instead of the form.
    button("newButton")->click();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, "Sorry, but your List contains already 2000 records.");
    EXPECT_EQ(messages.boxes()[0].caption, QString());
    EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::None);

    {
        // Deleting the shown record leaves 1999, one below the limit.
        const auto form = onForm([&](UpRecordForm &f) { okay(f); });
        press(Qt::Key_Delete);
    }
    // 1999: the form opens.
    {
        const auto form = onForm([&](UpRecordForm &f) {
            EXPECT_EQ(f.windowTitle(), "Record will be Added");
            QTest::keyClick(&f, Qt::Key_Escape);
        });
        button("newButton")->click();
    }
    EXPECT_EQ(messages.boxes().size(), 1u);
}

TEST_F(BrowseRecordTest, CategoryEditorResultLeadsToUnfiledOnceACategoryWasDeleted)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    filter(QStringLiteral("Travel"));
    // Travel stands at index 2, after "All" and Fiction; the position and not the name is what the
    // filter keeps.
    ASSERT_EQ(categories()->currentIndex(), 2);

    // Without a delete the filter stays at its position in the list.
    {
        ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
            EXPECT_EQ(w.result(), 0);
            // The name dialog runs inside the click on New, so its driver is armed in the editor's
            // script and stays to its end.
            ModalDriver name(As<QDialog>([](QDialog &d) {
                auto *field = d.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
                QTest::keyClicks(field, QStringLiteral("Art"));
                QTest::keyClick(field, Qt::Key_Return);
            }));
            w.findChild<QPushButton *>(QStringLiteral("newButton"))->click();
            w.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        }));
        filter(QStringLiteral("Edit Categories..."));
    }
    EXPECT_EQ(choices(),
              QStringList({"All", "Art", "Fiction", "Travel", "Unfiled", "Edit Categories..."}));
    // "Art" came in at index 1 and pushed the others down, so index 2 is Fiction now.
    EXPECT_EQ(categories()->currentText(), "Fiction");
    EXPECT_EQ(rows(), QStringList({"Dune|Anderson", "Dune|Herbert", "Emma|Austen"}));

    deleteCategory(QStringLiteral("Fiction"));
    EXPECT_EQ(choices(), QStringList({"All", "Art", "Travel", "Unfiled", "Edit Categories..."}));
    EXPECT_EQ(categories()->currentText(), "Unfiled");
    // The three records of the deleted category are shown together with the two that were unfiled
    // before.
    EXPECT_EQ(rows(), QStringList({"Dune|Anderson", "Dune|Herbert", "Emma|Austen", "Zen|Pirsig",
                                   "atlas|"}));
    EXPECT_TRUE(doc.modified());

    // From then on every use of the editor ends on Unfiled.
    filter(QStringLiteral("Art"));
    {
        ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
            // The editor starts with the result that the earlier delete left, although nothing is
            // deleted this time; in the first use above it was 0.
            EXPECT_EQ(w.result(), kCategoryUnfiled);
            w.findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        }));
        filter(QStringLiteral("Edit Categories..."));
    }
    EXPECT_EQ(categories()->currentText(), "Unfiled");
}

TEST_F(BrowseRecordTest, CustomizeRenamesWithoutSortingAgain)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Sorted by author, so that a fresh sort by title after the setup would change the rows.
    button("sortButton")->click();
    const QStringList before = rows();
    {
        ModalDriver setup(As<DBHSetupDialog>([](DBHSetupDialog &d) {
            for (const auto &[name, text] :
                 {std::pair{"nameEdit", "Library"}, std::pair{"field1Edit", "Book"},
                  std::pair{"field2Edit", "Writer & co"}}) {
                auto *field = d.findChild<QLineEdit *>(QLatin1String(name));
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(text));
            }
            d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        press(Qt::Key_M, Qt::AltModifier);
        // Waits for the script to finish, so the title and headings are not read before the setup
        // has closed.
        EXPECT_TRUE(setup.waitUntilDone());
    }
    // The mark "[*]" stays behind the new name; Qt turns it into the star.
    EXPECT_EQ(browser()->windowTitle(), "Library[*]");
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), "Book");
    EXPECT_EQ(list()->model()->headerData(1, Qt::Horizontal).toString(), "Writer & co");
    // An ampersand of a label is shown, not taken as a mnemonic.
    EXPECT_EQ(button("sortButton")->text(), "&Sort by: Writer && co");
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(doc.modified());
}

// A file opened for the first time: one whose texts read as another code
// page (double-byte or Cyrillic) brings a question, and the answer is kept
// for the file, so the next open asks nothing; a Western file asks nothing.
TEST_F(BrowseRecordTest, AFirstOpenProposesTheCodePageItsTextsReadIn)
{
    struct Case {
        const char *what;
        std::string category, field1, field2;
        std::optional<CodePage> proposed;
        const char *shown; // field 1 in UTF-8 after a Yes
    };
    // The category and the two fields are bytes as the file holds them in its own code page, and
    // the last member is field 1 as it should be read. The Western case proposes nothing and reads
    // as it stands.
    const Case cases[] = {
        {"Japanese", "\x8f\xac\x90\xe0", "\x93\xfa\x96\x7b\x8c\xea", "\x93\x8c\x8b\x9e",
         CodePage::ShiftJis, "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"},
        {"Chinese", "\xd0\xa1\xcb\xb5", "\xd6\xd0\xce\xc4\xca\xfd", "\xb1\xb1\xbe\xa9",
         CodePage::Gbk, "\xe4\xb8\xad\xe6\x96\x87\xe6\x95\xb0"},
        {"Cyrillic", "\xca\xed\xe8\xe3\xe8", "\xd1\xef\xe8\xf1\xee\xea", "\xcc\xee\xf1\xea\xe2\xe0",
         CodePage::Windows1251, "\xd0\xa1\xd0\xbf\xd0\xb8\xd1\x81\xd0\xbe\xd0\xba"},
        {"Western", "Romane", "Caf\xe9",
         "Gr\xf6\xdf"
         "e",
         std::nullopt, "Caf\xc3\xa9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AppInfoBlock info = test::SampleAppInfo();
        info.setCategoryLabel(1, c.category);
        const QString file = writePdb({test::Record(1, {c.field1, c.field2, ""})}, info,
                                      QString::fromLatin1(c.what) + ".pdb");
        // The first open may ask; the second must find the answer that was kept for the file.
        for (int open = 0; open < 2; ++open) {
            const std::size_t boxes = messages.boxes().size();
            messages.answer(MsgYes);
            // The loop's counter has the name of the method, so the method is called through this.
            ASSERT_NE(this->open(file), nullptr);
            const bool asked = messages.boxes().size() > boxes;
            // An empty proposal makes the expected value false for both rounds.
            EXPECT_EQ(asked, c.proposed && open == 0) << open;
            if (asked) {
                EXPECT_TRUE(messages.boxes().back().text.contains(
                    QLatin1String(CodePageOf(*c.proposed).label)));
            }
            // Without a proposal the database is read as Windows-1252.
            EXPECT_EQ(DatabaseCodePage(), c.proposed.value_or(CodePage::Windows1252));
            EXPECT_EQ(rows().value(0).section(u'|', 0, 0), QString::fromUtf8(c.shown));
            EXPECT_TRUE(choices().contains(FromAnsi(c.category)));
            EXPECT_FALSE(doc.modified());
            browser()->close();
            settle();
        }
        // The answer No is kept as well: a Western view, asked once.
        if (c.proposed) {
            // Stores what an answer of No would have, instead of going through the question again.
            RememberCodePage(file, CodePage::Windows1252);
            const std::size_t boxes = messages.boxes().size();
            ASSERT_NE(this->open(file), nullptr);
            EXPECT_EQ(messages.boxes().size(), boxes);
            EXPECT_EQ(DatabaseCodePage(), CodePage::Windows1252);
            browser()->close();
            settle();
        }
    }
}

// Customize's code page redraws the list, the labels, the categories and
// the title in it; the bytes stay and nothing counts as changed.
void ExportPdf(QWidget *frame, test::ScriptedFileDialogs &dialogs, bool withNotes,
               const QString &typed);

TEST_F(BrowseRecordTest, CustomizeShowsTheListInTheChosenCodePage)
{
    AppInfoBlock info = test::SampleAppInfo();
    info.setCategoryLabel(1, "\x8f\xac\x90\xe0");
    info.setFieldLabel1("\x96\xbc\x91\x4f");
    const QString file = writePdb({test::Record(1, {"Caf\xe9", "x", ""}),
                                   test::Record(1, {"\x93\xfa\x96\x7b", "\x95\x5c", ""})},
                                  info);
    ASSERT_NE(open(file), nullptr);
    // Read as Western text first: the bytes 93 FA 96 7B come out as a quote, an accented u, a dash
    // and a brace, and not as the two characters they stand for in Shift-JIS.
    EXPECT_EQ(rows(),
              QStringList({QString::fromUtf8("Caf\xc3\xa9|x"),
                           QString::fromUtf8("\xe2\x80\x9c\xc3\xba\xe2\x80\x93{|\xe2\x80\xa2\\")}));
    {
        ModalDriver setup(As<DBHSetupDialog>([](DBHSetupDialog &d) {
            auto *box = d.findChild<QComboBox *>(QStringLiteral("codePageBox"));
            // The entry is found by the code page it carries and not by its label.
            box->setCurrentIndex(box->findData(int(CodePage::ShiftJis)));
            d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        press(Qt::Key_M, Qt::AltModifier);
        EXPECT_TRUE(setup.waitUntilDone());
    }
    // "Caf" and a broken pair, which shows its byte.
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Caf") + QChar(0xDCE9) + QStringLiteral("|x"),
                                   QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac|\xe8\xa1\xa8")}));
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(),
              QString::fromUtf8("\xe5\x90\x8d\xe5\x89\x8d"));
    EXPECT_TRUE(choices().contains(QString::fromUtf8("\xe5\xb0\x8f\xe8\xaa\xac")));
    // Only the reading has changed, so there is nothing to save, and the choice is remembered for
    // the file instead.
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(RememberedCodePage(file), CodePage::ShiftJis);

    // The PDF too, the unread byte as the replacement mark.
    ExportPdf(frame.get(), dialogs, false, path("shown.pdf"));
    const QStringList pages = test::PdfPages(path("shown.pdf"));
    ASSERT_EQ(pages.size(), 1);
    const QStringList lines = pages[0].split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], QString::fromUtf8("\xe5\x90\x8d\xe5\x89\x8d Author"));
    // The same byte comes out of the PDF as U+FFFD, as a file for others to read cannot carry the
    // half character the list uses.
    EXPECT_EQ(lines[2], QStringLiteral("Caf") + QChar(0xfffd) + QStringLiteral(" x"));
    EXPECT_EQ(lines[3], QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac \xe8\xa1\xa8"));
}

TEST_F(BrowseRecordTest, ClosingAsksOnlyAfterAChangeAndCleansUp)
{
    // Once without and once with a change, on the same document and frame, so the second round
    // also shows that the first left nothing behind.
    for (bool changed : {false, true}) {
        SCOPED_TRACE(changed);
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        if (changed) {
            // An Okay that alters nothing still counts.
            const auto form = onForm([&](UpRecordForm &f) { okay(f); });
            press(Qt::Key_Return);
        }
        messages.answer(MsgNo);
        browser()->close();
        settle();
        EXPECT_EQ(browser(), nullptr);
        // The count runs over both rounds: none after the first and one after the second.
        EXPECT_EQ(messages.boxes().size(), changed ? 1u : 0u);
        EXPECT_FALSE(doc.modified());
        EXPECT_FALSE(frame->browserRunning());
        // Nobody may hold the store once the browser is closed, or its working file could not be
        // taken away.
        EXPECT_EQ(doc.storeHolders(), 0);
        EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
        // New is offered again and Save is not, the reverse of the state with a database open.
        EXPECT_TRUE(frame->findChild<QAction *>(QStringLiteral("fileNew"))->isEnabled());
        EXPECT_FALSE(frame->findChild<QAction *>(QStringLiteral("fileSave"))->isEnabled());
    }
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, "Do you want to save this pdb database?");
    EXPECT_EQ(messages.boxes()[0].defaultButton, MsgYes);
    // The original file is untouched after No.
    EXPECT_EQ(ReadFile(path("list.pdb")).toStdString(),
              test::BuildPdb(test::SampleHeader(), test::SampleAppInfo(), SampleRecords()));
}

TEST_F(BrowseRecordTest, ClosingTheFrameAsksTheSaveQuestionOnce)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Sets the mark without an edit, as only the question matters here.
    doc.markChanged();
    messages.answer(MsgNo);
    frame->close();
    settle();
    // The close passes through the frame and the browser inside it, and only one of them may ask.
    EXPECT_EQ(messages.boxes().size(), 1u);
    EXPECT_FALSE(frame->browserRunning());
    EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
}

TEST_F(BrowseRecordTest, ColumnWidthsComeBackAndABadLayoutIsIgnored)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Widths are set and read in dialog units of the browser's own font, so the test does not
    // depend on the size of that font.
    const DialogUnits du(find<QWidget>("browseContent")->font());
    list()->header()->resizeSection(0, du.toPixelsX(120));
    list()->header()->resizeSection(1, du.toPixelsX(40));
    browser()->close();
    settle();
    const QString stored =
        ReadProfileString("BrowseRecord", "RListFormat", QString(), kSettingsFile);
    // The number at the start of each column's part is its width in dialog units, here 120 and 40;
    // the rest carries the heading and the picture of the text.
    EXPECT_EQ(stored, "120L(1)|FM~Title~@s120@40L(1)|FM~Author~@s120@");

    struct Case {
        const char *what;
        QString format;
        int width1;
        int width2;
    };
    // A layout is taken as a whole or not at all: in the last case the second column's 5 is
    // dropped along with the first one's 99999, and both columns get 85 and 65.
    for (const Case &c :
         {Case{"Stored", stored, 120, 40}, Case{"Garbage", QStringLiteral("not a layout"), 85, 65},
          Case{"ZeroWidth", QStringLiteral("0L(1)|FM~a~@s120@65L(1)|FM~b~@s120@"), 85, 65},
          Case{"Huge", QStringLiteral("99999L(1)|FM~a~@s120@5L(1)|FM~b~@s120@"), 85, 65}}) {
        SCOPED_TRACE(c.what);
        WriteProfileString("BrowseRecord", "RListFormat", c.format, kSettingsFile);
        ASSERT_NE(open(path("list.pdb")), nullptr);
        EXPECT_EQ(du.fromPixelsX(list()->header()->sectionSize(0)), c.width1);
        EXPECT_EQ(du.fromPixelsX(list()->header()->sectionSize(1)), c.width2);
        EXPECT_EQ(rows().size(), 6);
        browser()->close();
        settle();
    }
}

TEST_F(BrowseRecordTest, FailedImportShowsNoWindowAndLeavesNothing)
{
    // A text that the program would not write itself, so that any storing of a layout by the
    // failed open is seen.
    WriteProfileString("BrowseRecord", "RListFormat", QStringLiteral("kept as it was"),
                       kSettingsFile);
    WriteFile(path("broken.pdb"), QByteArray("too short"));
    // The file is too short to be a database, so the open ends without a browser, and the working
    // file made for it must be gone again.
    EXPECT_EQ(open(path("broken.pdb")), nullptr);
    EXPECT_FALSE(messages.boxes().empty()); // the import's own message
    EXPECT_FALSE(frame->browserRunning());
    EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
    EXPECT_TRUE(frame->findChild<QAction *>(QStringLiteral("fileOpen"))->isEnabled());
    EXPECT_EQ(ReadProfileString("BrowseRecord", "RListFormat", QString(), kSettingsFile),
              "kept as it was");

    // Cancelling the file dialog is a failed import too.
    dialogs.cancel();
    Trigger("fileOpen");
    EXPECT_EQ(settle(), nullptr);
    EXPECT_FALSE(frame->browserRunning());
}

TEST_F(BrowseRecordTest, AnotherCorvanesWorkingFileInTheFolderIsLeftToIt)
{
    Work other; // as a second program started in the same folder holds it
    // The name has no folder, so it stands for the file in the current one, where the program
    // wants its own.
    other.setFileName("arbeit.tps");
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.open());
    other.clearBuffer();
    other.buffer().field1 = "theirs";
    ASSERT_TRUE(other.add());

    // The open has to give up at the working file in use, with its message, and not fall back on
    // sharing it.
    EXPECT_EQ(open(writePdb(SampleRecords())), nullptr);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              QStringLiteral("The working file in this folder is in use by another running "
                             "Corvane\n\r\n\r(39) arbeit.tps"));
    EXPECT_FALSE(frame->browserRunning());

    std::int64_t count = 0;
    // The other one's record is still there, so its file was neither emptied nor replaced.
    EXPECT_TRUE(other.count(&count));
    EXPECT_EQ(count, 1);
    // Closed before it is removed, so that the folder is left as the test found it.
    other.close();
    EXPECT_TRUE(other.remove());
}

TEST_F(BrowseRecordTest, WorkingFileThatCannotBeCreatedIsReported)
{
    // A folder with something in it takes the name of the working file, so it can be neither
    // opened as a file nor removed as an empty folder.
    ASSERT_TRUE(QDir().mkdir(path("arbeit.tps")));
    ASSERT_TRUE(QDir(path("arbeit.tps")).mkdir(QStringLiteral("inside")));
    EXPECT_EQ(open(writePdb(SampleRecords())), nullptr);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, QString());
    EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::None);
    EXPECT_EQ(messages.boxes()[0].text.toStdString(), "File System Error\n\r\n\r(90) arbeit.tps");
    EXPECT_TRUE(dialogs.requests().empty()); // no import was tried
    EXPECT_FALSE(frame->browserRunning());
    // What was in the folder has to be there afterwards; it is not the program's to delete.
    EXPECT_TRUE(QFileInfo(path("arbeit.tps/inside")).isDir());
}

TEST_F(BrowseRecordTest, ResizeFollowsTheEdgesAndAltCGoesToTheCategories)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    auto *content = find<QWidget>("browseContent");
    const DialogUnits du(content->font());
    // Enlarged by an amount in dialog units, so that all places below can be worked out in whole
    // units.
    browser()->resize(browser()->size() + QSize(du.toPixelsX(60), du.toPixelsY(40)));
    QCoreApplication::processEvents();
    const int w = du.fromPixelsX(content->width());
    const int h = du.fromPixelsY(content->height());
    // Read from the browser's table: where each control stands at the
    // design size, and so how far it keeps from the edges.
    const DialogLayout &layout = browser()->layout();
    const QSize design = layout.designSize();
    // The distances that a control has from the right and bottom edges at the design size. They
    // stay the same when the window grows, so the list stretches and the controls at the bottom
    // move down.
    const auto right = [&](const DialogLayout::Control &c) { return design.width() - c.x - c.w; };
    const auto bottom = [&](const DialogLayout::Control &c) { return design.height() - c.y - c.h; };
    const DialogLayout::Control &l = layout.control(list());
    EXPECT_EQ(list()->geometry(),
              du.toPixels(QRect(l.x, l.y, w - l.x - right(l), h - l.y - bottom(l))));
    const DialogLayout::Control &c = layout.control(categories());
    // The category box keeps its width and its distance from the right edge, so it moves with that
    // edge.
    EXPECT_EQ(categories()->geometry(), du.toPixels(QRect(w - right(c) - c.w, c.y, c.w, c.h)));
    // As designed, a button wider where its text needs it, and the ones
    // after it moved along.
    const DialogLayout::Control &m = layout.control(button("customizeButton"));
    EXPECT_EQ(button("customizeButton")->geometry(),
              du.toPixels(QRect(m.x, m.y, FittedWidth(du, button("customizeButton"), m.w), m.h)));
    // Goes along the row of buttons from the first one's designed place. Each may be wider than
    // designed if its text needs it, and then pushes the ones after it by the difference.
    int x = layout.control(button("newButton")).x;
    for (const char *name : {"newButton", "editButton", "deleteButton"}) {
        const DialogLayout::Control &b = layout.control(button(name));
        const int width = FittedWidth(du, button(name), b.w);
        EXPECT_EQ(button(name)->geometry(), du.toPixels(QRect(x, h - bottom(b) - b.h, width, b.h)))
            << name;
        x += width;
    }
    const DialogLayout::Control &d = layout.control(button("deleteButton"));
    const DialogLayout::Control &s = layout.control(button("sortButton"));
    // The designed gap between Delete and the sort button is kept, and the sort button takes the
    // rest up to its distance from the right edge.
    x += s.x - (d.x + d.w);
    EXPECT_EQ(button("sortButton")->geometry(),
              du.toPixels(QRect(x, h - bottom(s) - s.h, w - right(s) - x, s.h)));
    for (const char *name :
         {"customizeButton", "newButton", "editButton", "deleteButton", "sortButton"})
        EXPECT_FALSE(button(name)->focusPolicy() & Qt::TabFocus) << name;

    list()->setFocus();
    // A mnemonic reaches the box although the buttons are left out of the Tab order.
    press(Qt::Key_C, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), categories());
}

TEST_F(BrowseRecordTest, FilesFromOutsideOpenAsOpenWouldAndReplaceAnOpenOne)
{
    const QString first = writePdb(SampleRecords());
    // Opened without a dialog, as for a file named on the command line.
    frame->openFile(first);
    ASSERT_NE(settle(), nullptr);
    EXPECT_TRUE(dialogs.requests().empty()); // nothing asked
    EXPECT_EQ(browser()->windowTitle(), "Books[*]");
    // The open database counts as changed, so replacing it has to bring the save question.
    doc.markChanged();

    // A drop of another file: the close question once, then the new file.
    DbHeader header = test::SampleHeader();
    // Another name inside the file lets the title tell the two databases apart.
    SetDatabaseName(header, "Second");
    WriteFile(path("second.pdb"),
              QByteArray::fromStdString(test::BuildPdb(header, test::SampleAppInfo(), {})));
    messages.answer(MsgNo);
    QMimeData data;
    // Two files in one drop: the text file comes first but does not exist at this point, and the
    // database behind it is the one to be opened.
    data.setUrls({QUrl::fromLocalFile(path("notes.txt")), QUrl::fromLocalFile(path("second.pdb"))});
    const QPoint at = frame->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &enter);
    // A drop only follows where the drag was accepted, so this is looked at first.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(frame.get(), &drop);
    // The drop may open the file after its event has returned, so the title is waited for, and
    // each look lets the posted events run.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settle() && browser()->windowTitle() == "Second[*]"; }));
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text, "Do you want to save this pdb database?");
    EXPECT_EQ(frame->findChildren<BrowseRecordWindow *>().size(), 1);
    EXPECT_TRUE(frame->databaseOpen());
    EXPECT_TRUE(dialogs.requests().empty());

    // Any other local file is for the open to judge: one without a suffix
    // opens, one that holds no List database is refused by the open.
    browser()->close();
    settle();
    // Plays a drag and, if it is accepted, the drop. False means that the frame would not take the
    // files at all.
    const auto dropped = [&](const QList<QUrl> &urls) {
        QMimeData files;
        files.setUrls(urls);
        QDragEnterEvent enter(at, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(frame.get(), &drop);
        QTest::qWait(0);
        settle();
        return true;
    };
    WriteFile(path("plain"), ReadFile(first));
    // The web address is passed over, and the local file without a suffix is opened.
    ASSERT_TRUE(dropped({QUrl(QStringLiteral("https://example.org/list.pdb")),
                         QUrl::fromLocalFile(path("plain"))}));
    ASSERT_NE(browser(), nullptr);
    EXPECT_EQ(browser()->windowTitle(), "Books[*]");
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(path("plain")).toStdString());
    browser()->close();
    settle();
    // The file exists now, so it is accepted as a drop, and the open then refuses it with one
    // message.
    WriteFile(path("notes.txt"), "no database");
    const std::size_t boxes = messages.boxes().size();
    ASSERT_TRUE(dropped({QUrl::fromLocalFile(path("notes.txt"))}));
    EXPECT_EQ(browser(), nullptr);
    EXPECT_EQ(messages.boxes().size(), boxes + 1);
    EXPECT_FALSE(frame->databaseOpen());

    // Neither a folder nor a file elsewhere is taken.
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("folder.pdb")));
    EXPECT_FALSE(dropped(
        {QUrl::fromLocalFile(path("folder.pdb")), QUrl(QStringLiteral("https://example.org/a"))}));
    EXPECT_TRUE(dialogs.requests().empty());
}

// File > Close and the key it shows close the browser as its close box
// does: the save question only after a change, then no database.
TEST_F(BrowseRecordTest, FileCloseAndCtrlWCloseTheDatabaseWithTheSaveQuestion)
{
    QAction *close = frame->findChild<QAction *>(QStringLiteral("fileClose"));
    ASSERT_NE(close, nullptr);
    EXPECT_FALSE(close->isEnabled());
    const QString file = writePdb(SampleRecords());
    // The two ways run the same checks, so the key cannot behave differently from the menu.
    const std::pair<const char *, std::function<void()>> ways[] = {
        {"menu", [&] { Trigger("fileClose"); }},
        {"Ctrl+W",
         [&] {
             list()->setFocus();
             press(Qt::Key_W, Qt::ControlModifier);
         }},
    };
    for (const auto &[way, run] : ways) {
        for (const bool changed : {false, true}) {
            SCOPED_TRACE(std::string(way) + (changed ? ", changed" : ", unchanged"));
            ASSERT_NE(open(file), nullptr);
            EXPECT_TRUE(close->isEnabled());
            if (changed)
                doc.markChanged();
            else
                doc.dropChanges();
            const std::size_t boxes = messages.boxes().size();
            if (changed)
                messages.answer(MsgNo);
            run();
            settle();
            EXPECT_EQ(browser(), nullptr);
            // The question is expected only for a changed database, and an unchanged one closes
            // without a box.
            ASSERT_EQ(messages.boxes().size(), boxes + (changed ? 1 : 0));
            if (changed) {
                EXPECT_EQ(messages.boxes().back().text, "Do you want to save this pdb database?");
            }
            EXPECT_FALSE(close->isEnabled());
            EXPECT_FALSE(frame->databaseOpen());
            EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
        }
    }
}

// Save as puts ".pdb" after a name typed without a suffix, and only there.
TEST_F(BrowseRecordTest, SaveAsAddsPdbToANameWithoutSuffix)
{
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("sub.dir")));
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Only the part after the last slash counts for a suffix: the dot in "sub.dir" does not stop
    // ".pdb" from being added to "plain". A suffix that is there stays, whatever it is and however
    // it is spelled.
    const std::pair<const char *, const char *> cases[] = {
        {"named", "named.pdb"},
        {"sub.dir/plain", "sub.dir/plain.pdb"},
        {"kept.PDB", "kept.PDB"},
        {"list.v2", "list.v2"},
    };
    for (const auto &[typed, written] : cases) {
        SCOPED_TRACE(typed);
        dialogs.choose(path(QString::fromLatin1(typed)));
        Trigger("fileSaveAs");
        EXPECT_EQ(doc.pdbFileName(),
                  QFile::encodeName(path(QString::fromLatin1(written))).toStdString());
        EXPECT_TRUE(QFile::exists(path(QString::fromLatin1(written))));
        // Where a suffix was added, nothing may have been written under the name as typed.
        if (std::string_view(typed) != written) {
            EXPECT_FALSE(QFile::exists(path(QString::fromLatin1(typed))));
        }
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// Open, Save as, Export and Import start in the folder of the file last
// chosen, opened or saved, kept in the settings file; the working file
// stays in the folder the program started in.
TEST_F(BrowseRecordTest, FileDialogsStartInTheFolderOfTheFileLastUsed)
{
    for (const char *folder : {"a", "b", "c"})
        ASSERT_TRUE(QDir(dir()).mkdir(QString::fromLatin1(folder)));
    const QString list = writePdb(SampleRecords(), test::SampleAppInfo(), "a/list.pdb");
    // The folder that the last dialog was told to start in. It is always the one that the use
    // before it left, so each check below is one step behind the choice above it.
    const auto startedIn = [&] { return dialogs.requests().back().startFolder; };

    ASSERT_NE(open(list), nullptr);
    EXPECT_EQ(startedIn(), QString()); // none used yet
    EXPECT_TRUE(QFile::exists(path("arbeit.tps")));
    dialogs.choose(path("b/copy.pdb"));
    Trigger("fileSaveAs");
    // The list was opened from "a", so the save starts there; saving to "b" makes the export start
    // in "b".
    EXPECT_EQ(startedIn(), path("a"));
    dialogs.choose(path("c/out.csv"));
    Trigger("fileExport");
    EXPECT_EQ(startedIn(), path("b"));
    EXPECT_TRUE(QFile::exists(path("c/out.csv")));
    EXPECT_TRUE(QFile::exists(path("arbeit.tps")));
    browser()->close();
    settle();

    dialogs.choose(QString());
    Trigger("fileImportCsv");
    EXPECT_EQ(startedIn(), path("c"));
    // The folder is kept in the settings and so outlives the dialogs.
    EXPECT_EQ(ReadSetting(kLastFolderKey), path("c"));

    // A file opened from outside counts as used.
    frame->openFile(list);
    // No dialog was shown for this file, yet its folder is the one the next dialog starts in.
    ASSERT_NE(settle(), nullptr);
    browser()->close();
    settle();
    dialogs.choose(QString());
    Trigger("fileOpen");
    settle();
    EXPECT_EQ(startedIn(), path("a"));

    // A folder that is gone is no place to start.
    ASSERT_TRUE(QDir(path("a")).removeRecursively());
    dialogs.choose(QString());
    Trigger("fileOpen");
    settle();
    // An empty start folder, as before any file was used.
    EXPECT_EQ(startedIn(), QString());
}

TEST_F(BrowseRecordTest, RecentFilesAreTheLastSixOpenedOrSavedNewestFirst)
{
    QStringList opened;
    for (int i = 1; i <= 7; ++i) {
        const QString name = QStringLiteral("list%1.pdb").arg(i);
        // Put in front each time, so the list is newest first like the one of the program: index 0
        // is list7 and index 3 is list4.
        opened.prepend(writePdb(SampleRecords(), test::SampleAppInfo(), name));
        ASSERT_NE(open(opened.first()), nullptr);
        browser()->close();
        settle();
    }
    // Seven were opened and six are kept, so list1 has dropped out.
    EXPECT_EQ(ReadRecentFiles(), opened.mid(0, 6));
    EXPECT_NE(ReadProfileString("Recent Files", "File1", QString(), kSettingsFile), QString());

    // Opened again, a file moves to the top; a save as puts its new name there.
    ASSERT_NE(open(opened[3]), nullptr);
    dialogs.choose(path("saved.pdb"));
    Trigger("fileSaveAs");
    // The save under a new name comes first, and the file it was opened from follows.
    EXPECT_EQ(ReadRecentFiles().mid(0, 2), QStringList({path("saved.pdb"), opened[3]}));

    // From the menu; a file that is gone is taken off the list with a word.
    browser()->close();
    settle();
    auto *menu = frame->findChild<QMenu *>(QStringLiteral("recentFilesMenu"));
    ASSERT_NE(menu, nullptr);
    // The menu fills itself when it is about to open, so the signal is raised by hand to get its
    // entries.
    QMetaObject::invokeMethod(menu, "aboutToShow");
    ASSERT_NE(menu->findChild<QAction *>(QStringLiteral("recentFile2")), nullptr);
    // The second entry is list4, behind the copy just saved.
    menu->findChild<QAction *>(QStringLiteral("recentFile2"))->trigger();
    ASSERT_NE(settle(), nullptr);
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(opened[3]).toStdString());
    browser()->close();
    settle();

    ASSERT_TRUE(QFile::remove(opened[0]));
    const std::size_t boxes = messages.boxes().size();
    frame->openRecentFile(opened[0]);
    EXPECT_EQ(settle(), nullptr);
    ASSERT_EQ(messages.boxes().size(), boxes + 1);
    EXPECT_TRUE(messages.boxes().back().text.contains(opened[0]));
    // A file that could not be found is taken off, so that it is not offered again.
    EXPECT_FALSE(ReadRecentFiles().contains(opened[0]));
}

// The open shows its rows first and builds the store's keys once they are
// painted: then another connection sees the records and both keys.
TEST_F(BrowseRecordTest, TheOpenBuildsTheKeysOnceItsRowsAreShown)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Building the keys waits for the rows to be painted, so up to five seconds are given for it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !doc.work().keysOwed(); }, 5000));
    test::RawDb other(doc.workFileName());
    // SQLite refuses a statement that names an index it does not have or cannot use, so success
    // shows that both keys are there.
    EXPECT_EQ(other.exec("SELECT 1 FROM work INDEXED BY offset_key; "
                         "SELECT 1 FROM work INDEXED BY cat_key WHERE catnr <> 0"),
              SQLITE_OK)
        << other.message();
    // A second store object on the same file sees only what has been committed, so the count shows
    // that the records are too.
    Work reader;
    reader.setFileName(doc.workFileName());
    ASSERT_TRUE(reader.open()) << reader.lastError().text;
    std::int64_t records = 0;
    ASSERT_TRUE(reader.count(&records));
    EXPECT_EQ(records, std::int64_t(SampleRecords().size()));
    EXPECT_EQ(rows().size(), records);
}

TEST_F(BrowseRecordTest, FindSearchesTheShownRecordsFieldsAndNotesAsTheUserTypes)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->isVisible());
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    auto *status = bar->findChild<QLabel *>(QStringLiteral("findStatus"));
    // The window takes the focus a moment after it is shown; keys typed earlier would go
    // elsewhere.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    // Rows: Alps|Walker, Dune|Anderson, Dune|Herbert, Emma|Austen, Zen|Pirsig, atlas|
    QTest::keyClicks(field, QStringLiteral("DUNE"));
    searched();
    EXPECT_EQ(rows().at(selected()), "Dune|Anderson");
    QTest::keyClick(field, Qt::Key_F3);
    EXPECT_EQ(rows().at(selected()), "Dune|Herbert");
    QTest::keyClick(field, Qt::Key_F3); // round past the end
    EXPECT_EQ(rows().at(selected()), "Dune|Anderson");
    // With Shift the search goes back, and from the first match it goes round to the last.
    QTest::keyClick(field, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(rows().at(selected()), "Dune|Herbert");

    // A note holds it: "a\nb" is the note of Alps.
    field->clear();
    // The word is only in the note of "Dune|Herbert", which the list does not show.
    QTest::keyClicks(field, QStringLiteral("DESERT"));
    searched();
    EXPECT_EQ(rows().at(selected()), "Dune|Herbert");
    EXPECT_TRUE(status->text().isEmpty());

    // Added to the text already there, making a word that no record has. The selection has to stay
    // on the last match.
    QTest::keyClicks(field, QStringLiteral("x"));

    searched();
    EXPECT_EQ(status->text(), "No match");
    EXPECT_EQ(rows().at(selected()), "Dune|Herbert");

    // Only the shown records count; the window says where others are.
    filter(QStringLiteral("Unfiled"));
    field->clear();
    QTest::keyClicks(field, QStringLiteral("dune"));
    searched();
    EXPECT_EQ(status->text(), "No match here, but in other categories");
    EXPECT_EQ(categories()->currentText(), QStringLiteral("Unfiled"));
    // The record in another category is only mentioned: neither the filter nor the selection
    // moves.
    EXPECT_EQ(rows().at(selected()), "Zen|Pirsig");
    QTest::keyClicks(field, QStringLiteral("x"));
    searched();
    EXPECT_EQ(status->text(), "No match");
    EXPECT_TRUE(messages.boxes().empty());
}

// Each message of the find window, with the field as wide as before and
// the message whole beside it.
TEST_F(BrowseRecordTest, TheFindFieldKeepsItsWidthWhateverTheMessage)
{
    struct Step {
        const char *filter;
        const char *typed; // else F3
        const char *status;
    };
    // The letter e is in all three records of Fiction, so the typing finds the first, two presses
    // of F3 the others, and the third press goes round. The longest message comes first and last,
    // after a short one and none.
    const Step steps[] = {
        {"Unfiled", "dune", "No match here, but in other categories"},
        {"Unfiled", "dunex", "No match"},
        {"Fiction", "e", ""},
        {"Fiction", nullptr, ""},
        {"Fiction", nullptr, ""},
        {"Fiction", nullptr, "Search wrapped past the end"},
        {"Unfiled", "dune", "No match here, but in other categories"},
    };
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    auto *status = bar->findChild<QLabel *>(QStringLiteral("findStatus"));
    const int width = field->width();
    // The hint shows whole: as a text, it fits without scrolling and ends
    // before the clear button.
    auto *clear = field->findChild<QToolButton *>();
    ASSERT_NE(clear, nullptr);
    field->setText(field->placeholderText());
    field->home(false);
    // The cursor's place at the start and at the end of the hint. Their distance equals the width
    // of the text only if the field did not have to scroll.
    const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    field->end(false);
    EXPECT_EQ(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() - start,
              field->fontMetrics().horizontalAdvance(field->placeholderText()));
    EXPECT_LE(field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), clear->x());
    field->clear();
    for (const Step &step : steps) {
        SCOPED_TRACE(step.status);
        filter(QString::fromLatin1(step.filter));
        if (step.typed) {
            field->clear();
            QTest::keyClicks(field, QString::fromLatin1(step.typed));
        } else {
            QTest::keyClick(field, Qt::Key_F3);
        }
        // Lets the waiting search run, so that the message belongs to this step.
        QCoreApplication::processEvents();
        ASSERT_EQ(status->text(), QString::fromLatin1(step.status));
        EXPECT_EQ(field->width(), width);
        EXPECT_GE(status->contentsRect().width(),
                  status->fontMetrics().horizontalAdvance(status->text()));
        // The message has to end inside the window as well as have room for its whole text.
        EXPECT_LE(status->geometry().right(), bar->contentsRect().right());
    }
}

// Each step a key in the find field, and what the browser then shows: the
// filter, the selected row and the find window's word. "e" is in every
// Fiction record, in Zen|Pirsig (Unfiled) and Alps|Walker (Travel).
TEST_F(BrowseRecordTest, FindInAllCategoriesTurnsToAllWhereTheShownRecordsRunOut)
{
    struct Step {
        const char *typed; // else F3, with Shift when `back`
        bool back;
        const char *filter;
        const char *row;
        const char *status;
    };
    struct Case {
        bool allCategories;
        std::vector<Step> steps;
    };
    // Through Fiction's three records, alike with and without the box; then
    // past its end.
    const auto afterFiction = [](std::vector<Step> then) {
        // The steps that both settings of the box share, to which each case adds what happens past
        // the last record of Fiction.
        std::vector<Step> steps = {{"e", false, "Fiction", "Dune|Anderson", ""},
                                   {nullptr, false, "Fiction", "Dune|Herbert", ""},
                                   {nullptr, false, "Fiction", "Emma|Austen", ""}};
        steps.insert(steps.end(), then.begin(), then.end());
        return steps;
    };
    // With all categories the search goes on from Emma in the order of "All": Zen comes next,
    // atlas has no e, and so it goes round to Alps. For "w" only Walker matches, which lies before
    // the selected record, hence the wrap.
    const Case cases[] = {
        {false, afterFiction({
                    {nullptr, false, "Fiction", "Dune|Anderson", "Search wrapped past the end"},
                    {nullptr, true, "Fiction", "Emma|Austen", "Search wrapped past the beginning"},
                    {nullptr, true, "Fiction", "Dune|Herbert", ""},
                })},
        // On after Emma in All's order.
        {true, afterFiction({
                   {nullptr, false, "All", "Zen|Pirsig", ""},
                   {nullptr, false, "All", "Alps|Walker", "Search wrapped past the end"},
                   {nullptr, false, "All", "Dune|Anderson", ""},
               })},
        // Nothing in Fiction at all: All, from the selected record on.
        {true, {{"w", false, "All", "Alps|Walker", "Search wrapped past the end"}}},
        // Only Fiction holds it: round within Fiction.
        {true,
         {{"dune", false, "Fiction", "Dune|Anderson", ""},
          {nullptr, false, "Fiction", "Dune|Herbert", ""},
          {nullptr, false, "Fiction", "Dune|Anderson", "Search wrapped past the end"}}},
    };
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    auto *status = bar->findChild<QLabel *>(QStringLiteral("findStatus"));
    auto *all = bar->findChild<QCheckBox *>(QStringLiteral("findAllCategories"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->text(), QStringLiteral("In all categories"));
    for (const Case &c : cases) {
        // Each case starts on Fiction at its first row, as the case before may have turned the
        // filter.
        filter(QStringLiteral("Fiction"));
        selectRow(0);
        all->setChecked(c.allCategories);
        field->clear();
        for (const Step &step : c.steps) {
            const std::string where = std::string(c.allCategories ? "all, " : "shown, ") +
                                      (step.typed ? step.typed : "F3") + " to " + step.row;
            if (step.typed) {
                QTest::keyClicks(field, QString::fromLatin1(step.typed));
                searched();
            } else
                QTest::keyClick(field, Qt::Key_F3, step.back ? Qt::ShiftModifier : Qt::NoModifier);
            EXPECT_EQ(categories()->currentText(), QString::fromLatin1(step.filter)) << where;
            EXPECT_EQ(rows().value(selected()), QString::fromLatin1(step.row)) << where;
            EXPECT_EQ(status->text(), QString::fromLatin1(step.status)) << where;
        }
    }
    // The turn to All is a choice of All: every record, in Field 1's order.
    filter(QStringLiteral("Fiction"));
    // The sort is changed to the author first, so that the return to the title's order can be
    // seen.
    button("sortButton")->click();
    selectRow(0);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("w"));
    searched();
    EXPECT_EQ(categories()->currentText(), QStringLiteral("All"));
    EXPECT_EQ(rows().value(selected()), QStringLiteral("Alps|Walker"));
    EXPECT_EQ(rows().size(), 6);
    EXPECT_EQ(button("sortButton")->text(), QStringLiteral("&Sort by: Title"));
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(BrowseRecordTest, ExportWritesTheToolsTextOfTheOpenDatabase)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // As corvane-cli export writes it, in the file's order.
    dialogs.choose(path("out.csv"));
    Trigger("fileExport");
    // Lines end in a carriage return and a line feed, while the break inside the quoted note stays
    // a single line feed. The rows are in the file's order and not in the list's.
    EXPECT_EQ(ReadFile(path("out.csv")), QByteArray("Category,Title,Author,Note\r\n"
                                                    "Fiction,Dune,Herbert,desert\r\n"
                                                    "Unfiled,atlas,,\r\n"
                                                    "Travel,Alps,Walker,\"a\nb\"\r\n"
                                                    "Fiction,Dune,Anderson,\r\n"
                                                    "Unfiled,Zen,Pirsig,\r\n"
                                                    "Fiction,Emma,Austen,\r\n"));
    dialogs.choose(path("out.json"));
    Trigger("fileExport");
    const QJsonDocument json = QJsonDocument::fromJson(ReadFile(path("out.json")));
    EXPECT_EQ(json["records"].toArray().size(), 6);
    EXPECT_EQ(json["appInfo"].toObject()["fieldLabel2"].toString(), "Author");
    // Writing the parsed text out again gives the same bytes, so the file has the indented form
    // that Qt writes.
    EXPECT_EQ(json.toJson(QJsonDocument::Indented), ReadFile(path("out.json")));
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_FALSE(doc.modified());

    // Without a database there is nothing to export.
    browser()->close();
    settle();
    EXPECT_FALSE(frame->findChild<QAction *>(QStringLiteral("fileExport"))->isEnabled());
}

TEST_F(BrowseRecordTest, ACancelledExportLeavesTheOldFile)
{
    std::vector<test::TestRecord> records;
    // Enough records for the export to show its progress window, which counts up to their number.
    for (int i = 0; i < 1500; ++i)
        records.push_back(test::Record(0, {"record " + std::to_string(i), "", ""}));
    ASSERT_NE(open(writePdb(records)), nullptr);
    WriteFile(path("out.csv"), "the old export");
    dialogs.choose(path("out.csv"));
    {
        // The driver presses the progress window's only button, its Cancel, while the export is
        // under way.
        ModalDriver cancel(As<QProgressDialog>([](QProgressDialog &progress) {
            EXPECT_EQ(progress.maximum(), 1500);
            auto *button = progress.findChild<QPushButton *>();
            ASSERT_NE(button, nullptr);
            button->click();
        }));
        Trigger("fileExport");
    }
    EXPECT_EQ(ReadFile(path("out.csv")), "the old export");
    // Hidden files are listed too, so a temporary file left by the cancelled export would be
    // found.
    const QStringList names = QDir(dir()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(names.join(' ').contains(".tmp")) << names.join(' ').toStdString();
    EXPECT_TRUE(messages.boxes().empty());
}

// Export as PDF through the menu, with the notes or without, to the name
// typed.
void ExportPdf(QWidget *frame, test::ScriptedFileDialogs &dialogs, bool withNotes,
               const QString &typed)
{
    // The name is queued first and the options' driver armed next, as the action asks for both
    // before it returns.
    dialogs.choose(typed);
    ModalDriver driver(As<PrintOptionsDialog>([&](PrintOptionsDialog &options) {
        options.findChild<QCheckBox *>(QStringLiteral("printNotes"))->setChecked(withNotes);
        options.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
    }));
    test::Trigger(frame, "fileExportPdf");
    EXPECT_TRUE(driver.waitUntilDone());
}

TEST_F(BrowseRecordTest, PdfHoldsTheShownRecordsInTheShownOrder)
{
    ASSERT_NE(open(writePdb({test::Record(1, {"Dune", "Herbert", "desert"}),
                             test::Record(2, {"Alps", "Walker", "snow"}),
                             test::Record(1, {"Caf\xE9", "Zola", "5 \x80 a cup"}),
                             test::Record(1, {"Emma", "Austen", ""})})),
              nullptr);
    filter(QStringLiteral("Fiction"));
    // The PDF has to follow the order on the screen, so the list is sorted by author before the
    // export.
    browser()->toggleSortOrder(); // by Author

    struct Case {
        bool withNotes;
        QString typed;
        QString written;
        QStringList lines;
    };
    // A name without a suffix gets ".pdf", and one with another suffix is kept. The record of
    // Travel is in neither, since the filter hides it. The bytes E9 and 80 have to come out as the
    // accented e and the euro sign.
    const Case cases[] = {
        {true,
         path("books"),
         path("books.pdf"),
         {"Books Fiction", "Title Author", "Emma Austen", "Dune Herbert", "desert",
          QString::fromUtf8("Café Zola"), QString::fromUtf8("5 € a cup"), "Page 1"}},
        {false,
         path("short.list"),
         path("short.list"),
         {"Books Fiction", "Title Author", "Emma Austen", "Dune Herbert",
          QString::fromUtf8("Café Zola"), "Page 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withNotes);
        ExportPdf(frame.get(), dialogs, c.withNotes, c.typed);
        const QStringList pages = test::PdfPages(c.written);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].split(u'\n'), c.lines);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// The rows model, which the print is handed, names the filter its rows are
// of however the filter came to change.
TEST_F(BrowseRecordTest, TheRowsNameTheFilterTheyAreOf)
{
    ASSERT_NE(open(writePdb({test::Record(1, {"Dune", "Herbert", ""}),
                             test::Record(2, {"Alps", "Walker", ""})})),
              nullptr);
    struct Step {
        const char *what;
        std::function<void()> step;
        std::string filterName;
    };
    // The last step turns the filter by a search: Alps is in Travel, so finding it from Fiction
    // leads to "All", and the rows must name that although nobody used the box.
    const Step steps[] = {
        {"opened", [] {}, "All"},
        {"chosen", [this] { filter(QStringLiteral("Fiction")); }, "Fiction"},
        {"Unfiled", [this] { filter(QStringLiteral("Unfiled")); }, "Unfiled"},
        {"back", [this] { filter(QStringLiteral("Fiction")); }, "Fiction"},
        {"found elsewhere",
         [this] {
             EXPECT_EQ(browser()->findRecord(QStringLiteral("Alps"), true, false, true).result,
                       BrowseRecordWindow::FindResult::Found);
         },
         "All"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.step();
        EXPECT_EQ(browser()->rows()->filterName(), s.filterName);
    }
}

TEST_F(BrowseRecordTest, PreviewShowsTheShownRecordsAndHandsOnToThePrintDialog)
{
    std::vector<test::TestRecord> records;
    // The categories take turns, so 200 of the 400 records are in Fiction.
    for (int i = 0; i < 400; ++i)
        records.push_back(test::Record(i % 2, {"record " + std::to_string(i), "", "a note"}));
    ASSERT_NE(open(writePdb(records)), nullptr);

    struct Case {
        const char *filter;
        const char *how;
        std::function<void(PrintPreviewWindow &)> leave;
        bool printDialog;
    };
    const Case cases[] = {
        {"All", "Escape", [](PrintPreviewWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); },
         false},
        {"Fiction", "Escape", [](PrintPreviewWindow &w) { QTest::keyClick(&w, Qt::Key_Escape); },
         false},
        {"Fiction", "Print...",
         [](PrintPreviewWindow &w) {
             for (QPushButton *button : w.findChildren<QPushButton *>()) {
                 if (button->text() == QStringLiteral("&Print..."))
                     button->click();
             }
         },
         true},
    };
    std::map<QString, int> counts;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        filter(QLatin1String(c.filter));
        QString pages;
        bool printDialog = false;
        // Each window is driven by one armed in the window before it.
        std::unique_ptr<ModalDriver> preview;
        std::unique_ptr<ModalDriver> print;
        ModalDriver options(As<PrintOptionsDialog>([&](PrintOptionsDialog &o) {
            preview =
                std::make_unique<ModalDriver>(As<PrintPreviewWindow>([&](PrintPreviewWindow &w) {
                    auto *label = w.findChild<QLabel *>(QStringLiteral("previewPages"));
                    ASSERT_NE(label, nullptr);
                    // A few hundred records: every page is counted soon.
                    ASSERT_TRUE(
                        QTest::qWaitFor([&] { return !label->text().endsWith(QChar(0x2026)); }));
                    pages = label->text();
                    if (c.printDialog) {
                        // Whatever modal window follows the preview is looked at and closed; it
                        // should be the print dialog.
                        print = std::make_unique<ModalDriver>([&](QWidget &dialog) {
                            printDialog = dialog.inherits("QPrintDialog");
                            QTest::keyClick(&dialog, Qt::Key_Escape);
                        });
                    }
                    c.leave(w);
                }));
            o.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        Trigger("filePrintPreview");
        ASSERT_TRUE(options.waitUntilDone());
        ASSERT_TRUE(preview && preview->waitUntilDone());
        if (c.printDialog) {
            ASSERT_TRUE(print && print->waitUntilDone());
        }
        EXPECT_EQ(printDialog, c.printDialog);
        bool number = false;
        // The number starts after the first three characters of the label. If something else
        // stands there, the conversion fails and the text is shown.
        const int count = pages.mid(3).toInt(&number);
        EXPECT_TRUE(number) << pages.toStdString();
        counts[QLatin1String(c.filter)] = count;
    }
    // The half of the records that Fiction shows fill about half the pages.
    EXPECT_GT(counts["Fiction"], 1);
    // One page more is allowed for rounding: with 7 pages for all records Fiction may have 4, as 8
    // is not above 7 + 1.
    EXPECT_LE(counts["Fiction"] * 2, counts["All"] + 1);
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(BrowseRecordTest, AFailedPdfExportSaysSoAndKeepsWhatWasThere)
{
    ASSERT_NE(open(writePdb({test::Record(1, {"Dune", "Herbert", ""})})), nullptr);
    // A folder of that name cannot be replaced by the file.
    QDir(dir()).mkdir(QStringLiteral("taken.pdf"));
    // The failure brings a box with an Okay, which has to be answered for the export to return.
    messages.answer(MsgOk);
    ExportPdf(frame.get(), dialogs, true, path("taken.pdf"));
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.contains(path("taken.pdf")));
    // The folder must not have been replaced or removed in the attempt.
    EXPECT_TRUE(QFileInfo(path("taken.pdf")).isDir());
}

TEST_F(BrowseRecordTest, ImportCsvStartsANewDatabaseOrSaysWhereTheFileIsWrong)
{
    // The first line gives the two field labels. One note has a line break inside its quotes, and
    // one row has no category.
    WriteFile(path("in.csv"), "Category,Book,Writer,Note\r\n"
                              "Poetry,Odes,Keats,\"one\r\ntwo\"\r\n"
                              ",Emma,Austen,\r\n"
                              "Poetry,Alastor,Shelley,\r\n");
    dialogs.choose(path("in.csv"));
    Trigger("fileImportCsv");
    ASSERT_NE(settle(), nullptr);
    EXPECT_EQ(browser()->windowTitle(), "New database[*]");
    EXPECT_EQ(list()->model()->headerData(0, Qt::Horizontal).toString(), "Book");
    EXPECT_EQ(choices(), QStringList({"All", "Poetry", "Unfiled", "Edit Categories..."}));
    // The row without a category is under Unfiled, and the list is sorted although the file was
    // not.
    EXPECT_EQ(rows(), QStringList({"Alastor|Shelley", "Emma|Austen", "Odes|Keats"}));
    EXPECT_TRUE(doc.modified());
    // The first record in storage order is the first row of the file, whose line break is now a
    // single line feed.
    ASSERT_TRUE(doc.work().setStorageOrder());
    ASSERT_TRUE(doc.work().next());
    EXPECT_EQ(doc.work().buffer().notes, "one\ntwo");
    doc.dropChanges();
    browser()->close();
    settle();

    // Refused with the tool's line-numbered reason; no database opens.
    WriteFile(path("bad.csv"), "Category,Book,Writer,Note\r\n,x,,\r\n,y\r\n");
    dialogs.choose(path("bad.csv"));
    Trigger("fileImportCsv");
    EXPECT_EQ(settle(), nullptr);
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].text,
              path("bad.csv") + ":3: A row needs 4 fields (category, first field, second field, "
                                "note); this one has 2.");
    EXPECT_FALSE(frame->browserRunning());

    // Cancelled while the records go in: nothing opens, nothing stays.
    std::string many = "Category,Book,Writer,Note\r\n";
    // Enough rows for the progress window to appear and be cancelled.
    for (int i = 0; i < 1500; ++i)
        many += ",book " + std::to_string(i) + ",,\r\n";
    WriteFile(path("many.csv"), QByteArray::fromStdString(many));
    dialogs.choose(path("many.csv"));
    {
        ModalDriver cancel(As<QProgressDialog>(
            [](QProgressDialog &progress) { progress.findChild<QPushButton *>()->click(); }));
        Trigger("fileImportCsv");
    }
    EXPECT_EQ(settle(), nullptr);
    EXPECT_FALSE(frame->browserRunning());
    // The working file made for the import must go with it.
    EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
}

TEST_F(BrowseRecordTest, WholeCycleThroughTheWindowsComesBackInTheSavedFile)
{
    const QString file = writePdb(SampleRecords());
    ASSERT_NE(open(file), nullptr);

    // Filter and sort.
    filter(QStringLiteral("Fiction"));
    press(Qt::Key_S, Qt::AltModifier);
    // The sort set here is what the next rows are listed by.
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser()->sortOrder() == kSortByField2; }));
    EXPECT_EQ(rows(), QStringList({"Dune|Anderson", "Emma|Austen", "Dune|Herbert"}));

    // Add a record with a two-line note.
    {
        const auto form = onForm([&](UpRecordForm &f) {
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Solaris"));
            typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral("Lem"));
            typeInto(in<QPlainTextEdit>(f, "notesEdit"), QStringLiteral("line one\nline two"));
            okay(f);
        });
        press(Qt::Key_Insert);
    }
    // By author, Lem comes after Herbert, so the new record is the last row.
    EXPECT_EQ(rows(), QStringList({"Dune|Anderson", "Emma|Austen", "Dune|Herbert", "Solaris|Lem"}));
    EXPECT_EQ(selected(), 3);

    // Change one: a field and the note.
    selectRow(1);
    {
        const auto form = onForm([&](UpRecordForm &f) {
            typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral(" J"));
            typeInto(in<QPlainTextEdit>(f, "notesEdit"), QStringLiteral("x\ny"));
            okay(f);
        });
        press(Qt::Key_Return);
    }
    // The row keeps its place in the order, as "Austen J" is still between Anderson and Herbert.
    EXPECT_EQ(rows().at(selected()), "Emma|Austen J");

    // Delete one of another category.
    filter(QStringLiteral("Unfiled"));
    // Choosing a filter goes back to the title's order, so "Zen" is row 0.
    ASSERT_EQ(rows(), QStringList({"Zen|Pirsig", "atlas|"}));
    selectRow(0);
    {
        const auto form = onForm([&](UpRecordForm &f) { okay(f); });
        press(Qt::Key_Delete);
    }
    EXPECT_EQ(rows(), QStringList({"atlas|"}));

    // Categories: add, rename, delete.
    {
        ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
            auto *names = w.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
            // Makes a driver for the name dialog, used once for the new category and once for the
            // rename; each lives in its own block, so that only one is armed.
            auto name = [](const QString &text) {
                return std::make_unique<ModalDriver>(As<QDialog>([text](QDialog &d) {
                    auto *field = d.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
                    field->selectAll();
                    QTest::keyClicks(field, text);
                    QTest::keyClick(field, Qt::Key_Return);
                }));
            };
            {
                const auto poetry = name(QStringLiteral("Poetry"));
                // On the editor's list the Insert key does what the New button does, and further
                // down the Delete key stands for the Delete button.
                QTest::keyClick(names, Qt::Key_Insert);
            }
            names->setCurrentItem(
                names->findItems(QStringLiteral("Travel"), Qt::MatchExactly).first());
            {
                const auto trips = name(QStringLiteral("Trips"));
                w.findChild<QPushButton *>(QStringLiteral("renameButton"))->click();
            }
            names->setCurrentItem(
                names->findItems(QStringLiteral("Fiction"), Qt::MatchExactly).first());
            messages.answer(MsgYes);
            QTest::keyClick(names, Qt::Key_Delete);
            // Leaving by Escape keeps the three changes made in the editor.
            QTest::keyClick(names, Qt::Key_Escape);
        }));
        filter(QStringLiteral("Edit Categories..."));
    }
    EXPECT_EQ(choices(), QStringList({"All", "Poetry", "Trips", "Unfiled", "Edit Categories..."}));
    EXPECT_EQ(categories()->currentText(), "Unfiled");
    EXPECT_EQ(rows(), QStringList({"Dune|Anderson", "Dune|Herbert", "Emma|Austen J", "Solaris|Lem",
                                   "atlas|"}));

    // Name and labels.
    {
        ModalDriver setup(As<DBHSetupDialog>([](DBHSetupDialog &d) {
            for (const auto &[name, text] :
                 {std::pair{"nameEdit", "My Books"}, std::pair{"field1Edit", "Book"},
                  std::pair{"field2Edit", "Writer"}}) {
                auto *field = d.findChild<QLineEdit *>(QLatin1String(name));
                field->selectAll();
                QTest::keyClicks(field, QString::fromLatin1(text));
            }
            d.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        button("customizeButton")->click();
    }

    Trigger("fileSave");
    EXPECT_FALSE(doc.modified());
    // The save went to the file that was opened, without asking for a name.
    EXPECT_EQ(dialogs.requests().size(), 1u); // the Open only

    const SavedList saved = ReadSaved(ReadFile(file).toStdString());
    EXPECT_EQ(DatabaseName(saved.header), "My Books");
    EXPECT_EQ(saved.info.fieldLabel1(), "Book");
    EXPECT_EQ(saved.info.fieldLabel2(), "Writer");
    EXPECT_EQ(saved.info.categoryLabel(0), "Unfiled");
    // Fiction's slot is free after its delete. Poetry is in slot 3 and not in slot 1, because it
    // was added while Fiction still had its slot.
    EXPECT_TRUE(saved.info.categoryFree(1));
    EXPECT_EQ(saved.info.categoryLabel(2), "Trips");
    EXPECT_EQ(saved.info.categoryLabel(3), "Poetry");
    // The codes are the slots plus one, so Trips in slot 2 is code 3. The records of Fiction come
    // back as Unfiled, and the one deleted is missing.
    const std::vector<std::pair<std::uint8_t, RecordTexts>> expected = {
        {3, {"Alps", "Walker", "a\nb"}},
        {kCategoryUnfiled, {"Dune", "Anderson", ""}},
        {kCategoryUnfiled, {"Dune", "Herbert", "desert"}},
        {kCategoryUnfiled, {"Emma", "Austen J", "x\ny"}},
        {kCategoryUnfiled, {"Solaris", "Lem", "line one\nline two"}},
        {kCategoryUnfiled, {"atlas", "", ""}},
    };
    EXPECT_EQ(saved.records, expected);

    // Closing after the save asks nothing.
    browser()->close();
    settle();
    EXPECT_EQ(messages.boxes().size(), 1u); // the delete question
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// Closes, and notes, every modal window that comes up over the first one:
// a nested window would otherwise block the test inside the key press.
// The first window of the class `expected` is the test's own to drive and
// is left; a second one is nested.
class NestedModalWatch {
public:
    explicit NestedModalWatch(const char *expected = nullptr)
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this, expected] {
            QWidget *modal = QApplication::activeModalWidget();
            // The first modal window seen is only noted. If it is deleted later the pointer turns
            // null, and the next one to come up is taken as the first again.
            if (!m_first) {
                m_first = modal;
                return;
            }
            // Lets the one window of the expected class through. A second of that class fails the
            // comparison with the noted one and is closed below.
            if (modal && expected && modal->inherits(expected) &&
                (!m_expected || m_expected == modal)) {
                m_expected = modal;
                return;
            }
            if (modal && modal != m_first) {
                m_nested << QString::fromLatin1(modal->metaObject()->className());
                // A dialog is left by its reject, which ends its loop with a result; another
                // window can only be closed.
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        m_timer.start();
    }
    // The class names of the windows that were closed, empty if none came up.
    const QStringList &nested() const { return m_nested; }

private:
    QTimer m_timer;
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_expected;
    QStringList m_nested;
};

// A close whose save did not write the file keeps the database open with
// its changes; only an explicit No lets them go.
TEST_F(BrowseRecordTest, AFailedSaveAtCloseKeepsTheDatabaseOpen)
{
    const struct {
        const char *what;
        bool newDatabase;
        QString target; // empty: the save dialog is cancelled
    } cases[] = {
        {"save dialog cancelled", true, QString()},
        {"folder gone", true, QStringLiteral("gone/saved.pdb")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(startNew(QStringLiteral("Groceries")), nullptr);
        const auto form = onForm([&](UpRecordForm &f) {
            typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("milk"));
            okay(f);
        });
        button("newButton")->click();
        ASSERT_TRUE(doc.modified());
        // Yes to the save question leads on to the save dialog, whose answer is queued next.
        messages.answer(MsgYes);
        if (c.target.isEmpty())
            dialogs.cancel();
        else
            dialogs.choose(path(c.target));
        browser()->close();
        settle();
        ASSERT_NE(browser(), nullptr) << "the browser closed without saving";
        // The failure is reported in both cases, a cancelled dialog included.
        EXPECT_EQ(messages.texts().back(), QStringLiteral("Saving pdb file failed."));
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(QFile::exists(path("arbeit.tps")));
        EXPECT_EQ(rows(), QStringList{QStringLiteral("milk|")});
        // The record is looked for in the store and not only in the list, as the working file must
        // still be in use.
        std::int64_t count = 0;
        ASSERT_TRUE(doc.work().count(&count));
        EXPECT_EQ(count, 1);

        // The person can then say No.
        messages.answer(MsgNo);
        browser()->close();
        settle();
        EXPECT_EQ(browser(), nullptr);
        EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
    }
}

TEST_F(BrowseRecordTest, AWorkingFileThatCannotBeRemovedIsReported)
{
    const QString folder = path(QStringLiteral("work"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // The working file is made in the current folder, so the program is moved into one that can be
    // locked without locking the rest of the test's files.
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // A read-only folder; for root, whom permissions do not stop, an
    // immutable one.
    auto writable = [&] {
        QFile probe(folder + QStringLiteral("/probe"));
        const bool opened = probe.open(QIODevice::WriteOnly);
        probe.remove();
        return opened;
    };
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
    bool immutable = false;
    // Still writable means that the permissions do not hold this user back. The command may be
    // missing or fail, so its result decides whether the mark has to be taken off again.
    if (writable())
        immutable =
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), folder}) == 0;
    auto restore = [&] {
        // The mark comes off before the permissions are set, because an immutable folder does not
        // let them be changed.
        if (immutable)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), folder});
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir::setCurrent(path(QString()));
    };
    // The folder is put back before the test is skipped, so that it can be cleaned up.
    if (writable()) {
        restore();
        GTEST_SKIP() << "no folder here can be made unwritable";
    }
    const std::size_t before = messages.boxes().size();
    browser()->close();
    settle();
    // Put back ahead of the checks, so that a failed assert does not leave the locked folder
    // behind.
    restore();
    EXPECT_EQ(browser(), nullptr);
    ASSERT_EQ(messages.boxes().size(), before + 1);
    // The message has to name the file with its whole path, so that a person can find and delete
    // it.
    EXPECT_TRUE(messages.boxes().back().text.contains(folder + QStringLiteral("/arbeit.tps")))
        << messages.boxes().back().text.toStdString();
    EXPECT_TRUE(messages.boxes().back().text.startsWith(
        QStringLiteral("The working file could not be removed:")));
}

// Return that closes the opened filter list chooses the filter only; the
// browser's Edit key must not also run.
TEST_F(BrowseRecordTest, ReturnInTheOpenedFilterListChoosesTheFilterOnly)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    NestedModalWatch watch;
    press(Qt::Key_C, Qt::AltModifier);
    // The box must have the focus before its list is opened, or the key below would go to another
    // widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return categories()->hasFocus(); }));
    categories()->showPopup();
    QAbstractItemView *view = categories()->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->isVisible(); }));
    // Moves to the entry in the opened list without choosing it; the Return key makes the choice.
    view->setCurrentIndex(view->model()->index(categories()->findText("Unfiled"), 0));
    QTest::keyClick(view, Qt::Key_Return);
    settle();
    EXPECT_EQ(categories()->currentText(), QStringLiteral("Unfiled"));
    EXPECT_EQ(rows().size(), 2);
    // An edit form opened by the same Return would have been closed by the watch and named here.
    EXPECT_TRUE(watch.nested().isEmpty()) << watch.nested().join(u' ').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The find field takes what the database's code page has, however it
// comes, searches for that, and says at the field what it left out.
TEST_F(BrowseRecordTest, TheFindFieldLeavesOutWhatTheCodePageCannotHoldAndSaysSo)
{
    const QString file = writePdb({test::Record(1, {"\xcc\xee\xeb\xee\xea\xee", "", ""}),
                                   test::Record(1, {"\xd5\xeb\xe5\xe1", "", ""})});
    // The code page is set beforehand, so the open asks nothing and the question does not get in
    // the way.
    RememberCodePage(file, CodePage::Windows1251);
    ASSERT_NE(open(file), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));

    // The pasted text has a character in the middle that the code page lacks. The letters on both
    // sides have to stay and be searched for as one word.
    QGuiApplication::clipboard()->setText(QStringLiteral("Х\U0001F600леб"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->text() == QStringLiteral("Хлеб"); }));
    searched();
    EXPECT_EQ(rows().at(selected()), QStringLiteral("Хлеб|"));
    const QLabel *notice = ShownInputNotice(field);
    ASSERT_NE(notice, nullptr);
    // The notice names the character, its code and the reason.
    EXPECT_EQ(notice->text(), QStringLiteral("Left out, as the database cannot store it: "
                                             "“\U0001F600” U+1F600 (a character Windows-1251 "
                                             "does not have)"));

    // The same refusal for a key: the letter is not in Windows-1251, so the field stays as it is
    // and the notice changes to this character.
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key(0x150), QStringLiteral("ő"), Qt::NoModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notice->text().contains(QStringLiteral("U+0151")); }));
    EXPECT_EQ(field->text(), QStringLiteral("Хлеб"));
    EXPECT_TRUE(field->hasFocus());
    // A click on it takes it away, for what it covers.
    QTest::mouseClick(ShownInputNotice(field), Qt::LeftButton);
    EXPECT_EQ(ShownInputNotice(field), nullptr);
    EXPECT_TRUE(messages.boxes().empty());
}

// Return and Insert in the find field are the field's own: Return finds
// the next match, neither opens a record form.
TEST_F(BrowseRecordTest, TheFindFieldsKeysAreItsOwn)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    NestedModalWatch watch;
    QTest::keyClicks(field, QStringLiteral("dune"));
    searched();
    EXPECT_EQ(rows().at(selected()), "Dune|Anderson");
    // Return moves on from the first match to the second, as F3 does.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(rows().at(selected()), "Dune|Herbert");
    QTest::keyClick(field, Qt::Key_Insert);
    // The Enter of the number pad counts as well and goes round to the first match, while Insert
    // before it did nothing.
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
    settle();
    EXPECT_EQ(rows().at(selected()), "Dune|Anderson");
    EXPECT_TRUE(watch.nested().isEmpty()) << watch.nested().join(u' ').toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Keys typed in one burst run the searches of the texts that a later one
// cannot tell apart from it, and leave the window as one search per key
// does: the same filter, row and message. '\b' stands for Backspace.
TEST_F(BrowseRecordTest, ABurstOfKeysInTheFindFieldRunsOnlyTheSearchesThatCount)
{
    struct Case {
        const char *filter;
        int row;
        bool allCategories;
        // The keys as typed one after the other.
        const char *keys;
        int searches; // by the burst
    };
    // Rows in All: Alps|Walker, Dune|Anderson, Dune|Herbert, Emma|Austen,
    // Zen|Pirsig, atlas|.
    const Case cases[] = {
        {"All", 0, false, "dune", 1},
        // "e" is found on going round, "er" after it without: the text
        // before is looked at to tell.
        {"All", 5, false, "er", 2},
        {"All", 4, false, "er", 2},
        // "dunx" finds nothing, "dun" is not within "du": both run.
        {"All", 0, false, "dunx\b\be", 3},
        {"Unfiled", 0, false, "dune", 1},
        // The filter may turn to All at any key: each key runs its own, "w"
        // in Fiction and then in All.
        {"Fiction", 0, true, "wa", 3},
        {"All", 2, true, "rt", 1},
    };
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    FindBar *bar = showFindBar();
    ASSERT_NE(bar, nullptr);
    auto *field = bar->findChild<QLineEdit *>(QStringLiteral("findEdit"));
    auto *status = bar->findChild<QLabel *>(QStringLiteral("findStatus"));
    auto *all = bar->findChild<QCheckBox *>(QStringLiteral("findAllCategories"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == field; }));
    const auto type = [&](char key) {
        if (key == '\b')
            QTest::keyClick(field, Qt::Key_Backspace);
        else
            QTest::keyClicks(field, QString(QLatin1Char(key)));
    };
    for (const Case &c : cases) {
        const std::string where =
            std::string(c.filter) + " " + std::to_string(c.row) + " " + c.keys;
        std::string shown[2]; // one search per key, the burst
        // Each case runs twice from the same start: first with a wait after each key, then
        // without. The first run gives the result that the second must reach.
        for (const bool burst : {false, true}) {
            filter(QString::fromLatin1(c.filter));
            all->setChecked(c.allCategories);
            selectRow(c.row);
            field->clear();
            // The counter only grows, so the burst's own searches are the difference.
            const std::uint64_t before = browser()->findSearches();
            for (const char *key = c.keys; *key; ++key) {
                type(*key);
                if (!burst) {
                    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->searchPending(); })) << where;
                }
            }
            ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->searchPending(); })) << where;
            if (burst) {
                // Only the burst is counted; with a wait after each key there are more searches by
                // design.
                EXPECT_EQ(browser()->findSearches() - before, std::uint64_t(c.searches)) << where;
            }
            // The filter, the selected row and the message in one text, so that one comparison
            // covers all three.
            shown[burst] =
                QStringList{categories()->currentText(), rows().value(selected()), status->text()}
                    .join(u'/')
                    .toStdString();
        }
        EXPECT_EQ(shown[1], shown[0]) << where;
    }

    // Return and Escape while the search waits: it runs first.
    filter(QStringLiteral("All"));
    all->setChecked(false);
    selectRow(0);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("dune"));
    // The test would mean nothing if the search had already run, so it is made sure that it still
    // waits.
    EXPECT_TRUE(bar->searchPending());
    QTest::keyClick(field, Qt::Key_Return);
    // The waiting search finds "Dune|Anderson" first and Return goes on from there, which ends on
    // Herbert. Without that search first it would stop at Anderson.
    EXPECT_EQ(rows().value(selected()), QStringLiteral("Dune|Herbert"));
    selectRow(0);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("herb"));
    EXPECT_TRUE(bar->searchPending());
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->searchPending());
    // The search ran before the window closed, so its match is selected.
    EXPECT_EQ(rows().value(selected()), QStringLiteral("Dune|Herbert"));
    EXPECT_TRUE(messages.boxes().empty());
}

// Stepping through the closed filter stops at the last filter: only a
// deliberate choice from the opened list runs the category editor.
TEST_F(BrowseRecordTest, TheWheelAndArrowsNeverChooseEditCategories)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    NestedModalWatch watch;
    // Unfiled is the last filter before the command entry, so one step further would open the
    // editor.
    filter(QStringLiteral("Unfiled"));
    const QPoint centre = categories()->rect().center();
    // A turn of -120 is one notch of the wheel towards the end of the list.
    QWheelEvent down(centre, categories()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // More notches than needed, followed by the Down and End keys, all of which have to stop at
    // Unfiled.
    for (int turn = 0; turn < 3; ++turn)
        QApplication::sendEvent(categories(), &down);
    categories()->setFocus();
    QTest::keyClick(categories(), Qt::Key_Down);
    QTest::keyClick(categories(), Qt::Key_End);
    settle();
    EXPECT_EQ(categories()->currentText(), QStringLiteral("Unfiled"));
    EXPECT_EQ(rows().size(), 2);
    // The editor would have come up as a modal window and been noted.
    EXPECT_TRUE(watch.nested().isEmpty()) << watch.nested().join(u' ').toStdString();
}

// The session ends and nobody can be asked: the unsaved database goes to
// the desktop's state folder, one file a database that the newest copy
// replaces, and into Recent Files; the next start says where, once, and
// opens it on a Yes.
TEST_F(BrowseRecordTest, UnsavedWorkIsKeptOnceADatabaseWhereTheDesktopKeepsState)
{
    const QString source = writePdb(SampleRecords());
    ASSERT_NE(open(source), nullptr);
    // Noted before the session's end, because storing the copy must not change the folder that the
    // dialogs start in.
    const QString startFolder = ReadSetting(kLastFolderKey);
    const QDir state(path(QStringLiteral(".local/state/corvane")));
    QString kept;
    // Two rounds on one open database, with one more record each time, so the second copy has to
    // take the place of the first.
    for (const char *title : {"Walden", "Emma"}) {
        const auto form = onForm([&](UpRecordForm &f) {
            typeInto(in<QLineEdit>(f, "field1Edit"), QString::fromLatin1(title));
            okay(f);
        });
        button("newButton")->click();
        ASSERT_TRUE(doc.modified());

        // False asks for the work to be kept without any question, and no box may appear.
        EXPECT_TRUE(frame->commitSessionData(false));
        EXPECT_TRUE(messages.boxes().empty());
        // The copy is no save: the document stays changed and still belongs to its own file.
        EXPECT_TRUE(doc.modified());
        EXPECT_EQ(PathFromBytes(doc.pdbFileName()), source);
        const QString written = ReadSetting(kUnsavedWorkKey);
        ASSERT_FALSE(written.isEmpty());
        if (!kept.isEmpty()) {
            EXPECT_EQ(written, kept) << "a second copy of one database";
        }
        kept = written;
        EXPECT_EQ(QFileInfo(kept).absolutePath(), state.absolutePath());
        EXPECT_TRUE(QFileInfo(kept).fileName().startsWith(QLatin1String("list ")));
        // Hidden files are counted too, so neither a second copy nor a temporary file may be
        // there.
        EXPECT_EQ(state.entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(kept).fileName()});
        EXPECT_EQ(ReadRecentFiles().value(0), kept);
        EXPECT_EQ(ReadSetting(kLastFolderKey), startFolder) << "the dialogs' folder moved";
    }
    ListContents contents;
    ASSERT_TRUE(ReadListFile(PathToBytes(kept), &contents).loaded);
    // The copy is the second one, with both added records, and the newest of them at its end.
    ASSERT_EQ(contents.records.size(), SampleRecords().size() + 2);
    EXPECT_EQ(contents.records.back().field1, "Emma");

    // The next start, with the changes still open: Yes opens the copy as
    // Recent Files would, after the save question.
    messages.answer(MsgYes);
    messages.answer(MsgNo);
    const QString chosen = ReportKeptWork();
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Unsaved changes kept"));
    EXPECT_EQ(messages.boxes()[0].buttons, MsgYes | MsgNo);
    EXPECT_TRUE(messages.boxes()[0].text.contains(kept)) << messages.boxes()[0].text.toStdString();
    // The report only returns the name; opening it is left to the caller, as the program does at
    // its start.
    ASSERT_EQ(chosen, kept);
    frame->openRecentFile(chosen);
    ASSERT_NE(settle(), nullptr);
    ASSERT_EQ(messages.boxes().size(), 2u);
    EXPECT_NE(messages.boxes()[1].caption, messages.boxes()[0].caption) << "no save question";
    EXPECT_EQ(PathFromBytes(doc.pdbFileName()), kept);
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(rows().size(), int(SampleRecords().size()) + 2);

    // The first report used up the note about the kept copy, so this one shows no box.
    EXPECT_EQ(ReportKeptWork(), QString()); // once only
    EXPECT_EQ(messages.boxes().size(), 2u);
}

// One copy a database, whatever the names: files of one name in two
// folders keep one each, a new database goes by its name, and a copy
// opened again is written over itself. XDG_STATE_HOME is used only when
// absolute.
TEST_F(BrowseRecordTest, EachDatabaseKeepsACopyOfItsOwnInTheStateFolder)
{
    struct Case {
        const char *stateHome; // nullptr: unset
        const char *folder;    // where the copies go, under the test's home
    };
    // A relative folder is ignored and the copies go where they go without the variable. In the
    // last case the "@" is replaced by the test's own folder, which makes the path absolute, with
    // a space in it.
    const Case cases[] = {{nullptr, ".local/state/corvane"},
                          {"elsewhere/state", ".local/state/corvane"},
                          {"@/custom state", "custom state/corvane"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        if (!c.stateHome)
            qunsetenv("XDG_STATE_HOME");
        else
            qputenv("XDG_STATE_HOME",
                    QFile::encodeName(
                        QString::fromLatin1(c.stateHome).replace(QStringLiteral("@"), dir())));
        QDir state(path(QString::fromLatin1(c.folder)));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))) &&
                    QDir().mkpath(path(QStringLiteral("b"))));
        QStringList copies;
        // Adds a record to the database just opened, keeps it, notes the name of the copy and
        // closes without the save question. The caller opens the window in the argument, so it is
        // there when this starts.
        auto keep = [&](BrowseRecordWindow *window) {
            ASSERT_NE(window, nullptr);
            const auto form = onForm([&](UpRecordForm &f) {
                typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Walden"));
                okay(f);
            });
            button("newButton")->click();
            ASSERT_TRUE(doc.modified());
            const QString kept = KeepUnsavedWork(doc);
            EXPECT_EQ(QFileInfo(kept).absolutePath(), state.absolutePath());
            copies << QFileInfo(kept).fileName();
            // Dropped so that the close asks nothing and the next database can be opened.
            doc.dropChanges();
            browser()->close();
            settle();
        };
        // Two files of the same name in different folders, a new database without a file, and then
        // the first copy itself.
        keep(open(writePdb(SampleRecords(), test::SampleAppInfo(), QStringLiteral("a/list.pdb"))));
        keep(open(writePdb(SampleRecords(), test::SampleAppInfo(), QStringLiteral("b/list.pdb"))));
        keep(startNew(QStringLiteral("Groceries")));
        keep(open(state.filePath(copies[0])));
        EXPECT_EQ(copies.size(), 4);
        EXPECT_NE(copies[0], copies[1]);
        EXPECT_EQ(copies[2], QStringLiteral("Groceries (unsaved).pdb"));
        // A copy that is opened and kept again goes back to its own name, so there are three files
        // and not four.
        EXPECT_EQ(copies[3], copies[0]);
        QStringList expected = copies.mid(0, 3);
        expected.sort();
        EXPECT_EQ(state.entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
        // The next case may use the same folder and has to find it empty.
        ASSERT_TRUE(state.removeRecursively());
    }
}

// Copies that an earlier version kept beside the settings file move to the
// state folder at the next start, with a word; what else is there stays.
TEST_F(BrowseRecordTest, CopiesKeptByAnEarlierVersionMoveToTheStateFolder)
{
    // The former place, a folder named "unsaved" beside the settings file.
    const QDir old(QFileInfo(ProfilePath(kSettingsFile)).absolutePath() +
                   QStringLiteral("/unsaved"));
    ASSERT_TRUE(old.mkpath(QStringLiteral(".")));
    const QByteArray list = QByteArray::fromStdString(
        test::BuildPdb(test::SampleHeader(), test::SampleAppInfo(), SampleRecords()));
    const QStringList names = {QStringLiteral("list (unsaved 2026-12-30 101500).pdb"),
                               QStringLiteral("list (unsaved 2026-12-31 235959).pdb")};
    for (const QString &name : names)
        WriteFile(old.filePath(name), list);
    WriteFile(old.filePath(QStringLiteral("notes.txt")), "not ours");
    // The settings point to the newer copy in the old folder. After the move they have to lead to
    // it in the new one, as the second box and the result show.
    ASSERT_TRUE(WriteSetting(kUnsavedWorkKey, old.filePath(names[1])));
    // A name already taken in the new folder: neither file is lost.
    const QString taken = QStringLiteral("list (unsaved 2026-12-29 080000).pdb");
    WriteFile(old.filePath(taken), list);
    const QDir state(path(QStringLiteral(".local/state/corvane")));
    ASSERT_TRUE(state.mkpath(QStringLiteral(".")));
    // Other contents under the same name, so that an overwritten file would be noticed on either
    // side.
    WriteFile(state.filePath(taken), "already there");

    const QString chosen = ReportKeptWork();
    // Two boxes: the first tells of the move with both folders and the one that stayed, the second
    // offers the kept copy.
    ASSERT_EQ(messages.boxes().size(), 2u);
    EXPECT_TRUE(messages.boxes()[0].text.contains(old.absolutePath()));
    EXPECT_TRUE(messages.boxes()[0].text.contains(state.absolutePath()));
    EXPECT_TRUE(messages.boxes()[0].text.contains(QLatin1String("1 of them could not be moved")))
        << messages.boxes()[0].text.toStdString();
    EXPECT_TRUE(messages.boxes()[1].text.contains(state.filePath(names[1])));
    EXPECT_EQ(chosen, state.filePath(names[1]));
    for (const QString &name : names) {
        EXPECT_EQ(ReadFile(state.filePath(name)), list) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(old.filePath(name))) << name.toStdString();
    }
    // Files that are not copies stay in the old folder, and so does the copy whose name was taken.
    EXPECT_EQ(ReadFile(old.filePath(QStringLiteral("notes.txt"))), "not ours");
    EXPECT_EQ(ReadFile(old.filePath(taken)), list);
    EXPECT_EQ(ReadFile(state.filePath(taken)), "already there");
}

// The child of the crash test: opens the list in the folder it is given,
// adds a record through the form, says so, and waits to be killed.
TEST_F(BrowseRecordTest, DISABLED_CrashChildEditsAndWaits)
{
    // The folder comes from the parent test through the environment. The test is disabled in a
    // usual run, where the variable is not set and the assert would fail.
    const QString folder = qEnvironmentVariable("CORVANE_CRASH_FOLDER");
    ASSERT_FALSE(folder.isEmpty());
    ASSERT_TRUE(QDir::setCurrent(folder));
    ASSERT_NE(open(folder + QStringLiteral("/list.pdb")), nullptr);
    const auto form = onForm([&](UpRecordForm &f) {
        typeInto(in<QLineEdit>(f, "field1Edit"), QStringLiteral("Walden"));
        typeInto(in<QLineEdit>(f, "field2Edit"), QStringLiteral("Thoreau"));
        okay(f);
    });
    button("newButton")->click();
    ASSERT_TRUE(doc.modified());
    // Written last, after the record is in the working file, as the parent kills the program as
    // soon as it sees this file.
    WriteFile(folder + QStringLiteral("/ready"), "ready");
    // Far longer than the parent needs; if no kill comes, the child ends by itself.
    QTest::qWait(60000);
}

// A program killed after an unsaved change leaves the change in its working
// file; the next start in that folder offers it back, and Yes opens it as
// an unsaved database of the same file.
TEST_F(BrowseRecordTest, AChangeThatACrashLeftComesBack)
{
    const QString file = writePdb(SampleRecords());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child works in this test's folder, so its working file is found here afterwards.
    env.insert(QStringLiteral("CORVANE_CRASH_FOLDER"), dir());
    child.setProcessEnvironment(env);
    child.start(
        QCoreApplication::applicationFilePath(),
        {QStringLiteral("--gtest_also_run_disabled_tests"),
         QStringLiteral("--gtest_filter=BrowseRecordTest.DISABLED_CrashChildEditsAndWaits")});
    ASSERT_TRUE(child.waitForStarted());
    // The child has to start and edit before it can be killed, so it gets up to 20 seconds, and
    // its output is shown if it does not manage.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(path("ready")); }, 20000))
        << child.readAllStandardOutput().toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    ASSERT_TRUE(child.waitForFinished());
    // The signal cannot be caught, so the child had no chance to clean up, and its working file
    // must still be there.
    ASSERT_TRUE(QFile::exists(path("arbeit.tps")));

    // No and Escape are not answers that keep it: first a box that only the
    // scripted Yes closes.
    messages.answer(MsgYes);
    // New runs into the working file that was left, and offers it before anything else.
    Trigger("fileNew");
    BrowseRecordWindow *window = settle();
    ASSERT_NE(window, nullptr);
    ASSERT_FALSE(messages.boxes().empty());
    EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Recover unsaved work"));
    EXPECT_EQ(messages.boxes()[0].buttons, MsgYes | MsgNo);
    // The box names the number of records: the six of the file and the one that was added.
    EXPECT_TRUE(messages.boxes()[0].text.contains(QString::number(SampleRecords().size() + 1)))
        << messages.boxes()[0].text.toStdString();
    EXPECT_TRUE(doc.modified());
    // The recovered database belongs to the file it was opened from, so a save would go there.
    EXPECT_EQ(PathFromBytes(doc.pdbFileName()), file);
    EXPECT_EQ(window->windowTitle().toStdString(), DatabaseName(test::SampleHeader()) + "[*]");
    EXPECT_TRUE(rows().contains(QStringLiteral("Walden|Thoreau")));
    EXPECT_EQ(rows().size(), int(SampleRecords().size()) + 1);
    // The original file was never written.
    EXPECT_EQ(ReadFile(file).toStdString(),
              test::BuildPdb(test::SampleHeader(), test::SampleAppInfo(), SampleRecords()));
}

// A working file that a power cut or a crash left damaged is never replaced
// unasked: the next start keeps it aside, says where, and offers the
// records that still read back whole as an unsaved database.
TEST_F(BrowseRecordTest, ADamagedWorkingFileIsKeptAsideAndItsWholeRecordsOffered)
{
    // With a note of 300 characters each, the records fill many pages, so damage in the middle
    // leaves whole ones on both sides.
    constexpr int kLeft = 300;
    QStringList left;
    {
        // A document of its own plays the run that was interrupted. The block ends it before its
        // file is damaged and opened again.
        Document run;
        ASSERT_TRUE(run.work().create());
        ASSERT_TRUE(run.work().open());
        FillNewDatabase(run);
        DbHeader header = run.header();
        SetDatabaseName(header, "Left behind");
        run.setHeader(header);
        for (int i = 0; i < kLeft; ++i) {
            run.work().clearBuffer();
            run.work().buffer().catNr = kCategoryUnfiled;
            run.work().buffer().field1 = "Name " + std::to_string(i);
            run.work().buffer().field2 = "Number " + std::to_string(i);
            run.work().buffer().notes = std::string(300, 'n');
            ASSERT_TRUE(run.work().add());
            left << QStringLiteral("Name %1|Number %1").arg(i);
        }
        // Stores the document's header and labels in the working file. They are needed later, as
        // the title is recovered from them.
        ASSERT_TRUE(KeepDocument(run));
        ASSERT_TRUE(run.work().close());
    }
    {
        QFile file(path("arbeit.tps"));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 pages = file.size() / 4096;
        // Overwrites six pages of 4096 bytes from the middle on. The start of the file stays, so
        // it can still be recognized as a database.
        for (qint64 page = pages / 2; page < pages / 2 + 6; ++page) {
            ASSERT_TRUE(file.seek(page * 4096));
            file.write(QByteArray(4096, '\x5a'));
        }
    }
    // Read before the program touches it, to compare with the file that is kept aside.
    const QByteArray damaged = ReadFile(path("arbeit.tps"));

    messages.answer(MsgYes);
    // The file asked for here is not the one that opens: the answer Yes brings up the recovered
    // records instead.
    BrowseRecordWindow *window = open(writePdb(SampleRecords()));
    ASSERT_NE(window, nullptr);

    const QStringList kept = QDir(dir()).entryList({QStringLiteral("arbeit.tps.damaged-*")});
    ASSERT_EQ(kept.size(), 1) << QDir(dir()).entryList().join(u' ').toStdString();
    // Kept byte for byte, the damage included, so that nothing is lost by the attempt to read it.
    EXPECT_EQ(ReadFile(path(kept[0])), damaged);
    ASSERT_FALSE(messages.boxes().empty());
    const auto &box = messages.boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Damaged working file"));
    EXPECT_EQ(box.buttons, MsgYes | MsgNo);
    EXPECT_TRUE(box.text.contains(QFileInfo(path(kept[0])).absoluteFilePath()))
        << box.text.toStdString();
    const QStringList shown = rows();
    EXPECT_GT(shown.size(), 0);
    // Some records were on the damaged pages, so fewer than 300 may come back, and the box must
    // name the number that the list shows.
    EXPECT_LT(shown.size(), kLeft);
    EXPECT_TRUE(box.text.contains(QStringLiteral("%1 records").arg(shown.size())))
        << box.text.toStdString();
    // What is shown has to be a record as it was written; a half-read one would not be in the
    // list.
    for (const QString &row : shown)
        EXPECT_TRUE(left.contains(row)) << row.toStdString();
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Left behind[*]"));
}

// The name becomes part of the test's name, so it holds letters only. Cases that call the frame
// directly have no key to send.
struct KeyRace {
    const char *name;
    const char *opener; // what opens the first window: a browser button, or "editCategories"
    const char *target; // "list", "catList", or a call: "frameClose", "openFile"
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

// GoogleTest finds this by the type and prints the name; without it a failure would show the bytes
// of the struct.
void PrintTo(const KeyRace &race, std::ostream *out)
{
    *out << race.name;
}

class KeyRaceTest : public BrowseRecordTest, public ::testing::WithParamInterface<KeyRace> {};

// A key that arrives while a window of the program is open but before it
// has activated (the window system still sends it to the window below)
// must not run that window's commands: no second window, the store and the
// list agree, the browser lives on.
TEST_P(KeyRaceTest, KeysFasterThanAWindowActivatesDoNothingBelowIt)
{
    const KeyRace &race = GetParam();
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    // Turns null if the browser is deleted while the first window is open, which is looked at
    // after that.
    const QPointer<BrowseRecordWindow> window = browser();
    std::int64_t before = 0;
    ASSERT_TRUE(doc.work().count(&before));
    selectRow(0);

    // Shows that the script below really ran; without the first window the checks after it would
    // all hold.
    bool ran = false;
    // New in the category editor opens its name dialog, on purpose.
    NestedModalWatch watch(std::string_view(race.target) == "catList" ? "corvane::EditCatDialog"
                                                                      : nullptr);
    ModalDriver driver([&](QWidget &first) {
        if (std::string_view(race.target) == "catList") {
            // The category editor's own key, while its EditCat is not yet
            // active: New inside New.
            const ModalDriver editCat([&](QWidget &dialog) {
                // Brings the editor to the front under its own name dialog, as if the dialog had
                // not been activated yet, and sends it the key that opens another.
                first.activateWindow();
                EXPECT_TRUE(
                    QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, 1000));
                QTest::keyClick(first.findChild<QTreeWidget *>(), race.key, race.modifiers);
                ran = true;
                qobject_cast<QDialog *>(&dialog)->reject();
            });
            // Insert acts only in the active window.
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return QApplication::activeWindow() == &first; }, 1000));
            // This key opens the name dialog and returns only when the script above has closed it.
            QTest::keyClick(first.findChild<QTreeWidget *>(), Qt::Key_Insert);
        } else if (std::string_view(race.target) == "frameClose") {
            // The window system's close of the frame, or its Alt+F4.
            frame->close();
            ran = true;
        } else if (std::string_view(race.target) == "openFile") {
            // A drop or a Recent File: the database would be closed under it.
            frame->openFile(path("list.pdb"));
            ran = true;
        } else {
            // The same for the browser: the frame is made the active window and the key sent to
            // the list although a modal window is open.
            frame->activateWindow();
            EXPECT_TRUE(
                QTest::qWaitFor([&] { return QApplication::activeWindow() == frame.get(); }, 1000));
            QTest::keyClick(list(), race.key, race.modifiers);
            ran = true;
        }
        // The first window is still the one on top, so nothing was opened over it.
        EXPECT_EQ(QApplication::activeModalWidget(), &first);
        qobject_cast<QDialog *>(&first)->reject();
    });
    // The editor has no button in the browser; it is opened through the filter's last entry.
    if (std::string_view(race.opener) == "editCategories")
        filter(QStringLiteral("Edit Categories..."));
    else
        button(race.opener)->click();

    EXPECT_TRUE(ran);
    settle();
    EXPECT_TRUE(watch.nested().isEmpty()) << watch.nested().join(u' ').toStdString();
    ASSERT_FALSE(window.isNull()) << "the browser was closed under its window";
    EXPECT_TRUE(frame->isVisible());
    // A save or a replaced file would change the bytes on disk.
    EXPECT_EQ(ReadFile(path("list.pdb")).toStdString(),
              test::BuildPdb(test::SampleHeader(), test::SampleAppInfo(), SampleRecords()))
        << "the file was saved";
    std::int64_t after = 0;
    ASSERT_TRUE(doc.work().count(&after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(rows().size(), int(before));
    // Still sorted by the first field, so a key for the sort button did nothing either.
    EXPECT_EQ(window->sortOrder(), 1);
    for (const QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && qobject_cast<const FindBar *>(w)) << "find window shown";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyRaceTest,
    ::testing::Values(
        KeyRace{"InsertUnderNew", "newButton", "list", Qt::Key_Insert, Qt::NoModifier},
        KeyRace{"InsertUnderEdit", "editButton", "list", Qt::Key_Insert, Qt::NoModifier},
        KeyRace{"ReturnUnderEdit", "editButton", "list", Qt::Key_Return, Qt::NoModifier},
        KeyRace{"DeleteUnderEdit", "editButton", "list", Qt::Key_Delete, Qt::NoModifier},
        KeyRace{"CustomizeUnderNew", "newButton", "list", Qt::Key_M, Qt::AltModifier},
        KeyRace{"SortUnderNew", "newButton", "list", Qt::Key_S, Qt::AltModifier},
        KeyRace{"FindUnderNew", "newButton", "list", Qt::Key_F, Qt::ControlModifier},
        KeyRace{"CloseBrowserUnderEdit", "editButton", "list", Qt::Key_W, Qt::ControlModifier},
        KeyRace{"CloseBrowserUnderCustomize", "customizeButton", "list", Qt::Key_W,
                Qt::ControlModifier},
        KeyRace{"CloseFrameUnderEdit", "editButton", "frameClose", Qt::Key_unknown, Qt::NoModifier},
        KeyRace{"OpenAFileUnderEdit", "editButton", "openFile", Qt::Key_unknown, Qt::NoModifier},
        KeyRace{"InsertUnderCustomize", "customizeButton", "list", Qt::Key_Insert, Qt::NoModifier},
        KeyRace{"InsertUnderTheCategoryEditor", "editCategories", "list", Qt::Key_Insert,
                Qt::NoModifier},
        KeyRace{"NewCategoryUnderEditCat", "editCategories", "catList", Qt::Key_Insert,
                Qt::NoModifier}),
    [](const ::testing::TestParamInfo<KeyRace> &info) { return std::string(info.param.name); });

// Plays input as the window system hands it on: a key goes to the active
// window, its open menu or drop-down first, and nowhere while no window of
// the program is active; a click on a window that a modal window blocks
// activates that modal window instead. Each step starts the timer of the
// next before it acts, so that a key that opens a window leaves the next
// to arrive inside that window's loop, as fast keys do.
class InputPlayer {
public:
    using Step = std::function<void()>;

    // The frame is kept as a guarded pointer, since the played input is meant to close it.
    explicit InputPlayer(Main &frame) : m_frame(&frame) {}

    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The target is looked for when the step runs and not when it is recorded, because it
        // depends on the windows the earlier steps have opened.
        m_steps.push_back([this, key, modifiers] {
            if (QWidget *target = keyTarget())
                QTest::keyClick(target, key, modifiers);
        });
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            // One step for each character, so that a window may open or close in the middle of a
            // text.
            m_steps.push_back([this, c] {
                // A character of no key of its own, as an input method sends it.
                if (QWidget *target = keyTarget())
                    QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c),
                                        Qt::NoModifier);
            });
        }
    }
    void paste(const QString &text)
    {
        // The clipboard is filled in a step of its own, and the key for pasting follows in the
        // next.
        m_steps.push_back([text] { QGuiApplication::clipboard()->setText(text); });
        key(Qt::Key_V, Qt::ControlModifier);
    }
    // A click on the frame's empty area, or with the right button on the
    // browser's list.
    void click(Qt::MouseButton button = Qt::LeftButton, bool onList = false)
    {
        m_steps.push_back([this, button, onList] {
            QWidget *modal = QApplication::activeModalWidget();
            // After the frame has been closed the remaining clicks do nothing.
            if (!m_frame || !m_frame->isVisible())
                return;
            if (modal) {
                modal->activateWindow();
                return;
            }
            m_frame->activateWindow();
            auto *list = m_frame->findChild<QTreeView *>(QStringLiteral("recordList"));
            QWidget *target = onList && list ? list->viewport() : m_frame->mdiArea()->viewport();
            // Near the lower left corner, where a list with few or no rows and the frame's area
            // are empty.
            QTest::mouseClick(target, button, {}, QPoint(20, target->height() - 10));
        });
    }
    // Alt+F4, Escape, Alt+F4 and Alt+N again and again, as a person who
    // wants out does: the save question, if any, is answered No.
    void tryToClose(int rounds)
    {
        // Each round adds four steps: the close, Escape for a window that stands in the way, the
        // close again, and Alt+N for the question.
        for (int i = 0; i < rounds; ++i) {
            key(Qt::Key_F4, Qt::AltModifier);
            key(Qt::Key_Escape);
            key(Qt::Key_F4, Qt::AltModifier);
            key(Qt::Key_N, Qt::AltModifier);
        }
    }
    // Also checked after each step.
    void check(Step check) { m_check = std::move(check); }

    // The steps that found no window of the program active, the third in
    // a row and on.
    const std::vector<int> &lost() const { return m_lost; }

    // True once every step has run and every window it opened has ended;
    // past the time the windows still up are closed, so that the test ends.
    bool play(int timeoutMs)
    {
        m_started = 0;
        m_running = 0;
        m_inactive = 0;
        m_lost.clear();
        bool late = false;
        QElapsedTimer since;
        since.start();
        QTimer rescue;
        // A window that stays up would hold play() inside its loop for good. After the time is
        // over this closes all visible dialogs, ten times a second, and notes that it had to.
        QObject::connect(&rescue, &QTimer::timeout, [&] {
            if (since.elapsed() < timeoutMs)
                return;
            late = true;
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        rescue.start(100);
        next();
        // The five seconds more than the limit leave time for the rescue to do its work.
        const bool ended = QTest::qWaitFor(
            [this] { return m_started == m_steps.size() && m_running == 0; }, timeoutMs + 5000);
        return ended && !late;
    }

private:
    // Milliseconds between two steps.
    static constexpr int kPace = 15;

    QWidget *keyTarget() const
    {
        // An open menu or drop-down takes the keys before the active window does.
        if (QWidget *popup = QApplication::activePopupWidget())
            return popup->focusWidget() ? popup->focusWidget() : popup;
        QWidget *active = QApplication::activeWindow();
        if (!active)
            return nullptr;
        QWidget *focus = QApplication::focusWidget();
        // The focus counts only inside the active window; otherwise the window itself gets the
        // key.
        return focus && focus->window() == active ? focus : active;
    }
    void next()
    {
        if (m_started == m_steps.size())
            return;
        // Without a window of the program active, the key or click would
        // reach no window at all. A step already due as a window closes
        // may come before the activation is back, as with a window manager;
        // three in a row find it gone for good.
        if (m_frame && m_frame->isVisible() && !QApplication::activeWindow()) {
            // The number of the step is noted from the third in a row, so a short gap while a
            // window closes is not taken for a loss.
            if (++m_inactive >= 3)
                m_lost.push_back(int(m_started));
        } else {
            m_inactive = 0;
        }
        const Step step = m_steps[m_started++];
        // The timer belongs to m_timers, so a step that is still due when the player is destroyed
        // does not run.
        QTimer::singleShot(kPace, &m_timers, [this] { next(); });
        // A step that opens a modal window does not return before that window ends, and further
        // steps run inside it. The count therefore stays above 0 until all of these have returned.
        ++m_running;
        step();
        if (m_check)
            m_check();
        --m_running;
    }

    QObject m_timers; // ends a step's timer that outlives the player
    QPointer<Main> m_frame;
    std::vector<Step> m_steps;
    std::vector<int> m_lost;
    int m_inactive = 0; // steps in a row that found no window active
    Step m_check;
    std::size_t m_started = 0;
    int m_running = 0;
};

struct KeySequence {
    const char *name;
    // Records the case's steps on the player; nothing is played at that time.
    std::function<void(InputPlayer &)> input;
};

// Prints the case by its name in failure messages, as its function could not be printed.
void PrintTo(const KeySequence &sequence, std::ostream *out)
{
    *out << sequence.name;
}

class KeySequenceTest : public BrowseRecordTest,
                        public ::testing::WithParamInterface<KeySequence> {};

// Fast keys, pastes and clicks on a database without records, with the
// real message boxes: whatever windows they open and close, the browser
// keeps its working file while its window stays, and keys alone close the
// program in the end, the save question answered No.
TEST_P(KeySequenceTest, KeysAloneStillCloseTheProgramAfterIt)
{
    ASSERT_NE(open(writePdb({})), nullptr);
    const QPointer<BrowseRecordWindow> window = browser();
    // An empty answerer in place of the scripted one brings the real message boxes back, for as
    // long as this test runs.
    const test::Answering<MessageAnswerer> realBoxes(SetMessageAnswerer, MessageAnswerer());
    InputPlayer player(*frame);
    list()->setFocus();
    GetParam().input(player);
    // Six rounds are added after the steps of the case, to close whatever they left open and then
    // the program.
    player.tryToClose(6);
    bool storeHeld = true;
    // Runs after each step, also inside the windows that the input opens, so a store that is
    // closed only for a moment is noticed.
    player.check([&] {
        if (window && window->isVisible() && !doc.work().isOpen())
            storeHeld = false;
    });
    EXPECT_TRUE(player.play(20000)) << "a window the input opened is still up";
    EXPECT_TRUE(storeHeld) << "the browser let go of its working file while its window stayed";
    EXPECT_TRUE(player.lost().empty()) << player.lost().size() << " steps from step "
                                       << player.lost().front() << " on found no window active";
    EXPECT_FALSE(frame->isVisible()) << "no key closed the program";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    settle();
    EXPECT_TRUE(window.isNull());
    EXPECT_FALSE(QFile::exists(path("arbeit.tps")));
    // Dialogs that are still up after a failure are closed, so that they do not block the tests
    // that follow.
    for (QWidget *left : QApplication::topLevelWidgets()) {
        if (left->isVisible() && qobject_cast<QDialog *>(left))
            qobject_cast<QDialog *>(left)->reject();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeySequenceTest,
    ::testing::Values(
        // What was seen to end in a frame that no key closed.
        KeySequence{"SeenOnAnEmptyDatabase",
                    [](InputPlayer &p) {
                        p.type(QStringLiteral("K"));
                        p.key(Qt::Key_I, Qt::ControlModifier);
                        p.type(QStringLiteral("\u2030\u201DS\u2026"));
                        p.click();
                        p.key(Qt::Key_S, Qt::ControlModifier);
                        p.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                        p.click(Qt::RightButton, true);
                        p.type(QStringLiteral("\u65E5K3\u02DC6Vs\u017E3\u03B2x\u03B3"));
                        p.key(Qt::Key_PageDown);
                        p.key(Qt::Key_Right);
                        p.key(Qt::Key_Tab);
                        p.key(Qt::Key_Z, Qt::ControlModifier);
                        p.key(Qt::Key_Space);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_M, Qt::AltModifier);
                        p.type(QStringLiteral("\u20AC\u00E9"));
                        p.key(Qt::Key_Home);
                        p.key(Qt::Key_Up);
                        p.type(QStringLiteral("a"));
                        for (int i = 0; i < 2; ++i) {
                            // Opens the File menu and chooses an entry by its letter, twice, the
                            // second time while the first may still be at work.
                            p.key(Qt::Key_F, Qt::AltModifier);
                            p.key(Qt::Key_V);
                        }
                        p.click();
                        p.click();
                        p.key(Qt::Key_N, Qt::ControlModifier);
                        p.key(Qt::Key_F, Qt::AltModifier);
                        for (int i = 0; i < 3; ++i)
                            p.key(Qt::Key_Right);
                        p.key(Qt::Key_Return);
                    }},
        // A failed save: the two boxes one right after the other.
        KeySequence{"SaveOfNoRecordsThenEscapes",
                    [](InputPlayer &p) {
                        p.key(Qt::Key_S, Qt::ControlModifier);
                        for (int i = 0; i < 4; ++i)
                            p.key(Qt::Key_Escape);
                        p.key(Qt::Key_S, Qt::ControlModifier);
                        p.key(Qt::Key_Return);
                        p.key(Qt::Key_Return);
                    }},
        // The save question answered Yes, its save failing.
        KeySequence{"CloseAnsweredYesOnNoRecords",
                    [](InputPlayer &p) {
                        // A name altered through Customize makes the empty database count as
                        // changed, so that the close asks.
                        p.key(Qt::Key_M, Qt::AltModifier);
                        p.type(QStringLiteral("x"));
                        p.key(Qt::Key_Return);
                        p.key(Qt::Key_F4, Qt::AltModifier);
                        p.key(Qt::Key_Y, Qt::AltModifier);
                        p.key(Qt::Key_Return);
                        p.key(Qt::Key_Return);
                    }},
        // Pastes of what no field takes, into the record form and the list.
        KeySequence{"PastesIntoTheFormAndTheList",
                    [](InputPlayer &p) {
                        // The text holds a tab, a control character and one from outside the code
                        // page, first pasted where the list has the focus.
                        p.paste(QStringLiteral("a\tb\u0001\u65E5"));
                        p.key(Qt::Key_Insert);
                        p.paste(QStringLiteral("a\tb\u0001\u65E5"));
                        p.key(Qt::Key_Tab);
                        p.paste(QStringLiteral("\u20AC\r\n\u0007x"));
                        p.key(Qt::Key_Tab);
                        p.paste(QStringLiteral("\u00E9\t\u2030"));
                        // Ctrl+Return ends the form; the keys after it meet whatever is open then.
                        p.key(Qt::Key_Return, Qt::ControlModifier);
                        p.key(Qt::Key_Return);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_Escape);
                    }},
        // Windows of the menus, each left by Escape.
        KeySequence{"MenusAndEscapeBursts",
                    [](InputPlayer &p) {
                        p.key(Qt::Key_I, Qt::ControlModifier);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_F, Qt::AltModifier);
                        p.key(Qt::Key_V);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_M, Qt::AltModifier);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_Insert);
                        p.key(Qt::Key_Escape);
                        p.key(Qt::Key_F, Qt::AltModifier);
                        for (int i = 0; i < 3; ++i)
                            p.key(Qt::Key_Right);
                        p.key(Qt::Key_Return);
                        p.key(Qt::Key_Escape);
                    }}),
    [](const ::testing::TestParamInfo<KeySequence> &info) { return std::string(info.param.name); });

// A window of the program as the help and the key summary know it: the
// manual's heading about it and the group of the key summary its keys are in.
struct VisitedWindow {
    QWidget *window;
    const char *heading;
    const char *keyGroup;
};

// The heading blocks of the manual by their anchors.
std::map<QString, QTextBlock> Headings(const QTextDocument &document)
{
    std::map<QString, QTextBlock> headings;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Only blocks with a heading level count, so anchors in the plain text are left out.
        if (block.blockFormat().headingLevel() == 0)
            continue;
        // The anchors are in the character format of the fragments. A heading may have several,
        // and each of them leads to it.
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            for (const QString &name : it.fragment().charFormat().anchorNames())
                headings[name] = block;
        }
    }
    return headings;
}

// The key summary's groups: each "Name:" paragraph and the list after it.
std::map<QString, QString> KeyGroups(const QString &manualFile)
{
    QFile file(manualFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << manualFile.toStdString();
    QTextDocument document;
    document.setHtml(QString::fromUtf8(file.readAll()));
    std::map<QString, QString> groups;
    QString group;
    bool inSummary = false;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() != 0) {
            // Each heading switches the reading on or off, so only the text up to the next heading
            // belongs to the summary.
            inSummary = block.text() == QStringLiteral("Keys at a glance");
            continue;
        }
        if (!inSummary)
            continue;
        // A paragraph outside a list that ends in a colon starts a group, as "Main window:" does,
        // and its name goes in without the colon. What follows is joined with spaces into one text
        // for the group.
        if (!block.textList() && block.text().endsWith(u':'))
            group = block.text().chopped(1);
        else if (!group.isEmpty())
            groups[group] += block.text() + u' ';
    }
    return groups;
}

// A key as the manual writes it.
QString KeyName(const QKeySequence &key)
{
    QString name = key.toString(QKeySequence::PortableText);
    static const std::pair<const char *, const char *> names[] = {
        {"Ins", "Insert"},   {"Del", "Delete"},       {"Esc", "Escape"},
        {"Return", "Enter"}, {"PgDown", "Page Down"}, {"PgUp", "Page Up"},
    };
    // The search for the last plus leaves out the final character, so that in "Ctrl++" the key is
    // the second plus. For "Ctrl+PgDown" the part after the plus is exchanged, giving "Ctrl+Page
    // Down"; a key without a plus is exchanged as a whole.
    const int plus = name.lastIndexOf(u'+', name.size() - 2);
    const QString last = name.mid(plus + 1);
    for (const auto &[short_, full] : names) {
        if (last == QLatin1String(short_))
            name = name.left(plus + 1) + QLatin1String(full);
    }
    return name;
}

// Every key of the window: its shortcuts, its actions' keys and the Alt
// with a letter of its buttons and labelled fields.
QStringList WindowKeys(const QWidget &window)
{
    QStringList keys;
    for (const QShortcut *shortcut : window.findChildren<QShortcut *>()) {
        for (const QKeySequence &key : shortcut->keys())
            keys << KeyName(key);
    }
    for (const QAction *action : window.findChildren<QAction *>()) {
        for (const QKeySequence &key : action->shortcuts())
            keys << KeyName(key);
    }
    // Finds a letter or digit after a single ampersand. A doubled one, as in "Writer && co",
    // stands for the character itself and gives no key.
    static const QRegularExpression mnemonic(QStringLiteral("(?<!&)&([A-Za-z0-9])"));
    auto addMnemonic = [&](const QString &text) {
        const QRegularExpressionMatch match = mnemonic.match(text);
        if (match.hasMatch())
            keys << QStringLiteral("Alt+") + match.captured(1).toUpper();
    };
    for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
        addMnemonic(button->text());
    // Only a label with a buddy passes its key on to a field, so the others are left out.
    for (const QLabel *label : window.findChildren<QLabel *>()) {
        if (label->buddy())
            addMnemonic(label->text());
    }
    // The same key may be found on an action and on a button; here it counts once.
    keys.removeDuplicates();
    return keys;
}

// The window itself, not its parent that shares the activation with it.
bool BecomesActive(QWidget *window)
{
    // A window that is not on the screen yet cannot be activated, so that is waited for first.
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    window->activateWindow();
    return QTest::qWaitFor([window] { return QApplication::activeWindow() == window; });
}

bool NamesKey(const QString &text, const QString &key)
{
    // The key has to stand as a word of its own: "Ctrl+S" is not found in "Ctrl+Shift+S", nor "F1"
    // in "F12". It is escaped because the plus has a meaning in the pattern.
    const QRegularExpression word(QStringLiteral("(^|[\\s,(])") + QRegularExpression::escape(key) +
                                  QStringLiteral("(?=$|[\\s,).;])"));
    return word.match(text).hasMatch();
}

class WindowWalkTest : public BrowseRecordTest {
protected:
    // Opens every window of the program in turn and hands each, once it is
    // the active window, to the visitor.
    void walk(const std::function<void(const VisitedWindow &)> &visit)
    {
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        // The frame is visited before a database is open. The visits that follow come to ten more,
        // which the first test below counts.
        visit({frame.get(), "Starting Corvane", "Main window"});
        {
            ModalDriver setup([&](QWidget &w) {
                visit({&w, "Setup", "Setup"});
                static_cast<QDialog &>(w).reject();
            });
            Trigger("setup");
            ASSERT_TRUE(setup.waitUntilDone());
        }
        ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
        list()->setFocus();
        visit({browser(), "The record browser", "Record browser"});
        FindBar *bar = showFindBar();
        ASSERT_NE(bar, nullptr);
        bar->findChild<QLineEdit *>(QStringLiteral("findEdit"))->setFocus();
        ASSERT_TRUE(BecomesActive(bar));
        visit({bar, "Finding records", "Record browser"});
        bar->close();
        // The find window was active, so the frame is brought back for the keys that follow.
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        list()->setFocus();
        {
            const auto form = onForm([&](UpRecordForm &f) {
                visit({&f, "The record form", "Record form"});
                in<QPushButton>(f, "cancelButton")->click();
            });
            press(Qt::Key_Insert);
            ASSERT_TRUE(form->waitUntilDone());
        }
        {
            ModalDriver editor(As<CatListWindow>([&](CatListWindow &w) {
                visit({&w, "Categories", "Edit categories"});
                {
                    // Visited over the editor, which is still open below, so the driver is armed
                    // inside the editor's script.
                    ModalDriver name(As<QDialog>([&](QDialog &d) {
                        visit({&d, "Categories", "Database setup, category name"});
                        d.reject();
                    }));
                    w.findChild<QPushButton *>(QStringLiteral("newButton"))->click();
                }
                w.accept();
            }));
            filter(QStringLiteral("Edit Categories..."));
            ASSERT_TRUE(editor.waitUntilDone());
        }
        {
            ModalDriver setup(As<DBHSetupDialog>([&](DBHSetupDialog &d) {
                visit({&d, "The database setup", "Database setup, category name"});
                d.reject();
            }));
            button("customizeButton")->click();
            ASSERT_TRUE(setup.waitUntilDone());
        }
        {
            // Declared outside, as it is armed in the options' script but needed after that script
            // has ended.
            std::unique_ptr<ModalDriver> preview;
            ModalDriver options(As<PrintOptionsDialog>([&](PrintOptionsDialog &o) {
                visit({&o, "Printing", "Print"});
                preview = std::make_unique<ModalDriver>(
                    As<PrintPreviewWindow>([&](PrintPreviewWindow &w) {
                        visit({&w, "Print preview", "Print preview"});
                        w.reject();
                    }));
                o.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
            }));
            Trigger("filePrintPreview");
            ASSERT_TRUE(options.waitUntilDone());
            ASSERT_TRUE(preview && preview->waitUntilDone());
        }
        frame->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
        Trigger("helpManual");
        // The help window does not block, so it is fetched and activated directly, without a
        // driver.
        QPointer<HelpWindow> help = HelpWindow::Current();
        ASSERT_NE(help, nullptr);
        ASSERT_TRUE(BecomesActive(help));
        visit({help, "The help window", "Help window"});
        help->close();
    }
};

TEST_F(WindowWalkTest, F1InEachWindowOpensOneHelpWindowAtThatWindowsSection)
{
    int visited = 0;
    walk([&](const VisitedWindow &visited_) {
        const VisitedWindow &v = visited_;
        SCOPED_TRACE(v.window->objectName().toStdString());
        ++visited;
        // The key goes to the widget with the focus, as a person's would, so a field that takes F1
        // for itself would be found.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : v.window;
        QTest::keyClick(target, Qt::Key_F1);
        QPointer<HelpWindow> help = HelpWindow::Current();
        ASSERT_NE(help, nullptr);
        EXPECT_TRUE(help->isVisible());
        int shown = 0;
        for (QWidget *window : QApplication::topLevelWidgets())
            shown += qobject_cast<HelpWindow *>(window) && window->isVisible();
        // One help window in all, however often the key is pressed in different windows.
        EXPECT_EQ(shown, 1);
        QTextBrowser *text = help->text();
        // The part of the address after the number sign is the section that the key has opened.
        const QString section = text->source().fragment();
        const std::map<QString, QTextBlock> headings = Headings(*text->document());
        const auto heading = headings.find(section);
        ASSERT_NE(heading, headings.end()) << section.toStdString();
        EXPECT_EQ(heading->second.text(), QLatin1String(v.heading));
        // Scrolled to it: the heading is in sight.
        const QRect place = text->cursorRect(QTextCursor(heading->second));
        EXPECT_TRUE(text->viewport()->rect().intersects(place));
        // The help window is visited itself in the last round and must not be closed here, as the
        // walk does that.
        if (v.window != help.data()) {
            help->close();
            // The closed window is really deleted before the next visit, and then the visited
            // window has to become active again for the walk to go on.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(BecomesActive(v.window->window()));
        }
    });
    // One more or one fewer means that a window was left out or came up twice.
    EXPECT_EQ(visited, 11);
}

TEST_F(WindowWalkTest, TheKeySummaryNamesEveryKeyOfEachWindowAndNoKeyServesTwo)
{
    // The manual is read once; each window then looks up its own group.
    const std::map<QString, QString> groups = KeyGroups(ManualFile(QString()));
    int keys = 0;
    walk([&](const VisitedWindow &v) {
        SCOPED_TRACE(v.window->objectName().toStdString());
        const auto group = groups.find(QLatin1String(v.keyGroup));
        ASSERT_NE(group, groups.end()) << v.keyGroup;
        for (const QString &key : WindowKeys(*v.window)) {
            ++keys;
            EXPECT_TRUE(NamesKey(group->second, key))
                << key.toStdString() << " is not in \"" << v.keyGroup
                << "\": " << group->second.toStdString();
        }
        // One command a key: a second would make Qt run neither.
        std::map<QKeySequence, int> uses;
        // Counted from the shortcuts and actions themselves and not from WindowKeys(), which drops
        // repeated keys.
        for (const QShortcut *shortcut : v.window->findChildren<QShortcut *>()) {
            for (const QKeySequence &key : shortcut->keys())
                ++uses[key];
        }
        for (const QAction *action : v.window->findChildren<QAction *>()) {
            for (const QKeySequence &key : action->shortcuts())
                ++uses[key];
        }
        for (const auto &[key, count] : uses)
            EXPECT_EQ(count, 1) << key.toString().toStdString();
    });
    // Guards against a walk that finds no keys, in which the checks above would pass without
    // looking at anything.
    EXPECT_GT(keys, 40);
}

TEST_F(BrowseRecordTest, TheDesktopKeysSaveAsPrintAndExitButNotUnderAModalWindow)
{
    ASSERT_NE(open(writePdb(SampleRecords())), nullptr);
    const QString copy = path(QStringLiteral("copy.pdb"));
    // A save as that ran too early would take this name.
    dialogs.choose(copy);
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_P, Qt::ControlModifier},
        {Qt::Key_Q, Qt::ControlModifier},
    };
    {
        ModalDriver setup([&](QWidget &w) {
            // Each key is sent both to the modal window and to the list below it; none may open a
            // window, save or end the program.
            for (QWidget *target : {&w, static_cast<QWidget *>(list())}) {
                for (const auto &[key, modifiers] : keys)
                    QTest::keyClick(target, key, modifiers);
            }
            QCoreApplication::processEvents();
            EXPECT_EQ(QApplication::activeModalWidget(), &w);
            static_cast<QDialog &>(w).reject();
        });
        Trigger("setup");
        ASSERT_TRUE(setup.waitUntilDone());
    }
    settle();
    EXPECT_TRUE(frame->isVisible());
    // No copy yet, so the save as did not run under the setup.
    EXPECT_FALSE(QFileInfo::exists(copy));

    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    list()->setFocus();
    press(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    // The same key works once the setup has gone, and now the file is written.
    EXPECT_TRUE(QFileInfo(copy).size() > 0);
    {
        // The print options show that the key arrived and are left at once.
        ModalDriver options(As<PrintOptionsDialog>([](PrintOptionsDialog &o) { o.reject(); }));
        press(Qt::Key_P, Qt::ControlModifier);
        EXPECT_TRUE(options.waitUntilDone());
    }
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    list()->setFocus();
    // The save as has just written the database and nothing was changed since, so the program ends
    // without a question.
    press(Qt::Key_Q, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(messages.boxes().empty());
}

} // namespace
} // namespace corvane
