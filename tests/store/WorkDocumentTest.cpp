// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Work.h"

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

#include <QByteArray>

#include <sqlite3.h>

#include <string>

namespace corvane {
namespace {

using test::AddRecord;
using test::CountOf;
using test::OpenWorkTest;
using test::RawDb;

// Bytes of every value, NULs among them: the store keeps them as they are.
KeptDocument Document(char mark)
{
    KeptDocument document;
    // The sum passes 127 and wraps into the high bytes: with mark 'a' (97), i = 0 gives 97 and i =
    // 5 gives 132, stored as the byte 0x84.
    for (int i = 0; i < 78; ++i)
        document.header.push_back(static_cast<char>(i * 7 + mark));
    // Handling the header as a C string would cut it here, 40 bytes in, and the comparison after
    // the read would fail.
    document.header[40] = '\0';
    document.appInfo.assign(310, '\0');
    document.appInfo[2] = mark;
    // The last of the 310 bytes is not zero, so a block that loses its tail or is trimmed of
    // trailing zeros does not compare equal.
    document.appInfo[309] = '\xff';
    // A lone e9 byte followed by a space is not valid UTF-8, so the name survives only if it is
    // kept as bytes and not converted as text.
    document.fileName = std::string("/home/ann/caf\xe9 ") + mark + ".pdb";
    document.codePage = std::string("shift_jis") + mark;
    return document;
}

class WorkDocumentTest : public OpenWorkTest {
protected:
    KeptDocument read()
    {
        // Each read fills a fresh document, so nothing left from an earlier read can make a
        // comparison succeed.
        KeptDocument document;
        EXPECT_TRUE(m_work.readDocument(&document)) << m_work.lastError().text;
        return document;
    }

    void expectNoDocument()
    {
        KeptDocument document;
        EXPECT_FALSE(m_work.readDocument(&document));
        EXPECT_EQ(m_work.lastError().number, kErrNoDocument);
        EXPECT_EQ(m_work.lastError().text, "No Document Kept");
    }
};

TEST_F(WorkDocumentTest, EachKeepReplacesTheDocumentWhichOutlastsTheClose)
{
    expectNoDocument();
    AddRecord(m_work, 10, 98, "record");

    ASSERT_TRUE(m_work.keepDocument(Document('a'))) << m_work.lastError().text;
    EXPECT_EQ(read(), Document('a'));
    ASSERT_TRUE(m_work.keepDocument(Document('b'))) << m_work.lastError().text;
    EXPECT_EQ(m_work.lastError(), StoreError{});
    reopen();
    EXPECT_EQ(read(), Document('b'));
    // An empty document still counts as a kept one: the read after it must succeed with empty
    // fields instead of reporting kErrNoDocument.
    ASSERT_TRUE(m_work.keepDocument(KeptDocument{}));
    EXPECT_EQ(read(), KeptDocument{});
    EXPECT_EQ(CountOf(m_work), 1);
}

TEST_F(WorkDocumentTest, InABatchTheDocumentIsKeptOrDroppedWithTheBatch)
{
    ASSERT_TRUE(m_work.keepDocument(Document('a')));

    ASSERT_TRUE(m_work.beginBatch());
    AddRecord(m_work, 10, 98, "dropped");
    ASSERT_TRUE(m_work.keepDocument(Document('b'))) << m_work.lastError().text;
    EXPECT_TRUE(m_work.inBatch());
    // The store sees its own uncommitted keep while the batch is open; the rollback then has to
    // bring back 'a', which was kept before the batch began.
    EXPECT_EQ(read(), Document('b'));
    m_work.rollback();
    EXPECT_EQ(read(), Document('a'));
    EXPECT_EQ(CountOf(m_work), 0);

    ASSERT_TRUE(m_work.beginBatch());
    AddRecord(m_work, 10, 98, "kept");
    ASSERT_TRUE(m_work.keepDocument(Document('c')));
    ASSERT_TRUE(m_work.endBatch()) << m_work.lastError().text;
    // Reading after a reopen shows that the batch's commit reached the file, not just the state of
    // the open store.
    reopen();
    EXPECT_EQ(read(), Document('c'));
    EXPECT_EQ(CountOf(m_work), 1);
}

TEST_F(WorkDocumentTest, AFailedKeepReportsItsStoreErrorAndLeavesTheKeptOne)
{
    ASSERT_TRUE(m_work.keepDocument(Document('a')));
    RawDb other("arbeit.tps");
    // RAISE(ABORT) undoes the one statement and leaves the surrounding transaction running, which
    // is what lets the batch below go on. The trigger stays in the file, so it refuses the keep in
    // both rounds.
    ASSERT_EQ(other.exec("CREATE TRIGGER refuse BEFORE INSERT ON document "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"),
              SQLITE_OK)
        << other.message();

    for (const bool inBatch : {false, true}) {
        SCOPED_TRACE(inBatch ? "in a batch" : "alone");
        if (inBatch) {
            ASSERT_TRUE(m_work.beginBatch());
            AddRecord(m_work, 10, 98, "in the batch");
        }
        EXPECT_FALSE(m_work.keepDocument(Document('b')));
        EXPECT_EQ(m_work.lastError().number, kErrStore);
        EXPECT_EQ(m_work.lastError().text, "Database Error: refused");
        EXPECT_EQ(read(), Document('a'));
        // Like a refused add, the refused keep leaves the batch going.
        if (inBatch) {
            EXPECT_TRUE(m_work.inBatch());
            ASSERT_TRUE(m_work.endBatch()) << m_work.lastError().text;
        }
    }
    // Of the two rounds only the one in a batch adds a record, and its commit must keep that
    // record although the document beside it was refused.
    EXPECT_EQ(CountOf(m_work), 1);

    ASSERT_TRUE(m_work.close());
    EXPECT_FALSE(m_work.keepDocument(Document('c')));
    EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
    // The closed store has to be reported before the target is written to, so a null target does
    // no harm here.
    EXPECT_FALSE(m_work.readDocument(nullptr));
    EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
}

// A store made before stores kept the document: records only.
TEST_F(WorkDocumentTest, AStoreOfTheLayoutBeforeOpensAndGetsTheTableWithItsFirstKeep)
{
    AddRecord(m_work, 10, 98, "one");
    AddRecord(m_work, 20, 5, "two");
    ASSERT_TRUE(m_work.close());
    {
        RawDb other("arbeit.tps");
        // The block ends the raw connection's life before the store opens the changed file.
        ASSERT_EQ(other.exec("DROP TABLE document"), SQLITE_OK) << other.message();
    }

    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    EXPECT_EQ(CountOf(m_work), 2);
    expectNoDocument();

    // A keep undone with its batch takes the new table with it.
    ASSERT_TRUE(m_work.beginBatch());
    // This keep has to create the missing table inside the running batch, so the table's creation
    // is part of what the rollback undoes.
    ASSERT_TRUE(m_work.keepDocument(Document('a'))) << m_work.lastError().text;
    m_work.rollback();
    expectNoDocument();
    reopen();
    expectNoDocument();

    ASSERT_TRUE(m_work.keepDocument(Document('b'))) << m_work.lastError().text;
    reopen();
    EXPECT_EQ(read(), Document('b'));
    EXPECT_EQ(CountOf(m_work), 2);
}

// A store made before the code page was kept: the table without its column
// is still ours, reads with no code page, and its next keep makes it anew.
TEST_F(WorkDocumentTest, AStoreWithoutTheCodePageReadsNoneAndGetsItWithTheNextKeep)
{
    AddRecord(m_work, 10, 98, "one");
    ASSERT_TRUE(m_work.close());
    const KeptDocument before = Document('a');
    {
        RawDb other("arbeit.tps");
        // The three values go in as hex blob literals, where "/h" is written x'2f68', because NULs
        // and high bytes could not stand in the SQL text as they are.
        ASSERT_EQ(
            other.exec("DROP TABLE document; CREATE TABLE document (id INTEGER PRIMARY KEY "
                       "CHECK (id = 1), header BLOB NOT NULL, appinfo BLOB NOT NULL, "
                       "filename BLOB NOT NULL); INSERT INTO document VALUES (1, x'" +
                       QByteArray::fromStdString(before.header).toHex().toStdString() + "', x'" +
                       QByteArray::fromStdString(before.appInfo).toHex().toStdString() + "', x'" +
                       QByteArray::fromStdString(before.fileName).toHex().toStdString() + "')"),
            SQLITE_OK)
            << other.message();
    }

    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    // Every field but the code page must come back unchanged from the old table; the absent column
    // reads as an empty string, not as an error.
    KeptDocument withoutPage = before;
    withoutPage.codePage.clear();
    EXPECT_EQ(read(), withoutPage);

    // Document('b') carries a code page, so it reads back equal only if this keep gave the table
    // the column it lacked.
    ASSERT_TRUE(m_work.keepDocument(Document('b'))) << m_work.lastError().text;
    EXPECT_EQ(read(), Document('b'));
    reopen();
    EXPECT_EQ(read(), Document('b'));
    EXPECT_EQ(CountOf(m_work), 1);
}

} // namespace
} // namespace corvane
