// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

class Document;

// File > Export...: the open database's records as CSV or JSON (by the
// name's ending), the same text as corvane-cli export writes. A progress
// window offers to cancel; a cancelled or failed export leaves the target
// as it was. False when nothing was written.
bool ExportText(Document &doc, QWidget *parent = nullptr);

} // namespace corvane
