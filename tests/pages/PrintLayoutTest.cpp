// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintLayout.h"

#include <QDeadlineTimer>
#include <QRawFont>

#include <gtest/gtest.h>

#include <algorithm>

namespace corvane::test {
namespace {

// Every character of the mono face is as wide as the next, so a notes line
// holds a known number of them.
const QFont &Mono()
{
    // Made at the first call rather than as a global, since a QFont needs the application object
    // to exist first.
    static const QFont font(QStringLiteral("DejaVu Sans Mono"), 10);
    return font;
}

// The tests build page widths from this, so it must measure as the layout does: the 10 point font
// at 10 pixels, one unit to the point.
qreal MonoAdvance()
{
    QRawFont face = QRawFont::fromFont(Mono());
    face.setPixelSize(10);
    const QList<quint32> glyphs = face.glyphIndexesForString(QStringLiteral("m"));
    // Design metrics are free of hinting, which would round the advance to whole pixels and let
    // the error grow with each character of a line.
    return face.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics).front().x();
}

// A page whose notes lines hold `columns` characters of the mono face.
QSizeF PageFor(int columns, qreal height = 800)
{
    // Four columns go to the indent of the notes. The extra 0.5 is far less than a character: it
    // absorbs rounding without making room for one more.
    return {(4 + columns) * MonoAdvance() + 0.5, height};
}

// Heading "Name All" and labels "One" and "Two", so these two lines stand above the records on the
// page.
PrintJob Job(std::vector<PrintRecord> records)
{
    return {QStringLiteral("Name"), QStringLiteral("All"), QStringLiteral("One"),
            QStringLiteral("Two"), std::move(records)};
}

struct Line {
    // The baseline, as y grows downwards.
    qreal y;
    qreal x;
    QString text;
    qreal end = 0; // right of the last glyph
};

// The page's lines top to bottom, each run's text, runs on one baseline
// joined in order with a tab where they stand apart.
std::vector<Line> Lines(const PrintPage &page)
{
    std::vector<const PrintPage::Run *> runs;
    for (const PrintPage::Run &run : page.runs)
        runs.push_back(&run);
    // Baselines are compared exactly, so runs of one line must share the very same y even when
    // their faces differ.
    std::stable_sort(runs.begin(), runs.end(), [](const auto *a, const auto *b) {
        return a->origin.y() != b->origin.y() ? a->origin.y() < b->origin.y()
                                              : a->origin.x() < b->origin.x();
    });
    std::vector<Line> lines;
    qreal end = 0;
    for (const PrintPage::Run *run : runs) {
        QString text;
        qreal x = run->origin.x();
        // first and count index chars, advances and glyphs alike: one entry in each per character.
        for (int i = run->first; i < run->first + run->count; ++i) {
            text += QString::fromUcs4(&page.chars[std::size_t(i)], 1);
            x += page.advances[std::size_t(i)];
        }
        // A gap of more than one unit after the previous run becomes a tab, as between two
        // columns. Runs that touch, such as Latin followed by a fallback face, are joined without
        // one, so a change of face does not show in the text.
        if (lines.empty() || lines.back().y != run->origin.y())
            lines.push_back({run->origin.y(), run->origin.x(), text});
        else
            lines.back().text +=
                (run->origin.x() > end + 1 ? QStringLiteral("\t") : QString()) + text;
        end = x;
        lines.back().end = x;
    }
    return lines;
}

// The height of one notes line, by which Body turns distances into numbers of lines.
qreal MonoLine()
{
    QRawFont face = QRawFont::fromFont(Mono());
    face.setPixelSize(10);
    return face.ascent() + face.descent() + face.leading();
}

// The lines between the labels and the page number, an empty line where a
// line's place holds nothing.
QStringList Body(const PrintPage &page)
{
    QStringList body;
    const std::vector<Line> lines = Lines(page);
    // Skips the heading and the labels at the top and the page number at the bottom. Writing i + 1
    // < size rather than i < size - 1 keeps the unsigned size from wrapping on an empty page.
    for (std::size_t i = 2; i + 1 < lines.size(); ++i) {
        // The first line is left out of the measuring, as its distance to the labels is not made
        // of notes lines.
        if (i > 2) {
            // Neighbouring lines are one height apart and give 0; two heights apart means one
            // empty line between them, which draws no run and would otherwise go unseen.
            const int skipped = qRound((lines[i].y - lines[i - 1].y) / MonoLine()) - 1;
            for (int k = 0; k < skipped; ++k)
                body << QString();
        }
        body << lines[i].text;
    }
    return body;
}

TEST(PrintLayoutTest, NotesWrapAtBlanksAndBreakLongWordsAnywhere)
{
    struct Case {
        const char *notes;
        QStringList lines;
    };
    // At ten columns "aaaa bbbbbb" is eleven characters, so the line breaks after "aaaa". A
    // carriage return with its line feed is one break, and a break at the very end leaves an empty
    // line. The tab becomes a blank and the control character vanishes; its literal is split so
    // that the "c" is not read as part of the hex escape.
    const Case cases[] = {
        {"alpha beta gamma", {"alpha beta", "gamma"}},
        {"aaaa bbbbbb cc", {"aaaa", "bbbbbb cc"}},
        {"abcdefghijklmnop", {"abcdefghij", "klmnop"}},
        {"  indented", {"  indented"}},
        {"one\r\ntwo\rthree\n", {"one", "two", "three", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\tb\x01"
         "c",
         {"a bc"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.notes);
        // A record after it shows the blank lines at the end of the notes.
        const PrintJob job = Job({{"f1", "f2", QString::fromLatin1(c.notes)}, {"z", "", ""}});
        PrintLayout layout(job, Mono(), true, PageFor(10));
        layout.countAll();
        ASSERT_EQ(layout.pageCount(), 1);
        PrintPage page;
        layout.layOut(0, &page);
        QStringList body = Body(page);
        ASSERT_FALSE(body.isEmpty());
        // The tab comes from Lines, which puts it between the two columns.
        EXPECT_EQ(body.takeFirst(), "f1\tf2");
        EXPECT_EQ(body.takeLast(), "z");
        EXPECT_EQ(body, c.lines);
    }
}

// Lines break where the Unicode line-breaking rules allow it in each
// script: never before a closing mark, after a hyphen or a URL's slash; a
// word with no chance at all still breaks where the line is full, though
// not between a letter and its accent, so that nothing runs off the page.
TEST(PrintLayoutTest, NotesBreakWhereTheirScriptAllows)
{
    struct Case {
        const char *what;
        const char *notes;
        // Each width moves the places where lines fill up, so the rules are tried with different
        // characters at the edge.
        std::vector<int> columns;
        QStringList lines; // at the first width; the rules alone where empty
    };
    // In sixteen columns "example.org/docs/" is seventeen characters, so the URL breaks after
    // "example.org/". Five columns would end in the middle of the third accented letter, as an
    // accent counts as a character of its own; the line stops after four.
    const Case cases[] = {
        {"Japanese with closing marks",
         "東京都、大阪府。「重要」な会議（仮）について、よろしくお願いします。資料は「第三版」です"
         "。",
         {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24},
         {}},
        {"Latin with hyphens", "state-of-the-art tools", {10}, {"state-of-", "the-art", "tools"}},
        {"a URL",
         "see https://example.org/docs/print.html now",
         {16},
         {"see https://", "example.org/", "docs/print.html", "now"}},
        {"a long word",
         "Donaudampfschifffahrtsgesellschaft",
         {16},
         {"Donaudampfschiff", "fahrtsgesellscha", "ft"}},
        {"accents apart from their letters",
         "e\u0301e\u0301e\u0301e\u0301e\u0301e\u0301",
         {5},
         {"e\u0301e\u0301", "e\u0301e\u0301", "e\u0301e\u0301"}},
    };
    // Marks that may not begin a line.
    static const QString closing = QString::fromUtf8("、。，．）」』】〕");
    for (const Case &c : cases) {
        const QString notes = QString::fromUtf8(c.notes);
        for (const int columns : c.columns) {
            SCOPED_TRACE(std::string(c.what) + " in " + std::to_string(columns));
            const PrintJob job = Job({{"f1", "f2", notes}});
            PrintLayout layout(job, Mono(), true, PageFor(columns));
            layout.countAll();
            PrintPage page;
            layout.layOut(0, &page);
            std::vector<Line> lines = Lines(page);
            // Heading, labels, fields and page number make four, so more than four means that
            // there are notes to check.
            ASSERT_GT(lines.size(), 4u);
            lines.erase(lines.begin(), lines.begin() + 3); // heading, labels, fields
            lines.pop_back();                              // page number
            QStringList texts;
            for (const Line &line : lines) {
                texts << line.text;
                // The tolerance is for rounding in the summed advances.
                EXPECT_LE(line.end, layout.pageSize().width() + 0.01) << qPrintable(line.text);
                EXPECT_FALSE(closing.contains(line.text.front())) << qPrintable(line.text);
                EXPECT_FALSE(line.text.front().isMark()) << qPrintable(line.text);
            }
            // Blanks are left out of the comparison because one at a break is not drawn.
            // Everything else must come back once and in order.
            EXPECT_EQ(texts.join(QString()).remove(u' '), QString(notes).remove(u' '));
            if (!c.lines.isEmpty() && columns == c.columns.front()) {
                EXPECT_EQ(texts, c.lines);
            }
        }
    }
}

TEST(PrintLayoutTest, IdeographsWrapAndComeFromAFaceThatHasThem)
{
    const QString notes = QString::fromUtf8("日本語の文章です。中文的句子。");
    const PrintJob job = Job({{"f1", "f2", notes}});
    PrintLayout layout(job, Mono(), true, PageFor(10));
    layout.countAll();
    PrintPage page;
    layout.layOut(0, &page);
    // Drops the line with the fields.
    const QStringList body = Body(page).mid(1);
    EXPECT_GT(body.size(), 1);
    EXPECT_EQ(body.join(QString()), notes);
    for (const PrintPage::Run &run : page.runs) {
        // Glyph 0 is a font's picture for a missing character, so any other number means the
        // chosen face has the character.
        for (int i = run.first; i < run.first + run.count; ++i)
            EXPECT_NE(page.glyphs[std::size_t(i)], 0u)
                << "no picture for U+" << std::hex << std::uint32_t(page.chars[std::size_t(i)]);
    }
    // The comparison takes the first face in the list as the list font's own; a run of another
    // family then shows that a fallback was used.
    const QRawFont &mono = layout.faces().all().front();
    const bool fallback = std::any_of(page.runs.begin(), page.runs.end(), [&](const auto &run) {
        return layout.faces().all()[std::size_t(run.face)].familyName() != mono.familyName();
    });
    EXPECT_TRUE(fallback);
}

TEST(PrintLayoutTest, LongFieldsAreCutWithAnEllipsisInsideTheirColumns)
{
    // Sixty characters are more than the whole page of forty-four columns holds, so both fields
    // must be cut.
    const PrintJob job = Job({{QString(60, u'x'), QString(60, u'y'), QString()}});
    PrintLayout layout(job, Mono(), true, PageFor(40));
    layout.countAll();
    PrintPage page;
    layout.layOut(0, &page);
    const std::vector<Line> lines = Lines(page);
    ASSERT_EQ(lines.size(), 4u);
    const QStringList fields = lines[2].text.split(u'\t');
    ASSERT_EQ(fields.size(), 2);
    const qreal width = layout.pageSize().width();
    const qreal indent = 4 * MonoAdvance();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fields[i].endsWith(QChar(0x2026)));
        // Half the page is twenty-two columns, and the first field loses four to the indent. They
        // hold eighteen and twenty-two characters, the ellipsis included.
        const qreal room = i == 0 ? width / 2 - indent : width / 2;
        EXPECT_LE(fields[i].size() * MonoAdvance(), room + 0.01);
        // One more character would not fit, so nothing is cut too early.
        EXPECT_GT((fields[i].size() + 1) * MonoAdvance(), room);
    }
}

TEST(PrintLayoutTest, PagesCountedBitByBitHoldEveryLineOnce)
{
    std::vector<PrintRecord> records;
    QStringList expected;
    for (int i = 0; i < 300; ++i) {
        const QString field = QStringLiteral("r%1").arg(i);
        // Every third record has no notes. For the others "n1 aaaa bbbb cccc" is already seventeen
        // characters against sixteen columns, so the notes take two lines, and the 300 records
        // give 700 lines in all.
        const QString notes = i % 3 ? QStringLiteral("n%1 aaaa bbbb cccc dddd").arg(i) : QString();
        records.push_back({field, QString(), notes});
        expected << field;
        if (!notes.isEmpty())
            expected << QStringLiteral("n%1 aaaa bbbb").arg(i) << "cccc dddd";
    }
    const PrintJob job = Job(records);
    PrintLayout whole(job, Mono(), true, PageFor(16, 300));
    whole.countAll();
    PrintLayout bits(job, Mono(), true, PageFor(16, 300));
    int calls = 0;
    while (!bits.counted()) {
        // The deadline has passed before the call begins, so count must still get somewhere each
        // time or this loop would not end. More than one call shows that it does stop in between.
        bits.count(QDeadlineTimer(0));
        ++calls;
    }
    EXPECT_GT(calls, 1);
    ASSERT_EQ(bits.pageCount(), whole.pageCount());
    ASSERT_GT(whole.pageCount(), 10);

    // Counted first, or counted as each page is laid out in turn.
    PrintLayout inTurn(job, Mono(), true, PageFor(16, 300));
    // The second layout has counted nothing yet: reach counts as far as the page asked for, and
    // returns false after the last page, which ends the loop.
    for (PrintLayout *layout : {&bits, &inTurn}) {
        QStringList printed;
        PrintPage page;
        for (int i = 0; layout->reach(i); ++i) {
            layout->layOut(i, &page);
            const std::vector<Line> lines = Lines(page);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines.back().text, QStringLiteral("Page %1").arg(i + 1));
            // Tabs put in by Lines are taken out, since the expected lines hold bare text.
            QStringList body = Body(page);
            for (QString &line : body)
                line.remove(u'\t');
            printed << body;
        }
        EXPECT_TRUE(layout->counted());
        EXPECT_EQ(layout->pageCount(), whole.pageCount());
        // Compared before the loop, which indexes both lists by the same number.
        ASSERT_EQ(printed.size(), expected.size());
        for (qsizetype i = 0; i < printed.size(); ++i)
            ASSERT_EQ(printed[i], expected[i]) << "line " << i;
    }
}

TEST(PrintLayoutTest, EveryPageHoldsALineHoweverSmallAndNoRecordsGiveOnePage)
{
    struct Case {
        std::vector<PrintRecord> records;
        qreal height;
        int pages;
    };
    // On a page one unit high each line gets a page to itself: fields, "one", "two" and the second
    // record's fields make four. No records still give a page with heading and number.
    const Case cases[] = {
        {{}, 800, 1},
        {{{"a", "b", "one\ntwo"}, {"c", "d", ""}}, 1, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pages);
        const PrintJob job = Job(c.records);
        PrintLayout layout(job, Mono(), true, PageFor(10, c.height));
        layout.countAll();
        EXPECT_EQ(layout.pageCount(), c.pages);
        PrintPage page;
        layout.layOut(c.pages - 1, &page);
        const std::vector<Line> lines = Lines(page);
        // Looked for among all lines, as on so low a page the number need not be the lowest.
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const Line &line) {
            return line.text == QStringLiteral("Page %1").arg(c.pages);
        }));
    }
}

TEST(PrintLayoutTest, CharactersBeyondTheBasicPlaneAreOneGlyph)
{
    const PrintJob job = Job({{QString::fromUtf8("x\U0001F600y"), "", ""}});
    PrintLayout layout(job, Mono(), true, PageFor(40));
    // Laid out without counting first: the first page does not need it.
    PrintPage page;
    layout.layOut(0, &page);
    // U+1F600 is two units in a QString but one entry in the page's chars. Split in two it would
    // not come back as the same text, and a gap around the fallback run would show as a tab.
    EXPECT_EQ(Body(page), QStringList{QString::fromUtf8("x\U0001F600y")});
}

// No character may stop the layout, also one that no installed face has:
// one from every 64 code points of the planes in use, whatever is there.
TEST(PrintLayoutTest, ACharacterOfEveryBlockIsLaidOutEvenWithNoFaceForIt)
{
    QString notes;
    for (char32_t c = 0xa0; c < 0x30000; c += 0x40) {
        // Surrogates are not characters by themselves and cannot be turned into text.
        if (c >= 0xd800 && c < 0xe000)
            continue;
        notes += QString::fromUcs4(&c, 1);
    }
    const PrintJob job = Job({{"f1", "f2", notes}});
    // The height keeps the roughly three thousand characters on one page, so that page 0 holds
    // them all.
    PrintLayout layout(job, Mono(), true, PageFor(40, 100000));
    layout.countAll();
    PrintPage page;
    layout.layOut(0, &page);
    // A character without a picture must still be kept in the text, in its place.
    EXPECT_EQ(Body(page).mid(1).join(QString()), notes);
    // Every run must name a face that exists, also where none has the character, since whoever
    // draws the page looks the face up by this index.
    for (const PrintPage::Run &run : page.runs)
        ASSERT_LT(std::size_t(run.face), layout.faces().all().size());
}

} // namespace
} // namespace corvane::test
