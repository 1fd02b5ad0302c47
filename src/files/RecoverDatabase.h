// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace corvane {

class Document;

// Keeps the document's header, AppInfo block, file name and code page in
// its working store, which must be open, so that a store left behind by a
// crash gives back the whole database. False when the store fails (its last error says
// why); the records are not touched either way.
bool KeepDocument(Document &doc);

// Loads the images, the file name and the code page kept in the document's
// open store (one taken over from an earlier run) into the document, a part
// that was not kept or is damaged as a new database has it (the code page
// as the file's remembered one, else Windows-1252), and marks the document
// modified: its changes were never saved. True when the store holds at
// least one record. Shows nothing.
bool RecoverDatabase(Document &doc);

} // namespace corvane
