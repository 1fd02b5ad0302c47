// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace corvane::cli {

// The command line without the program's name; returns the exit status.
int RunCli(const QStringList &arguments);

} // namespace corvane::cli
