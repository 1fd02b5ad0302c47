// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliCodePage.h"
#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"
#include "exchange/RecordsText.h"

#include "format/PdbFormat.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace corvane::cli {

namespace {

// Converts a database to CSV or JSON while it is being read. CliSession feeds the header and each
// record to a visitor, which passes them to RecordsText; that hands its text to a ResultFile piece
// by piece or gathers it in memory for standard output. The output file is opened and the code
// page chosen before the reading starts. The text is finished only after a successful read, and
// then committed or written out.
const char kUsage[] = "Usage: corvane-cli export FILE.pdb [--format csv|json] [-o OUT]\n"
                      "                          [--encoding NAME]\n"
                      "\n"
                      "Writes every record in the order of the file with its category, first\n"
                      "field, second field and note, in UTF-8. A record in a category slot K\n"
                      "that has no name gets the category \"(category K)\", which import reads\n"
                      "back into slot K.\n"
                      "\n"
                      "  --format csv   (default) RFC 4180, CR LF line ends, a header row of\n"
                      "                 \"Category\", the two field labels and \"Note\"\n"
                      "  --format json  also the header and AppInfo values of the database and\n"
                      "                 each record's category code and the code page\n"
                      "                 (\"codePage\"); import reads it back as a faithful\n"
                      "                 copy, which CSV is not (see import --help)\n"
                      "  -o, --output OUT   the file to write (default: standard output)\n"
                      "  --encoding NAME  the code page of the database's texts: windows-1252,\n"
                      "                 -1250, -1251, -1253, -1254, shift_jis, big5, gbk or\n"
                      "                 cp949 (default: the one chosen for the file in Corvane,\n"
                      "                 else the one its texts read best in, as Corvane\n"
                      "                 proposes it, else windows-1252)";

} // namespace

int RunExport(const QStringList &arguments)
{
    CliArguments args;
    // There is no entry for "-o", because ParseArguments has renamed it to "--output" before it
    // looks here.
    const QStringList options{QStringLiteral("--format"), QStringLiteral("--output"),
                              QStringLiteral("--encoding")};
    if (const int status = ParseCommand(arguments, options, 1, kUsage, &args); status >= 0)
        return status;
    const QString format = args.options.value(QStringLiteral("--format"), QStringLiteral("csv"));
    // Checked before anything is opened, so a wrong format touches no file and counts as a usage
    // error.
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        PrintError(QStringLiteral("Unknown format: %1 (csv or json)").arg(format));
        return kExitUsage;
    }

    // Text for a file goes out in pieces, so that little memory is touched;
    // standard output gets it only once all of it is there, so a file that
    // fails halfway writes nothing.
    class Writing : public ListVisitor {
    public:
        // With a file, the sink forwards each piece to it; without one, an empty sink is passed
        // and the text is fetched from text.text() at the end.
        Writing(TextFormat format, ResultFile *file)
            : text(format, file ? RecordsText::Sink([file](const char *data, std::size_t size) {
                       file->write(data, size);
                   })
                                : RecordsText::Sink())
        {
        }
        void start(const DbHeader &header, const AppInfoBlock &info,
                   std::uint32_t fileSize) override
        {
            text.start(header, info, fileSize);
        }
        void record(const WorkRecord &record) override { text.record(record); }
        RecordsText text;
    };

    // An empty value, as in "--output=", counts as no option and leads to standard output.
    const QString outPath = args.options.value(QStringLiteral("--output"));
    std::optional<ResultFile> file;
    if (!outPath.isEmpty())
        file.emplace(outPath);
    // The sink keeps a bare pointer to the ResultFile inside the optional. That holds because file
    // is declared first, so it outlives writing, and is not emplaced again.
    Writing writing(format == QLatin1String("csv") ? TextFormat::Csv : TextFormat::Json,
                    file ? &*file : nullptr);
    // Opened before the database is read, so an output path that cannot be used fails early.
    if (file && !file->open()) {
        PrintError(file->errorText());
        return kExitFailure;
    }
    // Has to come before the read, since the records are handed to the text writer as they arrive.
    // No sample is passed, so without --encoding or a remembered page the file is read once more,
    // just for the guess.
    ChooseCodePage(args, args.positional[0]);
    CliSession session;
    if (!session.read(args.positional[0], writing))
        return kExitFailure; // the temporary file goes with it
    // Completes the text, so it must precede both the commit and the fetch of the gathered text.
    writing.text.finish();
    if (file) {
        // Success is reported only once the commit has worked; until then a failure can still turn
        // up, and it gives status 1.
        if (file->commit())
            return kExitOk;
        PrintError(file->errorText());
        return kExitFailure;
    }
    const TextBuffer &out = writing.text.text();
    // fromRawData does not copy the bytes, which avoids a second copy of the whole export; the
    // buffer belongs to writing and lasts until the function returns.
    if (WriteOut(QByteArray::fromRawData(out.data(), qsizetype(out.size()))))
        return kExitOk;
    PrintError(QStringLiteral("Could not write to standard output."));
    return kExitFailure;
}

} // namespace corvane::cli
