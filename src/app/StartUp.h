#pragma once

namespace corvane {

struct DocumentState;

// Reads the list font and the install tool's location from the settings.
void LoadStartSettings(DocumentState &doc);

// The entry routine: loads the settings, runs the frame until it closes.
int RunCorvane(int argc, char **argv);

} // namespace corvane
