#pragma once

#include <functional>

namespace corvane {

struct DocumentState;

// Runs the database setup dialog on the document; true when confirmed.
using SetupDialog = std::function<bool(DocumentState &)>;

// Loads a new database (newDatabase, named through setupDialog) or a file
// the user picks into the document and its working store, which must be open
// and empty. Shows its own messages; true when a database is loaded. A New
// without a setupDialog counts as not confirmed.
bool ImportDatabase(DocumentState &doc, bool newDatabase, const SetupDialog &setupDialog);

} // namespace corvane
