// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/RecordsText.h"

#include "platform/AnsiCodec.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstring>
#include <string_view>

namespace corvane {

namespace {

// A piece goes out once the text has grown to this size.
constexpr std::size_t kPiece = 256 * 1024;

// How QJsonDocument ends a document whose last member is an empty
// "records" array; the records go in after its opening bracket.
constexpr const char kEmptyRecordsTail[] = "[\n    ]\n}\n";

// Writes a database as CSV or JSON text. The calls go start once, record for each record, finish
// once: start builds a table of ready-made row beginnings, one per category code, and writes all
// that precedes the records; record adds a row; finish closes the text. All of them append to
// m_out, which goes to the sink in pieces when there is one and otherwise keeps the whole text.
QString Text(const std::string &bytes)
{
    return FromAnsi(bytes);
}

// The array has no closing NUL, so the length is given; the code's four bytes are all taken.
QString Fixed(const std::array<char, 4> &code)
{
    return Text(std::string(code.data(), 4));
}

// Dates count seconds from 1904-01-01.
QString DateText(std::uint32_t seconds)
{
    // UTC keeps the text the same in every time zone. 0 gives 1904-01-01T00:00:00Z and 2082844800
    // gives 1970-01-01T00:00:00Z.
    const QDateTime epoch(QDate(1904, 1, 1), QTime(0, 0), Qt::UTC);
    return epoch.addSecs(qint64(seconds)).toString(Qt::ISODate);
}

QJsonObject HeaderJson(const DbHeader &header)
{
    QJsonObject json;
    json[QStringLiteral("name")] = Text(RemoveTrailingBlanks(DatabaseName(header)));
    json[QStringLiteral("attributes")] = header.attributes;
    json[QStringLiteral("version")] = header.version;
    // An unsigned 32-bit number fits several QJsonValue constructors equally well; qint64 picks
    // one and holds the whole range.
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

// Each slot is written, free ones too. With the blanks cut, a slot of blanks and an empty one both
// read "", and "free" tells them apart.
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
    // Two bytes, the high one first: 0x12 and 0x34 give 0x1234, written as 4660.
    json[QStringLiteral("categoryFlags")] =
        bytes[AppInfoBlock::kFlagsOffset] << 8 | bytes[AppInfoBlock::kFlagsOffset + 1];
    json[QStringLiteral("categories")] = categories;
    json[QStringLiteral("lastUniqueId")] = bytes[AppInfoBlock::kLastUniqueIdOffset];
    json[QStringLiteral("fieldLabel1")] = Text(RemoveTrailingBlanks(info.fieldLabel1()));
    json[QStringLiteral("fieldLabel2")] = Text(RemoveTrailingBlanks(info.fieldLabel2()));
    return json;
}

} // namespace

// Codes 2 to 16 stand for slots 1 to 15, so code 5 takes the label of slot 4, or "(category 4)" if
// that is empty. Any other code gives "Unfiled".
std::string CategoryName(const AppInfoBlock &info, std::uint8_t code)
{
    if (code == kCategoryUnfiled || code == kCategoryNone || code < 2 || code > 16)
        return "Unfiled";
    const std::string name = RemoveTrailingBlanks(info.categoryLabel(code - 1));
    return name.empty() ? NamelessCategory(code - 1) : name;
}

std::string NamelessCategory(std::size_t slot)
{
    return "(category " + std::to_string(slot) + ")";
}

// The inverse of NamelessCategory. 0 can mean "no such name" because slot 0 is never matched. The
// whole name must agree, so "(category 04)" gives 0.
std::size_t NamelessCategorySlot(const std::string &name)
{
    // Asked for every imported row: most names are no such name at all.
    if (name.rfind("(category ", 0) != 0)
        return 0;
    for (std::size_t slot = 1; slot < kCategoryCount; ++slot) {
        if (name == NamelessCategory(slot))
            return slot;
    }
    return 0;
}

RecordsText::RecordsText(TextFormat format, Sink sink) : m_format(format), m_sink(std::move(sink))
{
}

void RecordsText::start(const DbHeader &header, const AppInfoBlock &info,
                        std::uint32_t expectedBytes)
{
    const bool csv = m_format == TextFormat::Csv;
    // All 256 codes get an entry, so record() can index with any byte and builds no category text
    // per row.
    for (int code = 0; code < 256; ++code) {
        const std::string category = CategoryName(info, std::uint8_t(code));
        TextBuffer lead;
        if (csv) {
            AppendCsvField(lead, category);
            lead.push_back(',');
        } else {
            lead += "{\n            \"category\": ";
            AppendJsonString(lead, category);
            // A foreign code goes to Unfiled, as the file's writer files it.
            const auto index = CategoryIndexFromCode(std::uint8_t(code));
            lead += ",\n            \"categoryCode\": ";
            // Code 5 goes through index 4 back to 5, while a foreign code comes out as the code of
            // its index. Code 0 is kept, as its index alone would make it Unfiled. The import
            // refuses a code and index that disagree.
            lead += std::to_string(code == kCategoryNone ? code : CategoryCodeFromIndex(index));
            lead += ",\n            \"categoryIndex\": ";
            lead += std::to_string(index);
            lead += ",\n            \"field1\": ";
        }
        m_leads[std::size_t(code)].assign(lead.data(), lead.size());
    }
    // Only an estimate to spare regrowth: 100000 bytes give 129096 for CSV and 229096 for JSON.
    // With a sink, the room beyond kPiece is for the record that passes the limit.
    const std::size_t expected = std::size_t(expectedBytes) * (csv ? 5 : 9) / 4 + 4096;
    m_out.reserve(m_sink ? kPiece + 64 * 1024 : expected);
    if (csv) {
        m_out += "Category,";
        AppendCsvField(m_out, RemoveTrailingBlanks(info.fieldLabel1()));
        m_out.push_back(',');
        AppendCsvField(m_out, RemoveTrailingBlanks(info.fieldLabel2()));
        m_out += ",Note\r\n";
        return;
    }
    // The small objects come from QJsonDocument; the records, which are most
    // of the text, are written in its layout by hand. Its keys are sorted,
    // so "records" comes last.
    QJsonObject json;
    json[QStringLiteral("codePage")] = CodePageName(DatabaseCodePage());
    json[QStringLiteral("header")] = HeaderJson(header);
    json[QStringLiteral("appInfo")] = AppInfoJson(info);
    json[QStringLiteral("records")] = QJsonArray();
    const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Indented);
    // Cuts the tail but for its first character, so the text ends right after the opening bracket
    // of "records". This depends on the indented layout of QJsonDocument matching
    // kEmptyRecordsTail exactly.
    m_out += std::string_view(text.constData(),
                              std::size_t(text.size()) - std::strlen(kEmptyRecordsTail) + 1);
}

void RecordsText::record(const WorkRecord &record)
{
    // Needs start() to have run, as the table is empty before it.
    const std::string &lead = m_leads[record.catNr];
    if (m_format == TextFormat::Csv) {
        m_out += lead;
        AppendCsvField(m_out, record.field1);
        m_out.push_back(',');
        AppendCsvField(m_out, record.field2);
        m_out.push_back(',');
        AppendCsvField(m_out, record.notes);
        m_out += "\r\n";
    } else {
        // The comma goes before each record but the first, so none is left hanging after the last.
        m_out += m_first ? "\n        " : ",\n        ";
        m_first = false;
        m_out += lead;
        AppendJsonString(m_out, record.field1);
        m_out += ",\n            \"field2\": ";
        AppendJsonString(m_out, record.field2);
        m_out += ",\n            \"note\": ";
        AppendJsonString(m_out, record.notes);
        m_out += "\n        }";
    }
    // Tested after a whole record, so a piece never ends inside one and may be longer than kPiece.
    if (m_sink && m_out.size() >= kPiece)
        giveOut();
}

void RecordsText::finish()
{
    // The opening bracket went out with start(), so just the rest of the tail is due, with or
    // without records.
    if (m_format == TextFormat::Json)
        m_out += m_first ? std::string_view(kEmptyRecordsTail).substr(1) : "\n    ]\n}\n";
    // Hands out what is left, however short. Without a sink the text stays in m_out.
    if (m_sink)
        giveOut();
}

// The sink must be done with the bytes when it returns, as the buffer is cleared and filled anew.
// Callers test for a sink first.
void RecordsText::giveOut()
{
    m_sink(m_out.data(), m_out.size());
    m_out.clear();
}

} // namespace corvane
