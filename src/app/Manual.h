// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace corvane {

// Where the manual is: beside the program's install prefix, else the build
// tree's copy. When neither exists, the place it is installed to.
QString ManualFile(const QString &programFolder);

// The manual's section about the window of that object name; empty for the
// start of the manual.
QString ManualSection(const QString &windowName);

// The section of the manual about the window that holds the widget: the
// nearest of it and its parents that has one.
QString ManualSectionFor(const QWidget *widget);

// Shows the manual at the section in the help window; a manual that is not
// there is said in a message box.
void OpenManual(const QString &manualFile, const QString &section, QWidget *frame);

// From then on F1 in any window of the program opens the manual at that
// window's section, as long as that window may take keys.
void InstallHelpKey(QWidget *frame, std::function<QString()> manualFile);

} // namespace corvane
