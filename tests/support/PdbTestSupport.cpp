// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "files/ImportDatabase.h"
#include "listfile/ListDocumentFiles.h"

#include <QDir>
#include <QFile>

namespace corvane::test {

// Gives tests byte-level file access and a fixture whose document has a working store of its own.
// SetUp creates and opens that store, the helpers fill it through an import or record by record
// and read it back, and TearDown closes and removes it. Adding and reading share the store's one
// record buffer, so each overwrites what the other left there.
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
    UseListFiles(doc);
    doc.work().setFileName(doc.workFileName());
    ASSERT_TRUE(doc.work().create()) << doc.work().lastError().text;
    ASSERT_TRUE(doc.work().open()) << doc.work().lastError().text;
}

void PdbTest::TearDown()
{
    // Cleared first, so that a fault a test left set is gone before the store is closed and
    // removed.
    PdbFile::clearFault();
    doc.work().close();
    doc.work().remove();
    TempDirTest::TearDown();
}

void PdbTest::resetStore()
{
    ASSERT_TRUE(doc.work().close());
    ASSERT_TRUE(doc.work().remove());
    ASSERT_TRUE(doc.work().create());
    ASSERT_TRUE(doc.work().open());
}

bool PdbTest::importFile(const QString &path)
{
    // The answer must be in place before the import asks for a file.
    dialogs.choose(path);
    return ImportDatabase(doc, false, {});
}

bool PdbTest::newDatabase(const std::string &name)
{
    return ImportDatabase(doc, true, [name](Document &d) {
        DbHeader header = d.header();
        SetDatabaseName(header, name);
        d.setHeader(header);
        d.markChanged();
        return true;
    });
}

void PdbTest::addRecord(std::uint8_t category, const std::string &field1, const std::string &field2,
                        const std::string &notes)
{
    // Without this, fields not set below could carry over from the record last read or added.
    doc.work().clearBuffer();
    WorkRecord &record = doc.work().buffer();
    record.catNr = category;
    record.field1 = field1;
    record.field2 = field2;
    record.notes = notes;
    ASSERT_TRUE(doc.work().add()) << doc.work().lastError().text;
}

std::vector<WorkRecord> PdbTest::records()
{
    std::vector<WorkRecord> out;
    EXPECT_TRUE(doc.work().setStorageOrder());
    while (doc.work().next())
        out.push_back(doc.work().buffer());
    // next() also returns false on an error; only this check tells a full read from one cut short.
    EXPECT_EQ(doc.work().lastError().number, kErrEndOfFile);
    return out;
}

std::int64_t PdbTest::recordCount()
{
    // No real count is -1, so a count that fails without writing a value can't pass for an empty
    // store.
    std::int64_t count = -1;
    EXPECT_TRUE(doc.work().count(&count));
    return count;
}

} // namespace corvane::test
