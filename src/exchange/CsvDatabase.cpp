// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvDatabase.h"

#include "exchange/CsvReader.h"
#include "exchange/ImportFields.h"
#include "exchange/RecordsText.h"
#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"

#include <QStringDecoder>

#include <algorithm>
#include <array>
#include <vector>

namespace corvane {

namespace {

// Turns the bytes of a CSV file into the description of a new database, and writes such a
// description into the header and AppInfo images. ReadCsvDatabase decodes the text, splits it into
// rows, takes the labels from the header row or the options, and then goes over the records twice:
// first to reserve the slots of nameless categories, then to convert the fields and give named
// categories the slots left. The first fault ends the import with a line or an option and a
// reason. FillImportedImages runs on a finished description and overwrites only what it holds.
QString Text(const std::string &bytes)
{
    return FromAnsi(bytes);
}

constexpr int kColumns = 4;

// Everything the import refuses, said in one place.
enum class Refusal { NotUtf8, Header, Columns, Categories, Records };

// Only Categories uses what, and only Columns uses count. The switch has no default, so a compiler
// can warn when a new refusal lacks its text.
QString RefusalText(Refusal refusal, const QString &what = {}, qsizetype count = 0)
{
    switch (refusal) {
    case Refusal::NotUtf8:
        return QStringLiteral("The text is not valid UTF-8.");
    case Refusal::Header:
        return QStringLiteral("The first row must be the header row: \"Category\", the two field "
                              "labels and \"Note\".");
    case Refusal::Columns:
        return QStringLiteral("A row needs 4 fields (category, first field, second field, note); "
                              "this one has %1.")
            .arg(count);
    case Refusal::Categories:
        return QStringLiteral("The category \"%1\" is one too many: a database holds at most 15 "
                              "named categories.")
            .arg(what);
    case Refusal::Records:
        return QStringLiteral("A database holds at most 32767 records; this row is one too many.");
    }
    return QString();
}

// UTF-8, after one byte order mark at most; a line that is not valid UTF-8
// is refused with its number. Lines end where the reader ends them, at CR,
// LF or CR LF (neither is ever part of a UTF-8 sequence). Any later U+FEFF
// stays a character, for the fields to refuse as Windows-1252 lacks it.
bool DecodeUtf8(const QByteArray &bytes, QString *text, int *badLine)
{
    // Stateless makes a sequence cut off at the end an error instead of something kept for a next
    // call. ConvertInitialBom stops the decoder from dropping a mark itself, so only the one
    // removed by hand below goes.
    constexpr auto kFlags =
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;
    QByteArrayView data(bytes);
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QStringDecoder decoder(QStringConverter::Utf8, kFlags);
    *text = decoder.decode(data);
    if (!decoder.hasError())
        return true;
    // Only reached on an error: the text is decoded again line by line, just to find the number of
    // the first bad line.
    text->clear();
    int line = 1;
    qsizetype start = 0;
    // The index runs one past the last byte so that a last line without a line end is tried too.
    for (qsizetype i = 0; i <= data.size(); ++i) {
        if (i < data.size() && data[i] != '\r' && data[i] != '\n')
            continue;
        QStringDecoder lineDecoder(QStringConverter::Utf8, kFlags);
        // The decoder does its work when its result is taken.
        const QString decoded = lineDecoder.decode(data.sliced(start, i - start));
        if (lineDecoder.hasError())
            break;
        if (i + 1 < data.size() && data[i] == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
        ++line;
    }
    *badLine = line;
    return false;
}

// Expects trailing blanks to be gone already. The comparison is exact, so "unfiled" is a named
// category and takes a slot.
bool IsUnfiled(const std::string &name)
{
    return name.empty() || name == "Unfiled";
}

// Serves the first pass, which runs before the column count is checked, hence the test for an
// empty row. A failed conversion is ignored here because the second pass converts the same field
// again and reports it.
std::string CategoryOf(const CsvRow &row)
{
    std::string bytes;
    if (!row.fields.isEmpty())
        ToAnsi(row.fields[0], &bytes);
    return RemoveTrailingBlanks(bytes);
}

// Named categories take the slots in the order they first appear, around
// the slots that nameless categories keep.
class CategorySlots {
public:
    void keep(std::size_t slot)
    {
        // 0 stands for "not a nameless category" and is also the Unfiled slot, so it is never
        // marked.
        if (slot > 0 && slot < kCategoryCount)
            m_taken[slot] = true;
    }
    // The slot of a named category; 0 when every slot is taken.
    std::size_t slotFor(const std::string &name)
    {
        // The name must not be empty, or it would match the first slot without a label. The search
        // starts at 1 to leave Unfiled alone.
        const auto named = std::find(m_labels.begin() + 1, m_labels.end(), name);
        if (named != m_labels.end())
            return std::size_t(named - m_labels.begin());
        // With slot 2 kept, the first two new names get slots 1 and 3.
        const auto free = std::find(m_taken.begin() + 1, m_taken.end(), false);
        if (free == m_taken.end())
            return 0;
        *free = true;
        const auto slot = std::size_t(free - m_taken.begin());
        m_labels[slot] = name;
        return slot;
    }
    const std::string &label(std::size_t slot) const { return m_labels[slot]; }

private:
    std::array<bool, kCategoryCount> m_taken{};
    std::array<std::string, kCategoryCount> m_labels;
};

// The lines of a note end in LF alone, as the window writes them: CR LF and
// a lone CR become LF, in one pass.
QString NoteLines(const QString &notes)
{
    // Most notes hold no CR, and are shared as they are.
    if (!notes.contains(QLatin1Char('\r')))
        return notes;
    QString lines;
    // The result is never longer than the input, as each CR becomes one LF and a CR LF pair
    // shrinks.
    lines.reserve(notes.size());
    for (qsizetype i = 0; i < notes.size(); ++i) {
        if (notes[i] != QLatin1Char('\r')) {
            lines += notes[i];
            continue;
        }
        lines += QLatin1Char('\n');
        if (i + 1 < notes.size() && notes[i + 1] == QLatin1Char('\n'))
            ++i;
    }
    return lines;
}

} // namespace

QString CsvRefusal::text(const QString &fileName) const
{
    // An option's refusal has no line in the file, so the option takes the place of file name and
    // line.
    if (!option.isEmpty())
        return QStringLiteral("%1: %2").arg(option, reason);
    // One arg call with all three values fills the places in a single pass, so a "%2" within the
    // file name is not replaced.
    return QStringLiteral("%1:%2: %3").arg(fileName, QString::number(line), reason);
}

// The database is reset first and filled as the rows are read, so after a false return it may be
// half filled and must not be used.
bool ReadCsvDatabase(const QByteArray &bytes, const QMap<QString, QString> &options,
                     CsvDatabase *database, CsvRefusal *refusal_)
{
    *database = CsvDatabase();
    database->codePage = DatabaseCodePage();
    const auto refused = [refusal_](int line, const QString &option, const QString &reason) {
        *refusal_ = CsvRefusal{line, option, reason};
        return false;
    };
    QString text;
    int badLine = 0;
    if (!DecodeUtf8(bytes, &text, &badLine))
        return refused(badLine, {}, RefusalText(Refusal::NotUtf8));
    std::vector<CsvRow> rows;
    CsvError csvError;
    // Even a note of CR LF lines comes to no more than twice its capacity.
    if (!ReadCsv(text, &rows, &csvError, 2 * qsizetype(kNotesCapacity)))
        return refused(csvError.line, {}, csvError.text);

    QString refusal;
    // The tests run from left to right: the fields are looked at only once there is a row with
    // four of them. The two middle ones may hold any text, as they are the labels.
    if (rows.empty() || rows[0].fields.size() != kColumns ||
        rows[0].fields[0] != QLatin1String("Category") ||
        rows[0].fields[3] != QLatin1String("Note"))
        return refused(1, {}, RefusalText(Refusal::Header));
    std::string &name = database->name;
    std::string(&labels)[2] = database->labels;
    name = "New database";
    const char *labelOptions[2] = {"--field1", "--field2"};
    const QString labelNames[2] = {QStringLiteral("first field label"),
                                   QStringLiteral("second field label")};
    for (int i = 0; i < 2; ++i) {
        const QString option = QString::fromLatin1(labelOptions[i]);
        // An option replaces the header's label before that is checked, so a label too long for
        // the database can be overridden instead of refused.
        if (options.contains(option)) {
            if (!ToField(options.value(option), labelNames[i], kFieldLabelWidth, &labels[i],
                         &refusal))
                return refused(0, option, refusal);
        } else if (!ToField(rows[0].fields[i + 1], labelNames[i], kFieldLabelWidth, &labels[i],
                            &refusal)) {
            return refused(rows[0].line, {}, refusal);
        }
    }
    if (options.contains(QStringLiteral("--name")) &&
        !ToField(options.value(QStringLiteral("--name")), QStringLiteral("name"), kNameWidth, &name,
                 &refusal))
        return refused(0, QStringLiteral("--name"), refusal);

    // All rows are scanned before a name gets a slot. Otherwise an early named category could take
    // the slot that a nameless one further down stands for.
    CategorySlots categorySlots;
    for (std::size_t r = 1; r < rows.size(); ++r)
        categorySlots.keep(NamelessCategorySlot(CategoryOf(rows[r])));
    std::vector<WorkRecord> &records = database->records;
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const CsvRow &row = rows[r];
        if (row.fields.size() != kColumns)
            return refused(row.line, {}, RefusalText(Refusal::Columns, {}, row.fields.size()));
        // Tested before the record is added, so a full database is accepted and the row after it
        // is refused.
        if (records.size() == std::size_t(kMostImportRecords))
            return refused(row.line, {}, RefusalText(Refusal::Records));
        WorkRecord record;
        std::string category;
        const QString notes = NoteLines(row.fields[3]);
        // The chain stops at the first field that fails and leaves its reason in refusal. The line
        // reported is where the row starts, even if the fault lies further down in a note of
        // several lines.
        if (!ToField(row.fields[0], QStringLiteral("category name"), kCategoryLabelWidth, &category,
                     &refusal) ||
            !ToField(row.fields[1], QStringLiteral("first field"), kField1Capacity, &record.field1,
                     &refusal) ||
            !ToField(row.fields[2], QStringLiteral("second field"), kField2Capacity, &record.field2,
                     &refusal) ||
            !ToField(notes, QStringLiteral("note"), kNotesCapacity, &record.notes, &refusal,
                     Lines::Many))
            return refused(row.line, {}, refusal);

        category = RemoveTrailingBlanks(category);
        // A nonzero slot here means a nameless category, which keeps its own slot; Unfiled gets
        // its code directly, and other names ask for a slot, where 0 means none is left.
        std::size_t slot = NamelessCategorySlot(category);
        if (IsUnfiled(category)) {
            record.catNr = kCategoryUnfiled;
        } else if (slot == 0) {
            slot = categorySlots.slotFor(category);
            if (slot == 0)
                return refused(row.line, {}, RefusalText(Refusal::Categories, Text(category)));
        }
        if (slot != 0)
            record.catNr = CategoryCodeFromIndex(std::uint8_t(slot));
        records.push_back(std::move(record));
    }

    // Unused and kept slots get an empty label rather than none, which clears the new database's
    // own names there. Slot 0 is skipped and keeps its label.
    for (std::size_t k = 1; k < kCategoryCount; ++k)
        database->categoryLabels[k] = categorySlots.label(k);
    return true;
}

void FillImportedImages(const CsvDatabase &database, DbHeader *header, AppInfoBlock *info)
{
    SetDatabaseName(*header, database.name);
    info->setFieldLabel1(database.labels[0]);
    info->setFieldLabel2(database.labels[1]);
    auto &bytes = info->bytes;
    for (std::size_t k = 0; k < kCategoryCount; ++k) {
        // Tests whether a label was given, not whether it has text: an empty one is written, a
        // missing one leaves the slot as it is.
        if (const std::optional<std::string> &label = database.categoryLabels[k]) {
            info->setCategoryLabel(k, *label);
            // Blanks alone keep the slot taken, without a name.
            if (!label->empty() && info->categoryFree(k))
                bytes[AppInfoBlock::kLabelsOffset + kCategoryLabelWidth * k] = ' ';
        }
        if (database.categoryUniqueIds[k])
            bytes[AppInfoBlock::kUniqueIdsOffset + k] = *database.categoryUniqueIds[k];
    }
    if (database.categoryFlags) {
        // High byte first, as the format stores its numbers: 0x0102 becomes 01 02.
        bytes[AppInfoBlock::kFlagsOffset] = std::uint8_t(*database.categoryFlags >> 8);
        bytes[AppInfoBlock::kFlagsOffset + 1] = std::uint8_t(*database.categoryFlags & 0xFF);
    }
    if (database.lastUniqueId)
        bytes[AppInfoBlock::kLastUniqueIdOffset] = *database.lastUniqueId;
    // Values the import did not give stay as they are in the header. That is the case for all of
    // these after a CSV import, which sets none of them.
    header->version = database.version.value_or(header->version);
    header->modificationNumber = database.modificationNumber.value_or(header->modificationNumber);
    header->sortInfoOffset = database.sortInfoOffset.value_or(header->sortInfoOffset);
    header->uniqueIdSeed = database.uniqueIdSeed.value_or(header->uniqueIdSeed);
    header->nextRecordListId = database.nextRecordListId.value_or(header->nextRecordListId);
}

} // namespace corvane
