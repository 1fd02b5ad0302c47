// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QPrinter;

namespace corvane {

// The file the print dialog's Print to File offers first: the document's
// name as a PDF file in the folder of the file last chosen; empty when no
// folder is known, and the dialog starts where it would.
QString PrintFileStart(const QString &docName);

// Has the print dialog offer that file, the printer it has chosen staying
// chosen. A printer that has a file already keeps it.
void StartPrintFileInLastFolder(QPrinter &printer);

} // namespace corvane
