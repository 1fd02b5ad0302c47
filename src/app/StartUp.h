// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane {

class Main;

// New and Open start the record browser in the frame's window area.
void InstallBrowserStarter(Main &frame);

// The file named on the command line, after Qt took out its own options:
// the first argument that is no option, or any after "--".
QString FileToOpen(const QStringList &arguments);

// The entry routine: loads the settings, runs the frame until it closes.
int RunCorvane(int argc, char **argv);

} // namespace corvane
