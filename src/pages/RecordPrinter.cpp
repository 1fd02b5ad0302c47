// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/RecordPrinter.h"

#include "pages/PrintLayout.h"

#include <QGlyphRun>
#include <QPagedPaintDevice>
#include <QPainter>

namespace corvane {

// Draws laid-out pages, one at a time or as a whole print. paint() sizes a PrintLayout in points,
// scales the painter to match, then reaches, lays out and draws page after page, so the pages are
// counted while printing. PaintPrintPage() changes the painter's pen and leaves it changed.
void PaintPrintPage(QPainter &painter, PrintFaces &faces, const PrintPage &page)
{
    painter.setPen(Qt::black);
    QGlyphRun glyphs;
    QList<quint32> indexes;
    QList<QPointF> positions;
    for (const PrintPage::Run &run : page.runs) {
        indexes.resize(run.count);
        positions.resize(run.count);
        qreal x = 0;
        for (int i = 0; i < run.count; ++i) {
            indexes[i] = page.glyphs[std::size_t(run.first + i)];
            // Relative to the run's origin, which drawGlyphRun() adds.
            positions[i] = QPointF(x, 0);
            x += page.advances[std::size_t(run.first + i)];
        }
        glyphs.setRawFont(faces.sized(run.face, run.size));
        glyphs.setGlyphIndexes(indexes);
        glyphs.setPositions(positions);
        painter.drawGlyphRun(run.origin, glyphs);
    }
    QPen pen(Qt::black);
    pen.setWidthF(0.5);
    painter.setPen(pen);
    for (const QLineF &rule : page.rules)
        painter.drawLine(rule);
}

RecordPrinter::RecordPrinter(const PrintJob &job, const QFont &font, bool withNotes)
    : m_job(job), m_font(font), m_withNotes(withNotes)
{
}

bool RecordPrinter::paint(QPagedPaintDevice *device, int maxPages,
                          const std::function<bool(double)> &progress)
{
    m_pages = 0;
    QPainter painter;
    if (!painter.begin(device))
        return false;
    // Device pixels to a point: at 600 dpi a width of 4800 pixels makes 576 points.
    const qreal scaleX = device->logicalDpiX() / 72.0;
    const qreal scaleY = device->logicalDpiY() / 72.0;
    PrintLayout layout(m_job, m_font, m_withNotes,
                       QSizeF(device->width() / scaleX, device->height() / scaleY));
    painter.scale(scaleX, scaleY);
    PrintPage page;
    for (int index = 0; layout.reach(index); ++index) {
        // Tested before newPage(), so that a limited print ends without a blank page.
        if (maxPages > 0 && index >= maxPages)
            break;
        // Beginning the painter has already opened the first page.
        if (index > 0)
            device->newPage();
        layout.layOut(index, &page);
        PaintPrintPage(painter, layout.faces(), page);
        // Counted before the progress is asked, so a stopped print includes the page just painted.
        ++m_pages;
        if (progress && !progress(layout.shareDone(index + 1))) {
            painter.end();
            return false;
        }
    }
    return painter.end();
}

} // namespace corvane
