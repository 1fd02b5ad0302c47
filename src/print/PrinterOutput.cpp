// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrinterOutput.h"

#include "exchange/ResultFile.h"
#include "pages/RecordPrinter.h"

#include <QPrinter>

namespace corvane {

bool PrintToPrinter(QPrinter &printer, RecordPrinter &pages,
                    const std::function<bool(double)> &progress, QString *fileError)
{
    fileError->clear();
    const QString target = printer.outputFileName();
    // With no file name the pages go straight to the printer, and fileError stays empty even if
    // painting fails.
    if (target.isEmpty())
        return pages.paint(&printer, 0, progress);

    ResultFile file(target);
    if (!file.open()) {
        *fileError = file.errorText();
        return false;
    }
    printer.setOutputFileName(file.writtenPath());
    const bool printed = pages.paint(&printer, 0, progress);
    // Put back whether or not the painting succeeded, because PrintRecords reads the name
    // afterwards.
    printer.setOutputFileName(target);
    if (!printed)
        return false;
    // Only here is the chosen file replaced; the return above leaves it alone.
    if (!file.commit()) {
        *fileError = file.errorText();
        return false;
    }
    return true;
}

} // namespace corvane
