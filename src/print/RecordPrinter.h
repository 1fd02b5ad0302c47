#pragma once

#include "print/PrintJob.h"

#include <QFont>

class QPagedPaintDevice;
class QPainter;

namespace corvane {

// Lays the records out on pages and paints them: on every page the name and
// the category, the two labels over their columns and the page's number at
// the foot; each record one line, its notes below it, wrapped and indented.
// A record's notes may go on over a page break.
class RecordPrinter {
public:
    // The job must outlive the printer.
    RecordPrinter(const PrintJob &job, const QFont &font, bool withNotes);

    // Paints the pages onto the device, at most maxPages of them (0: all).
    // False when the device cannot be painted on.
    bool paint(QPagedPaintDevice *device, int maxPages = 0);
    int pagesPainted() const { return m_pages; }

private:
    struct Page;
    void paintFrame(QPainter &painter, const Page &page, int number) const;

    const PrintJob &m_job;
    QFont m_font;
    bool m_withNotes;
    int m_pages = 0;
};

} // namespace corvane
