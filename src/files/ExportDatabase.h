// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class Document;

// Writes the document as a List database; saveAs always asks for the name.
// Shows its own messages; true when the whole file was written.
bool ExportDatabase(Document &doc, bool saveAs);

// The question of a close while the document is modified: Yes saves, No
// clears Modified, so the question comes once. True when the close may go
// on; false when the save did not write the file (reported) or no answer
// came, and the database must stay open so that nothing is lost.
bool AskToSaveBeforeClose(Document &doc);

} // namespace corvane
