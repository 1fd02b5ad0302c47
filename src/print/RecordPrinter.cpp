/*
 * Paints a job's records as pages on a paged device, working in that device's own units. paint()
 * measures the fonts once, then moves y, the top of the next line, down the page as it draws
 * records and notes. Before a line is drawn, room() checks that it fits and otherwise has
 * startPage() open a new page, where paintFrame() draws the heading, the labels and the page
 * number. Text is drawn at y plus the ascent, since QPainter places text by its baseline. Reaching
 * the page limit ends the painting early but is no failure.
 */
#include "print/RecordPrinter.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>

namespace corvane {

// The page's measures in device units, from the device and the font.
struct RecordPrinter::Page {
    qreal width = 0;
    qreal height = 0;
    qreal line = 0; // one line of the list font
    qreal ascent = 0;
    qreal column2 = 0; // where the second field starts
    qreal indent = 0;  // of the notes
    qreal body = 0;    // the records' first line's top
    qreal foot = 0;    // the records' last line's bottom
    QFont bold;
    QFont heading;
};

RecordPrinter::RecordPrinter(const PrintJob &job, const QFont &font, bool withNotes)
    : m_job(job), m_font(font), m_withNotes(withNotes)
{
}

void RecordPrinter::paintFrame(QPainter &painter, const Page &page, int number) const
{
    const QFontMetricsF headingMetrics(page.heading, painter.device());
    painter.setFont(page.heading);
    const qreal headingBase = headingMetrics.ascent();
    // The category is measured first and drawn whole; the name gets what is left of the width,
    // less an indent as a gap.
    const qreal categoryWidth = headingMetrics.horizontalAdvance(m_job.category);
    // A long name gives way to the category.
    painter.drawText(QPointF(0, headingBase),
                     headingMetrics.elidedText(m_job.name, Qt::ElideRight,
                                               page.width - categoryWidth - page.indent));
    painter.drawText(QPointF(page.width - categoryWidth, headingBase), m_job.category);

    const qreal labelsTop = headingMetrics.height() + page.line * 0.5;
    painter.setFont(page.bold);
    const QFontMetricsF boldMetrics(page.bold, painter.device());
    painter.drawText(
        QPointF(0, labelsTop + page.ascent),
        boldMetrics.elidedText(m_job.label1, Qt::ElideRight, page.column2 - page.indent));
    painter.drawText(
        QPointF(page.column2, labelsTop + page.ascent),
        boldMetrics.elidedText(m_job.label2, Qt::ElideRight, page.width - page.column2));
    // The rule lies 1.65 lines below the heading: half a line of space, the labels' line and 0.15
    // more. The records start at 2 lines, set in paint(), so a change here must keep clear of
    // that.
    const qreal rule = labelsTop + page.line + page.line * 0.15;
    painter.drawLine(QPointF(0, rule), QPointF(page.width, rule));

    // Also leaves the list font on the painter, which paint() relies on when a page breaks in the
    // middle of the records.
    painter.setFont(m_font);
    const QString text = QStringLiteral("Page %1").arg(number);
    const QFontMetricsF metrics(m_font, painter.device());
    painter.drawText(QPointF((page.width - metrics.horizontalAdvance(text)) / 2,
                             page.height - metrics.descent()),
                     text);
}

// Returns false when the painter cannot begin or end on the device. The page count starts again at
// 0, so the same object can paint more than once.
bool RecordPrinter::paint(QPagedPaintDevice *device, int maxPages)
{
    m_pages = 0;
    QPainter painter;
    if (!painter.begin(device))
        return false;

    Page page;
    page.width = device->width();
    page.height = device->height();
    const QFontMetricsF metrics(m_font, device);
    page.line = metrics.lineSpacing();
    page.ascent = metrics.ascent();
    page.column2 = page.width / 2;
    page.indent = metrics.averageCharWidth() * 4;
    page.bold = m_font;
    page.bold.setBold(true);
    page.heading = page.bold;
    page.heading.setPointSizeF(m_font.pointSizeF() * 1.3);
    const QFontMetricsF headingMetrics(page.heading, device);
    page.body = headingMetrics.height() + page.line * 2;
    // The last line and a half is kept for the page number: with a height of 1000 and lines of 20,
    // records end at 970.
    page.foot = page.height - page.line * 1.5;
    const qreal fieldWidth = page.column2 - page.indent;
    const qreal notesWidth = page.width - page.indent;

    // At least one line a page, however small the page or large the font.
    qreal y = page.body;
    auto startPage = [&]() -> bool {
        // The device already has its first page when painting begins, so newPage() is called only
        // from the second on. The limit is checked before it, so that no empty page is left: with
        // maxPages 2, the third call returns false.
        if (m_pages > 0) {
            if (maxPages > 0 && m_pages >= maxPages)
                return false;
            device->newPage();
        }
        ++m_pages;
        paintFrame(painter, page, m_pages);
        y = page.body;
        return true;
    };
    auto room = [&]() -> bool {
        // With lines of 20 and a foot of 970, a line at 950 still fits and one at 951 opens a
        // page. Without the second test, a page too small for one line would be followed by new
        // pages with nothing on them.
        if (y + page.line <= page.foot || y == page.body)
            return true;
        return startPage();
    };

    if (!startPage())
        return true;
    painter.setFont(m_font);
    QTextOption wrap;
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const PrintRecord &record : m_job.records) {
        // Leaving the loop at the page limit still ends the painter below and reports success.
        if (!room())
            break;
        painter.drawText(QPointF(0, y + page.ascent),
                         metrics.elidedText(record.field1, Qt::ElideRight, fieldWidth));
        painter.drawText(
            QPointF(page.column2, y + page.ascent),
            metrics.elidedText(record.field2, Qt::ElideRight, page.width - page.column2));
        y += page.line;
        if (!m_withNotes || record.notes.isEmpty())
            continue;
        QString notes = record.notes;
        // The pairs go first; replacing single carriage returns before them would make two breaks
        // of each pair.
        notes.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        notes.replace(u'\r', u'\n');
        for (const QString &paragraph : notes.split(u'\n')) {
            // An empty paragraph is a blank line in the notes and takes up a line like the others,
            // so it too can open a page.
            if (paragraph.isEmpty()) {
                if (!room())
                    return painter.end();
                y += page.line;
                continue;
            }
            QTextLayout layout(paragraph, m_font, device);
            layout.setTextOption(wrap);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(notesWidth);
                if (!room())
                    return painter.end();
                // The layout only finds where the lines break. Each piece is drawn at y instead of
                // at the layout's own position, which knows nothing of page breaks.
                painter.drawText(QPointF(page.indent, y + page.ascent),
                                 paragraph.mid(line.textStart(), line.textLength()));
                y += page.line;
            }
            layout.endLayout();
        }
    }
    return painter.end();
}

} // namespace corvane
