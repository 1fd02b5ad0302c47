// SPDX-License-Identifier: GPL-3.0-or-later
#include "categories/DBHSetup.h"

#include "categories/DBHSetupDialog.h"
#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "platform/ProgramSettings.h"
#include "store/Document.h"
#include "support/DocumentImages.h"
#include "support/ModalWindow.h"
#include "support/TestSupport.h"
#include "widgets/DesktopFont.h"
#include "widgets/DialogLayout.h"
#include "widgets/DialogUnits.h"
#include "widgets/ListFont.h"
#include "widgets/TextFit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>

namespace corvane {
namespace {

// A literal would end at its first NUL when turned into a std::string, so padding is built by
// count. "Recipes" + Nuls(25) gives the 32 bytes of a full name field.
std::string Nuls(std::size_t count)
{
    return std::string(count, '\0');
}

// Puts raw bytes into a fixed-width field, NUL bytes after them.
void PutRaw(std::uint8_t *field, std::size_t width, const std::string &raw)
{
    // The whole field is cleared first, so no byte of an earlier, longer text stays behind a
    // shorter one. Raw bytes beyond the width are cut off, and bytes that fill the width leave no
    // NUL at the end.
    std::fill(field, field + width, 0);
    std::copy(raw.begin(), raw.begin() + std::min(raw.size(), width), field);
}

std::string NameBytes(const Document &doc)
{
    // Takes the full width, not just the text up to the first NUL, so a comparison also sees the
    // bytes behind the text.
    return std::string(doc.header().name.data(), kNameWidth);
}

std::string Label1Bytes(const Document &doc)
{
    // The labels lie at fixed offsets inside the raw application info bytes. As with the name, the
    // whole field is returned, padding included.
    const auto *start = doc.appInfo().bytes.data() + AppInfoBlock::kFieldLabel1Offset;
    return std::string(reinterpret_cast<const char *>(start), kFieldLabelWidth);
}

std::string Label2Bytes(const Document &doc)
{
    const auto *start = doc.appInfo().bytes.data() + AppInfoBlock::kFieldLabel2Offset;
    return std::string(reinterpret_cast<const char *>(start), kFieldLabelWidth);
}

// Gives each test a document with the name "Books" and the labels "Title" and "Author", and runs
// the real dialog on it. A test sets raw bytes or settings first, passes run() a script that acts
// on the open dialog and closes it, and then checks the bytes left in m_doc.
class DBHSetupTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        // The base class is set up first. The edits after it must leave the document unmodified,
        // since the cancelling cases expect modified() to be false at the end.
        TempDirTest::SetUp();
        setRawName("Books");
        setRawLabel1("Title");
        setRawLabel2("Author");
    }

    void setRawName(const std::string &raw)
    {
        // The edit goes through a callback on the header, and PutRaw fills the full width, so a
        // test can plant bytes that typing could not produce, such as text behind a NUL.
        test::EditHeader(m_doc, [&](DbHeader &header) {
            PutRaw(reinterpret_cast<std::uint8_t *>(header.name.data()), kNameWidth, raw);
        });
    }
    void setRawLabel1(const std::string &raw)
    {
        test::EditAppInfo(m_doc, [&](AppInfoBlock &info) {
            PutRaw(info.bytes.data() + AppInfoBlock::kFieldLabel1Offset, kFieldLabelWidth, raw);
        });
    }
    void setRawLabel2(const std::string &raw)
    {
        test::EditAppInfo(m_doc, [&](AppInfoBlock &info) {
            PutRaw(info.bytes.data() + AppInfoBlock::kFieldLabel2Offset, kFieldLabelWidth, raw);
        });
    }

    // Runs the dialog modally and drives it, once it is up and active, with
    // real keys and clicks.
    bool run(const std::function<void(QDialog &)> &script)
    {
        // The driver has to exist before DBHSetup is called, because that call does not return
        // until the dialog is closed. The script therefore has to end the dialog itself, by a
        // button, a key or reject().
        test::ModalDriver driver(test::As<QDialog>(script));
        // The result is true when the dialog was confirmed and false when it was cancelled or
        // closed.
        return DBHSetup(m_doc, m_settings);
    }

    static QLineEdit *edit(QDialog &dialog, const char *name)
    {
        auto *found = dialog.findChild<QLineEdit *>(QString::fromLatin1(name));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing field is
        // recorded as a failure and null is still returned.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    static QPushButton *button(QDialog &dialog, const char *name)
    {
        auto *found = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // One typed character, also one that has no key of its own.
    static void typeChar(QWidget *widget, QChar c)
    {
        // keyClicks works out a key code from the character, which suits ASCII. Other characters
        // are sent as an event that carries the text with an unknown key, so the field still
        // receives them as typed input.
        if (c.unicode() < 128)
            QTest::keyClicks(widget, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

    // Replaces a field's text the way a user does: select all, delete, type.
    static void retype(QLineEdit *field, const QString &text)
    {
        // Going through key events puts each character through the field's own input checks, which
        // setText() could bypass. An empty text just clears the field.
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        for (QChar c : text)
            typeChar(field, c);
    }

    static void okay(QDialog &dialog)
    {
        QTest::mouseClick(button(dialog, "okayButton"), Qt::LeftButton);
    }

    Document m_doc;
    // Holds the list font for the fields; a test has to change it before run().
    ProgramSettings m_settings;
};

TEST_F(DBHSetupTest, IsLaidOutInDialogUnitsOfItsFont)
{
    // A typeface this machine has, so the fields show it as it is.
    const QString installed = QFontDatabase::families().value(0);
    // The blanks at the end must not count as part of the face name: the fields are expected to
    // show the installed family itself.
    m_settings.listFontFace = installed.toStdString() + "   ";
    m_settings.listFontSize = 12;
    // The expectations below read this value as bold and italic together.
    m_settings.listFontStyle = 700 | 4096;
    run([&](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Database setup"));
        EXPECT_EQ(dialog.font().family(), WindowFont().family());
        EXPECT_EQ(dialog.font().pointSize(), WindowFont().pointSize());
        EXPECT_FALSE(dialog.windowIcon().isNull());
        // QIcon has no equality operator, so both icons are rendered at the same size and their
        // pixels compared.
        EXPECT_EQ(dialog.windowIcon().pixmap(32).toImage(),
                  QIcon(QStringLiteral(":/icons/opened.png")).pixmap(32).toImage());
        EXPECT_FALSE(dialog.isSizeGripEnabled());

        // As designed where the desktop's font lets each text fit its place;
        // a wider label moves the fields, and a wider text widens the window.
        const DialogUnits du(dialog.font());
        // The cast is not checked at run time; it relies on DBHSetup opening a DBHSetupDialog.
        const DialogLayout &layout = static_cast<DBHSetupDialog &>(dialog).layout();
        const QSize design = layout.designSize();
        // Gives a control's designed place in dialog units, before any growth. The expected pixel
        // rectangles are worked out from these and converted only at the end.
        const auto unitsOf = [&](QWidget *widget) {
            const DialogLayout::Control &c = layout.control(widget);
            return QRect(c.x, c.y, c.w, c.h);
        };
        const auto found = dialog.findChildren<QLabel *>();
        const QRect name = unitsOf(edit(dialog, "nameEdit"));
        auto *codePage = dialog.findChild<QComboBox *>(QStringLiteral("codePageBox"));
        ASSERT_NE(codePage, nullptr);
        // A row grows as far as its box's font needs, and moves those below.
        const std::array<QWidget *, 4> boxes = {edit(dialog, "nameEdit"),
                                                edit(dialog, "field1Edit"),
                                                edit(dialog, "field2Edit"), codePage};
        std::map<const QWidget *, int> growth;
        std::map<const QWidget *, int> shift;
        int grown = 0;
        // The boxes must be listed from top to bottom, because each one is shifted by the growth
        // of those above it. Growths of 2, 2, 2 and 0 would give shifts of 0, 2, 4 and 6, and a
        // total of 6 for the buttons and the window height.
        for (QWidget *box : boxes) {
            shift[box] = grown;
            growth[box] = FittedHeight(du, box, name.height()) - name.height();
            grown += growth[box];
        }
        EXPECT_GT(growth[boxes[0]], 0); // the list font's line is taller
        // The code page box keeps its designed height, which is why pageRect below uses the plain
        // height.
        EXPECT_EQ(growth[codePage], 0);
        int fieldX = name.x();
        int row = 0;
        // The order has to match boxes, since row pairs each label with its box. The ampersand is
        // part of what text() returns for a label with a shortcut letter.
        for (const char *text : {"Name:", "Field 1:", "Field 2:", "Code &page:"}) {
            const auto it = std::find_if(found.begin(), found.end(), [&](QLabel *label) {
                return label->text() == QString::fromLatin1(text);
            });
            ASSERT_NE(it, found.end()) << text;
            // Zero stands in for the design width here, because the place of the fields follows
            // from what the text needs. The design width comes back in through the max below.
            const int fitted = FittedWidth(du, *it, 0);
            QRect rect = unitsOf(*it);
            // Ends up as the furthest start that any of the four labels asks for, and never less
            // than the designed one. With fields designed at 40, a label at 5 that needs 38 and a
            // gap of 3 moves them all to 46.
            fieldX =
                std::max(fieldX, rect.x() + fitted + layout.control(edit(dialog, "nameEdit")).gap);
            rect.setWidth(std::max(rect.width(), fitted));
            const QWidget *box = boxes[std::size_t(row++)];
            // A label moves down with its row and becomes as much taller as its box does.
            rect.translate(0, shift[box]);
            rect.setHeight(rect.height() + growth[box]);
            EXPECT_EQ((*it)->geometry(), du.toPixels(rect)) << text;
        }
        const QRect okay = unitsOf(button(dialog, "okayButton"));
        const QRect cancel = unitsOf(button(dialog, "cancelButton"));
        const int okayWidth = FittedWidth(du, button(dialog, "okayButton"), okay.width());
        const int cancelWidth = FittedWidth(du, button(dialog, "cancelButton"), cancel.width());
        // QRect::right() is x + width - 1, hence the extra 1. With a design width of 200 and a
        // field at 40 that is 150 wide, right() is 189 and the margin is 10.
        const int margin = design.width() - name.right() - 1;
        // The window must hold the wider of two rows: a field of its designed width at the moved
        // position, or both buttons with the gap between them. Each row ends with the same margin.
        const int width =
            std::max(fieldX + name.width() + margin,
                     fieldX + okayWidth + layout.control(button(dialog, "cancelButton")).gap +
                         cancelWidth + margin);
        EXPECT_EQ(dialog.size(), du.toPixels(QSize(width, design.height() + grown)));
        // Equal minimum and maximum sizes mean the user cannot resize the window.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());

        for (const char *fieldName : {"nameEdit", "field1Edit", "field2Edit"}) {
            QLineEdit *field = edit(dialog, fieldName);
            ASSERT_NE(field, nullptr);
            // The width runs up to the right margin, so a field gets wider than designed when the
            // button row decides the window's width.
            const QRect rect(fieldX, unitsOf(field).y() + shift[field], width - fieldX - margin,
                             name.height() + growth[field]);
            EXPECT_EQ(field->geometry(), du.toPixels(rect)) << fieldName;
            EXPECT_EQ(field->font().family(), installed) << fieldName;
            EXPECT_EQ(field->font().pointSize(), 12) << fieldName;
            EXPECT_EQ(field->font().weight(), QFont::Bold) << fieldName;
            EXPECT_TRUE(field->font().italic()) << fieldName;
        }
        const QRect pageRect(fieldX, unitsOf(codePage).y() + shift[codePage],
                             width - fieldX - margin, name.height());
        EXPECT_EQ(codePage->geometry(), du.toPixels(pageRect));

        struct Button {
            const char *name;
            const char *text;
            const char *toolTip;
            QRect rect;
        };
        // Okay lines up with the left edge of the fields and Cancel with their right edge. Both
        // move down by the growth of all the rows.
        const Button buttons[] = {
            {"okayButton",
             "Okay",
             "Save and exit (Enter)",
             {fieldX, okay.y() + grown, okayWidth, 10}},
            {"cancelButton",
             "Cancel",
             "Exit without saving (Escape)",
             {width - margin - cancelWidth, cancel.y() + grown, cancelWidth, 10}}};
        for (const Button &b : buttons) {
            QPushButton *pushButton = button(dialog, b.name);
            ASSERT_NE(pushButton, nullptr);
            EXPECT_EQ(pushButton->text(), QString::fromLatin1(b.text));
            EXPECT_EQ(pushButton->toolTip(), QString::fromLatin1(b.toolTip));
            EXPECT_EQ(pushButton->geometry(), du.toPixels(b.rect)) << b.name;
            EXPECT_FALSE(pushButton->focusPolicy() & Qt::TabFocus) << b.name;
            // Return and Enter must confirm without a default button; StoresOnlyWhenConfirmed
            // checks that they do.
            EXPECT_FALSE(pushButton->isDefault()) << b.name;
            EXPECT_FALSE(pushButton->autoDefault()) << b.name;
        }

        // Focus arrives through the event loop, so it is waited for instead of being checked at
        // once.
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit(dialog, "nameEdit")->hasFocus(); }));
        dialog.reject();
    });
}

TEST_F(DBHSetupTest, ShowsEachValueUpToItsNulWithoutTrailingBlanks)
{
    // The length is given because the literal holds a NUL. Four text bytes, the NUL and "junk"
    // make 9, and only "Café" may be shown, byte E9 being é in Windows-1252.
    setRawName(std::string("Caf\xe9\0junk", 9));
    setRawLabel1("Title           "); // blank-filled to the width
    setRawLabel2("ABCDEFGHIJKLMNOP"); // the whole width, no NUL
    run([&](QDialog &dialog) {
        EXPECT_EQ(edit(dialog, "nameEdit")->text(), QString::fromUtf8("Caf\xc3\xa9"));
        EXPECT_EQ(edit(dialog, "field1Edit")->text(), QStringLiteral("Title"));
        // With no NUL to stop at, reading has to end at the field's width of 16 bytes.
        EXPECT_EQ(edit(dialog, "field2Edit")->text(), QStringLiteral("ABCDEFGHIJKLMNOP"));
        dialog.reject();
    });
}

// FinishName uses these values as indexes into its table, so the order of both must stay the same.
enum class Finish { OkayButton, Return, KeypadEnter, CancelButton, Escape, CloseBox };

void FinishDialog(QDialog &dialog, Finish how)
{
    // Return, Enter and Escape are sent to the widget that has the focus, as a real key press
    // would be. This shows that the dialog reacts to them while a text field is being edited.
    QWidget *focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    switch (how) {
    case Finish::OkayButton:
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("okayButton")),
                          Qt::LeftButton);
        break;
    case Finish::Return:
        QTest::keyClick(focused, Qt::Key_Return);
        break;
    case Finish::KeypadEnter:
        // Qt reports the keypad's Enter as a key of its own, different from Return, so it needs
        // its own case.
        QTest::keyClick(focused, Qt::Key_Enter, Qt::KeypadModifier);
        break;
    case Finish::CancelButton:
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
        break;
    case Finish::Escape:
        QTest::keyClick(focused, Qt::Key_Escape);
        break;
    case Finish::CloseBox: {
        // What the window system sends when the user clicks the close box.
        QCloseEvent close;
        // The event goes to the native window's QWindow and not to the dialog widget, so it takes
        // the same path as a close from outside.
        QCoreApplication::sendEvent(dialog.windowHandle(), &close);
        break;
    }
    }
}

// Runs the same script once for each way of closing the dialog.
class DBHSetupFinishTest : public DBHSetupTest, public ::testing::WithParamInterface<Finish> {};

TEST_P(DBHSetupFinishTest, StoresOnlyWhenConfirmed)
{
    const bool confirms = GetParam() == Finish::OkayButton || GetParam() == Finish::Return ||
                          GetParam() == Finish::KeypadEnter;
    // Copies taken before the dialog opens, to compare with what the document holds afterwards.
    const DbHeader headerBefore = m_doc.header();
    const AppInfoBlock appInfoBefore = m_doc.appInfo();

    const bool result = run([&](QDialog &dialog) {
        QLineEdit *name = edit(dialog, "nameEdit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
        retype(name, QStringLiteral("Recipes"));
        // Moving on by Tab also checks the order from the name to the first and then the second
        // label.
        QTest::keyClick(name, Qt::Key_Tab);
        QLineEdit *field1 = edit(dialog, "field1Edit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return field1->hasFocus(); }));
        retype(field1, QStringLiteral("Dish"));
        QTest::keyClick(field1, Qt::Key_Tab);
        QLineEdit *field2 = edit(dialog, "field2Edit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return field2->hasFocus(); }));
        retype(field2, QStringLiteral("Cook"));
        // All three texts have been changed by now, so a cancelled dialog that stored any of them
        // would show up in the comparison below.
        FinishDialog(dialog, GetParam());
    });

    EXPECT_EQ(result, confirms);
    EXPECT_EQ(m_doc.modified(), confirms);
    if (confirms) {
        // Seven characters and 25 NUL bytes fill the 32 bytes of the name; four and 12 fill the 16
        // bytes of a label.
        EXPECT_EQ(NameBytes(m_doc), "Recipes" + Nuls(25));
        EXPECT_EQ(Label1Bytes(m_doc), "Dish" + Nuls(12));
        EXPECT_EQ(Label2Bytes(m_doc), "Cook" + Nuls(12));
        // Nothing else of the images is touched.
        DbHeader header = m_doc.header();
        // Puts the old name back into the copy, so that one comparison covers every other part of
        // the header.
        header.name = headerBefore.name;
        EXPECT_EQ(header, headerBefore);
    } else {
        EXPECT_EQ(m_doc.header(), headerBefore);
        EXPECT_EQ(m_doc.appInfo(), appInfoBefore);
    }
}

std::string FinishName(const ::testing::TestParamInfo<Finish> &info)
{
    static const char *const kNames[] = {"OkayButton",   "Return", "KeypadEnter",
                                         "CancelButton", "Escape", "CloseBox"};
    // The enum value is the index, so a new Finish value needs a name at the same position.
    return kNames[int(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, DBHSetupFinishTest,
                         ::testing::Values(Finish::OkayButton, Finish::Return, Finish::KeypadEnter,
                                           Finish::CancelButton, Finish::Escape, Finish::CloseBox),
                         FinishName);

TEST_F(DBHSetupTest, TabWalksTheFieldsOnly)
{
    run([&](QDialog &dialog) {
        QLineEdit *field2 = edit(dialog, "field2Edit");
        field2->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field2->hasFocus(); }));
        // The second label is the last stop. Tab passes over the code page box and the buttons and
        // wraps around to the name.
        QTest::keyClick(field2, Qt::Key_Tab);
        EXPECT_TRUE(QTest::qWaitFor([&] { return edit(dialog, "nameEdit")->hasFocus(); }));
        dialog.reject();
    });
}

// Holds three texts to type and the full-width bytes expected from them. The first member becomes
// part of the test's name, so it must be unique and made of letters and digits.
struct StoredCase {
    const char *what;
    QString name, label1, label2;
    std::string nameBytes, label1Bytes, label2Bytes;
};

class DBHSetupStoredTest : public DBHSetupTest, public ::testing::WithParamInterface<StoredCase> {};

TEST_P(DBHSetupStoredTest, StoresTheTypedTextsNulFilled)
{
    const StoredCase &c = GetParam();
    EXPECT_TRUE(run([&](QDialog &dialog) {
        // Key events are sent straight to the given field, so the focus need not be moved between
        // the fields.
        retype(edit(dialog, "nameEdit"), c.name);
        retype(edit(dialog, "field1Edit"), c.label1);
        retype(edit(dialog, "field2Edit"), c.label2);
        okay(dialog);
    }));
    EXPECT_TRUE(m_doc.modified());
    EXPECT_EQ(NameBytes(m_doc), c.nameBytes);
    EXPECT_EQ(Label1Bytes(m_doc), c.label1Bytes);
    EXPECT_EQ(Label2Bytes(m_doc), c.label2Bytes);
}

// Blanks at the end are dropped but leading ones are kept: " Cook " is stored as five bytes and 11
// NUL bytes, and three blanks leave an empty field. A text of full width is stored without a NUL.
// In Windows-1252 é, € and œ take one byte each, E9, 80 and 9C, so "Café €" is six bytes and 26
// NUL bytes.
INSTANTIATE_TEST_SUITE_P(
    Texts, DBHSetupStoredTest,
    ::testing::Values(StoredCase{"Short", "Recipes", "Dish", "Cook", "Recipes" + Nuls(25),
                                 "Dish" + Nuls(12), "Cook" + Nuls(12)},
                      StoredCase{"TrailingBlanks", "Recipes   ", "Dish  ", " Cook ",
                                 "Recipes" + Nuls(25), "Dish" + Nuls(12), " Cook" + Nuls(11)},
                      StoredCase{"FullWidth", QString(32, QLatin1Char('n')),
                                 QString(16, QLatin1Char('a')), QString(16, QLatin1Char('b')),
                                 std::string(32, 'n'), std::string(16, 'a'), std::string(16, 'b')},
                      StoredCase{"Empty", "", "", "   ", Nuls(32), Nuls(16), Nuls(16)},
                      StoredCase{"Windows1252", QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"),
                                 QString::fromUtf8("\xc5\x93uvre"), "x", "Caf\xe9 \x80" + Nuls(26),
                                 "\x9cuvre" + Nuls(11), "x" + Nuls(15)}),
    [](const ::testing::TestParamInfo<StoredCase> &info) { return info.param.what; });

TEST_F(DBHSetupTest, OkayUnchangedStoresNulFilledAndSetsModified)
{
    setRawName("Books" + std::string(27, ' ')); // blanks instead of NUL bytes
    setRawLabel1("Title" + Nuls(11));
    setRawLabel2("ABCDEFGHIJKLMNOP");
    // Both labels are already in the form the dialog stores, one NUL-filled and one of full width,
    // so they must come back byte for byte.
    const std::string label1Before = Label1Bytes(m_doc);
    const std::string label2Before = Label2Bytes(m_doc);

    EXPECT_TRUE(run([&](QDialog &dialog) { okay(dialog); }));
    // Okay counts as a change here even though nothing was typed. The name shows the same text as
    // before, but its 27 blanks become NUL bytes.
    EXPECT_TRUE(m_doc.modified());
    EXPECT_EQ(NameBytes(m_doc), "Books" + Nuls(27));
    EXPECT_EQ(Label1Bytes(m_doc), label1Before);
    EXPECT_EQ(Label2Bytes(m_doc), label2Before);
}

TEST_F(DBHSetupTest, RejectsTypingBeyondTheCapacityAndKeepsTheFocus)
{
    EXPECT_TRUE(run([&](QDialog &dialog) {
        QLineEdit *name = edit(dialog, "nameEdit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
        // The text has 37 characters for 32 bytes. After the 30 letters only "b" and "c" fit, and
        // the rest are refused one by one.
        retype(name, QString(30, QLatin1Char('a')) + QStringLiteral("bcdefgh"));
        EXPECT_EQ(name->text(), QString(30, QLatin1Char('a')) + QStringLiteral("bc"));
        // Full: a character typed in the middle is rejected as well.
        QTest::keyClick(name, Qt::Key_Home);
        // A refused character must not push the last one out either, so the text stays exactly as
        // it was.
        QTest::keyClicks(name, QStringLiteral("X"));
        EXPECT_EQ(name->text(), QString(30, QLatin1Char('a')) + QStringLiteral("bc"));
        EXPECT_TRUE(name->hasFocus());

        QLineEdit *field1 = edit(dialog, "field1Edit");
        field1->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return field1->hasFocus(); }));
        // Sixteen of the 19 characters fit into a label; "XYZ" is refused.
        retype(field1, QStringLiteral("0123456789abcdefXYZ"));
        EXPECT_EQ(field1->text(), QStringLiteral("0123456789abcdef"));
        EXPECT_TRUE(field1->hasFocus());
        okay(dialog);
    }));
    EXPECT_EQ(NameBytes(m_doc), std::string(30, 'a') + "bc");
    EXPECT_EQ(Label1Bytes(m_doc), "0123456789abcdef");
}

// Choosing a code page shows the same bytes anew and changes none of them; a
// changed text keeps its bytes; the choice alone is no change to the
// database, is kept for the file, and Cancel takes it back.
TEST_F(DBHSetupTest, ACodePageShowsTheSameBytesAnewAndIsRemembered)
{
    setRawName("\x93\xfa\x96\x7b"); // 日本 in Shift-JIS
    // The choice is remembered by file name, so the document needs one before the dialog opens.
    m_doc.setPdbFileName(QFile::encodeName(path("jp.pdb")).toStdString());
    const auto choose = [](QDialog &dialog, CodePage page) {
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("codePageBox"));
        ASSERT_NE(box, nullptr);
        // The entry is found by the code page stored as its data, so the test does not depend on
        // the order or the wording of the list.
        box->setCurrentIndex(box->findData(int(page)));
    };
    EXPECT_FALSE(run([&](QDialog &dialog) {
        choose(dialog, CodePage::ShiftJis);
        // Two bytes make one character here: 93 FA and 96 7B. The dialog shows the new reading at
        // once, before Okay.
        EXPECT_EQ(edit(dialog, "nameEdit")->text(), QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));
        dialog.reject();
    }));
    // Cancel has to undo the choice in both places: the code page in use goes back, and nothing is
    // remembered for the file.
    EXPECT_EQ(DatabaseCodePage(), CodePage::Windows1252);
    EXPECT_FALSE(RememberedCodePage(path("jp.pdb")));

    EXPECT_TRUE(run([&](QDialog &dialog) {
        QLineEdit *label = edit(dialog, "field1Edit");
        retype(label, QStringLiteral("\u00c0")); // typed in Windows-1252: byte C0
        choose(dialog, CodePage::ShiftJis);
        // The typed À became byte C0 and only its reading changes. Shift-JIS puts the half-width
        // katakana from A1 on at U+FF61, so C0, which is 1F further, is U+FF80.
        EXPECT_EQ(label->text(), QStringLiteral("\uff80")); // C0, half-width katakana
        // ASCII letters have the same bytes in both code pages, so this label looks the same.
        EXPECT_EQ(edit(dialog, "field2Edit")->text(), QStringLiteral("Author"));
        okay(dialog);
    }));
    EXPECT_EQ(DatabaseCodePage(), CodePage::ShiftJis);
    EXPECT_EQ(RememberedCodePage(path("jp.pdb")), CodePage::ShiftJis);
    // The name was never edited, so its four bytes are stored as they were and not converted from
    // the text shown.
    EXPECT_EQ(NameBytes(m_doc), "\x93\xfa\x96\x7b" + Nuls(28));
    EXPECT_EQ(Label1Bytes(m_doc), "\xc0" + Nuls(15));
    EXPECT_TRUE(m_doc.modified());

    // Clears the modified state left by the typed label, so that the next run shows what a choice
    // of code page does by itself.
    m_doc.dropChanges();
    // Confirming returns true although the database itself is not modified: a caller cannot take
    // the result as a sign of changed data.
    EXPECT_TRUE(run([&](QDialog &dialog) {
        choose(dialog, CodePage::Big5);
        okay(dialog);
    }));
    EXPECT_FALSE(m_doc.modified());
    EXPECT_EQ(RememberedCodePage(path("jp.pdb")), CodePage::Big5);
    EXPECT_EQ(NameBytes(m_doc), "\x93\xfa\x96\x7b" + Nuls(28));
}

// In a double-byte code page a character takes two of a field's bytes, and
// what the code page cannot hold is refused as it is typed.
TEST_F(DBHSetupTest, CountsTheCodePagesBytesAndRefusesWhatItCannotHold)
{
    // Set before the dialog opens, so the fields start out with this code page without a choice in
    // the box.
    SetDatabaseCodePage(CodePage::ShiftJis);
    EXPECT_TRUE(run([&](QDialog &dialog) {
        QLineEdit *name = edit(dialog, "nameEdit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
        // Each character takes two bytes, so 16 of the 17 fill the 32 bytes of the name.
        retype(name, QString(17, QChar(0x65e5)));
        EXPECT_EQ(name->text(), QString(16, QChar(0x65e5)));
        QLineEdit *label = edit(dialog, "field1Edit");
        label->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return label->hasFocus(); }));
        // Fifteen digits leave one byte free. The last character needs two, so it is refused whole
        // and never cut in half.
        retype(label, QStringLiteral("123456789012345\u65e5"));
        EXPECT_EQ(label->text(), QStringLiteral("123456789012345"));
        QLineEdit *label2 = edit(dialog, "field2Edit");
        label2->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return label2->hasFocus(); }));
        // Shift-JIS has no é, so that one is left out and typing goes on after it. The Cyrillic
        // letter takes two bytes and the half-width katakana one, which makes five bytes in all.
        retype(label2, QStringLiteral("a\u00e9\u0416\uff71b"));
        EXPECT_EQ(label2->text(), QStringLiteral("a\u0416\uff71b"));
        okay(dialog);
    }));
    EXPECT_EQ(NameBytes(m_doc), [] {
        std::string bytes;
        for (int i = 0; i < 16; ++i)
            bytes += "\x93\xfa";
        return bytes;
    }());
    // The byte that was too little for the refused character stays NUL.
    EXPECT_EQ(Label1Bytes(m_doc), "123456789012345" + Nuls(1));
}

TEST_F(DBHSetupTest, RejectsCharactersWindows1252CannotHold)
{
    EXPECT_TRUE(run([&](QDialog &dialog) {
        QLineEdit *name = edit(dialog, "nameEdit");
        ASSERT_TRUE(QTest::qWaitFor([&] { return name->hasFocus(); }));
        // An empty text only clears the field; the characters then follow one at a time.
        retype(name, QString());
        typeChar(name, QLatin1Char('a'));
        typeChar(name, QChar(0x4E2D));
        // Ā has to be refused, not replaced by a plain A that resembles it.
        typeChar(name, QChar(0x0100));
        typeChar(name, QLatin1Char('b'));
        typeChar(name, QChar(0x20AC)); // the euro sign is one of its characters
        EXPECT_EQ(name->text(), QString::fromUtf8("ab\xe2\x82\xac"));
        EXPECT_TRUE(name->hasFocus());
        okay(dialog);
    }));
    // The euro sign is stored as the single byte 80, so three bytes and 29 NUL bytes fill the 32.
    EXPECT_EQ(NameBytes(m_doc), "ab\x80" + Nuls(29));
}

} // namespace
} // namespace corvane
