// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliSession.h"
#include "Commands.h"

#include "CliOutput.h"

namespace corvane::cli {

namespace {

// Loads a database into a session and saves it under the given output name, with no change to the
// contents in between. RunRewrite checks the command line first, so a missing output name is
// reported before the input is opened.
const char kUsage[] = "Usage: corvane-cli rewrite IN.pdb -o OUT.pdb\n"
                      "\n"
                      "Reads the database and saves it again, as Open followed by Save as in the\n"
                      "window do: the header, the categories, the field labels and the records\n"
                      "are kept; dates, record list and placement are those of a save.\n"
                      "\n"
                      "  -o, --output OUT.pdb   the database to write (required; may be IN.pdb)";

} // namespace

int RunRewrite(const QStringList &arguments)
{
    CliArguments args;
    if (const int status = ParseCommand(arguments, {QStringLiteral("--output")}, 1, kUsage, &args);
        status >= 0)
        return status;
    const QString outPath = args.options.value(QStringLiteral("--output"));
    // Also true when -o is absent, since value() then returns an empty string.
    if (outPath.isEmpty()) {
        PrintError(QStringLiteral("The database to write is missing: -o OUT.pdb"));
        PrintError(QString::fromLatin1(kUsage));
        return kExitUsage;
    }
    CliSession session;
    // saveAs runs only if open succeeded, so an input that cannot be read never leads to a save.
    if (!session.open(args.positional[0]) || !session.saveAs(outPath))
        return kExitFailure;
    return kExitOk;
}

} // namespace corvane::cli
