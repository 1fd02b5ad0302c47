// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

namespace corvane {

class Document;
struct ProgramSettings;

// Starts the install tool without waiting for it, the file as its one
// argument; false when the tool could not be started.
bool StartInstallTool(const QString &toolPath, const QString &pdbFilePath);

// Saves the database and hands the saved file to the install tool.
void SaveAndInstall(Document &doc, const ProgramSettings &settings);

} // namespace corvane
