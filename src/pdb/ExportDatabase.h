#pragma once

namespace corvane {

struct DocumentState;

// Writes the document as a List database; saveAs always asks for the name.
// Shows its own messages; true when the whole file was written.
bool ExportDatabase(DocumentState &doc, bool saveAs);

} // namespace corvane
