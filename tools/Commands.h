#pragma once

#include "CliArguments.h"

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

// The category a record of this code is filed under: "Unfiled" for 98 and
// 0, else the label without trailing blanks, or NamelessCategory of its slot
// when that is empty.
std::string CategoryName(const AppInfoBlock &info, std::uint8_t code);

// "(category k)": the name export and import use for slot k (1 to 15) when
// that slot has no label, so that its records keep their slot.
std::string NamelessCategory(std::size_t slot);
// The slot k of a NamelessCategory name, else 0.
std::size_t NamelessCategorySlot(const std::string &name);

// A database text from its Windows-1252 bytes.
QString Text(const std::string &bytes);

} // namespace corvane::cli
