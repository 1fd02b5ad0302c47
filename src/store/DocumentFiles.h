// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/WorkRecord.h"

#include <QString>

#include <functional>
#include <vector>

namespace corvane {

class Document;

// How an open of a List file into the document ended; the notices say why
// it failed, and may also accompany an open that succeeded.
enum class OpenOutcome { Opened, Failed };

// How a save ended. Cancelled: no target was chosen and nothing was
// written. FolderNotWritable: the one notice is that the file's folder takes
// no new file, so the save may go elsewhere.
enum class SaveOutcome { Saved, Cancelled, FolderNotWritable, Failed };

// Sees each record of an opened file as it goes into the store.
using RecordSeen = std::function<void(const WorkRecord &)>;
// Names the save's target in the document's file name; false gives up.
using TargetChoice = std::function<bool(Document &)>;

// Reading and writing the document's file, done by the file core above the
// store: the document holds one and leaves the formats to it. The notices
// come back as the texts to show, in the order they arose.
class DocumentFiles {
public:
    virtual ~DocumentFiles() = default;
    // The file doc.pdbFileName() into the images and the open, empty store.
    virtual OpenOutcome read(Document &doc, const RecordSeen &seen,
                             std::vector<QString> *notices) = 0;
    // The document to doc.pdbFileName(), or where choose says when saveAs is
    // set or the document has no name; the file is complete or untouched.
    virtual SaveOutcome write(Document &doc, bool saveAs, const TargetChoice &choose,
                              std::vector<QString> *notices) = 0;
};

} // namespace corvane
