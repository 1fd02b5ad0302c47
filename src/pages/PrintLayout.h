// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/GlyphTable.h"
#include "pages/PrintFaces.h"
#include "pages/PrintJob.h"

#include <QLineF>
#include <QSizeF>
#include <QTextBoundaryFinder>

#include <vector>

class QDeadlineTimer;

namespace corvane {

// One laid-out page: runs of glyphs of one face at one size, and the rules.
// In points from the top-left corner of the printable area.
struct PrintPage {
    struct Run {
        int face;
        float size;
        QPointF origin; // on the baseline
        int first;      // into the glyph arrays
        int count;
    };
    std::vector<Run> runs;
    std::vector<quint32> glyphs;
    std::vector<char32_t> chars; // the character each glyph draws
    std::vector<float> advances;
    std::vector<QLineF> rules;

    void clear();
};

// Lays the records out on pages: on every page the name and the category,
// the two labels over their columns and the page's number at the foot; each
// record one line, its notes below it, wrapped and indented. A record's
// notes may go on over a page break. Pages are counted a few at a time and
// any counted page can be laid out on its own, so that neither a preview
// nor a file needs the whole print in memory.
class PrintLayout {
public:
    // The job must outlive the layout.
    PrintLayout(const PrintJob &job, const QFont &font, bool withNotes, QSizeF page);

    // Counts pages on until the deadline passes or every page is counted.
    void count(const QDeadlineTimer &deadline);
    void countAll();
    bool counted() const { return m_counted; }
    int pageCount() const { return int(m_starts.size()); }
    // The share of the print done once that many pages are out, 0 to 1:
    // by pages once all are counted, by the records counted until then.
    double shareDone(int pages) const;

    // Counts on as far as the page (0-based); false when the print ends
    // before it.
    bool reach(int index);
    // Lays out a counted page.
    void layOut(int index, PrintPage *page);

    QSizeF pageSize() const { return m_size; }
    PrintFaces &faces() { return m_faces; }

private:
    // Where a page starts: the record, and in its notes the line's first
    // character, or -1 for the record's own line.
    struct Cursor {
        std::size_t record = 0;
        qsizetype notes = -1;
    };

    // Lays out, or with no page only measures, the page that starts there;
    // where the next one starts.
    Cursor page(Cursor at, PrintPage *out);
    void frame(int number, PrintPage *out);
    void text(GlyphTable &table, const QChar *text, qsizetype from, qsizetype to, QPointF origin,
              PrintPage *out);
    void elided(GlyphTable &table, const QString &text, qreal width, QPointF origin,
                PrintPage *out);

    const PrintJob &m_job;
    bool m_withNotes;
    QSizeF m_size;
    PrintFaces m_faces;
    GlyphTable m_regular;
    GlyphTable m_bold;
    GlyphTable m_heading;
    qreal m_line = 0;
    qreal m_column2 = 0;
    qreal m_indent = 0;
    qreal m_body = 0;
    qreal m_foot = 0;
    std::vector<Cursor> m_starts;
    // One record's notes, decoded once for all their lines, and their line
    // break chances; the finder reads the text where it lies.
    QString m_notes;
    QTextBoundaryFinder m_chances;
    std::size_t m_chancesOf = std::size_t(-1);
    bool m_counted = false;
};

} // namespace corvane
