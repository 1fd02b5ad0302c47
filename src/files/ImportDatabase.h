#pragma once

#include "listfile/ListFile.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane {

struct DocumentState;

// Runs the database setup dialog on the document; true when confirmed.
using SetupDialog = std::function<bool(DocumentState &)>;

// Loads a new database (newDatabase, named through setupDialog) or a file
// the user picks into the document and its working store, which must be open
// and empty. Shows its own messages; true when a database is loaded. A New
// without a setupDialog counts as not confirmed. added sees each record of an
// opened file as it goes into the store.
bool ImportDatabase(DocumentState &doc, bool newDatabase, const SetupDialog &setupDialog,
                    const AddedRecord &added = {});

// Each notice in its own box, in order.
void ShowImportNotices(const std::vector<ImportNotice> &notices, const std::string &fileName);

} // namespace corvane
