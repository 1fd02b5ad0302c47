// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

class Document;

// Where the copies of unsaved work live: $XDG_STATE_HOME/corvane, by
// default ~/.local/state/corvane.
QString UnsavedWorkFolder();

// When the program must end and nobody can be asked (the desktop session
// ends, a signal): writes the open database, changes and all, as a List
// file in the folder above, one file a database that the newest copy
// replaces, puts it in Recent Files and notes it for the next start.
// Modified and the document's file name stay as they were. Returns the file
// written, empty when nothing could be written.
QString KeepUnsavedWork(Document &doc);

// At start: tells, once, where unsaved work was kept and offers to open
// it; returns the file to open, empty when there is none or the person
// said No. Copies an earlier version kept beside the settings file are
// moved to the folder above first, and that is said too.
QString ReportKeptWork();

} // namespace corvane
