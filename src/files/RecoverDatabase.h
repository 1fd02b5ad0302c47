#pragma once

namespace corvane {

struct DocumentState;

// Keeps the document's header, AppInfo block and file name in its working
// store, which must be open, so that a store left behind by a crash gives
// back the whole database. False when the store fails (its last error says
// why); the records are not touched either way.
bool KeepDocument(DocumentState &doc);

// Loads the images and the file name kept in the document's open store (one
// taken over from an earlier run) into the document, a part that was not
// kept or is damaged as a new database has it, and marks the document
// modified: its changes were never saved. True when the store holds at
// least one record. Shows nothing.
bool RecoverDatabase(DocumentState &doc);

} // namespace corvane
