// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace corvane {

class Document;
struct ProgramSettings;

// The dialog "Database setup": edits the database name and the two field
// labels. True when the user pressed Okay, which stores the values and sets
// Modified; any other way out changes nothing.
bool DBHSetup(Document &doc, const ProgramSettings &settings, QWidget *parent = nullptr);

} // namespace corvane
