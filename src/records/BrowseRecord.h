#pragma once

class QMdiArea;

namespace corvane {

struct DocumentState;
struct ProgramSettings;

// Starts the record browser in the area: creates the working file, loads
// the database (NewDatabaseFlag: a new one, else a file the user picks) and
// opens the window. A failed load closes it again at once, BrowserClosed
// posted and BrowserThread cleared. Returns false only when no browser
// could be made.
bool BrowseRecord(DocumentState &doc, ProgramSettings &settings, QMdiArea *area);

} // namespace corvane
