// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QPrinter;

namespace corvane {

class RecordPrinter;

// Prints the pages to the printer as the print dialog set it up. Printing
// to a file writes beside the chosen file and replaces it only once the
// print is complete, so a stopped or failed print leaves what was there.
// False when the print failed or the progress stopped it; *fileError then
// says why the file could not be written, or is empty.
bool PrintToPrinter(QPrinter &printer, RecordPrinter &pages,
                    const std::function<bool(double)> &progress, QString *fileError);

} // namespace corvane
