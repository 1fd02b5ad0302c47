#pragma once

namespace corvane {

struct DocumentState;

// Writes the document as a List database; saveAs always asks for the name.
// Shows its own messages; true when the whole file was written.
bool ExportDatabase(DocumentState &doc, bool saveAs);

// The question of a close while the document is modified: Yes saves. Either
// answer clears Modified, so the question comes once; a failed save is
// reported and the close goes on.
void AskToSaveBeforeClose(DocumentState &doc);

} // namespace corvane
