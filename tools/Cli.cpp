// SPDX-License-Identifier: GPL-3.0-or-later
#include "Cli.h"

#include "CliOutput.h"
#include "Commands.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"

#include <optional>

namespace corvane::cli {

namespace {

// Turns a command line into one command's run and its exit status. RunCli resets the database code
// page, which the whole process shares, then matches the first argument and passes the others on.
// Commands hand those to ParseCommand with their own usage text and stop if it returns a status of
// 0 or more. Text turns database bytes into a QString for display.
const char kUsage[] = "Usage: corvane-cli COMMAND [ARGUMENTS]\n"
                      "\n"
                      "Reads and writes the databases of the handheld's List application (.pdb)\n"
                      "with the same code as the Corvane window.\n"
                      "\n"
                      "Commands:\n"
                      "  info FILE.pdb      the name, the field labels, the categories with their\n"
                      "                     record counts, and the number of records\n"
                      "  export FILE.pdb    every record as CSV or JSON\n"
                      "  import IN.csv      a new List database from a CSV or JSON file\n"
                      "  rewrite IN.pdb     reads a database and saves it again\n"
                      "  check FILE.pdb     reports what is malformed in a database\n"
                      "\n"
                      "Run \"corvane-cli COMMAND --help\" for the arguments of a command.\n"
                      "Exit status: 0 success, 1 failure, 2 wrong arguments.";

} // namespace

// Works in a fixed order: syntax, code page, help, then the number of plain arguments. Help comes
// before the count, so "check --help" works without a file; a malformed option is reported even
// when --help is also given.
int ParseCommand(const QStringList &arguments, const QStringList &valueOptions, int positional,
                 const char *usage, CliArguments *parsed)
{
    QString message;
    if (!ParseArguments(arguments, valueOptions, parsed, &message)) {
        PrintError(message);
        PrintError(QString::fromLatin1(usage));
        return kExitUsage;
    }
    // The texts' code page, for the commands that know the option.
    if (const auto encoding = parsed->options.constFind(QStringLiteral("--encoding"));
        encoding != parsed->options.constEnd()) {
        // Only a command that lists --encoding in valueOptions can get here with one; for the
        // others ParseArguments has already refused it as unknown.
        const std::optional<CodePage> page = CodePageNamed(*encoding);
        if (!page) {
            PrintError(QStringLiteral("Unknown code page: %1 (one of %2)")
                           .arg(*encoding, CodePageNames()));
            return kExitUsage;
        }
        SetDatabaseCodePage(*page);
    }
    if (parsed->help) {
        PrintOut(QString::fromLatin1(usage));
        return kExitOk;
    }
    // The count must match exactly. With positional 1, "a.pdb b.pdb" is refused and mid(1) names
    // only the surplus "b.pdb".
    if (parsed->positional.size() != positional) {
        PrintError(parsed->positional.size() < positional
                       ? QStringLiteral("An argument is missing.")
                       : QStringLiteral("Too many arguments: %1")
                             .arg(parsed->positional.mid(positional).join(QLatin1Char(' '))));
        PrintError(QString::fromLatin1(usage));
        return kExitUsage;
    }
    // Lies outside the exit statuses 0 to 2, which is why callers test for >= 0.
    return -1;
}

QString Text(const std::string &bytes)
{
    return FromAnsi(bytes);
}

int RunCli(const QStringList &arguments)
{
    // Each run starts from Windows-1252; a command that reads a file chooses
    // its code page.
    SetDatabaseCodePage(CodePage::Windows1252);
    // No command at all is a usage error with status 2 on standard error, while asking for help
    // prints the same text to standard output with status 0.
    if (arguments.isEmpty()) {
        PrintError(QString::fromLatin1(kUsage));
        return kExitUsage;
    }
    const QString command = arguments.first();
    // Without the command's name, so that the count of plain arguments in ParseCommand starts at
    // the command's own first one.
    const QStringList rest = arguments.mid(1);
    if (command == QLatin1String("--help") || command == QLatin1String("-h") ||
        command == QLatin1String("help")) {
        PrintOut(QString::fromLatin1(kUsage));
        return kExitOk;
    }
    // Names are compared whole and with case, so neither "Info" nor a shortened "exp" matches.
    if (command == QLatin1String("info"))
        return RunInfo(rest);
    if (command == QLatin1String("export"))
        return RunExport(rest);
    if (command == QLatin1String("import"))
        return RunImport(rest);
    if (command == QLatin1String("rewrite"))
        return RunRewrite(rest);
    if (command == QLatin1String("check"))
        return RunCheck(rest);
    PrintError(QStringLiteral("Unknown command: %1").arg(command));
    PrintError(QString::fromLatin1(kUsage));
    return kExitUsage;
}

} // namespace corvane::cli
