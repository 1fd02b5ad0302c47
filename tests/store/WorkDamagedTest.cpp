// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreLock.h"
#include "store/Work.h"

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::CountOf;
using test::TempDirTest;
using State = LeftStore::State;

constexpr int kRecords = 400;

WorkRecord Original(int i)
{
    WorkRecord r;
    r.offset = 100 + 10 * i;
    r.recSize = 5 * i;
    r.catNr = static_cast<std::uint8_t>(i % 7 == 0 ? 98 : 2 + i % 15);
    r.field1 = "record " + std::to_string(i);
    r.field2 = "second " + std::to_string(i);
    r.notes = std::string(200 + i % 50, char('a' + i % 26));
    return r;
}

// What a killed Corvane leaves: the file, not removed, and no lock on it.
void LeaveStore(const KeptDocument &document)
{
    Work work;
    ASSERT_TRUE(work.create()) << work.lastError().text;
    ASSERT_TRUE(work.open()) << work.lastError().text;
    for (int i = 0; i < kRecords; ++i) {
        work.buffer() = Original(i);
        ASSERT_TRUE(work.add()) << work.lastError().text;
    }
    ASSERT_TRUE(work.keepDocument(document));
    ASSERT_TRUE(work.close());
}

// Garbage over a run of pages in the middle of the file, as a torn write
// leaves them.
void Damage(const char *fileName)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    ASSERT_GT(pages, 20);
    for (qint64 page = pages * 2 / 5; page < pages * 3 / 5; page += 3) {
        ASSERT_TRUE(file.seek(page * 4096));
        ASSERT_EQ(file.write(QByteArray(4096, '\x5a')), 4096);
    }
}

std::vector<WorkRecord> Records(Work &work)
{
    std::vector<WorkRecord> records;
    EXPECT_TRUE(work.setStorageOrder());
    while (work.next())
        records.push_back(work.buffer());
    EXPECT_EQ(work.lastError().number, kErrEndOfFile);
    return records;
}

QStringList KeptFiles()
{
    return QDir().entryList({QStringLiteral("arbeit.tps.damaged-*")}, QDir::Files, QDir::Name);
}

class WorkDamagedTest : public TempDirTest {};

// The probe tells a damaged store from a foreign file; the keep moves it and
// its journal aside, never over an earlier one, and the file's bytes stay.
TEST_F(WorkDamagedTest, ADamagedStoreIsKeptAsideUnderANameOfItsOwn)
{
    const KeptDocument document{std::string(78, 'h'), std::string(310, 'a'), "list.pdb", "big5"};
    std::vector<QByteArray> damaged;
    std::vector<std::string> names;
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        LeaveStore(document);
        Damage("arbeit.tps");
        TempDirTest::WriteFile(QStringLiteral("arbeit.tps-journal"), QByteArray(run, 'j'));
        damaged.push_back(ReadFile(QStringLiteral("arbeit.tps")));
        Work work;
        EXPECT_EQ(work.probeLeft().state, State::Damaged);

        std::string kept;
        ASSERT_TRUE(work.keepAside(&kept)) << work.lastError().text;
        EXPECT_EQ(kept.rfind("arbeit.tps.damaged-", 0), 0u) << kept;
        EXPECT_FALSE(QFile::exists(QStringLiteral("arbeit.tps")));
        EXPECT_FALSE(QFile::exists(QStringLiteral("arbeit.tps-journal")));
        EXPECT_EQ(ReadFile(QString::fromStdString(kept + "-journal")), QByteArray(run, 'j'));
        names.push_back(kept);
    }
    // Three kept files, each with the bytes it had, whatever the clock said.
    EXPECT_EQ(KeptFiles().size(), 3 * 2);
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(ReadFile(QString::fromStdString(names[i])), damaged[i]);
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
}

TEST_F(WorkDamagedTest, AFileAnotherStoreHoldsIsNotMoved)
{
    Work holder;
    ASSERT_TRUE(holder.create());
    ASSERT_TRUE(holder.open());
    ASSERT_TRUE(holder.close());
    Work other;
    std::string kept;
    EXPECT_FALSE(other.keepAside(&kept));
    EXPECT_EQ(other.lastError().number, kErrInUse);
    EXPECT_TRUE(QFile::exists(QStringLiteral("arbeit.tps")));
    EXPECT_TRUE(KeptFiles().isEmpty());
}

// Every record that reads back whole, each exactly as it was and in its
// order, and the kept document; the damaged file itself is only read.
TEST_F(WorkDamagedTest, TheSalvageTakesTheRecordsThatReadBackWhole)
{
    const KeptDocument document{std::string(78, 'h'), std::string(310, 'a'), "list.pdb", "big5"};
    LeaveStore(document);
    Damage("arbeit.tps");
    const QByteArray damaged = ReadFile(QStringLiteral("arbeit.tps"));
    ASSERT_TRUE(QFile::rename(QStringLiteral("arbeit.tps"), QStringLiteral("kept.tps")));

    Work work;
    ASSERT_TRUE(work.create());
    ASSERT_TRUE(work.open());
    std::int64_t records = -1;
    ASSERT_TRUE(work.salvage("kept.tps", &records)) << work.lastError().text;

    const std::vector<WorkRecord> salvaged = Records(work);
    EXPECT_EQ(std::int64_t(salvaged.size()), records);
    EXPECT_GT(records, kRecords / 4);
    EXPECT_LT(records, kRecords) << "the damage missed the records";
    int next = 0;
    for (const WorkRecord &record : salvaged) {
        while (next < kRecords && !(Original(next) == record))
            ++next;
        ASSERT_LT(next, kRecords) << "not an original record, or out of order: " << record.field1;
        ++next;
    }
    KeptDocument read;
    EXPECT_TRUE(work.readDocument(&read)) << work.lastError().text;
    EXPECT_EQ(read, document);
    EXPECT_EQ(ReadFile(QStringLiteral("kept.tps")), damaged);
}

} // namespace
} // namespace corvane
