// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/NoteText.h"

#include "format/PdbFormat.h"
#include "records/NotesEdit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QString>

#include <cstdint>
#include <random>
#include <string>

namespace corvane {
namespace {

// The editor's text with the lone carriage return symbol written as '#'.
QString Editor(const char16_t *text)
{
    QString result = QString::fromUtf16(text);
    // Every '#' is replaced, so a case that needs a real number sign cannot go through this
    // helper.
    result.replace(QLatin1Char('#'), QChar(kLoneCarriageReturn));
    return result;
}

// One note in its three forms: stored with bare line feeds, displayed with CR LF, and in the
// editor with one UTF-16 unit per stored byte.
struct NoteCase {
    const char *name;
    std::string stored, display;
    QString editor;
};

TEST(NoteText, FormsConvertBothWays)
{
    // Only the line feed grows a carriage return in the display form. Stored "a\r\nb" (4 bytes)
    // becomes "a\r\r\nb" (5 bytes), and storing it again drops just the one carriage return next
    // to the line feed, so the note's own survives.
    const NoteCase cases[] = {
        {"Empty", "", "", Editor(u"")},
        {"Plain", "abc", "abc", Editor(u"abc")},
        {"LineFeeds", "a\nb\n", "a\r\nb\r\n", Editor(u"a\nb\n")},
        {"OnlyLineFeeds", "\n\n", "\r\n\r\n", Editor(u"\n\n")},
        {"CrLfPair", "a\r\nb", "a\r\r\nb", Editor(u"a#\nb")},
        {"LoneCr", "a\rb", "a\rb", Editor(u"a#b")},
        {"CrCrLf", "\r\r\n", "\r\r\r\n", Editor(u"##\n")},
        {"LfCr", "\n\r", "\r\n\r", Editor(u"\n#")},
        {"TrailingCr", "a\r", "a\r", Editor(u"a#")},
        {"HighBytes", "\xE9\x80\x81\xFF", "\xE9\x80\x81\xFF", Editor(u"\u00E9\u20AC\u0081\u00FF")},
    };
    for (const NoteCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotesToDisplay(c.stored), c.display);
        EXPECT_EQ(NotesToStore(c.display), c.stored);
        EXPECT_EQ(DisplayToEditor(c.display), c.editor);
        // Starts filled so that a conversion that appends, or leaves the output alone for an empty
        // text, fails the comparison.
        std::string display = "untouched";
        EXPECT_TRUE(EditorToDisplay(c.editor, &display));
        EXPECT_EQ(display, c.display);
        // The box limits its characters to the stored note's bytes.
        EXPECT_EQ(std::size_t(c.editor.size()), c.stored.size());
    }
}

// Texts taken from a document may hold its other line breaks.
TEST(NoteText, EditorTakesEveryLineBreakOfTheBox)
{
    // All three separators end as the same CR LF, so which one the text held is not kept.
    for (const char16_t separator : {u'\n', u'\u2029', u'\u2028'}) {
        SCOPED_TRACE(int(separator));
        const QString text = QStringLiteral("a") + QChar(separator) + QStringLiteral("b");
        std::string display;
        ASSERT_TRUE(EditorToDisplay(text, &display));
        EXPECT_EQ(display, "a\r\nb");
        EXPECT_EQ(NotesToStore(display), "a\nb");
    }
}

TEST(NoteText, EditorRefusesWhatWindows1252CannotHold)
{
    // The text is converted a line at a time, so the refused character is tried
    // in the first, a middle and the last line.
    for (const char16_t *text : {u"\u4E2D", u"a\u4E2D", u"a\n\u4E2D", u"\u4E2D\nb", u"a\n\u4E2D\nb",
                                 u"a#\u4E2D", u"\u4E2D#", u"\U0001F600"}) {
        const QString editor = Editor(text);
        SCOPED_TRACE(editor.toStdString());
        std::string display = "untouched";
        EXPECT_FALSE(EditorToDisplay(editor, &display));
        // A refusal leaves the output as it was, even where an earlier line, such as the "a"
        // before the refused character, could be converted.
        EXPECT_EQ(display, "untouched");
    }

    // The value of a character alone does not decide: U+20AC lies above U+00FF yet has the byte
    // 0x80, while U+0081 and U+009D pass through as the bytes of the same value.
    const struct {
        const char16_t *text;
        std::string display;
    } accepted[] = {
        {u"\u20AC", "\x80"},
        {u"x\n\u20AC", "x\r\n\x80"},
        {u"\u0081\u009D", "\x81\x9D"},
        {u"\u00A0\u00FF", "\xA0\xFF"},
    };
    for (const auto &a : accepted) {
        std::string display;
        EXPECT_TRUE(EditorToDisplay(Editor(a.text), &display)) << test::Escaped(a.display);
        EXPECT_EQ(display, a.display);
    }
}

// stored -> display -> editor -> box -> editor -> display -> stored.
void ExpectRoundTrip(const std::string &stored, NotesEdit &box)
{
    SCOPED_TRACE(test::Escaped(stored));
    const std::string display = NotesToDisplay(stored);
    // A failed ASSERT returns from this helper only, so a caller that loops has to look for the
    // fatal failure itself.
    ASSERT_EQ(NotesToStore(display), stored);
    const QString editor = DisplayToEditor(display);
    ASSERT_EQ(std::size_t(editor.size()), stored.size());
    std::string again;
    ASSERT_TRUE(EditorToDisplay(editor, &again));
    ASSERT_EQ(again, display);
    box.setText(editor);
    ASSERT_EQ(box.text(), editor);
}

TEST(NoteText, EveryNoteWithoutNulSurvivesTheRoundTrip)
{
    NotesEdit box(kNotesCapacity);
    // The fixed seed gives the same notes on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    for (int i = 0; i < 1500 && !testing::Test::HasFatalFailure(); ++i) {
        std::string stored(random() % 64, '\0');
        for (char &c : stored) {
            // Line breaks often, so that runs of them come up.
            const std::uint32_t pick = random() % 8;
            // 1 + random() % 255 stays within 1 to 255, so no NUL is left from the initial fill.
            c = pick == 0 ? '\r' : pick == 1 ? '\n' : static_cast<char>(1 + random() % 255);
        }
        ExpectRoundTrip(stored, box);
    }
}

TEST(NoteText, FullNoteWithALongerDisplayFormLosesNothing)
{
    NotesEdit box(kNotesCapacity);
    std::string pairs;
    for (std::size_t i = 0; i < kNotesCapacity / 2; ++i)
        pairs += "\r\n";
    std::string allBytes;
    // The bytes count from 1 to 255 and start again: size 0 adds 1, size 254 adds 255, size 255
    // adds 1.
    while (allBytes.size() < kNotesCapacity)
        allBytes.push_back(static_cast<char>(1 + allBytes.size() % 255));
    for (const std::string &stored : {std::string(kNotesCapacity, '\n'), pairs, allBytes}) {
        // An odd capacity would leave the pairs one byte short and stop here.
        ASSERT_EQ(stored.size(), kNotesCapacity);
        // The capacity limits the stored bytes, not the display form: a note of line feeds alone
        // doubles in length and must still fit the box.
        EXPECT_GT(NotesToDisplay(stored).size(), kNotesCapacity);
        ExpectRoundTrip(stored, box);
    }
}

} // namespace
} // namespace corvane
