// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/PrintRecord.h"

#include "pages/PrintJob.h"
#include "platform/AnsiCodec.h"
#include "rows/BrowseRows.h"
#include "store/Work.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace corvane {
namespace {

class PrintRecordTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    }
    void TearDown() override
    {
        SetDatabaseCodePage(CodePage::Windows1252);
        TempDirTest::TearDown();
    }

    // Adds the records and gives their rows, last added first.
    std::vector<BrowseRow> add(const std::vector<WorkRecord> &records)
    {
        std::vector<BrowseRow> rows;
        EXPECT_TRUE(m_work.beginBatch());
        for (const WorkRecord &record : records) {
            m_work.buffer() = record;
            EXPECT_TRUE(m_work.add()) << m_work.lastError().text;
            rows.insert(rows.begin(), MakeBrowseRow(record.field1, record.field2, record.catNr,
                                                    m_work.position()));
        }
        EXPECT_TRUE(m_work.endBatch());
        return rows;
    }

    Work m_work;
};

std::size_t HeapInUse()
{
    const struct mallinfo2 heap = mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// A print holds its records as the store's bytes: the largest list's notes
// would take twice their size as texts, for as long as the print lasts.
TEST_F(PrintRecordTest, RecordsReadForAPrintTakeAboutTheirBytes)
{
    {
        const std::size_t before = HeapInUse();
        const auto probe = std::make_unique<std::string>(1 << 20, 'x');
        if (HeapInUse() < before + probe->size())
            GTEST_SKIP() << "this allocator does not count what it hands out";
    }
    std::vector<WorkRecord> records;
    std::size_t bytes = 0;
    for (int i = 0; i < 2000; ++i) {
        records.push_back({0, 0, 0, "Title " + std::to_string(i), "Author " + std::to_string(i),
                           std::string(1500 + i % 700, char('a' + i % 26))});
        bytes += records.back().field1.size() + records.back().field2.size() +
                 records.back().notes.size();
    }
    const std::vector<BrowseRow> rows = add(records);
    records.clear();
    records.shrink_to_fit();

    std::vector<PrintRecord> read;
    const std::size_t before = HeapInUse();
    ASSERT_TRUE(ReadPrintRecords(m_work, rows, &read));
    const std::size_t held = HeapInUse() - before;
    EXPECT_LT(double(held), 1.25 * double(bytes))
        << held << " bytes held for " << bytes << " bytes of texts";
    ASSERT_EQ(read.size(), rows.size());
    EXPECT_EQ(read.front().field1(), QStringLiteral("Title 1999"));
    EXPECT_EQ(read.back().notes(), QString(1500, u'a'));
}

// The texts come out as the code page of the read gives them, whatever
// code page is chosen by the time the page is laid out; a byte the code
// page has no character for, and a lone surrogate in a text, come out as
// they went in.
TEST_F(PrintRecordTest, TextsComeOutAsTheyWereRead)
{
    struct Case {
        CodePage page;
        WorkRecord record;
        QString field1, field2, notes;
    };
    const Case cases[] = {
        {CodePage::Windows1251,
         {0, 0, 0, "\xcf\xee\xea\xf3\xef\xea\xe8", "", "\xec\xee\xeb\xee\xea\xee\n\xf7\xe0\xe9"},
         QStringLiteral("Покупки"),
         QString(),
         QStringLiteral("молоко\nчай")},
        {CodePage::Windows1253,
         {0, 0, 0, "\xe3\xe1\xeb\xe1", "\xd2", ""},
         QStringLiteral("γαλα"),
         QString(QChar(0xdcd2)),
         QString()},
        {CodePage::ShiftJis,
         {0, 0, 0, "\x93\xfa\x96\x7b", "x", "\x91\xe5\x8d\xe3"},
         QStringLiteral("日本"),
         QStringLiteral("x"),
         QStringLiteral("大阪")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(CodePageName(c.page)));
        SetDatabaseCodePage(c.page);
        std::vector<PrintRecord> read;
        ASSERT_TRUE(ReadPrintRecords(m_work, add({c.record}), &read));
        SetDatabaseCodePage(c.page == CodePage::ShiftJis ? CodePage::Windows1252
                                                         : CodePage::ShiftJis);
        const PrintRecord made(c.field1, c.field2, c.notes);
        for (const PrintRecord *record : {&std::as_const(read).back(), &made}) {
            EXPECT_EQ(record->field1(), c.field1);
            EXPECT_EQ(record->field2(), c.field2);
            EXPECT_EQ(record->notes(), c.notes);
            EXPECT_EQ(record->hasNotes(), !c.notes.isEmpty());
        }
    }
    const PrintRecord lone(QString(QChar(0xd800)), QString(), QStringLiteral("a"));
    EXPECT_EQ(lone.field1(), QString(QChar(0xd800)));
}

} // namespace
} // namespace corvane
