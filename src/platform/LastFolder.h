// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace corvane {

// The folder of the file last chosen in a file dialog, opened or saved,
// kept in the settings file; empty when none is known or it is gone.
QString LastFolder();
void KeepFolderOf(const QString &file);

} // namespace corvane
