/*
 * Paints straight to the printer or, when an output file is set, points the printer at a
 * ResultFile's path for the length of the paint and commits that file only after a complete print.
 */
#include "print/PrinterOutput.h"

#include "exchange/ResultFile.h"
#include "print/RecordPrinter.h"

#include <QPrinter>

namespace corvane {

bool PrintToPrinter(QPrinter &printer, RecordPrinter &pages,
                    const std::function<bool(double)> &progress)
{
    const QString target = printer.outputFileName();
    if (target.isEmpty())
        return pages.paint(&printer, 0, progress);

    ResultFile file(target);
    if (!file.open())
        return false;
    printer.setOutputFileName(file.writtenPath());
    const bool printed = pages.paint(&printer, 0, progress);
    // Put back on failure too, so the caller's printer names the chosen file again.
    printer.setOutputFileName(target);
    return printed && file.commit();
}

} // namespace corvane
