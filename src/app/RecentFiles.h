#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The files last opened or saved, newest first, at most six, kept in a
// section of their own of the settings file. Adding one keeps its folder
// as the one the file dialogs start in.
QStringList ReadRecentFiles();
void AddRecentFile(const QString &path);
void RemoveRecentFile(const QString &path);

} // namespace corvane
