// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintLayout.h"

#include <QDeadlineTimer>

namespace corvane {

namespace {

// Breaks the records into pages and fills a PrintPage with placed glyphs. One walker, page(),
// serves both passes: with no output it only finds where the next page starts, and with one it
// also draws, so counting and drawing cannot disagree. Those starts gather in m_starts, one for
// each counted page, and layOut() works only from a start already there; count() or reach() must
// come first for later pages. frame() adds the parts that every page repeats.
qreal PointSize(const QFont &font)
{
    // A font sized in pixels reports no positive point size; 0.75 turns pixels at 96 to the inch
    // into points, so 16 pixels give 12.
    return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

QFont Bold(QFont font)
{
    font.setBold(true);
    return font;
}

bool IsBreak(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Reads no unit at or past the end given, so a surrogate pair cut there, like a lone surrogate,
// comes back as a single unit of length 1.
char32_t CodePoint(const QChar *text, qsizetype i, qsizetype to, int *length)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < to && text[i + 1].isLowSurrogate()) {
        *length = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    *length = 1;
    return c.unicode();
}

// Where a line of text[from, to) ends within the width, at the last break
// chance the Unicode line-breaking rules give for that script that fits,
// and anywhere only in a word too long for a line: the end of what is
// drawn, and in *next where the following line starts. Blanks hang over
// the end; a line break ends the line.
qsizetype BreakLine(GlyphTable &table, QTextBoundaryFinder &chances, const QChar *text,
                    qsizetype from, qsizetype to, qreal width, qsizetype *next)
{
    qreal x = 0;
    qsizetype drawnEnd = -1; // at the last place to break
    qsizetype nextStart = -1;
    qsizetype blanks = -1; // where the current run of blanks began
    for (qsizetype i = from; i < to;) {
        const QChar c = text[i];
        if (IsBreak(c)) {
            *next = i;
            return i;
        }
        if (c == u' ' || c == u'\t') {
            if (blanks < 0)
                blanks = i;
            // Blanks widen the line but are not tested against the width; only the next visible
            // character can overflow it.
            x += table.at(c.unicode()).advance;
            ++i;
            continue;
        }
        int length = 1;
        const char32_t code = CodePoint(text, i, to, &length);
        if (i > from) {
            // Positions count from the start of the whole text, so the finder must have been built
            // on this same text, not on the line.
            chances.setPosition(i);
            if (chances.isAtBoundary()) {
                // With advances of 10 and a width of 35, "ab cd" overflows at the d's predecessor
                // c: the line draws up to 2, before the blank, and the next starts at 3.
                drawnEnd = blanks >= 0 ? blanks : i;
                nextStart = i;
            }
        }
        blanks = -1;
        const qreal advance = table.at(code).advance;
        // The first character is taken even when wider than the line, so each call moves on and
        // the caller's loop ends.
        if (x + advance > width && i > from) {
            if (drawnEnd > from) {
                *next = nextStart;
                return drawnEnd;
            }
            // Not between a letter and its accent.
            while (i - 1 > from && QChar::isMark(text[i].unicode()))
                --i;
            *next = i;
            return i;
        }
        x += advance;
        i += length;
    }
    *next = to;
    return to;
}

qreal Width(GlyphTable &table, const QChar *chars, qsizetype size)
{
    qreal width = 0;
    for (qsizetype i = 0; i < size;) {
        int length = 1;
        width += table.at(CodePoint(chars, i, size, &length)).advance;
        i += length;
    }
    return width;
}

} // namespace

void PrintPage::clear()
{
    runs.clear();
    glyphs.clear();
    chars.clear();
    advances.clear();
    rules.clear();
}

// The glyph tables are built on m_faces, so it must stay declared before them. All the measures
// derived here are fixed for the life of the layout.
PrintLayout::PrintLayout(const PrintJob &job, const QFont &font, bool withNotes, QSizeF page)
    : m_job(job), m_withNotes(withNotes), m_size(page), m_regular(font, PointSize(font), m_faces),
      m_bold(Bold(font), PointSize(font), m_faces),
      m_heading(Bold(font), PointSize(font) * 1.3, m_faces)
{
    m_line = m_regular.lineSpacing();
    m_column2 = m_size.width() / 2;
    m_indent = m_regular.averageCharWidth() * 4;
    // Two lines below the heading hold the labels and the rule, which frame() draws 1.65 lines
    // down; the records start 0.35 of a line under it.
    m_body = m_heading.ascent() + m_heading.descent() + m_line * 2;
    m_foot = m_size.height() - m_line * 1.5;
    // The first page exists before any counting, so an empty job still prints one page with its
    // heading and labels.
    m_starts.push_back(Cursor());
    m_counted = m_job.records.empty();
}

// The deadline is looked at after each batch of up to eight pages, so even an expired one moves
// the count on.
void PrintLayout::count(const QDeadlineTimer &deadline)
{
    while (!m_counted) {
        for (int i = 0; i < 8 && !m_counted; ++i) {
            // Measures the last known page to find the start of the one after; a start past the
            // last record means there is none, and it is not stored.
            const Cursor next = page(m_starts.back(), nullptr);
            if (next.record >= m_job.records.size())
                m_counted = true;
            else
                m_starts.push_back(next);
        }
        if (deadline.hasExpired())
            return;
    }
}

void PrintLayout::countAll()
{
    count(QDeadlineTimer(QDeadlineTimer::Forever));
}

bool PrintLayout::reach(int index)
{
    // A deadline of zero stops after one batch, so the count runs only a few pages ahead of the
    // page asked for.
    while (index >= pageCount() && !m_counted)
        count(QDeadlineTimer(0));
    return index < pageCount();
}

double PrintLayout::shareDone(int pages) const
{
    if (m_counted)
        return double(pages) / pageCount();
    if (m_job.records.empty())
        return 1;
    // Ignores the pages painted: with the last counted page starting at record 50 of 200, the
    // share is 0.25.
    return double(m_starts.back().record) / double(m_job.records.size());
}

void PrintLayout::layOut(int index, PrintPage *out)
{
    // Cleared before the range check, so an uncounted index leaves an empty page and not the
    // previous one's glyphs.
    out->clear();
    if (index < 0 || index >= pageCount())
        return;
    frame(index + 1, out);
    const Cursor next = page(m_starts[std::size_t(index)], out);
    // The last counted page laid out counts the next one, so that a print
    // from start to end measures each page once.
    if (index + 1 == pageCount() && !m_counted) {
        if (next.record >= m_job.records.size())
            m_counted = true;
        else
            m_starts.push_back(next);
    }
}

void PrintLayout::text(GlyphTable &table, const QChar *chars, qsizetype from, qsizetype to,
                       QPointF origin, PrintPage *out)
{
    PrintPage::Run *run = nullptr;
    qreal x = origin.x();
    for (qsizetype i = from; i < to;) {
        int length = 1;
        const char32_t code = CodePoint(chars, i, to, &length);
        i += length;
        const GlyphTable::Glyph &glyph = table.at(code);
        // A character without a face is left out, takes no room and does not split the run.
        if (glyph.face < 0)
            continue;
        if (!run || run->face != glyph.face) {
            // A run holds one face only; a change of face starts another at the x reached so far.
            // The pointer is taken anew after each push, as the vector may have moved its runs.
            out->runs.push_back({glyph.face, float(table.size()), QPointF(x, origin.y()),
                                 int(out->glyphs.size()), 0});
            run = &out->runs.back();
        }
        out->glyphs.push_back(glyph.index);
        // A surrogate still in the code had no partner; it is recorded as the replacement
        // character U+FFFD.
        const bool unread = code >= 0xd800 && code < 0xe000;
        out->chars.push_back(code == u'\t' ? char32_t(u' ') : unread ? char32_t(0xfffd) : code);
        out->advances.push_back(glyph.advance);
        ++run->count;
        x += glyph.advance;
    }
}

void PrintLayout::elided(GlyphTable &table, const QString &string, qreal width, QPointF origin,
                         PrintPage *out)
{
    const QChar *chars = string.constData();
    const qsizetype size = string.size();
    if (Width(table, chars, size) <= width) {
        text(table, chars, 0, size, origin, out);
        return;
    }
    static const QChar ellipsis(0x2026);
    // The ellipsis has its room set aside first: ten characters of 10 in a width of 65, with an
    // ellipsis of 10, leave 55, so five are drawn and the ellipsis stands at 50.
    const qreal room = width - table.at(ellipsis.unicode()).advance;
    qreal x = 0;
    qsizetype end = 0;
    while (end < size) {
        int length = 1;
        const qreal advance = table.at(CodePoint(chars, end, size, &length)).advance;
        if (x + advance > room)
            break;
        x += advance;
        end += length;
    }
    // Where not even the ellipsis fits, nothing is drawn.
    if (room < 0)
        return;
    text(table, chars, 0, end, origin, out);
    text(table, &ellipsis, 0, 1, QPointF(origin.x() + x, origin.y()), out);
}

void PrintLayout::frame(int number, PrintPage *out)
{
    const qreal width = m_size.width();
    const qreal categoryWidth = Width(m_heading, m_job.category.constData(), m_job.category.size());
    const QPointF heading(0, m_heading.ascent());
    // A long name gives way to the category.
    elided(m_heading, m_job.name, width - categoryWidth - m_indent, heading, out);
    elided(m_heading, m_job.category, categoryWidth, QPointF(width - categoryWidth, heading.y()),
           out);

    const qreal labelsTop = m_heading.ascent() + m_heading.descent() + m_line * 0.5;
    const qreal labels = labelsTop + m_regular.ascent();
    // The first column stops an indent short of the second, here and in the records' lines, so
    // that the texts never touch.
    elided(m_bold, m_job.label1, m_column2 - m_indent, QPointF(0, labels), out);
    elided(m_bold, m_job.label2, width - m_column2, QPointF(m_column2, labels), out);
    const qreal rule = labelsTop + m_line * 1.15;
    out->rules.emplace_back(0, rule, width, rule);

    const QString foot = QStringLiteral("Page %1").arg(number);
    const qreal footWidth = Width(m_regular, foot.constData(), foot.size());
    text(m_regular, foot.constData(), 0, foot.size(),
         QPointF((width - footWidth) / 2, m_size.height() - m_regular.descent()), out);
}

PrintLayout::Cursor PrintLayout::page(Cursor at, PrintPage *out)
{
    // At least one line a page, however small the page or large the font.
    qreal y = m_body;
    // With the body at 50, the foot at 100 and lines of 12, four lines fit: the fourth ends at 98.
    // The exact comparison holds because y is still the untouched copy of m_body.
    auto fits = [&] { return y + m_line <= m_foot || y == m_body; };
    const qreal ascent = m_regular.ascent();
    const qreal notesWidth = m_size.width() - m_indent;
    while (at.record < m_job.records.size()) {
        const PrintRecord &record = m_job.records[at.record];
        if (at.notes < 0) {
            if (!fits())
                return at;
            if (out) {
                elided(m_regular, record.field1(), m_column2 - m_indent, QPointF(0, y + ascent),
                       out);
                elided(m_regular, record.field2(), m_size.width() - m_column2,
                       QPointF(m_column2, y + ascent), out);
            }
            y += m_line;
            if (!m_withNotes || !record.hasNotes()) {
                ++at.record;
                continue;
            }
            // The record's own line is done; should the page be full now, the next one opens with
            // the notes and does not repeat it.
            at.notes = 0;
        }
        // The text and its finder are replaced together, since the finder points into m_notes.
        // Pages taken in order decode a record's notes once, even across a page break.
        if (m_chancesOf != at.record) {
            m_notes = record.notes();
            m_chances =
                QTextBoundaryFinder(QTextBoundaryFinder::Line, m_notes.constData(), m_notes.size());
            m_chancesOf = at.record;
        }
        const QChar *notes = m_notes.constData();
        const qsizetype size = m_notes.size();
        for (;;) {
            if (!fits())
                return at;
            qsizetype next = at.notes;
            const qsizetype end =
                BreakLine(m_regular, m_chances, notes, at.notes, size, notesWidth, &next);
            if (out)
                text(m_regular, notes, at.notes, end, QPointF(m_indent, y + ascent), out);
            y += m_line;
            // The line was wrapped, not ended by a break, so nothing is skipped before the next
            // one.
            if (next < size && !IsBreak(notes[next])) {
                at.notes = next;
                continue;
            }
            if (next >= size) {
                at = {at.record + 1, -1};
                break;
            }
            // "\r\n" is one break; a break at the very end leaves an empty line.
            const bool pair = notes[next] == u'\r' && next + 1 < size && notes[next + 1] == u'\n';
            at.notes = next + (pair ? 2 : 1);
            // Notes of "a\n" take two lines, the second empty. If that one does not fit, the
            // cursor returned stands at the end of the notes, and the next page spends its first
            // line on it before going on to the next record.
            if (at.notes == size) {
                if (!fits())
                    return at;
                y += m_line;
                at = {at.record + 1, -1};
                break;
            }
        }
    }
    // The record is now past the last one, which the callers take as the end of the print.
    return at;
}

} // namespace corvane
