// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/DocumentFiles.h"

namespace corvane {

// The document's files as List files, read and written by the file core.
class ListDocumentFiles : public DocumentFiles {
public:
    OpenOutcome read(Document &doc, const RecordSeen &seen, std::vector<QString> *notices) override;
    SaveOutcome write(Document &doc, bool saveAs, const TargetChoice &choose,
                      std::vector<QString> *notices) override;
};

// Installs the List files on the document: once, where it is made.
void UseListFiles(Document &doc);

} // namespace corvane
