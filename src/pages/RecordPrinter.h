// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/PrintJob.h"

#include <QFont>

#include <functional>

class QPagedPaintDevice;
class QPainter;

namespace corvane {

class PrintFaces;
struct PrintPage;

// Paints a laid-out page; the painter's unit is one point.
void PaintPrintPage(QPainter &painter, PrintFaces &faces, const PrintPage &page);

// Paints the print onto a paged device, such as a printer, page by page.
class RecordPrinter {
public:
    // The job must outlive the printer.
    RecordPrinter(const PrintJob &job, const QFont &font, bool withNotes);

    // Paints the pages onto the device, at most maxPages of them (0: all).
    // The progress, when given, hears the share done after each page and
    // stops the print with a false. False when the device cannot be painted
    // on or the print was stopped.
    bool paint(QPagedPaintDevice *device, int maxPages = 0,
               const std::function<bool(double)> &progress = {});
    int pagesPainted() const { return m_pages; }

private:
    const PrintJob &m_job;
    QFont m_font;
    bool m_withNotes;
    int m_pages = 0;
};

} // namespace corvane
