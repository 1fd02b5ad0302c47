// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

class QMdiArea;
class QObject;

namespace corvane {

struct DatabaseSource;
class Document;
struct ProgramSettings;

// Starts the record browser in the area: creates the working file, loads
// the database from the source (a new one, a file given or one the user
// picks) and opens the window. The document tells of the open window and of
// its close through its signals, and ended runs as the browser's close steps
// end. A failed load closes it again at once, closed told and ended run. Returns false only when no
// browser could be made.
bool BrowseRecord(Document &doc, ProgramSettings &settings, QMdiArea *area,
                  const DatabaseSource &source, QObject *frame, const std::function<void()> &ended);

} // namespace corvane
