// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace corvane {

struct FileDialogRequest {
    enum Kind { Open, Save } kind = Open;
    QString title;
    QString filterName;       // e.g. "pdb file"
    QString filterPattern;    // e.g. "*.pdb"
    QStringList moreFilters;  // offered after it, e.g. "JSON files (*.json)"
    bool allFilesToo = false; // also offers "All files (*)"
    QString presetPath;       // file name field at first
    bool confirmOverwrite = false;
    // Added to a chosen name without one, e.g. "pdb".
    QString defaultSuffix;
    // The dialog starts in the folder of the file last used, where the
    // preset names none, and keeps the chosen file's folder for the next.
    bool lastFolder = false;
    // Where it starts: filled in by AskFileName.
    QString startFolder;
};

// Returns true and the chosen path, or false when the user cancelled.
bool AskFileName(const FileDialogRequest &request, QString *path);

using FileDialogAnswerer = std::function<bool(const FileDialogRequest &, QString *)>;
FileDialogAnswerer SetFileDialogAnswerer(FileDialogAnswerer answerer);

} // namespace corvane
