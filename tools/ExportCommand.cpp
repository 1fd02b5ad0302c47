#include "CliOutput.h"
#include "CliSession.h"
#include "Commands.h"
#include "TextOut.h"

#include "pdb/PdbFormat.h"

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

// How QJsonDocument ends a document whose last member is an empty
// "records" array; the records go in after its opening bracket.
// A file gets the text in pieces of this size.
constexpr std::size_t kPiece = 256 * 1024;

constexpr const char kEmptyRecordsTail[] = "[\n    ]\n}\n";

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

    // The text is collected and written once the whole file was read, so a
    // file that fails halfway writes nothing.
    class Writing : public ListVisitor {
    public:
        // Text for a file goes out in pieces, so that little memory is
        // touched; standard output gets it only once all of it is there.
        Writing(bool csv, ResultFile *file) : m_csv(csv), m_file(file) {}
        TextBuffer out;

        void start(const DbHeader &header, const AppInfoBlock &info,
                   std::uint32_t fileSize) override
        {
            for (int code = 0; code < 256; ++code)
                m_categories[std::size_t(code)] = CategoryName(info, std::uint8_t(code));
            const std::size_t expected = std::size_t(fileSize) * (m_csv ? 5 : 9) / 4 + 4096;
            out.reserve(m_file ? kPiece + 64 * 1024 : expected);
            if (m_csv) {
                out += "Category,";
                AppendCsvField(out, RemoveTrailingBlanks(info.fieldLabel1()));
                out.push_back(',');
                AppendCsvField(out, RemoveTrailingBlanks(info.fieldLabel2()));
                out += ",Note\r\n";
                return;
            }
            // The small objects come from QJsonDocument; the records, which
            // are most of the text, are written in its layout by hand. Its
            // keys are sorted, so "records" comes last.
            QJsonObject json;
            json[QStringLiteral("header")] = HeaderJson(header);
            json[QStringLiteral("appInfo")] = AppInfoJson(info);
            json[QStringLiteral("records")] = QJsonArray();
            const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Indented);
            out += std::string_view(text.constData(),
                                    std::size_t(text.size()) - std::strlen(kEmptyRecordsTail) + 1);
        }

        void record(const WorkRecord &record) override
        {
            const std::string &category = m_categories[record.catNr];
            if (m_csv) {
                AppendCsvField(out, category);
                out.push_back(',');
                AppendCsvField(out, record.field1);
                out.push_back(',');
                AppendCsvField(out, record.field2);
                out.push_back(',');
                AppendCsvField(out, record.notes);
                out += "\r\n";
            } else {
                out += m_first ? "\n        {\n" : ",\n        {\n";
                m_first = false;
                out += "            \"category\": ";
                AppendJsonString(out, category);
                out += ",\n            \"categoryIndex\": ";
                out += std::to_string(CategoryIndexFromCode(record.catNr));
                out += ",\n            \"field1\": ";
                AppendJsonString(out, record.field1);
                out += ",\n            \"field2\": ";
                AppendJsonString(out, record.field2);
                out += ",\n            \"note\": ";
                AppendJsonString(out, record.notes);
                out += "\n        }";
            }
            if (m_file && out.size() >= kPiece) {
                m_file->write(out.data(), out.size());
                out.clear();
            }
        }

        void finish()
        {
            if (!m_csv)
                out += m_first ? std::string_view(kEmptyRecordsTail).substr(1) : "\n    ]\n}\n";
            if (m_file) {
                m_file->write(out.data(), out.size());
                out.clear();
            }
        }

    private:
        bool m_csv;
        ResultFile *m_file;
        bool m_first = true;
        std::array<std::string, 256> m_categories;
    };

    const QString outPath = args.options.value(QStringLiteral("--output"));
    std::optional<ResultFile> file;
    if (!outPath.isEmpty())
        file.emplace(outPath);
    Writing writing(format == QLatin1String("csv"), file ? &*file : nullptr);
    if (file && !file->open())
        return kExitFailure;
    CliSession session;
    if (!session.read(args.positional[0], writing))
        return kExitFailure; // the temporary file goes with it
    writing.finish();
    if (file)
        return file->commit() ? kExitOk : kExitFailure;
    const TextBuffer &out = writing.out;
    if (WriteOut(QByteArray::fromRawData(out.data(), qsizetype(out.size()))))
        return kExitOk;
    PrintError(QStringLiteral("Could not write to standard output."));
    return kExitFailure;
}

} // namespace corvane::cli
