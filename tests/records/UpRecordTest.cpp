// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/UpRecord.h"

#include "format/PdbFormat.h"
#include "platform/Profile.h"
#include "records/UpRecordForm.h"
#include "support/RecordFixture.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace corvane {
namespace {

using test::As;
using test::ModalDriver;

// Drives the record form with sent key presses against an open store, then checks the outcome, the
// stored records and the document's modified flag. Each test first prepares the store's buffer,
// cleared for an insert or selected for a change or delete, and then calls run(), whose script
// acts while the form is up. The expectations after run() judge what the form left behind in the
// shared doc and outcome. A script has to bring the form to its end itself, with Ctrl+Enter,
// Escape or the Cancel button. Refused writes come from triggers set over a second connection to
// the same file.
class UpRecordTest : public test::RecordTest {
protected:
    // Runs the form for the request and drives it once it is up.
    void run(int request, const std::function<void(UpRecordForm &)> &script)
    {
        // The driver has to stand before UpRecord is called: the script works on the form while
        // that call is still running, and the call's result is stored only afterwards. So a script
        // sees form.outcome(), while the outcome member still holds the previous run's.
        ModalDriver driver(As<UpRecordForm>(script));
        outcome = UpRecord(doc, settings, request, newCategory);
    }

    // A wrong name is reported here by name. EXPECT is used because gtest's ASSERT macros return
    // without a value and so cannot stand in a function that returns one.
    template <class T> static T *find(QWidget &form, const char *name)
    {
        auto *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static QComboBox *category(QWidget &form) { return find<QComboBox>(form, "categoryBox"); }
    static QLineEdit *field1(QWidget &form) { return find<QLineEdit>(form, "field1Edit"); }
    static QLineEdit *field2(QWidget &form) { return find<QLineEdit>(form, "field2Edit"); }
    static QPlainTextEdit *notes(QWidget &form) { return find<QPlainTextEdit>(form, "notesEdit"); }
    // Gives the entries in list order, so comparing the result checks the sorting as well as the
    // names.
    static QStringList choices(QWidget &form)
    {
        QStringList names;
        for (int i = 0; i < category(form)->count(); ++i)
            names << category(form)->itemText(i);
        return names;
    }
    // Ctrl+Enter from wherever the focus is.
    static void okay(QWidget &form)
    {
        // The key goes where the keyboard would send it, so Ctrl+Enter has to work from inside a
        // box too. With nothing focused, as in the delete form with its disabled boxes, the form
        // itself gets it.
        QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : &form;
        QTest::keyClick(target, Qt::Key_Return, Qt::ControlModifier);
    }
    static void typeInto(QWidget *box, const QString &text)
    {
        // Focus set this way neither selects the text nor moves the cursor, so typing adds to what
        // is there: " new" typed into "old" gives "old new".
        box->setFocus();
        // Goes by UTF-16 unit. A line feed becomes the Return key, and a character beyond ASCII
        // goes as an unknown key whose event carries the character as its text, since no plain key
        // stands for it.
        for (QChar c : text) {
            if (c == u'\n')
                QTest::keyClick(box, Qt::Key_Return);
            else if (c.unicode() < 128)
                QTest::keyClicks(box, QString(c));
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }

    std::uint8_t newCategory = 0; // a new record's, as the browser's filter gives it
    RecordOutcome outcome;        // the last form's
};

TEST_F(UpRecordTest, EachRequestShowsItsTitleAndOnlyDeleteLocksTheRecord)
{
    struct Case {
        int request;
        const char *title;
        bool editable;
    };
    // Added once, before the loop. Each of the three runs is cancelled, so exactly this record
    // must be left after every case, the insert included.
    const std::int64_t position = addRecord(3, "Dune", "Herbert", "classic");
    for (const Case c : {Case{kRequestInsert, "Record will be Added", true},
                         Case{kRequestChange, "Record will be Changed", true},
                         Case{kRequestDelete, "Record will be Deleted", false}}) {
        SCOPED_TRACE(c.title);
        // An insert starts from an empty buffer. The other requests work on the current record,
        // which has to be selected again because the insert case cleared the buffer.
        if (c.request == kRequestInsert)
            doc.work().clearBuffer();
        else
            select(position);
        // Starts each case unmodified, so the check after the run speaks only of what the
        // cancelled form did.
        doc.dropChanges();
        run(c.request, [&](UpRecordForm &form) {
            // The form counts as cancelled from the start, before any key is pressed.
            EXPECT_EQ(form.outcome().response, kResponseCancelled);
            EXPECT_EQ(form.windowTitle(), QString::fromLatin1(c.title));
            EXPECT_EQ(find<QLabel>(form, "field1Label")->text(), "Title");
            EXPECT_EQ(find<QLabel>(form, "field2Label")->text(), "Author");
            // In the delete form all boxes are disabled and so cannot hold the focus, and Okay is
            // no tab stop, which leaves no focus widget at all.
            EXPECT_EQ(QApplication::focusWidget(), c.editable ? category(form) : nullptr);
            // The casts give the braced list one element type; without them the loop could not
            // deduce it from a mix of box classes.
            for (QWidget *box :
                 {static_cast<QWidget *>(category(form)), static_cast<QWidget *>(field1(form)),
                  static_cast<QWidget *>(field2(form)), static_cast<QWidget *>(notes(form))})
                EXPECT_EQ(box->isEnabled(), c.editable) << box->objectName().toStdString();
            // A focus policy is a set of bits. Strong focus contains the tab bit too, so the mask
            // catches it as well as plain tab focus.
            EXPECT_FALSE(find<QPushButton>(form, "okayButton")->focusPolicy() & Qt::TabFocus);
            if (c.request != kRequestInsert) {
                EXPECT_EQ(field1(form)->text(), "Dune");
                EXPECT_EQ(notes(form)->toPlainText(), "classic");
            }
            QTest::keyClick(&form, Qt::Key_Escape);
        });
        EXPECT_EQ(outcome.response, kResponseCancelled);
        EXPECT_FALSE(doc.modified());
        ASSERT_EQ(records().size(), 1u);
        EXPECT_EQ(records()[0].field1, "Dune");
    }
    // The width is kept even though every run here was cancelled. An empty QString equals a null
    // one, so a missing key and an empty value both fail.
    EXPECT_NE(ReadProfileString("UpRecord", "Width", QString(), kSettingsFile), QString());
}

TEST_F(UpRecordTest, CategoryChoicesAreSortedNamesThenUnfiledAndAnUnnamedCodeIsKept)
{
    struct Case {
        std::uint8_t catNr;
        const char *shown; // nullptr: nothing selected
    };
    // Code 4 has no name in the fixture's list and kCategoryNone has no entry either, so both must
    // show as index -1 and not as some neighbouring choice.
    for (const Case c : {Case{3, "Home"}, Case{2, "Work"}, Case{kCategoryUnfiled, "Unfiled"},
                         Case{kCategoryNone, nullptr}, Case{4, nullptr}}) {
        SCOPED_TRACE(int(c.catNr));
        select(addRecord(c.catNr, "record"));
        run(kRequestChange, [&](UpRecordForm &form) {
            EXPECT_EQ(choices(form), QStringList({"Books", "Home", "Work", "Unfiled"}));
            // As many visible lines as there are choices, so the whole list opens without
            // scrolling.
            EXPECT_EQ(category(form)->maxVisibleItems(), 4);
            if (c.shown) {
                EXPECT_EQ(category(form)->currentText(), QString::fromLatin1(c.shown));
            } else {
                EXPECT_EQ(category(form)->currentIndex(), -1);
            }
            // Without an alteration the form would write nothing, and the category check below
            // would prove little. With it the record is written, and a code the box cannot show
            // must survive that write.
            typeInto(field2(form), QStringLiteral("x"));
            okay(form);
        });
        EXPECT_EQ(outcome.response, kResponseCompleted);
        // The record of this case was added last, so it is the last one in storage order.
        EXPECT_EQ(records().back().catNr, c.catNr);
        EXPECT_EQ(records().back().field2, "x");
    }
}

TEST_F(UpRecordTest, InsertPresetsTheBrowsersCategoryAndStoresWhatWasTyped)
{
    struct Case {
        std::uint8_t preset;
        int selected;
    };
    // The choices are Books, Home, Work, Unfiled, so code 5 (Books) is index 0 and Unfiled is
    // index 3. kCategoryNone selects nothing, yet is still stored as the new record's category.
    for (const Case c : {Case{5, 0}, Case{kCategoryUnfiled, 3}, Case{kCategoryNone, -1}}) {
        SCOPED_TRACE(int(c.preset));
        newCategory = c.preset;
        doc.dropChanges();
        doc.work().clearBuffer();
        run(kRequestInsert, [&](UpRecordForm &form) {
            EXPECT_EQ(category(form)->currentIndex(), c.selected);
            typeInto(field1(form), QStringLiteral("Caf\u00e9"));
            typeInto(field2(form), QStringLiteral("\u20ac 5"));
            typeInto(notes(form), QStringLiteral("one\ntwo"));
            okay(form);
        });
        EXPECT_EQ(outcome.response, kResponseCompleted);
        EXPECT_TRUE(doc.modified());
        const WorkRecord stored = records().back();
        EXPECT_EQ(stored.catNr, c.preset);
        // Stored texts are Windows-1252, one byte per character: U+00E9 becomes 0xE9 and U+20AC
        // becomes 0x80.
        EXPECT_EQ(stored.field1, "Caf\xE9");
        // The blank also ends the hex escape; written without it, the 5 would be read as another
        // hex digit.
        EXPECT_EQ(stored.field2, "\x80 5");
        EXPECT_EQ(stored.notes, "one\ntwo");
        // The buffer holds the stored record, and it is the current one.
        EXPECT_EQ(doc.work().buffer(), stored);
    }
    // One record for each of the three cases, so no Okay stored its record twice.
    EXPECT_EQ(records().size(), 3u);
}

TEST_F(UpRecordTest, UnalteredChangeWritesNothingYetCompletesAndSetsModified)
{
    struct Case {
        const char *what;
        std::string notes;
        QString shown;
    };
    // A carriage return is shown as the visible sign U+240D and only a line feed breaks the line.
    // An untouched note must keep its bytes all the same, so "a\r\nb" must not come back as "a\nb"
    // or with the sign stored in it.
    for (const Case &c : {Case{"LineFeed", "a\nb", QStringLiteral("a\nb")},
                          Case{"CrLfPair", "a\r\nb", QStringLiteral("a\u240D\nb")},
                          Case{"LoneCr", "a\rb\r", QStringLiteral("a\u240Db\u240D")},
                          Case{"LeadingLineFeed", "\nx", QStringLiteral("\nx")}}) {
        SCOPED_TRACE(c.what);
        const std::int64_t position = addRecord(2, "same", "same", c.notes);
        select(position);
        // Adding the record is a change of its own; dropping it here leaves only the form to set
        // the flag checked below.
        doc.dropChanges();
        // A write would fail now, and it would show.
        test::RawDb other(doc.workFileName());
        other.refuse("UPDATE");
        run(kRequestChange, [&](UpRecordForm &form) {
            EXPECT_EQ(notes(form)->toPlainText(), c.shown);
            // A text with n line feeds has n + 1 blocks. "LoneCr" has none and so stays one block,
            // while "LeadingLineFeed" has an empty first block and makes two.
            EXPECT_EQ(notes(form)->document()->blockCount(), int(c.shown.count(u'\n')) + 1);
            okay(form);
        });
        // The trigger must go before the next case, which creates one of the same name; SQLite
        // refuses a second trigger of a name in use.
        other.allow("UPDATE");
        EXPECT_EQ(outcome.response, kResponseCompleted);
        EXPECT_TRUE(doc.modified());
        EXPECT_TRUE(messages.boxes().empty());
        // Selected again, so that the notes compared are the record's and not what the form left
        // in the buffer.
        select(position);
        EXPECT_EQ(doc.work().buffer().notes, c.notes);
    }
}

TEST_F(UpRecordTest, EditedChangeIsWrittenInPlace)
{
    addRecord(2, "first");
    // Stands between two others, so a change done by deleting and adding again would show as a new
    // place in storage order.
    const std::int64_t position = addRecord(2, "Dune", "Herbert", "a\nb");
    addRecord(2, "third");
    select(position);
    run(kRequestChange, [&](UpRecordForm &form) {
        category(form)->setCurrentIndex(1); // Home
        typeInto(field1(form), QStringLiteral(" Messiah"));
        // The cursor of a plain text box starts at the beginning of its text, unlike a line
        // edit's, so without this the new line would go before "a".
        notes(form)->moveCursor(QTextCursor::End);
        typeInto(notes(form), QStringLiteral("\nc"));
        okay(form);
    });
    EXPECT_EQ(outcome.response, kResponseCompleted);
    // Copied before records() reads the store, so that nothing the reading does can touch the
    // value compared at the end.
    const WorkRecord buffer = doc.work().buffer();
    EXPECT_EQ(doc.work().position(), position);
    const std::vector<WorkRecord> all = records();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[1].field1, "Dune Messiah");
    EXPECT_EQ(all[1].catNr, 3);
    EXPECT_EQ(all[1].notes, "a\nb\nc");
    EXPECT_EQ(buffer, all[1]);
}

TEST_F(UpRecordTest, FailedInsertKeepsTheFormAndTheInputUntilItWorks)
{
    newCategory = 2;
    doc.work().clearBuffer();
    // The trigger stands on the file itself, so the form's own connection meets a genuine SQLite
    // failure.
    test::RawDb other(doc.workFileName());
    other.refuse("INSERT");
    run(kRequestInsert, [&](UpRecordForm &form) {
        typeInto(field1(form), QStringLiteral("kept"));
        typeInto(notes(form), QStringLiteral("line\nline"));
        okay(form);
        // An insert that fails gives a single message and no retry question, unlike a failed
        // change or delete.
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].caption, "Record Insert Error");
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), category(form));
        EXPECT_EQ(field1(form)->text(), "kept");
        EXPECT_EQ(notes(form)->toPlainText(), "line\nline");
        // With the trigger gone, the second Okay must store the input as it stands. Nothing is
        // typed again, so the stored texts prove that the form kept them.
        other.allow("INSERT");
        okay(form);
    });
    EXPECT_EQ(outcome.response, kResponseCompleted);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].field1, "kept");
    EXPECT_EQ(records()[0].notes, "line\nline");
}

TEST_F(UpRecordTest, FailedChangeOrDeleteAsksRetryLeaveOrStay)
{
    struct Case {
        const char *what;
        int request;
        const char *statement;
        MsgButton answer; // to the retry question
        bool staysOpen;   // then Cancel leaves
        int response;
        bool applied;
    };
    // Yes retries and succeeds, No leaves without the change, and Cancel returns to the open form,
    // once for each request. Only the Yes rows alter the store.
    const Case cases[] = {
        {"ChangeYes", kRequestChange, "UPDATE", MsgYes, false, kResponseCompleted, true},
        {"ChangeNo", kRequestChange, "UPDATE", MsgNo, false, kResponseCancelled, false},
        {"ChangeCancel", kRequestChange, "UPDATE", MsgCancel, true, kResponseCancelled, false},
        {"DeleteYes", kRequestDelete, "DELETE", MsgYes, false, kResponseCompleted, true},
        {"DeleteNo", kRequestDelete, "DELETE", MsgNo, false, kResponseCancelled, false},
        {"DeleteCancel", kRequestDelete, "DELETE", MsgCancel, true, kResponseCancelled, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs exactly one record, and "DeleteYes" takes it away, so the store starts
        // anew every time.
        resetRecords();
        const std::int64_t position = addRecord(2, "old");
        select(position);
        doc.dropChanges();
        test::RawDb other(doc.workFileName());
        other.refuse(c.statement);
        std::vector<MessageRequest> boxes;
        // True while the trigger still stands; the answerer below and the clean-up after the run
        // both go by it.
        bool refused = true;
        const test::Answering<MessageAnswerer> answering(
            SetMessageAnswerer, [&](const MessageRequest &box) {
                boxes.push_back(box);
                // Only the retry question offers Yes, No and Cancel together; any other box, such
                // as the store's warning, gets a plain OK.
                if (box.buttons != (MsgYes | MsgNo | MsgCancel))
                    return MsgOk;
                // The cause is removed before Yes is returned, so the retry that follows succeeds.
                // It is done once only, since dropping a trigger that is already gone is an SQL
                // error.
                if (c.answer == MsgYes && refused) {
                    other.allow(c.statement);
                    refused = false;
                }
                return c.answer;
            });
        run(c.request, [&](UpRecordForm &form) {
            // An unaltered change would write nothing, and the trigger would never fire.
            if (c.request == kRequestChange)
                typeInto(field1(form), QStringLiteral(" new"));
            okay(form);
            // The message boxes are answered within the key press, so the form's fate is settled
            // by the time okay() returns.
            EXPECT_EQ(form.isVisible(), c.staysOpen);
            if (c.staysOpen) {
                if (c.request == kRequestChange) {
                    EXPECT_EQ(QApplication::focusWidget(), category(form));
                    EXPECT_EQ(field1(form)->text(), "old new");
                }
                // After Cancel the form is still up and would keep run() from returning.
                QTest::keyClick(&form, Qt::Key_Escape);
            }
        });
        if (refused)
            other.allow(c.statement);
        EXPECT_EQ(outcome.response, c.response);
        // Holds in all six cases, also where the answer was No or Cancel and the record stayed as
        // it was.
        EXPECT_TRUE(doc.modified());
        // The store's own warning, then the question, default Cancel.
        ASSERT_GE(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].caption, "Record Update Error");
        EXPECT_EQ(boxes[1].defaultButton, MsgCancel);
        const std::vector<WorkRecord> all = records();
        if (c.request == kRequestDelete) {
            EXPECT_EQ(all.size(), c.applied ? 0u : 1u);
        } else {
            // at() throws if the record is missing, where an index past the end would be
            // undefined.
            EXPECT_EQ(all.at(0).field1, c.applied ? "old new" : "old");
        }
    }
}

TEST_F(UpRecordTest, RecordChangedElsewhereIsShownAsStoredAndTheFormStays)
{
    const std::int64_t position = addRecord(2, "mine", "", "notes");
    select(position);
    // A second document with a store of its own on the same file. Its update lands after doc has
    // read the record, so the form opens on values that are out of date.
    Document otherStation;
    otherStation.work().setFileName(doc.workFileName());
    ASSERT_TRUE(otherStation.work().open());
    ASSERT_TRUE(otherStation.work().reget(position));
    otherStation.work().buffer().field1 = "theirs";
    otherStation.work().buffer().notes = "x\ny";
    ASSERT_TRUE(otherStation.work().update());

    run(kRequestChange, [&](UpRecordForm &form) {
        typeInto(field2(form), QStringLiteral("typed"));
        // The form's record no longer matches the stored one, so the write is turned down and
        // every box is loaded again. That discards "typed" and leaves field2 empty, as it is
        // stored.
        okay(form);
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(messages.boxes().empty());
        EXPECT_EQ(field1(form)->text(), "theirs");
        EXPECT_EQ(field2(form)->text(), "");
        EXPECT_EQ(notes(form)->toPlainText(), "x\ny");
        EXPECT_EQ(QApplication::focusWidget(), category(form));
        // Now the form holds the stored record, so a second Okay writes.
        typeInto(field2(form), QStringLiteral("second"));
        okay(form);
    });
    otherStation.work().close();
    EXPECT_EQ(outcome.response, kResponseCompleted);
    // The second write starts from the reloaded record, so it adds field2 and keeps the other
    // station's field1.
    EXPECT_EQ(records().at(0).field1, "theirs");
    EXPECT_EQ(records().at(0).field2, "second");
}

TEST_F(UpRecordTest, BoxesTakeWhatTheFieldsHoldInWindows1252)
{
    struct Case {
        const char *box;
        int capacity;
    };
    for (const Case c :
         {Case{"field1Edit", int(kField1Capacity)}, Case{"field2Edit", int(kField2Capacity)},
          Case{"notesEdit", int(kNotesCapacity)}}) {
        SCOPED_TRACE(c.box);
        doc.work().clearBuffer();
        run(kRequestInsert, [&](UpRecordForm &form) {
            QWidget *box = form.findChild<QWidget *>(QLatin1String(c.box));
            ASSERT_NE(box, nullptr);
            // One way to read either class of box, as the two share no text function.
            auto text = [box] {
                if (auto *line = qobject_cast<QLineEdit *>(box))
                    return line->text();
                return qobject_cast<QPlainTextEdit *>(box)->toPlainText();
            };
            // Typing thousands of keys is slow; the rest is typed.
            const QString start(c.capacity - 2, u'x');
            if (auto *line = qobject_cast<QLineEdit *>(box)) {
                line->setText(start);
            } else {
                qobject_cast<QPlainTextEdit *>(box)->setPlainText(start);
                qobject_cast<QPlainTextEdit *>(box)->moveCursor(QTextCursor::End);
            }
            // A line break in a note is one stored byte.
            typeInto(box, c.box == std::string("notesEdit") ? QStringLiteral("\n")
                                                            : QStringLiteral("y"));
            // Neither character exists in Windows-1252, so both must be refused without using up
            // the last place.
            typeInto(box, QStringLiteral("\u4e2d\u0394"));
            // The u-umlaut fills the box and the two z are then refused. For a capacity of 10 that
            // is 8 + 1 + 0 + 1 = 10.
            typeInto(box, QStringLiteral("\u00fczz"));
            EXPECT_EQ(text().size(), c.capacity);
            EXPECT_FALSE(text().contains(u'\u4e2d'));
            EXPECT_TRUE(text().endsWith(u'\u00fc'));
            okay(form);
        });
        const WorkRecord stored = records().back();
        const std::string &field = c.box == std::string("field1Edit")   ? stored.field1
                                   : c.box == std::string("field2Edit") ? stored.field2
                                                                        : stored.notes;
        EXPECT_EQ(int(field.size()), c.capacity);
        // Both sides are plain char, so the comparison holds whether or not char is signed.
        EXPECT_EQ(field.back(), '\xFC');
    }
}

TEST_F(UpRecordTest, NoteLongerThanTheBoxWhenShownLosesNothing)
{
    // 2048 line feeds and as many letters: 4096 stored, 6144 shown.
    std::string note;
    for (int i = 0; i < 2048; ++i)
        note += "a\n";
    const std::int64_t position = addRecord(2, "long", "", note);
    select(position);
    run(kRequestChange, [&](UpRecordForm &form) {
        // Each line feed counts as one character: 2048 letters and 2048 breaks make 4096.
        EXPECT_EQ(notes(form)->toPlainText().size(), 4096);
        typeInto(notes(form), QStringLiteral("b")); // full: refused
        // Alters another field, so that the record is written and the full note has to pass
        // through that write unharmed.
        typeInto(field1(form), QStringLiteral("er"));
        okay(form);
    });
    EXPECT_EQ(outcome.response, kResponseCompleted);
    EXPECT_EQ(records().at(0).field1, "longer");
    EXPECT_EQ(records().at(0).notes, note);
}

TEST_F(UpRecordTest, ResizeKeepsTheButtonsOnTheBottomAndTheBoxesOnTheRight)
{
    doc.work().clearBuffer();
    run(kRequestInsert, [&](UpRecordForm &form) {
        const DialogUnits du(form.font());
        form.resize(du.toPixelsX(300), du.toPixelsY(220));
        // Read back from the form instead of reusing 300 and 220, since rounding to pixels or a
        // size limit may change what was asked for.
        const int w = du.fromPixelsX(form.width());
        const int h = du.fromPixelsY(form.height());
        // The places as the form's table states them at its design size,
        // the texts fitting there.
        const QSize design = form.layout().designSize();
        const auto at = [&](QWidget *widget) { return form.layout().control(widget); };
        const DialogLayout::Control f = at(field1(form));
        const DialogLayout::Control n = at(notes(form));
        const DialogLayout::Control o = at(find<QPushButton>(form, "okayButton"));
        const DialogLayout::Control c = at(find<QPushButton>(form, "cancelButton"));
        // The margin right of the boxes, which a resize must keep. With a design width of 200, x
        // 50 and width 100 it is 50, so at width 300 the box becomes 300 - 50 - 50 = 200 wide.
        const int right = design.width() - f.x - f.w;
        EXPECT_EQ(field1(form)->geometry(), du.toPixels(QRect(f.x, f.y, w - f.x - right, f.h)));
        // The notes box takes up all the extra height: whatever the design leaves above and below
        // it stays the same.
        EXPECT_EQ(notes(form)->geometry(),
                  du.toPixels(QRect(n.x, n.y, w - n.x - right, h - (design.height() - n.h))));
        // Measured from the top of the button to the bottom edge of the form, so h - bottom is the
        // button's new top.
        const int bottom = design.height() - o.y;
        EXPECT_EQ(find<QPushButton>(form, "okayButton")->geometry(),
                  du.toPixels(QRect(o.x, h - bottom, o.w, o.h)));
        // Cancel keeps its distance from the right edge, while Okay above keeps its x.
        EXPECT_EQ(find<QPushButton>(form, "cancelButton")->geometry(),
                  du.toPixels(QRect(w - (design.width() - c.x), h - bottom, c.w, c.h)));
        find<QPushButton>(form, "cancelButton")->click();
    });
    EXPECT_EQ(outcome.response, kResponseCancelled);
    EXPECT_TRUE(records().empty());
}

} // namespace
} // namespace corvane
