// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/JsonDatabase.h"

#include "exchange/ImportFields.h"
#include "format/PdbFormat.h"
#include "platform/CodePageScope.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace corvane {

namespace {

// Turns the bytes of an import file into a CsvDatabase: JSON is read here, any other text goes to
// the CSV reader. ReadImportText chooses by the first character that is no blank; ReadJsonDatabase
// parses the text, settles the code page, then walks header, appInfo and records through a Reader.
// Reader's checks fill one shared JsonRefusal and return false, and callers stop at once, so it
// tells of the first fault met. A refused read can leave the database partly filled, so its
// content counts only when true comes back.
const char kBom[] = "\xEF\xBB\xBF";

// The four characters JSON allows as white space. isspace would take more, such as a vertical tab.
bool IsJsonBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The articles are part of the names, as ofType puts them straight into "must be %1, not %2".
QString TypeName(QJsonValue::Type type)
{
    switch (type) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("true or false");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("a string");
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    // Undefined leaves the switch here. With no default label, a compiler can warn of an
    // enumerator left out.
    return QStringLiteral("nothing");
}

// A value as the file has it, for a message.
QString Written(const QJsonValue &value)
{
    // QJsonDocument holds only an array or an object at the top, so the value goes into an array
    // of one and the brackets are cut off again: 2.5 becomes [2.5], then 2.5. A string keeps its
    // quotes and escapes.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Where the parser stopped, in lines and columns of the bytes.
QString ParsePlace(const QByteArray &bytes, qsizetype offset)
{
    // Keeps the offset within the bytes, so that the text before it and the column agree.
    offset = std::clamp<qsizetype>(offset, 0, bytes.size());
    const QByteArray before = bytes.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    return QStringLiteral("line %1, column %2 (byte offset %3)")
        .arg(before.count('\n') + 1)
        .arg(offset - lineStart + 1)
        .arg(offset);
}

// Checks JSON values and stores them. Since a failed check returns false with the refusal filled,
// calls can be chained with && and the first fault ends the chain.
class Reader {
public:
    explicit Reader(JsonRefusal *refusal) : m_refusal(refusal) {}

    // Returns false so that a caller can return the call itself. The whole refusal is replaced and
    // its option left empty, so JsonRefusal::text names the file.
    bool refuse(const QString &place, const QString &reason)
    {
        *m_refusal = JsonRefusal{place, {}, reason};
        return false;
    }

    // The member name of object at place, of the type wanted.
    bool member(const QJsonObject &object, const QString &place, const char *name,
                QJsonValue::Type type, QJsonValue *value)
    {
        *value = object.value(QLatin1String(name));
        // A member written as null is not undefined: it gets past this test and ofType refuses it
        // as null.
        if (value->isUndefined())
            return refuse(place, QStringLiteral("The member is missing."));
        return ofType(*value, place, type);
    }

    bool ofType(const QJsonValue &value, const QString &place, QJsonValue::Type type)
    {
        if (value.type() == type)
            return true;
        return refuse(place, QStringLiteral("The value must be %1, not %2.")
                                 .arg(TypeName(type), TypeName(value.type())));
    }

    bool wholeNumber(const QJsonValue &value, const QString &place, qint64 low, qint64 high,
                     qint64 *number)
    {
        const double d = value.toDouble();
        // The range is tested before the cast, since converting a double beyond qint64 is
        // undefined. 3.0 equals its floor and passes; 2.5 has the floor 2 and is refused. The
        // negated form would refuse a NaN too.
        if (!(d >= double(low) && d <= double(high)) || d != std::floor(d))
            return refuse(place, QStringLiteral("The value must be a whole number from %1 to %2, "
                                                "not %3.")
                                     .arg(low)
                                     .arg(high)
                                     .arg(Written(value)));
        *number = qint64(d);
        return true;
    }

    // The result lies between two int bounds, so the narrowing from qint64 loses nothing.
    bool wholeNumber(const QJsonValue &value, const QString &place, int low, int high, int *number)
    {
        qint64 wide = 0;
        if (!wholeNumber(value, place, qint64(low), qint64(high), &wide))
            return false;
        *number = int(wide);
        return true;
    }

    // A number member that a file may leave out: unset then. Only its
    // unsigned width bounds it.
    template <typename Unsigned>
    bool optionalNumber(const QJsonObject &object, const QString &place, const char *name,
                        std::optional<Unsigned> *number)
    {
        // Null counts as given and is refused for its type. An 8-bit target takes 0 to 255, so 256
        // is refused rather than wrapped to 0.
        const QJsonValue value = object.value(QLatin1String(name));
        if (value.isUndefined())
            return true;
        qint64 wide = 0;
        if (!ofType(value, place, QJsonValue::Double) ||
            !wholeNumber(value, place, 0, qint64(std::numeric_limits<Unsigned>::max()), &wide))
            return false;
        *number = Unsigned(wide);
        return true;
    }

    // Type and creator are what make a file a List database; a file that
    // names others is no export of one.
    bool fixedCode(const QJsonObject &header, const char *name, const char *code)
    {
        const QString place = QStringLiteral("header.%1").arg(QLatin1String(name));
        const QJsonValue value = header.value(QLatin1String(name));
        // A file may leave the code out; one that gives it must match exactly, letter case
        // included.
        if (value.isUndefined())
            return true;
        if (!ofType(value, place, QJsonValue::String))
            return false;
        if (value.toString() != QLatin1String(code))
            return refuse(place, QStringLiteral("The value must be \"%1\", as in every List "
                                                "database, not %2.")
                                     .arg(QLatin1String(code), Written(value)));
        return true;
    }

    // The header's values beyond the name that a save keeps.
    bool headerValues(const QJsonObject &header, CsvDatabase *database)
    {
        const auto place = [](const char *name) {
            return QStringLiteral("header.%1").arg(QLatin1String(name));
        };
        // The chain stops at the first refusal. Numbers read before it are already in the database
        // by then.
        return fixedCode(header, "type", "DATA") && fixedCode(header, "creator", "LSdb") &&
               optionalNumber(header, place("version"), "version", &database->version) &&
               optionalNumber(header, place("modificationNumber"), "modificationNumber",
                              &database->modificationNumber) &&
               optionalNumber(header, place("sortInfoOffset"), "sortInfoOffset",
                              &database->sortInfoOffset) &&
               optionalNumber(header, place("uniqueIdSeed"), "uniqueIdSeed",
                              &database->uniqueIdSeed) &&
               optionalNumber(header, place("nextRecordListId"), "nextRecordListId",
                              &database->nextRecordListId);
    }

    // A text member checked as the CSV import checks its fields.
    bool text(const QJsonObject &object, const QString &place, const char *name,
              const QString &what, std::size_t capacity, std::string *bytes,
              Lines lines = Lines::One)
    {
        QJsonValue value;
        // A number or null is refused here; toString below would turn it into an empty text
        // without a word.
        if (!member(object, place, name, QJsonValue::String, &value))
            return false;
        QString refusal;
        if (!ToField(value.toString(), what, capacity, bytes, &refusal, lines))
            return refuse(place, refusal);
        return true;
    }

    // The value of an option, when it is given, else the member's.
    bool textOrOption(const QMap<QString, QString> &options, const char *option,
                      const QJsonObject &object, const QString &place, const char *name,
                      const QString &what, std::size_t capacity, std::string *bytes)
    {
        const QString optionName = QString::fromLatin1(option);
        // Being given decides, not the value: an option with an empty text still replaces the
        // member. The member is then not looked at, so it may be missing or of the wrong type.
        if (!options.contains(optionName))
            return text(object, place, name, what, capacity, bytes);
        // A refusal from here on carries the option and no place, so the message blames the option
        // and not the file.
        QString refusal;
        if (ToField(options.value(optionName), what, capacity, bytes, &refusal))
            return true;
        *m_refusal = JsonRefusal{{}, optionName, refusal};
        return false;
    }

    // Fills the slots by each entry's own index, not by its position, so entries may come in any
    // order and slots left out keep their values. The array itself must be there, but may be
    // empty.
    bool categories(const QJsonObject &appInfo, CsvDatabase *database)
    {
        QJsonValue value;
        if (!member(appInfo, QStringLiteral("appInfo.categories"), "categories", QJsonValue::Array,
                    &value))
            return false;
        const QJsonArray entries = value.toArray();
        std::array<qsizetype, kCategoryCount> entryOf{}; // 0: not given
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const QString place = QStringLiteral("appInfo.categories entry %1").arg(i + 1);
            if (!ofType(entries[i], place, QJsonValue::Object))
                return false;
            const QJsonObject entry = entries[i].toObject();
            int index = 0;
            if (!member(entry, place + QStringLiteral(", index"), "index", QJsonValue::Double,
                        &value) ||
                !wholeNumber(value, place + QStringLiteral(", index"), 0, kCategoryCount - 1,
                             &index))
                return false;
            // The index has passed its range check, so it can be used as a subscript. If entries 1
            // and 3 both give index 5, entryOf[5] is 1 when the third is read, and the message
            // points back to entry 1.
            if (entryOf[std::size_t(index)] != 0)
                return refuse(place + QStringLiteral(", index"),
                              QStringLiteral("The category index %1 is given twice: also in "
                                             "entry %2.")
                                  .arg(index)
                                  .arg(entryOf[std::size_t(index)]));
            entryOf[std::size_t(index)] = i + 1;
            std::string label;
            if (!text(entry, place + QStringLiteral(", label"), "label",
                      QStringLiteral("category label"), kCategoryLabelWidth, &label) ||
                !optionalNumber(entry, place + QStringLiteral(", uniqueId"), "uniqueId",
                                &database->categoryUniqueIds[std::size_t(index)]))
                return false;
            // The export names a slot of blanks "" and tells it taken.
            const QJsonValue free = entry.value(QLatin1String("free"));
            if (!free.isUndefined()) {
                const QString freePlace = place + QStringLiteral(", free");
                if (!ofType(free, freePlace, QJsonValue::Bool))
                    return false;
                // True for an empty label as well as for one of blanks only.
                const bool blank = RemoveTrailingBlanks(label).empty();
                if (free.toBool() && !blank)
                    return refuse(freePlace, QStringLiteral("A free category slot has no label, "
                                                            "but this one has a label."));
                // Keeps the two cases apart: "" with free false becomes one blank, "" with free
                // true stays empty. Without a free member the label stays as it was read.
                if (blank)
                    label.assign(free.toBool() ? 0 : 1, ' ');
            }
            database->categoryLabels[std::size_t(index)] = std::move(label);
        }
        return optionalNumber(appInfo, QStringLiteral("appInfo.categoryFlags"), "categoryFlags",
                              &database->categoryFlags) &&
               optionalNumber(appInfo, QStringLiteral("appInfo.lastUniqueId"), "lastUniqueId",
                              &database->lastUniqueId);
    }

    // The number counts from 1 and serves the messages alone. On false the record may be half
    // filled and must be dropped.
    bool record(const QJsonValue &value, qsizetype number, WorkRecord *record)
    {
        const QString place = QStringLiteral("record %1").arg(number);
        if (!ofType(value, place, QJsonValue::Object))
            return false;
        const QJsonObject object = value.toObject();
        QJsonValue indexValue;
        int index = 0;
        const QString indexPlace = place + QStringLiteral(", categoryIndex");
        // The index is required even where a categoryCode follows, since the code is checked
        // against it.
        if (!member(object, indexPlace, "categoryIndex", QJsonValue::Double, &indexValue) ||
            !wholeNumber(indexValue, indexPlace, 0, kCategoryCount - 1, &index))
            return false;
        // This stands for a file without categoryCode: slot 4 gives code 5. A code that is given
        // replaces it below.
        record->catNr = CategoryCodeFromIndex(std::uint8_t(index));
        // Only the code tells a record without a category from one in Unfiled.
        const QJsonValue code = object.value(QLatin1String("categoryCode"));
        if (!code.isUndefined()) {
            const QString codePlace = place + QStringLiteral(", categoryCode");
            if (!ofType(code, codePlace, QJsonValue::Double))
                return false;
            const double d = code.toDouble();
            // The floor test catches what the range lets through, such as 2.5. Both come before
            // the cast to std::uint8_t, which is undefined for a number such as 300.
            if (!(d == kCategoryNone || d == kCategoryUnfiled || (d >= 2 && d <= 16)) ||
                d != std::floor(d))
                return refuse(codePlace, QStringLiteral("The value must be a category code: 0 (no "
                                                        "category), 98 (Unfiled) or 2 to 16 "
                                                        "(slots 1 to 15), not %1.")
                                             .arg(Written(code)));
            const auto given = std::uint8_t(d);
            // Code and index must name the same slot. Code 5 is slot 4, so with a categoryIndex of
            // 3 the record is refused instead of one of the two winning unseen.
            if (CategoryIndexFromCode(given) != index)
                return refuse(codePlace, QStringLiteral("The category code %1 is one of category "
                                                        "index %2, but the categoryIndex is %3.")
                                             .arg(int(given))
                                             .arg(int(CategoryIndexFromCode(given)))
                                             .arg(index));
            record->catNr = given;
        }
        // The note keeps its line ends as they are: a copy, not a CSV
        // file from elsewhere.
        return text(object, place + QStringLiteral(", field1"), "field1",
                    QStringLiteral("first field"), kField1Capacity, &record->field1) &&
               text(object, place + QStringLiteral(", field2"), "field2",
                    QStringLiteral("second field"), kField2Capacity, &record->field2) &&
               text(object, place + QStringLiteral(", note"), "note", QStringLiteral("note"),
                    kNotesCapacity, &record->notes, Lines::Many);
    }

private:
    // Belongs to the caller and must outlive the Reader.
    JsonRefusal *m_refusal;
};

} // namespace

// An option is tested first and leaves the file name out, as the fault is not in the file. One
// arg() call fills all places in a single pass, so a %2 within a file name stays as it is.
QString JsonRefusal::text(const QString &fileName) const
{
    if (!option.isEmpty())
        return QStringLiteral("%1: %2").arg(option, reason);
    if (place.isEmpty())
        return QStringLiteral("%1: %2").arg(fileName, reason);
    return QStringLiteral("%1: %2: %3").arg(fileName, place, reason);
}

// Whatever *database held is lost even when the text is refused, as it is reset before anything is
// checked.
bool ReadJsonDatabase(const QByteArray &bytes, const QMap<QString, QString> &options,
                      CsvDatabase *database, JsonRefusal *refusal)
{
    *database = CsvDatabase();
    Reader reader(refusal);
    // The mark is three bytes long. It is cut before parsing, so line, column and offset in a
    // refusal count from the byte after it.
    const QByteArray json = bytes.startsWith(kBom) ? bytes.mid(3) : bytes;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Tested before isObject, as a failed parse gives a null document and would get the less exact
    // message.
    if (parseError.error != QJsonParseError::NoError)
        return reader.refuse(
            ParsePlace(json, parseError.offset),
            QStringLiteral("The text is not valid JSON: %1.").arg(parseError.errorString()));
    if (!document.isObject())
        return reader.refuse({}, QStringLiteral("The text must be a JSON object as export writes "
                                                "it, with \"header\", \"appInfo\" and "
                                                "\"records\"."));
    const QJsonObject top = document.object();
    const QString encodingOption = QStringLiteral("--encoding");
    // The option wins, and the file's codePage member is then not read, so even an unknown name
    // there does no harm.
    if (options.contains(encodingOption)) {
        const std::optional<CodePage> page = CodePageNamed(options.value(encodingOption));
        if (!page) {
            *refusal = JsonRefusal{
                {},
                encodingOption,
                QStringLiteral("The code page must be one of %1.").arg(CodePageNames())};
            return false;
        }
        database->codePage = *page;
    } else if (const QJsonValue named = top.value(QLatin1String("codePage"));
               !named.isUndefined()) {
        // toString gives an empty string for a value of another type. The page is used only after
        // the type test below, so such a value is refused for its type.
        const std::optional<CodePage> page = CodePageNamed(named.toString());
        if (!reader.ofType(named, QStringLiteral("codePage"), QJsonValue::String))
            return false;
        if (!page)
            return reader.refuse(QStringLiteral("codePage"),
                                 QStringLiteral("The code page must be one of %1, not %2.")
                                     .arg(CodePageNames(), Written(named)));
        database->codePage = *page;
    }
    // Must stand before the first text is read, as ToField works with the code page in force, and
    // must last until the final record is converted.
    const CodePageScope scope(database->codePage);
    QJsonValue header, appInfo, records;
    // All three are fetched and their types checked before any is read. So toObject and toArray
    // below cannot make a wrong type an empty value, and a missing part is told before a bad value
    // in another.
    if (!reader.member(top, QStringLiteral("header"), "header", QJsonValue::Object, &header) ||
        !reader.member(top, QStringLiteral("appInfo"), "appInfo", QJsonValue::Object, &appInfo) ||
        !reader.member(top, QStringLiteral("records"), "records", QJsonValue::Array, &records))
        return false;
    const QJsonObject info = appInfo.toObject();
    // This order decides which of several faults is told: name, labels, header values, then
    // categories.
    if (!reader.textOrOption(options, "--name", header.toObject(), QStringLiteral("header.name"),
                             "name", QStringLiteral("name"), kNameWidth, &database->name) ||
        !reader.textOrOption(options, "--field1", info, QStringLiteral("appInfo.fieldLabel1"),
                             "fieldLabel1", QStringLiteral("first field label"), kFieldLabelWidth,
                             &database->labels[0]) ||
        !reader.textOrOption(options, "--field2", info, QStringLiteral("appInfo.fieldLabel2"),
                             "fieldLabel2", QStringLiteral("second field label"), kFieldLabelWidth,
                             &database->labels[1]) ||
        !reader.headerValues(header.toObject(), database) || !reader.categories(info, database))
        return false;

    const QJsonArray list = records.toArray();
    // Capped because a longer list is refused below: a million entries reserve 32767 places.
    database->records.reserve(std::size_t(std::min<qsizetype>(list.size(), kMostImportRecords)));
    for (qsizetype i = 0; i < list.size(); ++i) {
        // The loop counts from 0, so i at 32767 is record 32768, the first one too many.
        if (i == kMostImportRecords)
            return reader.refuse(QStringLiteral("record %1").arg(i + 1),
                                 QStringLiteral("A database holds at most %1 records; this record "
                                                "is one too many.")
                                     .arg(kMostImportRecords));
        // A new record for each entry, so that nothing carries over from the one before.
        WorkRecord record;
        if (!reader.record(list[i], i + 1, &record))
            return false;
        database->records.push_back(std::move(record));
    }
    return true;
}

// A look at the start only; the text may still be broken JSON. An empty or blank file gives false,
// and so does a JSON array at the top.
bool IsJsonText(const QByteArray &bytes)
{
    qsizetype i = bytes.startsWith(kBom) ? 3 : 0;
    while (i < bytes.size() && IsJsonBlank(bytes[i]))
        ++i;
    // The size is tested first, as the loop may have run to the end.
    return i < bytes.size() && bytes[i] == '{';
}

bool ReadImportText(const QByteArray &bytes, const QMap<QString, QString> &options,
                    const QString &fileName, CsvDatabase *database, QString *refusal)
{
    // The choice is final: a text that begins with a brace and fails as JSON is not tried as CSV.
    if (IsJsonText(bytes)) {
        JsonRefusal json;
        if (ReadJsonDatabase(bytes, options, database, &json))
            return true;
        *refusal = json.text(fileName);
        return false;
    }
    CsvRefusal csv;
    if (ReadCsvDatabase(bytes, options, database, &csv))
        return true;
    *refusal = csv.text(fileName);
    return false;
}

} // namespace corvane
