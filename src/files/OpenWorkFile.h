// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class Document;

// True when the store is open; false when the program has been ended.
// Both use doc.workFileName() as the store's file name.
bool OpenWorkFile(Document &doc);
bool CreateAndOpenWorkFile(Document &doc);

} // namespace corvane
