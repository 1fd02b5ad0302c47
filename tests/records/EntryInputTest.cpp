// SPDX-License-Identifier: GPL-3.0-or-later
// Every entry control of a stored text, typed into, pasted into and given an
// input method's text, with what its window then stores.

#include "categories/CatList.h"
#include "categories/CatListWindow.h"
#include "categories/DBHSetup.h"
#include "categories/DBHSetupDialog.h"
#include "categories/EditCatDialog.h"
#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "records/NotesEdit.h"
#include "records/UpRecord.h"
#include "records/UpRecordForm.h"
#include "support/DocumentImages.h"
#include "support/RecordFixture.h"

#include "widgets/InputNotice.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <span>
#include <string>
#include <tuple>

namespace corvane {
namespace {

using test::As;
using test::ModalDriver;

// Puts text into five entry controls by key, clipboard, input method and drag and drop, and checks
// what the document holds afterwards. EntryTest::run carries each round: it writes a starting text
// to the document, opens the window that edits it, hands the focused control to the test's
// callback, presses Okay and returns the bytes read back. The callback enters text through Enter
// or the key helpers and checks the box while the window is still open. Expected results are
// bytes, since the same character is stored differently, or refused, depending on the database's
// code page.
enum class Control { Field1, Notes, CategoryName, DatabaseName, FieldLabel };
// Committed is text from an input method's commit event, Dropped a drag and drop. The values index
// kWayNames, so both must keep one order.
enum class Way { Typed, Pasted, Committed, Dropped };

// Indexed by the value of Control, so the order has to match the enum. The strings become part of
// test names, where GoogleTest takes only letters, digits and underscores.
const char *const kControlNames[] = {"Field1", "Notes", "CategoryName", "DatabaseName",
                                     "FieldLabel"};
const char *const kWayNames[] = {"Typed", "Pasted", "Committed", "Dropped"};

// A text as a failure message shows it.
std::string Shown(const QString &text)
{
    // Goes through UTF-8 and is used for both sides of a comparison, so a failure shows control
    // characters in readable form.
    return test::Escaped(text.toStdString());
}

// The box's text, shown.
std::string TextOf(QWidget &box)
{
    // The controls are of two kinds: a NotesEdit, or else a QLineEdit. The helpers below make the
    // same distinction, so a control of a third kind would need a branch in each.
    if (auto *notes = qobject_cast<NotesEdit *>(&box))
        return Shown(notes->text());
    return Shown(qobject_cast<QLineEdit *>(&box)->text());
}

// A text cursor gives a line break in its selection as U+2029, not as a line feed, so a selected
// break in the notes would not compare equal to "\n".
QString SelectedText(QWidget &box)
{
    if (auto *notes = qobject_cast<NotesEdit *>(&box))
        return notes->textCursor().selectedText();
    return qobject_cast<QLineEdit *>(&box)->selectedText();
}

// Puts a text into the box past its input checks, as Undo may.
void SetUnchecked(QWidget &box, const QString &text)
{
    if (auto *notes = qobject_cast<NotesEdit *>(&box))
        notes->setPlainText(text);
    else
        qobject_cast<QLineEdit *>(&box)->setText(text);
}

// Must run with the box's cursor already placed, as the text goes in there or replaces the
// selection.
void Paste(QWidget &box, const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
    // Some input holds characters a clipboard might alter. Reading it back makes sure that a
    // refusal seen later is the control's own. A failed ASSERT leaves only this function; the
    // calling test goes on.
    ASSERT_EQ(QGuiApplication::clipboard()->text(), text);
    if (auto *notes = qobject_cast<NotesEdit *>(&box))
        notes->paste();
    else
        qobject_cast<QLineEdit *>(&box)->paste();
}

// Dragged from another program onto the box, where its cursor is.
void Drop(QWidget &box, const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    auto *notes = qobject_cast<NotesEdit *>(&box);
    // A scroll area such as the notes box gets its drag events at the viewport, a line edit at the
    // widget itself.
    QWidget *target = notes ? notes->viewport() : &box;
    // Each rectangle is in the coordinates of its own target: cursorRect counts from the viewport,
    // the input method query from the line edit.
    const QRect cursor =
        notes ? notes->cursorRect() : box.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QPoint at = cursor.center();
    // Enter, move and drop are sent in the order a real drag brings them. A widget that does not
    // accept the enter event would get no drop, hence the ASSERT before going on.
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    // Expected for refused text as well: the control takes the drop and then leaves out what it
    // cannot store.
    EXPECT_TRUE(drop.isAccepted());
}

// Sends the text to the box at its cursor in the way asked for. Pending events are run before
// returning, so callers can check the box's text at once.
void Enter(QWidget &box, Way way, const QString &text)
{
    switch (way) {
    case Way::Typed: {
        // A key of a keyboard that has the character, or else one key that
        // carries the whole text, as a key without a key code of its own.
        const QList<uint> codes = text.toUcs4();
        // For é, U+00E9, the key is U+00C9, its capital, which is how Qt numbers letter keys. An
        // emoji is one code but no letter, and "zőz" is three codes, so both go as Key_unknown.
        // The text travels with the event in either case.
        const Qt::Key key = codes.size() == 1 && QChar::isLetter(codes[0])
                                ? Qt::Key(QChar::toUpper(codes[0]))
                                : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, &box, key, text, Qt::NoModifier);
        break;
    }
    case Way::Pasted:
        Paste(box, text);
        break;
    case Way::Committed: {
        QInputMethodEvent commit;
        commit.setCommitString(text);
        // The commit comes without any preedit text before it and goes to the box itself, also for
        // the notes.
        QCoreApplication::sendEvent(&box, &commit);
        break;
    }
    case Way::Dropped:
        Drop(box, text);
        break;
    }
    // A line edit takes the storable part once it has put its text back.
    QCoreApplication::processEvents();
}

// Clicks the window's confirming button, which bears one of two object names depending on the
// window. The click need not close the window: a refused text keeps it open, and the button can be
// pressed again.
void PressOkay(QWidget &window)
{
    auto *okay = window.findChild<QPushButton *>(QStringLiteral("okayButton"));
    if (!okay)
        okay = window.findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_NE(okay, nullptr);
    okay->click();
}

// Base of the fixtures below, which add only a parameter. A test may call run repeatedly: each
// call puts its starting text into a new record, or writes it again over the category label,
// database name or field label.
class EntryTest : public test::RecordTest {
protected:
    // Opens the control's window on a text read from the file, lets edit
    // work on the focused control, presses Okay and returns what the window
    // stored.
    std::string run(Control control, const std::string &stored,
                    const std::function<void(QWidget &)> &edit)
    {
        // Shared by the windows: finds the control by object name, waits until it really has the
        // focus, since key handling and the focus checks depend on it, then runs the edit and
        // presses Okay.
        auto drive = [&](QWidget &window, const char *name) {
            auto *box = window.findChild<QWidget *>(QLatin1String(name));
            ASSERT_NE(box, nullptr) << name;
            box->setFocus();
            ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }));
            edit(*box);
            PressOkay(window);
        };
        switch (control) {
        case Control::Field1:
        case Control::Notes: {
            const bool notes = control == Control::Notes;
            // The text goes into the field under test alone; for the notes both title fields stay
            // empty.
            const std::int64_t position =
                notes ? addRecord(2, "", "", stored) : addRecord(2, stored);
            select(position);
            RecordOutcome outcome;
            {
                // UpRecord returns only when its form is done, so the driver that works in the
                // form has to exist before the call.
                ModalDriver driver(As<UpRecordForm>(
                    [&](UpRecordForm &form) { drive(form, notes ? "notesEdit" : "field1Edit"); }));
                outcome = UpRecord(doc, settings, kRequestChange, 0);
            }
            EXPECT_EQ(outcome.response, kResponseCompleted);
            // The record is selected anew, so the text returned comes from the document and not
            // from the form.
            select(position);
            return notes ? doc.work().buffer().notes : doc.work().buffer().field1;
        }
        case Control::CategoryName: {
            // Set again on each run, so the label starts as the given text whatever an earlier run
            // stored.
            test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setCategoryLabel(3, stored); });
            // Neither Accepted nor Rejected, so the check below also fails if the rename dialog
            // never appeared.
            int nameResult = -1;
            {
                ModalDriver driver(As<CatListWindow>([&](CatListWindow &window) {
                    auto *list = window.findChild<QTreeWidget *>(QStringLiteral("categoryList"));
                    // The list shows decoded text, so the stored bytes are decoded for the search.
                    // Exactly one category may have this name, or the wrong one could be renamed.
                    const auto found = list->findItems(FromAnsi(stored), Qt::MatchExactly);
                    ASSERT_EQ(found.size(), 1);
                    list->setCurrentItem(found.first());
                    {
                        // The rename dialog opens from within the list window, so its driver is
                        // made inside the first one's callback and before the click that opens it.
                        ModalDriver name(As<EditCatDialog>([&](EditCatDialog &dialog) {
                            drive(dialog, "nameEdit");
                            // Read after drive has pressed Okay; before that the dialog has no
                            // result of its own.
                            nameResult = dialog.result();
                        }));
                        window.findChild<QPushButton *>(QStringLiteral("renameButton"))->click();
                    }
                    // Confirms the list window too, once the rename is done, before the label is
                    // read from the document.
                    PressOkay(window);
                }));
                CatList(doc, settings, 0, 10, 20);
            }
            EXPECT_EQ(nameResult, QDialog::Accepted);
            return doc.appInfo().categoryLabel(3);
        }
        case Control::DatabaseName:
        case Control::FieldLabel: {
            const bool name = control == Control::DatabaseName;
            if (name)
                test::SetName(doc, stored);
            else
                test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setFieldLabel1(stored); });
            // Stays false unless DBHSetup reports that the dialog was confirmed, so text that
            // merely kept its old value does not pass for stored.
            bool confirmed = false;
            {
                ModalDriver driver(As<DBHSetupDialog>([&](DBHSetupDialog &dialog) {
                    drive(dialog, name ? "nameEdit" : "field1Edit");
                }));
                confirmed = DBHSetup(doc, settings);
            }
            EXPECT_TRUE(confirmed);
            return name ? DatabaseName(doc.header()) : doc.appInfo().fieldLabel1();
        }
        }
        // Not reached for a named Control, as each case above returns; the function still needs a
        // value at its end.
        return {};
    }
};

// One input and its expected bytes for both kinds of control. They differ where line breaks are
// concerned: CR LF is refused in a one-line text but stored as a single "\n" in a note.
struct InputCase {
    const char *what;
    QString input;
    // The bytes stored for it in a one-line text and in a note; nullptr:
    // refused at input.
    const char *inLine;
    // Bytes in the database's code page, not UTF-8. As a C string it ends at the first NUL, so an
    // expected text cannot contain one.
    const char *inNote;
};

// Input with nothing storable in it is refused whole, while TextAroundNul loses only its NUL and
// keeps both words. In a note a line break is stored as "\n", so a lone carriage return has its
// own visible symbol, U+240D, which is stored as "\r". The euro sign shows the code page at work:
// U+20AC becomes the one byte 0x80.
const InputCase kInputCases[] = {
    {"Nul", QString(QChar(0)), nullptr, nullptr},
    {"TextAroundNul", QStringLiteral("before") + QChar(0) + QStringLiteral("after"), "beforeafter",
     "beforeafter"},
    {"C0Control", QStringLiteral("\u0001"), nullptr, nullptr},
    {"Delete", QStringLiteral("\u007F"), nullptr, nullptr},
    {"C1ControlOfTheCodec", QStringLiteral("\u0081"), nullptr, nullptr},
    {"CarriageReturn", QStringLiteral("\r"), nullptr, "\n"},
    {"LineFeed", QStringLiteral("\n"), nullptr, "\n"},
    {"CrLf", QStringLiteral("\r\n"), nullptr, "\n"},
    {"LineSeparator", QStringLiteral("\u2028"), nullptr, "\n"},
    {"LoneCarriageReturnSymbol", QStringLiteral("\u240D"), nullptr, "\r"},
    {"Emoji", QStringLiteral("\U0001F600"), nullptr, nullptr},
    {"ZeroWidthSpace", QStringLiteral("\u200B"), nullptr, nullptr},
    {"RightToLeftOverride", QStringLiteral("\u202E"), nullptr, nullptr},
    {"ByteOrderMark", QStringLiteral("\uFEFF"), nullptr, nullptr},
    {"EAcute", QStringLiteral("\u00E9"), "\xE9", "\xE9"},
    {"Euro", QStringLiteral("\u20AC"), "\x80", "\x80"},
    {"Outside1252", QStringLiteral("\u0100"), nullptr, nullptr},
};

// Takes a control and a way of entry, so each test of this fixture runs for 5 times 4, or 20,
// pairs.
class EntryInputTest : public EntryTest,
                       public ::testing::WithParamInterface<std::tuple<Control, Way>> {
protected:
    // Each case entered between "a" and "b" in the control, the way given.
    void expectStored(std::span<const InputCase> cases)
    {
        const auto [control, way] = GetParam();
        for (const InputCase &c : cases) {
            SCOPED_TRACE(c.what);
            // Null means that the text has to stay "ab", both in the box and in the document.
            const char *taken = control == Control::Notes ? c.inNote : c.inLine;
            const std::string stored = run(control, "ab", [&](QWidget &box) {
                // Home and one step right put the cursor between the two letters, so text lost or
                // added on either side shows.
                QTest::keyClick(&box, Qt::Key_Home);
                QTest::keyClick(&box, Qt::Key_Right);
                // Made after the cursor keys, so it counts this entry's refusals alone. The signal
                // is named as a string because the box is known here only as a QWidget, which has
                // no such signal.
                QSignalSpy refusals(&box, SIGNAL(inputRejected()));
                Enter(box, way, c.input);
                if (!taken) {
                    EXPECT_EQ(TextOf(box), Shown(QStringLiteral("ab")));
                    EXPECT_TRUE(box.hasFocus());
                    // A line edit takes a key that carries a control character
                    // for a command and drops it unheard; any other refusal beeps.
                    if (way != Way::Typed) {
                        // One refusal for the whole entry, not one for each character: CR LF
                        // pasted into a one-line text still counts once.
                        EXPECT_EQ(refusals.count(), 1);
                    }
                }
            });
            // For the euro sign this expects the three bytes "a", 0x80 and "b"; for a refused
            // input the plain "ab" it started with.
            EXPECT_EQ(test::Escaped(stored),
                      test::Escaped(taken ? "a" + std::string(taken) + "b" : "ab"));
            // Neither the refusal nor the Okay after it may open a message box.
            EXPECT_TRUE(messages.boxes().empty());
        }
    }
};

// Sets no code page of its own; the bytes in the table are those of Windows-1252.
TEST_P(EntryInputTest, RefusesWhatTheStoredTextCannotHoldAndStoresTheRest)
{
    expectStored(kInputCases);
}

// The same in a Shift-JIS database: its own characters go in as their two
// bytes, a Western one it lacks and a byte without a character are refused.
TEST_P(EntryInputTest, InADoubleByteCodePageTakesItsCharactersOnly)
{
    // The kanji input is two characters and four bytes, 93 FA and 96 7B, while half-width katakana
    // takes a single byte. U+DC81 is half of a surrogate pair, which is no character by itself.
    const InputCase cases[] = {
        {"Kanji", QStringLiteral("\u65e5\u672c"), "\x93\xfa\x96\x7b", "\x93\xfa\x96\x7b"},
        {"HalfWidthKatakana", QStringLiteral("\uff71"), "\xb1", "\xb1"},
        {"Cyrillic", QStringLiteral("\u0416"), "\x84\x47", "\x84\x47"},
        {"EAcute", QStringLiteral("\u00e9"), nullptr, nullptr},
        {"ByteWithoutACharacter", QString(QChar(0xDC81)), nullptr, nullptr},
    };
    // Set before the windows open, so that both the input checks and the storing follow it. The
    // starting "ab" has the same bytes in either code page.
    SetDatabaseCodePage(CodePage::ShiftJis);
    expectStored(cases);
}

// Unlike InputCase this gives the expected result as text, which the test turns into bytes itself,
// together with the notice word for word.
struct LeftOutCase {
    const char *what;
    QString input;
    QString kept; // what goes in between "a" and "b"
    const char *notice;
};

// Each case leaves something out, so each must bring up a notice. In "Several", ő comes twice but
// is named once, the characters stand in the order they first appear, and the wording changes from
// "it" to "them". Letters that went in are not mentioned.
const LeftOutCase kLeftOutCases[] = {
    {"Letter", QStringLiteral("ő"), QString(),
     "Left out, as the database cannot store it: “ő” U+0151 (a character Windows-1251 does not "
     "have)"},
    {"BetweenLetters", QStringLiteral("zőz"), QStringLiteral("zz"),
     "Left out, as the database cannot store it: “ő” U+0151 (a character Windows-1251 does not "
     "have)"},
    {"Emoji", QStringLiteral("я\U0001F600я"), QStringLiteral("яя"),
     "Left out, as the database cannot store it: “\U0001F600” U+1F600 (a character Windows-1251 "
     "does not have)"},
    {"Nul", QStringLiteral("x") + QChar(0) + QStringLiteral("y"), QStringLiteral("xy"),
     "Left out, as the database cannot store it: U+0000 (a control character)"},
    {"Several", QStringLiteral("őж\U0001F600ő") + QChar(0), QStringLiteral("ж"),
     "Left out, as the database cannot store them: “ő” U+0151 (a character Windows-1251 does not "
     "have), “\U0001F600” U+1F600 (a character Windows-1251 does not have), U+0000 (a control "
     "character)"},
};

// In a Cyrillic database, what the code page has goes in, however it comes,
// and a balloon at the control names what was left out and why.
TEST_P(EntryInputTest, LeavesOutWhatTheCodePageCannotHoldAndSaysSoAtTheControl)
{
    const auto [control, way] = GetParam();
    SetDatabaseCodePage(CodePage::Windows1251);
    for (const LeftOutCase &c : kLeftOutCases) {
        SCOPED_TRACE(c.what);
        // A key carries one character, or text that begins with a printable one.
        if (way == Way::Typed && c.input.startsWith(QChar(0)))
            continue;
        // For "zőz" this is "azzb": the storable letters close up around the gap.
        const QString expected = QStringLiteral("a") + c.kept + QStringLiteral("b");
        const std::string stored = run(control, "ab", [&](QWidget &box) {
            QTest::keyClick(&box, Qt::Key_Home);
            QTest::keyClick(&box, Qt::Key_Right);
            // No notice may be up before the entry, so the one found afterwards belongs to it.
            EXPECT_EQ(ShownInputNotice(&box), nullptr);
            auto *notes = qobject_cast<NotesEdit *>(&box);
            Enter(box, way, c.input);
            EXPECT_EQ(TextOf(box), Shown(expected));
            EXPECT_TRUE(box.hasFocus());
            const QLabel *notice = ShownInputNotice(&box);
            ASSERT_NE(notice, nullptr);
            // Compared as UTF-8, so the quoted character, its code and the reason all have to
            // match.
            EXPECT_EQ(notice->text().toStdString(), c.notice);
            // Below the control, or in the notes box below the cursor's line.
            const QPoint below =
                notes ? notes->viewport()->mapToGlobal(notes->cursorRect().bottomLeft())
                      : box.mapToGlobal(QPoint(0, box.height() - 1));
            // Both points lie on the last pixel row of the line or control, so the balloon must
            // begin exactly one row lower, without gap or overlap.
            EXPECT_EQ(notice->frameGeometry().top(), below.y() + 1);
            // Its left edge has to fall within the width of the control, wherever the cursor
            // stands.
            EXPECT_GE(notice->frameGeometry().left(), box.mapToGlobal(QPoint(0, 0)).x());
            EXPECT_LT(notice->frameGeometry().left(), box.mapToGlobal(QPoint(box.width(), 0)).x());
            // It takes no key: typing goes on in the control.
            QTest::keyClick(&box, Qt::Key_End);
            // The letter arrives at the end of the box's text, which shows that the balloon took
            // neither the focus nor the key.
            QTest::keyClicks(&box, QStringLiteral("k"));
            EXPECT_EQ(TextOf(box), Shown(expected + QStringLiteral("k")));
        });
        std::string bytes;
        // Uses the code page set above. In the emoji case "aяяbk" becomes 61 FF FF 62 6B. The
        // ASSERT guards the table: text said to be kept must be storable.
        ASSERT_TRUE(ToAnsi(expected + QStringLiteral("k"), &bytes));
        EXPECT_EQ(test::Escaped(stored), test::Escaped(bytes));
        EXPECT_TRUE(messages.boxes().empty());
    }
}

// Undo takes back what went in of a paste as one step, and what was there
// before stays undoable.
TEST_F(EntryTest, UndoTakesBackTheStorablePartOfAPaste)
{
    SetDatabaseCodePage(CodePage::Windows1251);
    // One control of each kind, as a line edit and the notes box keep their own undo histories.
    for (const Control control : {Control::Field1, Control::Notes}) {
        SCOPED_TRACE(kControlNames[int(control)]);
        const std::string stored = run(control, "ab", [&](QWidget &box) {
            QTest::keyClick(&box, Qt::Key_End);
            // Typed separately from the paste, to give Undo an earlier step to find.
            QTest::keyClicks(&box, QStringLiteral("c"));
            Enter(box, Way::Pasted, QStringLiteral("zőz"));
            EXPECT_EQ(TextOf(box), Shown(QStringLiteral("abczz")));
            // The first Undo turns "abczz" into "abc", taking both pasted letters together and
            // never bringing back the ő; the second removes the typed "c".
            QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(TextOf(box), Shown(QStringLiteral("abc")));
            QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(TextOf(box), Shown(QStringLiteral("ab")));
        });
        EXPECT_EQ(stored, "ab");
    }
}

// Combine pairs each control with each way. A new Control or Way has to be added here as well as
// to its name table, or it is not run.
INSTANTIATE_TEST_SUITE_P(
    EveryControl, EntryInputTest,
    ::testing::Combine(::testing::Values(Control::Field1, Control::Notes, Control::CategoryName,
                                         Control::DatabaseName, Control::FieldLabel),
                       ::testing::Values(Way::Typed, Way::Pasted, Way::Committed, Way::Dropped)),
    [](const ::testing::TestParamInfo<std::tuple<Control, Way>> &info) {
        // Joins the two names, as in "NotesPasted", which keeps the 20 names distinct, as
        // GoogleTest requires.
        return std::string(kControlNames[int(std::get<0>(info.param))]) +
               kWayNames[int(std::get<1>(info.param))];
    });

// Takes the control alone; the tests choose the ways of entry themselves.
class EntryControlTest : public EntryTest, public ::testing::WithParamInterface<Control> {};

// A tab is a character of the handheld's texts: pasted or given by an input
// method it goes in, while the Tab key keeps moving the focus in the form.
TEST_P(EntryControlTest, APastedTabGoesInAndTheTabKeyMovesOn)
{
    const Control control = GetParam();
    const std::string stored = run(control, "ab", [&](QWidget &box) {
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Right);
        QSignalSpy refusals(&box, SIGNAL(inputRejected()));
        // Way::Typed is not used for the tab, because as a key it belongs to moving the focus,
        // which is checked separately below.
        Enter(box, Way::Pasted, QStringLiteral("\t"));
        Enter(box, Way::Committed, QStringLiteral("\t"));
        EXPECT_EQ(TextOf(box), Shown(QStringLiteral("a\t\tb")));
        EXPECT_EQ(refusals.count(), 0);
        QTest::keyClick(&box, Qt::Key_Tab);
        EXPECT_EQ(TextOf(box), Shown(QStringLiteral("a\t\tb")));
        // The focus has to move on in the record form; in the other windows only the unchanged
        // text is checked.
        if (control == Control::Field1 || control == Control::Notes) {
            EXPECT_FALSE(box.hasFocus());
        }
    });
    EXPECT_EQ(test::Escaped(stored), test::Escaped("a\t\tb"));
    EXPECT_TRUE(messages.boxes().empty());
}

// Text that came with a control character must not be trapped by the input checks: the rest can be
// edited around it, and Okay stores it without a message.
TEST_P(EntryControlTest, AControlCharacterReadFromTheFileStaysEditableAndIsStoredBack)
{
    // The byte 0x01 is in the document before the window opens, so the control loads it rather
    // than having it entered.
    const std::string stored = run(GetParam(), "x\x01y", [&](QWidget &box) {
        EXPECT_EQ(TextOf(box), Shown(QStringLiteral("x\u0001y")));
        QTest::keyClick(&box, Qt::Key_End);
        QTest::keyClicks(&box, QStringLiteral("z"));
        // Home and Delete take away the "x" before it and "w" goes in its place, so "x", 0x01,
        // "yz" becomes "w", 0x01, "yz".
        QTest::keyClick(&box, Qt::Key_Home);
        QTest::keyClick(&box, Qt::Key_Delete);
        QTest::keyClicks(&box, QStringLiteral("w"));
        EXPECT_EQ(TextOf(box), Shown(QStringLiteral("w\u0001yz")));
        // The one it holds does not let in another.
        Paste(box, QStringLiteral("\u0001"));
        EXPECT_EQ(TextOf(box), Shown(QStringLiteral("w\u0001yz")));
    });
    EXPECT_EQ(test::Escaped(stored), test::Escaped("w\x01yz"));
    EXPECT_TRUE(messages.boxes().empty());
}

// The held text is put between "a" and "b", so it begins at character 2, counted from one, which
// is the position the messages give.
struct OkayCase {
    Control control;
    QString held; // in place of "ab"'s b
    const char *message;
};

// Covers the check made at Okay, which has to catch text that got into the box without passing the
// input checks.
class EntryOkayTest : public EntryTest, public ::testing::WithParamInterface<OkayCase> {};

TEST_P(EntryOkayTest, OkayNamesACharacterTheStoredTextCannotHoldAndFocusesIt)
{
    const OkayCase &c = GetParam();
    const std::string stored = run(c.control, "ab", [&](QWidget &box) {
        // Typing or pasting this text would leave the character out at once, so it is set
        // directly.
        SetUnchecked(box, QStringLiteral("a") + c.held + QStringLiteral("b"));
        // Pressed here for a first time, while the text is still bad; run presses it again after
        // the callback.
        PressOkay(*box.window());
        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.boxes()[0].caption, box.window()->windowTitle());
        EXPECT_EQ(messages.boxes()[0].text.toStdString(), c.message);
        // The refused Okay must leave the window open with the focus in the box at fault, so the
        // text can be corrected there.
        EXPECT_TRUE(box.window()->isVisible());
        EXPECT_TRUE(box.hasFocus());
        // Just the character named in the message is selected. For the emoji that means both
        // halves of its surrogate pair.
        EXPECT_EQ(Shown(SelectedText(box)), Shown(c.held));
        // With the selection in place one Backspace removes exactly that character, leaving "ab",
        // which the second Okay then stores.
        QTest::keyClick(&box, Qt::Key_Backspace);
    });
    EXPECT_EQ(stored, "ab");
}

// Each control gets a different kind of character, so the messages cover a line break, a character
// the code page lacks, control characters and an invisible formatting character, each with the
// label of its own field.
INSTANTIATE_TEST_SUITE_P(
    EveryControl, EntryOkayTest,
    ::testing::Values(
        OkayCase{Control::Field1, QStringLiteral("\n"),
                 "The text of \"Title\" holds U+000A (a line break) at character 2, which the "
                 "database cannot store.\r\nRemove it and try again."},
        OkayCase{Control::Notes, QStringLiteral("\U0001F600"),
                 "The text of \"Notes\" holds U+1F600 (a character Windows-1252 does not have) at "
                 "character 2, which the database cannot store.\r\nRemove it and try again."},
        OkayCase{Control::CategoryName, QString(QChar(0)),
                 "The text of \"Category name\" holds U+0000 (a control character) at character "
                 "2, which the database cannot store.\r\nRemove it and try again."},
        OkayCase{Control::DatabaseName, QStringLiteral("\u202E"),
                 "The text of \"Name\" holds U+202E (an invisible formatting character) at "
                 "character 2, which the database cannot store.\r\nRemove it and try again."},
        OkayCase{Control::FieldLabel, QStringLiteral("\u0081"),
                 "The text of \"Field 1\" holds U+0081 (a control character) at character 2, "
                 "which the database cannot store.\r\nRemove it and try again."}),
    [](const ::testing::TestParamInfo<OkayCase> &info) {
        // The name comes from the control alone, so a second case for the same control would clash
        // with the first and need a longer name.
        return std::string(kControlNames[int(info.param.control)]);
    });

// Runs each test of EntryControlTest once for each of the five controls, named after the control.
INSTANTIATE_TEST_SUITE_P(EveryControl, EntryControlTest,
                         ::testing::Values(Control::Field1, Control::Notes, Control::CategoryName,
                                           Control::DatabaseName, Control::FieldLabel),
                         [](const ::testing::TestParamInfo<Control> &info) {
                             return std::string(kControlNames[int(info.param)]);
                         });

} // namespace
} // namespace corvane
