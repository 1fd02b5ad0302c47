// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"
#include "exchange/JsonDatabase.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane::cli {

namespace {

// Builds a new database from an import file and saves it. RunImport parses the command line, reads
// the whole input and has ReadImportText turn it into a CsvDatabase before a session exists, so a
// refused file ends the command with nothing created. The session then starts as a new database,
// gets its header and category block filled from the import, receives the records and is saved
// last. Every step depends on the one before, and the first failure returns a non-negative status
// or an exit code at once.
const char kUsage[] =
    "Usage: corvane-cli import IN.csv|IN.json -o FILE.pdb [--name NAME] [--field1 LABEL]\n"
    "                          [--field2 LABEL] [--encoding NAME]\n"
    "\n"
    "Builds a new List database from a CSV or JSON file that export writes and\n"
    "saves it. The file is JSON when its first character (after blanks and line\n"
    "breaks) is \"{\", else CSV, whatever its name. Nothing is written when a row,\n"
    "a record or a value is refused.\n"
    "\n"
    "JSON (export --format json) gives back a copy of the exported database: its\n"
    "name, the field labels, every category slot by position with its label,\n"
    "unique ID and whether it is free, the category flags and the last unique ID,\n"
    "the header's version, modification number and unique-ID seed, and every\n"
    "record with its texts and its category slot, Unfiled or none\n"
    "(\"categoryCode\", else \"categoryIndex\"; the \"category\" name is not read).\n"
    "A value the file leaves out is a new database's; the dates and attributes\n"
    "are those of the save. Every value is checked: numbers must fit their place\n"
    "in the file, texts must fit their fields in the code page and hold no\n"
    "control characters but tabs, apart from line breaks in a note, which are\n"
    "kept as they are.\n"
    "\n"
    "CSV is UTF-8 with the header row that export writes (\"Category\", the two\n"
    "field labels, \"Note\"). It names categories, it does not number them, so it\n"
    "cannot carry the slots: two categories of the same name become one, a\n"
    "category without records and a category named \"Unfiled\" are lost, and a\n"
    "record without a category comes back in Unfiled. Use JSON for a faithful\n"
    "copy. Categories are created in the order they first appear; an empty\n"
    "category or \"Unfiled\" files a record under Unfiled. \"(category K)\", K from\n"
    "1 to 15, files it in slot K without a name, as export writes a record of a\n"
    "slot that has no name; named categories take the other slots (a category\n"
    "that is really named so comes back as that slot without a name). In a note,\n"
    "CR LF and a lone CR become LF; the category, the first and second field, the\n"
    "labels and the name hold one line each. No field may hold a NUL or a control\n"
    "character other than the tab.\n"
    "\n"
    "  -o, --output FILE.pdb   the database to write (required)\n"
    "  --name NAME             the database name (default: from a JSON file, else\n"
    "                          New database)\n"
    "  --field1 LABEL          the first field's label (default: from the file)\n"
    "  --field2 LABEL          the second field's label (default: from the file)\n"
    "  --encoding NAME         the code page of the database's texts: windows-1252,\n"
    "                          windows-1250, -1251, -1253, -1254, shift_jis, big5,\n"
    "                          gbk or cp949 (default: a JSON file's \"codePage\",\n"
    "                          else windows-1252)";

} // namespace

int RunImport(const QStringList &arguments)
{
    CliArguments args;
    const QStringList options{QStringLiteral("--output"), QStringLiteral("--name"),
                              QStringLiteral("--field1"), QStringLiteral("--field2"),
                              QStringLiteral("--encoding")};
    // A status of 0 or more ends the command with that value as its exit code; only a negative one
    // means that args is filled and the work goes on. The 1 is the number of positional arguments,
    // which the unchecked positional[0] below relies on.
    if (const int status = ParseCommand(arguments, options, 1, kUsage, &args); status >= 0)
        return status;
    // value() gives an empty string for an option that is absent, so this one test covers both a
    // missing -o and an empty file name.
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
    // Holds only the options that were really on the command line. An option given as an empty
    // string is still inserted, while an absent one has no entry, so the reader can tell the two
    // apart. --output is not among them, as it says nothing about the contents.
    QMap<QString, QString> given;
    for (const char *name : {"--name", "--field1", "--field2", "--encoding"}) {
        const QString option = QString::fromLatin1(name);
        if (args.options.contains(option))
            given.insert(option, args.options.value(option));
    }
    CsvDatabase database;
    QString refusal;
    // On refusal the reason comes back in refusal and database must not be used. inPath goes along
    // with the text, which is already read at this point.
    if (!ReadImportText(in.readAll(), given, inPath, &database, &refusal)) {
        PrintError(refusal);
        return kExitFailure;
    }

    CliSession session;
    if (!session.create(database.name, database.labels[0], database.labels[1]))
        return kExitFailure;
    // These are copies of the new database's images, so changing them has no effect on the
    // document until setImages puts them back. Filling starts from a new database's values, which
    // therefore remain wherever FillImportedImages sets nothing.
    DbHeader header = session.doc().header();
    AppInfoBlock info = session.doc().appInfo();
    FillImportedImages(database, &header, &info);
    session.doc().setImages(header, info);
    // The records come after setImages, so the imported categories are already in the document
    // when they are added. The || stops at the first failure: if addRecords fails, saveAs is not
    // called and no output is written from here.
    if (!session.addRecords(database.records) || !session.saveAs(outPath))
        return kExitFailure;
    return kExitOk;
}

} // namespace corvane::cli
