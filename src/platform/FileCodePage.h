// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/CodePage.h"

#include <QString>

#include <optional>

namespace corvane {

// The code page chosen for a file, kept in the settings file's section of
// code pages under the file's path; nullopt when none was chosen for it.
std::optional<CodePage> RememberedCodePage(const QString &path);
bool RememberCodePage(const QString &path, CodePage page);

// The code page of a new database, as Setup chose it.
CodePage NewDatabaseCodePage();

} // namespace corvane
