// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

class BrowseRows;
class Document;
struct ProgramSettings;

enum class PrintOutput { Printer, Preview, Pdf };

// The File menu's print commands: the records of the shown rows, in their
// order and under their filter's name, in the list font, to the printer,
// its preview or a PDF file. False when nothing was printed or written,
// and at once with no rows (no database open).
bool PrintRecords(PrintOutput output, const BrowseRows *shown, Document &doc,
                  const ProgramSettings &settings, QWidget *parent);

} // namespace corvane
