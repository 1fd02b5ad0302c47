#pragma once

#include <QString>

namespace corvane {

// Where the manual is: beside the program's install prefix, else the build
// tree's copy. When neither exists, the place it is installed to.
QString ManualFile(const QString &programFolder);

// Opens the manual in the desktop's browser; a manual that is not there, or
// a desktop that cannot show it, is said in a message box.
void OpenManual(const QString &manualFile);

} // namespace corvane
