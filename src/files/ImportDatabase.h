// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "listfile/ListFile.h"

#include <functional>
#include <string>
#include <vector>

namespace corvane {

class Document;

// Runs the database setup dialog on the document; true when confirmed.
using SetupDialog = std::function<bool(Document &)>;
// Fills a new database from elsewhere (an imported CSV file); true when done.
using NewDatabaseFill = std::function<bool(Document &)>;

// Where the database to load comes from.
struct DatabaseSource {
    bool newDatabase = false;
    // Open takes this file (from the command line, a drop) instead of asking.
    std::string fileToOpen;
    // New takes its contents from this instead of the setup dialog.
    NewDatabaseFill fill;
};

// Loads a new database (newDatabase, named through setupDialog or filled by
// fill) or a file, given or picked by the user, into the document and its
// working store, which must be open and empty. Shows its own messages; true
// when a database is loaded. A New without a setupDialog counts as not
// confirmed. added sees each record of an opened file as it goes into the
// store.
bool ImportDatabase(Document &doc, const DatabaseSource &source, const SetupDialog &setupDialog,
                    const AddedRecord &added = {});
// A new database, or a file the user picks.
bool ImportDatabase(Document &doc, bool newDatabase, const SetupDialog &setupDialog,
                    const AddedRecord &added = {});

// Each of the document's notices in its own box, in order.
void ShowFileNotices(const std::vector<QString> &notices);

} // namespace corvane
