// SPDX-License-Identifier: GPL-3.0-or-later
#include "rows/BrowseRows.h"

#include "format/PdbFormat.h"
#include "store/Work.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QSignalSpy>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::TempDirTest;

// Checks the rows of the browse list at three levels: single rows and their sorting, the Qt model
// that shows them, and the reading of rows from a store. Results are mostly compared as lists of
// positions, because a position tells apart rows whose texts are equal and so reveals how ties are
// ordered. The model tests run under Qt's own model tester, which needs the message handler
// installed around it. The store tests add records first and then compare what ReadBrowseRows or
// SortedRecords gives back.
std::vector<std::int64_t> Positions(const std::vector<BrowseRow> &rows)
{
    std::vector<std::int64_t> positions;
    for (const BrowseRow &row : rows)
        positions.push_back(row.position);
    return positions;
}

// Fills the row directly, without the cutting that MakeBrowseRow does, so the texts should be
// short.
BrowseRow Row(const std::string &field1, const std::string &field2, std::int64_t position)
{
    return BrowseRow{field1, field2, kCategoryUnfiled, position};
}

// A text of that length whose every character differs from its neighbour,
// so a cut at the wrong place shows.
std::string Counting(std::size_t length)
{
    // The digits repeat every ten characters: a length of 12 gives "012345678901".
    std::string text;
    for (std::size_t i = 0; i < length; ++i)
        text.push_back(static_cast<char>('0' + i % 10));
    return text;
}

TEST(BrowseRow, FieldsAreCutToTheListWidth)
{
    // The lengths lie on both sides of the limit: 119 and 120 stay whole, 121 loses one character
    // and 200 loses 80.
    const struct {
        std::size_t length1, length2;
    } cases[] = {{0, 0}, {119, 120}, {120, 121}, {121, 200}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.length1) + "/" + std::to_string(c.length2));
        const std::string field1 = Counting(c.length1);
        const std::string field2 = Counting(c.length2);
        const BrowseRow row = MakeBrowseRow(field1, field2, 5, 77);
        EXPECT_EQ(row.field1, field1.substr(0, kBrowseTextWidth));
        EXPECT_EQ(row.field2, field2.substr(0, kBrowseTextWidth));
        EXPECT_EQ(row.catNr, 5);
        EXPECT_EQ(row.position, 77);
    }
    // The checks above follow the constant wherever it goes; this one holds it to its value.
    EXPECT_EQ(kBrowseTextWidth, 120u);
}

TEST(BrowseRow, LessComparesTheSortFieldThenTheOther)
{
    // Texts compare by unsigned byte with no folding of case: "Z" (0x5A) comes before "a" (0x61),
    // and 0xE9 comes after "z" (0x7A), where a signed char would put it first.
    const struct {
        const char *a1, *a2, *b1, *b2;
        int order;
        bool aLess, bLess;
    } cases[] = {
        {"a", "z", "b", "a", kSortByField1, true, false},
        {"a", "z", "b", "a", kSortByField2, false, true},
        {"x", "b", "x", "a", kSortByField1, false, true},
        {"b", "x", "a", "x", kSortByField2, false, true},
        {"a", "", "b", "", kSortByField2, true, false},
        // Trailing blanks tie the first key, so the second decides.
        {"x ", "a", "x", "b", kSortByField1, true, false},
        {"a", "x  ", "b", "x", kSortByField2, true, false},
        {"x", "y", "x", "y ", kSortByField1, false, false},
        {"x", "y", "x", "y ", kSortByField2, false, false},
        {"Z", "", "a", "", kSortByField1, true, false},
        {"\xE9", "", "z", "", kSortByField1, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.a1) + "|" + c.a2 + " vs " + c.b1 + "|" + c.b2 + " order " +
                     std::to_string(c.order));
        const BrowseRow a = Row(c.a1, c.a2, 1);
        const BrowseRow b = Row(c.b1, c.b2, 2);
        // Each pair is compared both ways. False both times means that the rows tie, which a sort
        // needs to see the same from either side.
        EXPECT_EQ(BrowseRowLess(a, b, c.order), c.aLess);
        EXPECT_EQ(BrowseRowLess(b, a, c.order), c.bLess);
    }
}

TEST(BrowseRow, SortKeepsTheOrderOfEqualRows)
{
    // By field1 the a rows come first: 4 with "1", then 2 and 6, which tie on "2" and keep their
    // order. The b rows 1, 3 and 5 differ only in trailing blanks, so they tie as well.
    const std::vector<BrowseRow> rows = {Row("b", "1", 1), Row("a", "2", 2),   Row("b ", "1", 3),
                                         Row("a", "1", 4), Row("b", "1  ", 5), Row("a", "2", 6)};
    const struct {
        int order;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {kSortByField1, {4, 2, 6, 1, 3, 5}},
        {kSortByField2, {4, 1, 3, 5, 2, 6}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order);
        std::vector<BrowseRow> sorted = rows;
        SortBrowseRows(sorted, c.order);
        EXPECT_EQ(Positions(sorted), c.expected);
    }
}

// Many rows of few letters, trailing blanks, bytes above 0x7F, blank fields
// and long shared heads, so that most comparisons tie or turn on the blanks: the sort and
// the model's sort give the order that a stable sort by the row order gives.
TEST(BrowseRow, SortsAsAStableSortByTheRowOrderOnAnyTexts)
{
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(11);
    // The blank stands twice among the six characters, so a third of those drawn are blanks and
    // trailing ones are frequent.
    const std::string letters = "aA \xe4\x80 ";
    auto text = [&] {
        // Zero to three characters, so empty texts occur too.
        std::string out(random() % 4, ' ');
        for (char &c : out)
            c = letters[random() % letters.size()];
        // Half share a head longer than the quick comparison's eight bytes.
        return random() % 2 ? "Shared head" + out : out;
    };
    std::vector<BrowseRow> rows;
    // The compiler may evaluate the two text() arguments in either order, so the rows can differ
    // between compilers. That does no harm, as both sides sort the same rows.
    for (int i = 0; i < 3000; ++i)
        rows.push_back(MakeBrowseRow(text(), text(), 0, i + 1));
    for (const int order : {kSortByField1, kSortByField2}) {
        SCOPED_TRACE(order);
        std::vector<BrowseRow> expected = rows;
        // The standard library's stable sort with the public comparison is the reference, so any
        // shortcut inside SortBrowseRows has to agree with it, ties included.
        std::stable_sort(
            expected.begin(), expected.end(),
            [order](const BrowseRow &a, const BrowseRow &b) { return BrowseRowLess(a, b, order); });
        std::vector<BrowseRow> sorted = rows;
        SortBrowseRows(sorted, order);
        EXPECT_EQ(Positions(sorted), Positions(expected));

        BrowseRows model;
        model.setRows(rows);
        model.sortRows(order);
        EXPECT_EQ(Positions(model.rows()), Positions(expected));
    }
}

// The tester ends the program at its first finding; the handler hands the
// finding to gtest before that, so the run names the broken check.
QtMessageHandler g_previousHandler = nullptr;

// Qt takes a plain function as its handler, so the one it replaces has to be kept in a global.
void ReportModelFault(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A fatal message ends the program once it is passed on, and output still in the buffer would
    // be lost, hence the flush.
    if (type == QtFatalMsg) {
        ADD_FAILURE() << "model tester: " << message.toStdString();
        std::fflush(stdout);
    }
    // Passing the message on keeps Qt's usual output and its abort on a fatal one. The pointer is
    // null until SetUp has stored it.
    if (g_previousHandler != nullptr)
        g_previousHandler(type, context, message);
}

class BrowseRowsModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the tester is made, since the tester already examines the model while
        // it is being constructed.
        g_previousHandler = qInstallMessageHandler(ReportModelFault);
        m_tester = std::make_unique<QAbstractItemModelTester>(
            &m_model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override
    {
        // Undone in reverse: the tester goes while the handler is still there to report its
        // findings.
        m_tester.reset();
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
    }

    QString text(int row, int column) const
    {
        return m_model.data(m_model.index(row, column)).toString();
    }

    BrowseRows m_model;
    // Holds a pointer to m_model, so it must never outlive it. Being declared after the model, it
    // would also be destroyed first.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

TEST_F(BrowseRowsModelTest, EveryChangeKeepsTheModelConsistent)
{
    QSignalSpy headers(&m_model, &QAbstractItemModel::headerDataChanged);
    m_model.setHeaders(QStringLiteral("Name"), QStringLiteral("Caf\u00E9"));
    // Both headers change in one call and are announced by one signal.
    EXPECT_EQ(headers.count(), 1);
    EXPECT_EQ(m_model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(m_model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Caf\u00E9"));

    m_model.setRows({Row("c", "1", 1), Row("a", "3", 2), Row("b", "2", 3)});
    EXPECT_EQ(m_model.rowCount(), 3);
    EXPECT_EQ(m_model.columnCount(), 2);
    EXPECT_EQ(text(0, 0), QStringLiteral("c"));
    EXPECT_EQ(text(0, 1), QStringLiteral("1"));

    m_model.sortRows(kSortByField1);
    EXPECT_EQ(Positions(m_model.rows()), (std::vector<std::int64_t>{2, 3, 1}));
    m_model.sortRows(kSortByField2);
    EXPECT_EQ(Positions(m_model.rows()), (std::vector<std::int64_t>{1, 3, 2}));

    // "0" sorts before every field2 present and takes index 0. The model then holds four rows, so
    // "9" goes to the end at index 4.
    EXPECT_EQ(m_model.insertSorted(Row("z", "0", 4), kSortByField2), 0);
    EXPECT_EQ(m_model.insertSorted(Row("z", "9", 5), kSortByField2), 4);
    EXPECT_EQ(Positions(m_model.rows()), (std::vector<std::int64_t>{4, 1, 3, 2, 5}));

    // Each removal shifts the rows behind it: from 4, 1, 3, 2, 5 index 2 takes 3, index 0 takes 4,
    // and index 2 of the remaining 1, 2, 5 takes 5.
    m_model.removeAt(2);
    m_model.removeAt(0);
    m_model.removeAt(2);
    EXPECT_EQ(Positions(m_model.rows()), (std::vector<std::int64_t>{1, 2}));
    // The nearest indexes outside a model of two rows, one at each end; both must leave it alone.
    for (const int outside : {-1, 2}) {
        m_model.removeAt(outside);
        EXPECT_EQ(m_model.size(), 2) << outside;
    }

    // The empty model is the edge case for finding a place by order: the first row must go to
    // index 0.
    m_model.setRows({});
    EXPECT_EQ(m_model.rowCount(), 0);
    EXPECT_EQ(m_model.insertSorted(Row("a", "b", 6), kSortByField1), 0);
    m_model.sortRows(kSortByField1);
    EXPECT_EQ(m_model.size(), 1);
}

// Rows shared with their holder show as the model's own, and each change
// of the model's rows leaves the holder's as they were.
TEST_F(BrowseRowsModelTest, SharedRowsChangeOnlyInTheModel)
{
    const std::vector<BrowseRow> held = {Row("a", "3", 1), Row("b", "2", 2), Row("c", "1", 3)};
    const std::vector<std::int64_t> heldOrder = {1, 2, 3};
    struct Case {
        const char *change;
        std::function<void(BrowseRows &)> run;
        std::vector<std::int64_t> shown;
    };
    // The cases cover the ways a model's rows change. For the insert, "b"/"9" goes behind "b"/"2"
    // and before "c", which gives 1, 2, 4, 3.
    const Case cases[] = {
        {"sort", [](BrowseRows &m) { m.sortRows(kSortByField2); }, {3, 2, 1}},
        {"insert",
         [](BrowseRows &m) { m.insertSorted(Row("b", "9", 4), kSortByField1); },
         {1, 2, 4, 3}},
        {"remove", [](BrowseRows &m) { m.removeAt(1); }, {1, 3}},
        {"own rows", [](BrowseRows &m) { m.setRows({Row("z", "", 5)}); }, {5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        // A new holder for every case, handed over as const rows, so the model needs rows of its
        // own before it can change them.
        const auto shared = std::make_shared<const std::vector<BrowseRow>>(held);
        m_model.shareRows(shared);
        EXPECT_EQ(Positions(m_model.rows()), heldOrder);
        EXPECT_EQ(text(2, 1), QStringLiteral("1"));
        c.run(m_model);
        EXPECT_EQ(Positions(m_model.rows()), c.shown);
        // The holder's order is looked at after the change, when a model writing into the shared
        // rows would show.
        EXPECT_EQ(Positions(*shared), heldOrder);
    }
}

TEST_F(BrowseRowsModelTest, InsertedRowGoesAfterTheRowsEqualToIt)
{
    // With the rows below, "b"/"1" ties with those at indexes 1 and 2, blanks ignored, and so goes
    // to 3, before "b"/"2". "b"/"0" goes before them at 1, and "a"/"1" goes behind its equal at 0.
    const struct {
        BrowseRow row;
        int order;
        int expected;
    } cases[] = {
        {Row("b", "1", 9), kSortByField1, 3}, {Row("b ", "1  ", 9), kSortByField1, 3},
        {Row("b", "0", 9), kSortByField1, 1}, {Row("", "", 9), kSortByField1, 0},
        {Row("c", "", 9), kSortByField1, 4},  {Row("a", "1", 9), kSortByField1, 1},
    };
    const std::vector<BrowseRow> rows = {Row("a", "1", 1), Row("b", "1", 2), Row("b", "1 ", 3),
                                         Row("b", "2", 4)};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row.field1 + "|" + c.row.field2);
        m_model.setRows(rows);
        const int at = m_model.insertSorted(c.row, c.order);
        EXPECT_EQ(at, c.expected);
        ASSERT_EQ(m_model.size(), 5);
        EXPECT_EQ(m_model.at(at).position, 9);
        std::vector<BrowseRow> sorted = m_model.rows();
        // A stable sort leaves rows that are already in order untouched, so equal lists prove that
        // the insertion kept the model sorted.
        SortBrowseRows(sorted, c.order);
        EXPECT_EQ(Positions(sorted), Positions(m_model.rows()));
    }
}

TEST_F(BrowseRowsModelTest, SortingKeepsIndexesSelectionAndCurrentRowOnTheirRecords)
{
    // Records 2 and 3 have the same texts, so only their positions show whether an index moved to
    // the wrong one of the two.
    m_model.setRows(
        {Row("d", "1", 1), Row("b", "4", 2), Row("b", "4", 3), Row("a", "3", 4), Row("c", "2", 5)});
    QItemSelectionModel selection(&m_model);
    const QPersistentModelIndex second(m_model.index(2, 1));
    // NoUpdate moves the current row without selecting it, so the current row (record 5) and the
    // selected row (record 2) can be followed separately.
    selection.setCurrentIndex(m_model.index(4, 0), QItemSelectionModel::NoUpdate);
    selection.select(m_model.index(1, 0),
                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    for (const int order : {kSortByField1, kSortByField2, kSortByField1}) {
        SCOPED_TRACE(order);
        m_model.sortRows(order);
        // Persistent indexes survive a change of layout but not a model reset, so a sort done as a
        // reset would fail here.
        ASSERT_TRUE(second.isValid());
        EXPECT_EQ(m_model.at(second.row()).position, 3);
        EXPECT_EQ(second.column(), 1);
        EXPECT_EQ(m_model.at(selection.currentIndex().row()).position, 5);
        const QModelIndexList selected = selection.selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(m_model.at(selected.front().row()).position, 2);
    }
    EXPECT_EQ(Positions(m_model.rows()), (std::vector<std::int64_t>{4, 2, 3, 5, 1}));
}

TEST_F(BrowseRowsModelTest, DataShowsTheTextsAsWindows1252)
{
    // 0x80 is the euro sign in Windows-1252. 0x81 has no character there and is shown as the
    // control character of the same number.
    m_model.setRows({Row("caf\xE9", "\x80 \x81", 1)});
    EXPECT_EQ(text(0, 0), QStringLiteral("caf\u00E9"));
    EXPECT_EQ(text(0, 1), QStringLiteral("\u20AC \u0081"));
    // Only the default display role is asked for elsewhere; the edit role must give no value.
    EXPECT_FALSE(m_model.data(m_model.index(0, 0), Qt::EditRole).isValid());
}

class ReadBrowseRowsTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // An override replaces the base version, so the base's preparation has to be called by
        // hand, before the store is created.
        TempDirTest::SetUp();
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    }

    std::int64_t add(std::uint8_t catNr, const std::string &field1, const std::string &field2)
    {
        // Clearing first keeps anything of the previous record, its category included, out of the
        // new one.
        m_work.clearBuffer();
        m_work.buffer().catNr = catNr;
        m_work.buffer().field1 = field1;
        m_work.buffer().field2 = field2;
        m_work.buffer().notes = "note";
        // EXPECT and not ASSERT, as the function has a value to return.
        EXPECT_TRUE(m_work.add()) << m_work.lastError().text;
        return m_work.position();
    }

    Work m_work;
};

TEST_F(ReadBrowseRowsTest, ReadsOneCategoryOrAllInStorageOrder)
{
    // As long as the store allows, so the read has to cut it to the list's width.
    const std::string long2 = Counting(kField2Capacity);
    const std::int64_t p1 = add(98, "zeta", long2);
    const std::int64_t p2 = add(5, "caf\xE9", "b");
    const std::int64_t p3 = add(kCategoryNone, "none", "");
    const std::int64_t p4 = add(98, "alpha", "c");

    // The stale row must be gone after the read: rows are replaced, not added to.
    std::vector<BrowseRow> rows = {Row("stale", "", 1)};
    ASSERT_TRUE(ReadBrowseRows(m_work, kCategoryAll, &rows)) << m_work.lastError().text;
    EXPECT_EQ(Positions(rows), (std::vector<std::int64_t>{p1, p2, p3, p4}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].field2, long2.substr(0, kBrowseTextWidth));
    EXPECT_EQ(rows[0].catNr, 98);
    EXPECT_EQ(rows[2].catNr, kCategoryNone);
    // Whatever the read needs for itself, it must not leave a batch open behind it.
    EXPECT_FALSE(m_work.inBatch());

    ASSERT_TRUE(ReadBrowseRows(m_work, 98, &rows));
    EXPECT_EQ(Positions(rows), (std::vector<std::int64_t>{p1, p4}));
    // A category without records is a success with no rows, unlike the failure of a closed store.
    ASSERT_TRUE(ReadBrowseRows(m_work, 7, &rows));
    EXPECT_TRUE(rows.empty());

    ASSERT_TRUE(ReadBrowseRows(m_work, 5, &rows));
    BrowseRows model;
    model.setRows(rows);
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("caf\u00E9"));
}

// The kept rows give each category as a read of it and a sort would, also
// after every kind of change to the store, and a read that fails as before.
TEST_F(ReadBrowseRowsTest, KeptRowsGiveEachCategoryAsAReadAndASortWould)
{
    const std::uint8_t categories[] = {kCategoryAll, 98, 5, 7, kCategoryNone};
    // One object lives through all the steps, so it has to notice each change to the store instead
    // of giving out rows it kept earlier.
    SortedRecords kept;
    // The ASSERTs in here leave only the lambda, so a failed step does not stop the steps after
    // it.
    const auto expectAsRead = [&](const char *after) {
        SCOPED_TRACE(after);
        for (const std::uint8_t catNr : categories) {
            if (catNr == kCategoryNone)
                continue; // shown only under All
            std::vector<BrowseRow> read;
            ASSERT_TRUE(ReadBrowseRows(m_work, catNr, &read));
            SortBrowseRows(read, kSortByField1);
            std::vector<BrowseRow> rows = {Row("stale", "", 1)};
            ASSERT_TRUE(kept.rowsOf(m_work, catNr, &rows));
            EXPECT_EQ(Positions(rows), Positions(read)) << int(catNr);
        }
    };
    const std::int64_t p1 = add(98, "zeta", "b");
    add(5, "alpha", "b");
    add(kCategoryNone, "none", "");
    add(98, "alpha", "a");
    // The same texts and category as the record before it, so only storage order can decide
    // between the two.
    const std::int64_t p5 = add(98, "alpha", "a");
    expectAsRead("filling");

    add(5, "beta", "");
    expectAsRead("an add");
    // The record changes both category and name: it must vanish from 98 and come up first in 5, so
    // the kept rows of two categories are put to the test.
    ASSERT_TRUE(m_work.reget(p1));
    m_work.buffer().catNr = 5;
    m_work.buffer().field1 = "aardvark";
    ASSERT_TRUE(m_work.update());
    expectAsRead("a change");
    ASSERT_TRUE(m_work.reget(p5));
    ASSERT_TRUE(m_work.erase());
    expectAsRead("a delete");

    // Once the store is closed the rows kept from before must not be served: the call fails and
    // empties the list.
    ASSERT_TRUE(m_work.close());
    std::vector<BrowseRow> rows = {Row("stale", "", 1)};
    EXPECT_FALSE(kept.rowsOf(m_work, 98, &rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(ReadBrowseRowsTest, RowsSortByTheShownPartOfField2)
{
    const std::string shown = Counting(kBrowseTextWidth);
    // The two texts differ only in character 121, just past the cut. Cut to 120 they tie and stay
    // in storage order; compared whole, the one ending in "a" would come first.
    const std::int64_t first = add(98, "same", shown + "z");
    const std::int64_t second = add(98, "same", shown + "a");
    std::vector<BrowseRow> rows;
    ASSERT_TRUE(ReadBrowseRows(m_work, kCategoryAll, &rows));
    for (const int order : {kSortByField1, kSortByField2}) {
        SortBrowseRows(rows, order);
        EXPECT_EQ(Positions(rows), (std::vector<std::int64_t>{first, second})) << order;
    }
}

TEST_F(ReadBrowseRowsTest, InsideABatchSeesItsRecordsAndLeavesItOpen)
{
    const std::int64_t kept = add(98, "kept", "");
    ASSERT_TRUE(m_work.beginBatch());
    // Added inside the batch that is still open, so the read has to see a record the batch has not
    // finished.
    const std::int64_t pending = add(98, "pending", "");
    std::vector<BrowseRow> rows;
    ASSERT_TRUE(ReadBrowseRows(m_work, kCategoryAll, &rows)) << m_work.lastError().text;
    EXPECT_EQ(Positions(rows), (std::vector<std::int64_t>{kept, pending}));
    // The read found a batch open and must neither end it nor start another, so that endBatch()
    // below still has one to end.
    EXPECT_TRUE(m_work.inBatch());
    ASSERT_TRUE(m_work.endBatch());
}

TEST_F(ReadBrowseRowsTest, ClosedStoreFailsWithNoRows)
{
    // With a record in the store, an empty result can only come from the failure and not from an
    // empty store.
    add(98, "a", "b");
    ASSERT_TRUE(m_work.close());
    std::vector<BrowseRow> rows = {Row("stale", "", 1)};
    EXPECT_FALSE(ReadBrowseRows(m_work, kCategoryAll, &rows));
    EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
    EXPECT_TRUE(rows.empty());
}

} // namespace
} // namespace corvane
