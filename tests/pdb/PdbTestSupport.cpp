/*
 * Builds database files as raw bytes and gives the import and export tests a document with a
 * working store. PdbImage lays out header, record list, application info and record data, and its
 * optional members overwrite single values to produce damaged files. WriteBytes puts such an image
 * on disk, PdbTest::importFile hands its path to the scripted dialog, and records() reads back
 * what reached the store. SetUp must have opened the store before any of the PdbTest helpers run.
 */
#include "PdbTestSupport.h"

#include "files/ImportDatabase.h"

#include <QDir>
#include <QFile>

namespace corvane::test {

// High byte first, whatever the machine's own order: 0x1234 becomes 0x12, 0x34.
void Put16(std::string &out, std::uint16_t value)
{
    out.push_back(char(value >> 8));
    out.push_back(char(value));
}

void Put32(std::string &out, std::uint32_t value)
{
    Put16(out, std::uint16_t(value >> 16));
    Put16(out, std::uint16_t(value));
}

// Reads the order Put32 writes. The cast to an unsigned byte stops values from 0x80 up from being
// sign-extended over the bytes already collected, and at() throws if fewer than four bytes remain.
std::uint32_t Get32(const std::string &bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = (value << 8) | std::uint8_t(bytes.at(at + i));
    return value;
}

namespace {

// Pads with NULs or cuts to the width. Text that fills the width gets no terminating NUL.
std::string Fixed(std::string_view text, std::size_t width)
{
    std::string out(text.substr(0, std::min(text.size(), width)));
    out.resize(width, '\0');
    return out;
}

} // namespace

// Comes to 310 bytes: 2, sixteen names of 16, sixteen ids, 4 more and two labels of 16. bytes()
// pads this to 512.
std::string PdbImage::DefaultAppInfo()
{
    std::string info;
    Put16(info, 0x000E);
    info += Fixed("Unfiled", 16);
    info += Fixed("Business", 16);
    info += Fixed("Personal", 16);
    for (int k = 3; k < 15; ++k)
        info += Fixed("", 16);
    info += Fixed("Last one", 16); // category 15
    // Slots 1 to 3 have the ids 16 to 18, so an id cannot be taken for the slot number.
    for (int id : {0, 16, 17, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
        info.push_back(char(id));
    info += std::string("\x13\x80\x01\xFF", 4);
    info += Fixed("Name", 16);
    info += Fixed("Phone", 16);
    return info;
}

// Three offset bytes come first, then the NUL-terminated texts. An empty field takes no bytes and
// keeps offset 0: "ab", "" and "c" give the offsets 3, 0, 6 and eight bytes in all. An offset is
// one byte, so a field has to start at 255 or below.
std::string PdbImage::Data(std::string_view field1, std::string_view field2, std::string_view notes)
{
    std::string texts;
    std::uint8_t offsets[3] = {0, 0, 0};
    std::size_t at = 3;
    const std::string_view fields[3] = {field1, field2, notes};
    for (int i = 0; i < 3; ++i) {
        if (fields[i].empty())
            continue;
        offsets[i] = std::uint8_t(at);
        texts.append(fields[i]);
        texts.push_back('\0');
        at += fields[i].size() + 1;
    }
    return std::string(reinterpret_cast<const char *>(offsets), 3) + texts;
}

std::string PdbImage::bytes() const
{
    const auto n = std::uint32_t(records.size());
    std::string out = Fixed(name, 32);
    Put16(out, attributes);
    Put16(out, version);
    Put32(out, dates);
    Put32(out, dates);
    Put32(out, dates);
    Put32(out, modificationNumber);
    Put32(out, appInfoOffset.value_or(80 + 8 * n));
    Put32(out, sortInfoOffset);
    out += Fixed(type, 4);
    out += Fixed(creator, 4);
    Put32(out, uniqueIdSeed);
    Put32(out, nextRecordListId);
    // An overriding count changes this number alone; the list below still has an entry for each
    // record.
    Put16(out, std::uint16_t(count.value_or(std::int16_t(n))));

    // The header takes 78 bytes, an entry 8, the gap 2 and the application info 512. With two
    // records the info starts at 96 and the data at 608.
    std::uint32_t offset = 592 + 8 * n;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const bool given = i < dataOffsets.size() && dataOffsets[i].has_value();
        // An overriding offset replaces the written value, while the running offset goes on by the
        // real sizes, so the entries after it stay correct.
        Put32(out, given ? *dataOffsets[i] : offset);
        out.push_back(char(records[i].attributes));
        out += uniqueId;
        offset += std::uint32_t(records[i].data.size());
    }
    out += std::string(2, '\0');
    out += appInfo;
    // Longer application info is not cut, and then the record data no longer starts where the
    // computed offsets say.
    if (appInfo.size() < 512)
        out += std::string(512 - appInfo.size(), '\0');
    for (const Record &record : records)
        out += record.data;
    out += trailer;
    return out;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string ReadBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

QString WriteBytes(const QString &path, const std::string &bytes)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes.data(), qint64(bytes.size()));
    return path;
}

QStringList OtherFiles(const QString &folder, const QStringList &known)
{
    QStringList others;
    // Hidden entries are included so that temporary files with a leading dot are found too.
    const QStringList entries =
        QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &entry : entries)
        if (!known.contains(entry))
            others << entry;
    return others;
}

void PdbTest::SetUp()
{
    TempDirTest::SetUp();
    doc.work.setFileName(doc.workFileName);
    ASSERT_TRUE(doc.work.create()) << doc.work.lastError().text;
    ASSERT_TRUE(doc.work.open()) << doc.work.lastError().text;
}

// Clears the fault first so that it cannot outlive the test. The store goes before the base class
// cleans up, since its file lies in the test's folder.
void PdbTest::TearDown()
{
    PdbFile::clearFault();
    doc.work.close();
    doc.work.remove();
    TempDirTest::TearDown();
}

void PdbTest::resetStore()
{
    ASSERT_TRUE(doc.work.close());
    ASSERT_TRUE(doc.work.remove());
    ASSERT_TRUE(doc.work.create());
    ASSERT_TRUE(doc.work.open());
}

// The path is queued before the call because the import asks the scripted file dialog for it.
bool PdbTest::importFile(const QString &path)
{
    dialogs.choose(path);
    return ImportDatabase(doc, false, {});
}

// The callback stands in for the user's input: it names the database, marks the document as
// modified and returns true to accept.
bool PdbTest::newDatabase(const std::string &name)
{
    return ImportDatabase(doc, true, [name](DocumentState &d) {
        SetDatabaseName(d.dbHeader, name);
        d.modified = true;
        return true;
    });
}

void PdbTest::addRecord(std::uint8_t category, const std::string &field1, const std::string &field2,
                        const std::string &notes)
{
    doc.work.clearBuffer();
    WorkRecord &record = doc.work.buffer();
    record.catNr = category;
    record.field1 = field1;
    record.field2 = field2;
    record.notes = notes;
    ASSERT_TRUE(doc.work.add()) << doc.work.lastError().text;
}

std::vector<WorkRecord> PdbTest::records()
{
    std::vector<WorkRecord> out;
    EXPECT_TRUE(doc.work.setStorageOrder());
    while (doc.work.next())
        out.push_back(doc.work.buffer());
    // Tells a complete walk from one that a read error cut short.
    EXPECT_EQ(doc.work.lastError().number, kErrEndOfFile);
    return out;
}

std::int64_t PdbTest::recordCount()
{
    // The -1 remains if counting fails, so it cannot pass for an empty store.
    std::int64_t count = -1;
    EXPECT_TRUE(doc.work.count(&count));
    return count;
}

} // namespace corvane::test
