#pragma once

#include "pdb/ListFile.h"

#include <string>
#include <vector>

namespace corvane {

struct DocumentState;

// Writes the document as a List database; saveAs always asks for the name.
// Shows its own messages; true when the whole file was written.
bool ExportDatabase(DocumentState &doc, bool saveAs);

// Each notice in its own box, in order.
void ShowExportNotices(const std::vector<ExportNotice> &notices, const std::string &fileName);

// The question of a close while the document is modified: Yes saves. Either
// answer clears Modified, so the question comes once; a failed save is
// reported and the close goes on.
void AskToSaveBeforeClose(DocumentState &doc);

} // namespace corvane
