#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"
#include "CsvWriter.h"

#include "pdb/PdbFormat.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace corvane::cli {

namespace {

const char kUsage[] = "Usage: corvane-cli export FILE.pdb [--format csv|json] [-o OUT]\n"
                      "\n"
                      "Writes every record in the order of the file with its category, first\n"
                      "field, second field and note, in UTF-8. A record in a category slot K\n"
                      "that has no name gets the category \"(category K)\", which import reads\n"
                      "back into slot K.\n"
                      "\n"
                      "  --format csv   (default) RFC 4180, CR LF line ends, a header row of\n"
                      "                 \"Category\", the two field labels and \"Note\"\n"
                      "  --format json  also the header and AppInfo values of the database\n"
                      "  -o, --output OUT   the file to write (default: standard output)";

QString Fixed(const std::array<char, 4> &code)
{
    return Text(std::string(code.data(), 4));
}

// Dates count seconds from 1904-01-01.
QString DateText(std::uint32_t seconds)
{
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch.addSecs(qint64(seconds)).toString(Qt::ISODate);
}

QJsonObject HeaderJson(const DbHeader &header)
{
    QJsonObject json;
    json[QStringLiteral("name")] = Text(RemoveTrailingBlanks(DatabaseName(header)));
    json[QStringLiteral("attributes")] = header.attributes;
    json[QStringLiteral("version")] = header.version;
    json[QStringLiteral("creationDate")] = qint64(header.creationDate);
    json[QStringLiteral("creationDateText")] = DateText(header.creationDate);
    json[QStringLiteral("modificationDate")] = qint64(header.modificationDate);
    json[QStringLiteral("modificationDateText")] = DateText(header.modificationDate);
    json[QStringLiteral("lastBackupDate")] = qint64(header.lastBackupDate);
    json[QStringLiteral("lastBackupDateText")] = DateText(header.lastBackupDate);
    json[QStringLiteral("modificationNumber")] = qint64(header.modificationNumber);
    json[QStringLiteral("appInfoOffset")] = qint64(header.appInfoOffset);
    json[QStringLiteral("sortInfoOffset")] = qint64(header.sortInfoOffset);
    json[QStringLiteral("type")] = Fixed(header.type);
    json[QStringLiteral("creator")] = Fixed(header.creator);
    json[QStringLiteral("uniqueIdSeed")] = qint64(header.uniqueIdSeed);
    json[QStringLiteral("nextRecordListId")] = qint64(header.nextRecordListId);
    json[QStringLiteral("recordCount")] = header.recordCount;
    return json;
}

QJsonObject AppInfoJson(const AppInfoBlock &info)
{
    const auto &bytes = info.bytes;
    QJsonArray categories;
    for (std::size_t k = 0; k < kCategoryCount; ++k) {
        QJsonObject category;
        category[QStringLiteral("index")] = int(k);
        category[QStringLiteral("label")] = Text(RemoveTrailingBlanks(info.categoryLabel(k)));
        category[QStringLiteral("uniqueId")] = bytes[AppInfoBlock::kUniqueIdsOffset + k];
        category[QStringLiteral("free")] = info.categoryFree(k);
        categories.append(category);
    }
    QJsonObject json;
    json[QStringLiteral("categoryFlags")] =
        bytes[AppInfoBlock::kFlagsOffset] << 8 | bytes[AppInfoBlock::kFlagsOffset + 1];
    json[QStringLiteral("categories")] = categories;
    json[QStringLiteral("lastUniqueId")] = bytes[AppInfoBlock::kLastUniqueIdOffset];
    json[QStringLiteral("fieldLabel1")] = Text(RemoveTrailingBlanks(info.fieldLabel1()));
    json[QStringLiteral("fieldLabel2")] = Text(RemoveTrailingBlanks(info.fieldLabel2()));
    return json;
}

} // namespace

int RunExport(const QStringList &arguments)
{
    CliArguments args;
    const QStringList options{QStringLiteral("--format"), QStringLiteral("--output")};
    if (const int status = ParseCommand(arguments, options, 1, kUsage, &args); status >= 0)
        return status;
    const QString format = args.options.value(QStringLiteral("--format"), QStringLiteral("csv"));
    if (format != QLatin1String("csv") && format != QLatin1String("json")) {
        PrintError(QStringLiteral("Unknown format: %1 (csv or json)").arg(format));
        return kExitUsage;
    }

    CliSession session;
    if (!session.open(args.positional[0]))
        return kExitFailure;
    const DocumentState &doc = session.doc();
    const AppInfoBlock &info = doc.appInfoBlock;

    QByteArray out;
    QJsonArray records;
    if (format == QLatin1String("csv"))
        out += CsvLine({QStringLiteral("Category"), Text(RemoveTrailingBlanks(info.fieldLabel1())),
                        Text(RemoveTrailingBlanks(info.fieldLabel2())), QStringLiteral("Note")})
                   .toUtf8();
    const bool read = session.forEachRecord([&](const WorkRecord &record) {
        const QString category = Text(CategoryName(info, record.catNr));
        if (format == QLatin1String("csv")) {
            out += CsvLine({category, Text(record.field1), Text(record.field2), Text(record.notes)})
                       .toUtf8();
            return;
        }
        QJsonObject json;
        json[QStringLiteral("category")] = category;
        json[QStringLiteral("categoryIndex")] = CategoryIndexFromCode(record.catNr);
        json[QStringLiteral("field1")] = Text(record.field1);
        json[QStringLiteral("field2")] = Text(record.field2);
        json[QStringLiteral("note")] = Text(record.notes);
        records.append(json);
    });
    if (!read)
        return kExitFailure;
    if (format == QLatin1String("json")) {
        QJsonObject json;
        json[QStringLiteral("header")] = HeaderJson(doc.dbHeader);
        json[QStringLiteral("appInfo")] = AppInfoJson(info);
        json[QStringLiteral("records")] = records;
        out = QJsonDocument(json).toJson(QJsonDocument::Indented);
    }
    return WriteResult(args.options.value(QStringLiteral("--output")), out) ? kExitOk
                                                                            : kExitFailure;
}

} // namespace corvane::cli
