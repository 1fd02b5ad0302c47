// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/RecordPages.h"

#include "pages/RecordPrinter.h"

#include <QDeadlineTimer>
#include <QPainter>

namespace corvane {

// Shows a PrintLayout as preview pages. The layout knows only the area inside the margins, while
// pageSize() gives the whole sheet, so paintPage() shifts the painter between the two. pageCount()
// grows with countMore() until counted() is true.
RecordPages::RecordPages(const PrintJob &job, const QFont &font, bool withNotes,
                         const QPageLayout &paper)
    : m_paper(paper), m_layout(job, font, withNotes, paper.paintRect(QPageLayout::Point).size())
{
}

QSizeF RecordPages::pageSize() const
{
    return m_paper.fullRect(QPageLayout::Point).size();
}

int RecordPages::pageCount() const
{
    return m_layout.pageCount();
}

bool RecordPages::counted() const
{
    return m_layout.counted();
}

void RecordPages::countMore(int milliseconds)
{
    m_layout.count(QDeadlineTimer(milliseconds));
}

void RecordPages::paintPage(QPainter &painter, int index)
{
    // m_page is refilled for each call; an uncounted index paints nothing.
    m_layout.layOut(index, &m_page);
    painter.save();
    painter.translate(m_paper.paintRect(QPageLayout::Point).topLeft());
    PaintPrintPage(painter, m_layout.faces(), m_page);
    painter.restore();
}

} // namespace corvane
