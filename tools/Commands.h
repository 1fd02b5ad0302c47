// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "CliArguments.h"
#include "exchange/RecordsText.h"

#include <QString>

#include <cstdint>
#include <string>

namespace corvane {
struct AppInfoBlock;
}

namespace corvane::cli {

enum ExitStatus : int { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// Each command takes the arguments after its name.
int RunInfo(const QStringList &arguments);
int RunExport(const QStringList &arguments);
int RunImport(const QStringList &arguments);
int RunRewrite(const QStringList &arguments);
int RunCheck(const QStringList &arguments);

// Parses a command's arguments; on --help prints its usage and on a fault
// its usage to standard error. Returns -1 to go on, else the exit status.
int ParseCommand(const QStringList &arguments, const QStringList &valueOptions, int positional,
                 const char *usage, CliArguments *parsed);

// A database text from its bytes, in the code page --encoding names.
QString Text(const std::string &bytes);

} // namespace corvane::cli
