#pragma once

#include <QString>

namespace corvane {

struct DocumentState;

// When the program must end and nobody can be asked (the desktop session
// ends, a signal): writes the open database, changes and all, as a List
// file of its own in the settings folder and notes where, for the next
// start. Modified and the document's file name stay as they were. Returns
// the file written, empty when nothing could be written.
QString KeepUnsavedWork(DocumentState &doc);

// At start: tells, once, where unsaved work was kept.
void ReportKeptWork();

} // namespace corvane
