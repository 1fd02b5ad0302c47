// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QMdiArea;
class QWidget;

namespace corvane {

class Document;
struct ProgramSettings;

enum class PrintOutput { Printer, Preview, Pdf };

// The File menu's print commands: the records as the area's browser shows
// them (its filter and its order), in the list font, to the printer, its
// preview or a PDF file. False when nothing was printed or written.
bool PrintRecords(PrintOutput output, QMdiArea *area, Document &doc,
                  const ProgramSettings &settings, QWidget *parent);

} // namespace corvane
