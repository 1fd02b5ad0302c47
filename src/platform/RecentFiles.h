// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

// The files last opened or saved, newest first, at most six, kept in a
// section of their own of the settings file. Adding one keeps its folder
// as the one the file dialogs start in, unless the person did not choose
// the file (a copy the program wrote on its own).
enum class StartFolder { Follow, Leave };

QStringList ReadRecentFiles();
void AddRecentFile(const QString &path, StartFolder folder = StartFolder::Follow);
void RemoveRecentFile(const QString &path);

} // namespace corvane
