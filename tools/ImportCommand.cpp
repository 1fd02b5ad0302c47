#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"
#include "exchange/CsvDatabase.h"

#include "pdb/PdbFormat.h"
#include "platform/AnsiCodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane::cli {

namespace {

const char kUsage[] =
    "Usage: corvane-cli import IN.csv -o FILE.pdb [--name NAME] [--field1 LABEL]\n"
    "                          [--field2 LABEL]\n"
    "\n"
    "Builds a new List database from a UTF-8 CSV file with the header row that\n"
    "export writes (\"Category\", the two field labels, \"Note\") and saves it.\n"
    "Categories are created in the order they first appear; an empty category\n"
    "or \"Unfiled\" files a record under Unfiled. \"(category K)\", K from 1 to\n"
    "15, files it in slot K without a name, as export writes a record of a slot\n"
    "that has no name; named categories take the other slots (a category that\n"
    "is really named so comes back as that slot without a name). In a note, CR LF\n"
    "and a lone CR become LF; the category, the first and second field, the\n"
    "labels and the name hold one line each. Nothing is written when a row is\n"
    "refused.\n"
    "\n"
    "  -o, --output FILE.pdb   the database to write (required)\n"
    "  --name NAME             the database name (default: New database)\n"
    "  --field1 LABEL          the first field's label (default: from the header)\n"
    "  --field2 LABEL          the second field's label (default: from the header)";

} // namespace

int RunImport(const QStringList &arguments)
{
    CliArguments args;
    const QStringList options{QStringLiteral("--output"), QStringLiteral("--name"),
                              QStringLiteral("--field1"), QStringLiteral("--field2")};
    if (const int status = ParseCommand(arguments, options, 1, kUsage, &args); status >= 0)
        return status;
    const QString outPath = args.options.value(QStringLiteral("--output"));
    if (outPath.isEmpty()) {
        PrintError(QStringLiteral("The database to write is missing: -o FILE.pdb"));
        PrintError(QString::fromLatin1(kUsage));
        return kExitUsage;
    }
    const QString inPath = args.positional[0];
    QFile in(inPath);
    if (!in.open(QIODevice::ReadOnly)) {
        PrintError(QStringLiteral("Could not open %1: %2").arg(inPath, in.errorString()));
        return kExitFailure;
    }
    QMap<QString, QString> given;
    for (const char *name : {"--name", "--field1", "--field2"}) {
        const QString option = QString::fromLatin1(name);
        if (args.options.contains(option))
            given.insert(option, args.options.value(option));
    }
    CsvDatabase database;
    CsvRefusal refusal;
    if (!ReadCsvDatabase(in.readAll(), given, &database, &refusal)) {
        PrintError(refusal.text(inPath));
        return kExitFailure;
    }

    CliSession session;
    if (!session.create(database.name, database.labels[0], database.labels[1]))
        return kExitFailure;
    for (std::size_t k = 1; k < kCategoryCount; ++k)
        session.doc().appInfoBlock.setCategoryLabel(k, database.categoryLabels[k]);
    if (!session.addRecords(database.records) || !session.saveAs(outPath))
        return kExitFailure;
    return kExitOk;
}

} // namespace corvane::cli
