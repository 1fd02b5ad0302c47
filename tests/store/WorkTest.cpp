// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Work.h"

#include "StoreTestSupport.h"
#include "format/PdbFormat.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <signal.h>

namespace corvane {
namespace {

using test::AddRecord;
using test::CountOf;
using test::OpenWorkTest;
using test::ReadPositions;

// The tests start with m_work open on an empty arbeit.tps, so the counts they expect start from 0.
class WorkTest : public OpenWorkTest {};

TEST_F(WorkTest, DefaultFileIsArbeitTpsInTheCurrentFolder)
{
    EXPECT_EQ(Work().fileName(), "arbeit.tps");
    EXPECT_TRUE(QFileInfo::exists(path("arbeit.tps")));
}

TEST_F(WorkTest, AddedRecordReadsBackAfterReopen)
{
    WorkRecord &buffer = m_work.buffer();
    buffer.offset = 1234;
    // The values sit at the edges: a negative size, the highest code a byte can hold, and text
    // bytes that are not valid UTF-8 and must come back unchanged.
    buffer.recSize = -7;
    buffer.catNr = 255;
    buffer.field1 = "caf\xe9 \x80\xff";
    buffer.field2 = "two";
    buffer.notes = "line 1\nline 2";
    const WorkRecord written = buffer;
    ASSERT_TRUE(m_work.add());
    const std::int64_t position = m_work.position();
    // Position 0 stands for no current record, so a stored record must have another one.
    EXPECT_NE(position, 0);
    EXPECT_EQ(CountOf(m_work), 1);

    reopen();
    // The current record belongs to the open store and is lost when it closes; a read has to set
    // it again.
    EXPECT_EQ(m_work.position(), 0);
    // Emptied first, so that the comparison after the read cannot pass on values left over from
    // the add.
    m_work.clearBuffer();
    EXPECT_EQ(m_work.buffer(), WorkRecord{});
    ASSERT_TRUE(m_work.setStorageOrder());
    ASSERT_TRUE(m_work.next());
    EXPECT_EQ(m_work.buffer(), written);
    EXPECT_EQ(m_work.position(), position);

    // The end leaves the buffer and the current record as they were.
    EXPECT_FALSE(m_work.next());
    EXPECT_EQ(m_work.lastError().number, kErrEndOfFile);
    EXPECT_EQ(m_work.lastError().text, "End Of File");
    EXPECT_EQ(m_work.buffer(), written);
    EXPECT_EQ(m_work.position(), position);
}

struct TextCase {
    const char *name;
    // The first three texts are written, the three below are what a read must give back.
    std::string field1, field2, notes;
    std::string stored1, stored2, storedNotes;
};

class WorkTextTest : public WorkTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(WorkTextTest, TextsAreStoredCutToCapacityAndFirstNul)
{
    const TextCase &c = GetParam();
    // Adding and updating both have to cut the texts, so each case goes through both.
    for (const bool viaUpdate : {false, true}) {
        SCOPED_TRACE(viaUpdate ? "update" : "add");
        m_work.clearBuffer();
        if (viaUpdate) {
            // update() needs a current record, so an empty one is added first and then overwritten
            // with the texts of the case.
            ASSERT_TRUE(m_work.add());
        }
        m_work.buffer().field1 = c.field1;
        m_work.buffer().field2 = c.field2;
        m_work.buffer().notes = c.notes;
        ASSERT_TRUE(viaUpdate ? m_work.update() : m_work.add()) << m_work.lastError().text;
        const std::int64_t position = m_work.position();
        // The buffer may still hold the uncut texts. Clearing it and reading by position makes the
        // comparison use what the store holds.
        m_work.clearBuffer();
        ASSERT_TRUE(m_work.reget(position));
        EXPECT_EQ(m_work.buffer().field1, c.stored1);
        EXPECT_EQ(m_work.buffer().field2, c.stored2);
        EXPECT_EQ(m_work.buffer().notes, c.storedNotes);
    }
}

// Every byte value but 0, which would end a text. Value v stands at index v - 1, so substr(127,
// 120) gives the bytes 128 to 247 and substr(0, 121) the bytes 1 to 121.
const std::string kAllBytes = [] {
    std::string bytes;
    for (int c = 1; c < 256; ++c)
        bytes.push_back(static_cast<char>(c));
    return bytes;
}();

// The capacities are 120, 121 and 4096 bytes. FullCapacity must pass uncut, while OverCapacity
// loses what is beyond: 122 bytes become 120, 300 become 121 and 5000 become 4096. The texts with
// a NUL are built with an explicit length, because a std::string made from a plain literal would
// already stop at the NUL and the store would have nothing to cut.
INSTANTIATE_TEST_SUITE_P(
    Texts, WorkTextTest,
    ::testing::Values(TextCase{"Empty", "", "", "", "", "", ""},
                      TextCase{"FullCapacity", std::string(120, 'a'), std::string(121, 'b'),
                               std::string(4096, 'c'), std::string(120, 'a'), std::string(121, 'b'),
                               std::string(4096, 'c')},
                      TextCase{"OverCapacity", std::string(121, 'a') + "z", std::string(300, 'b'),
                               std::string(5000, 'c'), std::string(120, 'a'), std::string(121, 'b'),
                               std::string(4096, 'c')},
                      TextCase{"NulEndsText", std::string("ab\0cd", 5), std::string("\0x", 2),
                               std::string("n\n\0rest", 7), "ab", "", "n\n"},
                      TextCase{"BytesKeptAsTheyAre", kAllBytes.substr(127, 120),
                               kAllBytes.substr(0, 121), kAllBytes, kAllBytes.substr(127, 120),
                               kAllBytes.substr(0, 121), kAllBytes}),
    [](const ::testing::TestParamInfo<TextCase> &info) { return std::string(info.param.name); });

// Offsets sort as signed numbers, so -5 comes before 0. The three records at 0 follow in the order
// they were added (indexes 1, 3, 5), then the two at 100 (2, 4), then 300 (0).
TEST_F(WorkTest, OffsetKeyOrdersByOffsetWithDuplicatesInAddingOrder)
{
    const std::int32_t offsets[] = {300, 0, 100, 0, 100, 0, -5};
    std::vector<std::int64_t> positions;
    for (const std::int32_t offset : offsets)
        positions.push_back(AddRecord(m_work, offset, kCategoryUnfiled));

    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    const std::vector<std::int64_t> expected = {positions[6], positions[1], positions[3],
                                                positions[5], positions[2], positions[4],
                                                positions[0]};
    EXPECT_EQ(ReadPositions(m_work), expected);
}

struct CategoryCase {
    const char *name;
    // The lowest code the pass may give, itself included.
    std::uint8_t from;
    std::vector<std::size_t> expected; // indexes into kCategoryRecords
};

// The codes of the records added, in storage order.
const std::uint8_t kCategoryRecords[] = {98, 5, 0, 2, 5, 16, 98, 0, 4};

class WorkCategoryKeyTest : public WorkTest, public ::testing::WithParamInterface<CategoryCase> {};

TEST_P(WorkCategoryKeyTest, ReadsCodesFromTheBufferCodeOnNeverCodeZero)
{
    std::vector<std::int64_t> positions;
    for (const std::uint8_t catNr : kCategoryRecords)
        positions.push_back(AddRecord(m_work, 0, catNr));

    m_work.clearBuffer();
    // setCategoryKeyOrder() takes its starting code from the buffer. The adds have left the last
    // record's values there, so the code is set after them and before the call.
    m_work.buffer().catNr = GetParam().from;
    ASSERT_TRUE(m_work.setCategoryKeyOrder());
    std::vector<std::int64_t> expected;
    for (const std::size_t index : GetParam().expected)
        expected.push_back(positions[index]);
    EXPECT_EQ(ReadPositions(m_work), expected);
}

// With the codes 98, 5, 0, 2, 5, 16, 98, 0, 4, a start at 5 gives the fives (indexes 1, 4), then
// 16 (5), then the two 98 (0, 6). A start at 0 adds 2 and 4 in front but still leaves out the
// zeros at indexes 2 and 7, which this key does not give.
INSTANTIATE_TEST_SUITE_P(
    Codes, WorkCategoryKeyTest,
    ::testing::Values(CategoryCase{"UnfiledExactly", 98, {0, 6}},
                      CategoryCase{"FromFiveCategoryFourThenHigher", 5, {1, 4, 5, 0, 6}},
                      CategoryCase{"FromZeroLeavesOutCodeZero", 0, {3, 8, 1, 4, 5, 0, 6}},
                      CategoryCase{"AboveEveryCode", 99, {}}),
    [](const ::testing::TestParamInfo<CategoryCase> &info) {
        return std::string(info.param.name);
    });

// Counterpart to the category key: a pass in storage order gives the records of code 0 as well, so
// code that must reach every record can use this order.
TEST_F(WorkTest, StorageOrderIsAddingOrderAndKeepsCodeZero)
{
    std::vector<std::int64_t> positions;
    for (const std::uint8_t catNr : kCategoryRecords)
        positions.push_back(AddRecord(m_work, 0, catNr));
    ASSERT_TRUE(m_work.setStorageOrder());
    EXPECT_EQ(ReadPositions(m_work), positions);
}

TEST_F(WorkTest, UpdateKeepsPlaceAndDeleteLeavesEveryOrder)
{
    std::vector<std::int64_t> positions;
    for (int i = 0; i < 4; ++i)
        positions.push_back(AddRecord(m_work, 100 * (4 - i), 5, "r" + std::to_string(i)));

    ASSERT_TRUE(m_work.reget(positions[1]));
    m_work.buffer().catNr = 98;
    m_work.buffer().field1 = "changed";
    ASSERT_TRUE(m_work.update());
    // An update rewrites the record where it is; a position noted before it stays good.
    EXPECT_EQ(m_work.position(), positions[1]);

    ASSERT_TRUE(m_work.reget(positions[2]));
    ASSERT_TRUE(m_work.erase());
    // After an erase there is no current record until the next read or add.
    EXPECT_EQ(m_work.position(), 0);
    EXPECT_EQ(CountOf(m_work), 3);

    ASSERT_TRUE(m_work.setStorageOrder());
    EXPECT_EQ(ReadPositions(m_work),
              (std::vector<std::int64_t>{positions[0], positions[1], positions[3]}));
    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    // What is left has the offsets 400, 300 and 100 at indexes 0, 1 and 3, which read upwards as
    // 3, 1, 0.
    EXPECT_EQ(ReadPositions(m_work),
              (std::vector<std::int64_t>{positions[3], positions[1], positions[0]}));
    // The passes above have filled the buffer, so the starting code is set again. Records 0 and 3
    // still have code 5 and come first, and the updated record has moved to the end with 98.
    m_work.buffer().catNr = 5;
    ASSERT_TRUE(m_work.setCategoryKeyOrder());
    EXPECT_EQ(ReadPositions(m_work),
              (std::vector<std::int64_t>{positions[0], positions[3], positions[1]}));

    ASSERT_TRUE(m_work.reget(positions[1]));
    EXPECT_EQ(m_work.buffer().field1, "changed");
    EXPECT_EQ(m_work.buffer().catNr, 98);
}

TEST_F(WorkTest, PositionsStayValidAndAreNeverReused)
{
    std::vector<std::int64_t> positions;
    for (int i = 0; i < 5; ++i)
        positions.push_back(AddRecord(m_work, i, 98, "r" + std::to_string(i)));

    ASSERT_TRUE(m_work.reget(positions[0]));
    ASSERT_TRUE(m_work.erase());
    // Erasing the record with the highest position is the telling case: a plain SQLite rowid would
    // give that number to the next row again.
    ASSERT_TRUE(m_work.reget(positions[4]));
    ASSERT_TRUE(m_work.erase());
    // The store must remember the numbers it has handed out in the file, not just in the open
    // object.
    reopen();

    for (const int i : {1, 2, 3}) {
        ASSERT_TRUE(m_work.reget(positions[i]));
        EXPECT_EQ(m_work.buffer().field1, "r" + std::to_string(i));
    }
    const std::int64_t added = AddRecord(m_work, 0, 98, "new");
    EXPECT_GT(added, *std::max_element(positions.begin(), positions.end()));
    // A position kept from before the erase must find nothing, rather than the record added since.
    EXPECT_FALSE(m_work.reget(positions[4]));
    EXPECT_EQ(m_work.lastError().number, kErrRecordNotFound);
}

TEST_F(WorkTest, KeyPositionRereadsTheRecord)
{
    AddRecord(m_work, 50, 98, "a");
    // Two records share offset 50, so only the position in the key tells "b" from "a".
    const std::int64_t position = AddRecord(m_work, 50, 98, "b");
    AddRecord(m_work, 70, 98, "c");
    ASSERT_TRUE(m_work.reget(position));
    const KeyPosition key = m_work.keyPosition();
    EXPECT_EQ(key.offset, 50);
    EXPECT_EQ(key.position, position);

    m_work.clearBuffer();
    ASSERT_TRUE(m_work.reget(key));
    EXPECT_EQ(m_work.buffer().field1, "b");
    EXPECT_EQ(m_work.position(), position);
    ASSERT_TRUE(m_work.erase());
    EXPECT_EQ(m_work.keyPosition().position, 0);
    // The saved key still names offset 50, where "a" remains. The read has to fail all the same
    // and must not settle for the neighbour.
    EXPECT_FALSE(m_work.reget(key));
    EXPECT_EQ(m_work.lastError().number, kErrRecordNotFound);
}

// The import's second pass rewrites each record's texts while it reads in
// offset order; the category move rewrites codes while it reads in storage
// order. Neither may skip or repeat a record.
TEST_F(WorkTest, UpdatesDuringAPassVisitEveryRecordOnce)
{
    std::vector<std::int64_t> positions;
    // Ten records share offset 0 and the others have falling offsets, so the expected offset order
    // has both a run of equal keys and records far from their storage order.
    for (int i = 0; i < 30; ++i)
        positions.push_back(AddRecord(m_work, i % 3 == 0 ? 0 : 1000 - i, 5));
    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    std::vector<std::int64_t> offsetOrder = ReadPositions(m_work);

    ASSERT_TRUE(m_work.beginBatch());
    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    std::vector<std::int64_t> visited;
    while (m_work.next()) {
        visited.push_back(m_work.position());
        // A pass that met its own updates again might not end. This stops it at the first record
        // too many.
        ASSERT_LE(visited.size(), positions.size());
        m_work.buffer().field1 = "text of " + std::to_string(m_work.position());
        // Long notes make each record grow well past the size it was added with, so the store has
        // to rearrange its pages under the running pass.
        m_work.buffer().notes = std::string(4000, 'n');
        ASSERT_TRUE(m_work.update()) << m_work.lastError().text;
    }
    EXPECT_EQ(m_work.lastError().number, kErrEndOfFile);
    ASSERT_TRUE(m_work.endBatch());
    EXPECT_EQ(visited, offsetOrder);

    ASSERT_TRUE(m_work.beginBatch());
    ASSERT_TRUE(m_work.setStorageOrder());
    visited.clear();
    while (m_work.next()) {
        visited.push_back(m_work.position());
        ASSERT_LE(visited.size(), positions.size());
        m_work.buffer().catNr = kCategoryUnfiled;
        ASSERT_TRUE(m_work.update());
    }
    ASSERT_TRUE(m_work.endBatch());
    EXPECT_EQ(visited, positions);

    // The key is read from code 5, the old code of all records. The first one found already has
    // the new code, so no old entry is left in the key, and its text from the first pass has
    // survived the second.
    m_work.buffer().catNr = 5;
    ASSERT_TRUE(m_work.setCategoryKeyOrder());
    ASSERT_TRUE(m_work.next());
    EXPECT_EQ(m_work.buffer().catNr, kCategoryUnfiled);
    EXPECT_EQ(m_work.buffer().field1, "text of " + std::to_string(m_work.position()));
}

TEST_F(WorkTest, DeletesDuringAPassKeepThePassGoing)
{
    std::vector<std::int64_t> positions;
    // All offsets are equal, so the offset key must give the adding order, and the positions
    // themselves serve as the expected visit.
    for (int i = 0; i < 10; ++i)
        positions.push_back(AddRecord(m_work, 0, 98));
    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    std::vector<std::int64_t> visited;
    std::vector<std::int64_t> kept;
    while (m_work.next()) {
        visited.push_back(m_work.position());
        ASSERT_LE(visited.size(), positions.size());
        if (visited.size() % 2 == 0) {
            // Erasing takes away the current record, but the read order goes on: the next next()
            // gives the record after the erased one. Of ten records, the 2nd, 4th and so on go and
            // five are kept.
            ASSERT_TRUE(m_work.erase());
        } else {
            kept.push_back(m_work.position());
        }
    }
    EXPECT_EQ(visited, positions);
    ASSERT_TRUE(m_work.setStorageOrder());
    EXPECT_EQ(ReadPositions(m_work), kept);
}

// Others keep reading while a batch runs, also one that loads a whole
// database of several megabytes.
TEST_F(WorkTest, BatchIsVisibleToOthersOnlyWhenEnded)
{
    Work other;
    ASSERT_TRUE(other.open()) << other.lastError().text;
    const struct {
        int records;
        std::size_t notesSize;
    } cases[] = {{3, 10}, {2000, kNotesCapacity}};
    // The records committed so far, carried from case to case: 0, then 3, then 2003.
    std::int64_t ended = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.records) + " records");
        ASSERT_TRUE(m_work.beginBatch());
        EXPECT_TRUE(m_work.inBatch());
        for (int i = 0; i < c.records; ++i) {
            m_work.clearBuffer();
            m_work.buffer().offset = i;
            m_work.buffer().notes = std::string(c.notesSize, 'n');
            ASSERT_TRUE(m_work.add()) << m_work.lastError().text;
        }
        // The batch's own connection counts its pending records, while the other one still sees
        // the last commit.
        EXPECT_EQ(CountOf(m_work), ended + c.records);
        EXPECT_EQ(CountOf(other), ended);
        ASSERT_TRUE(m_work.endBatch());
        EXPECT_FALSE(m_work.inBatch());
        ended += c.records;
        EXPECT_EQ(CountOf(other), ended);
    }
}

TEST_F(WorkTest, RollbackDropsThePendingBatch)
{
    const std::int64_t kept = AddRecord(m_work, 10, 98, "kept");
    ASSERT_TRUE(m_work.beginBatch());
    // The batch holds one add and one change to a record committed before it, so the rollback has
    // to undo both kinds.
    AddRecord(m_work, 20, 98, "dropped");
    ASSERT_TRUE(m_work.reget(kept));
    m_work.buffer().field1 = "changed";
    ASSERT_TRUE(m_work.update());
    m_work.rollback();
    EXPECT_FALSE(m_work.inBatch());

    EXPECT_EQ(CountOf(m_work), 1);
    // The current record is still the one updated, with its version as
    // before the batch: a retry must not look like a change by another station.
    EXPECT_EQ(m_work.position(), kept);
    m_work.buffer().field1 = "again";
    // update() compares the version the record was read with against the one in the store. The
    // rollback put the stored one back, so the version kept in the object has to go back with it,
    // or this retry would fail.
    EXPECT_TRUE(m_work.update()) << m_work.lastError().text;
    ASSERT_TRUE(m_work.reget(kept));
    EXPECT_EQ(m_work.buffer().field1, "again");

    // A record added in the dropped batch is no current record any more.
    ASSERT_TRUE(m_work.beginBatch());
    AddRecord(m_work, 30, 98, "dropped");
    m_work.rollback();
    EXPECT_EQ(m_work.position(), 0);
    // Without a current record there is nothing to write to, and the update is refused with that
    // error instead of adding a record.
    EXPECT_FALSE(m_work.update());
    EXPECT_EQ(m_work.lastError().number, kErrNoCurrentRecord);
    EXPECT_EQ(CountOf(m_work), 1);
}

TEST_F(WorkTest, RollbackKeepsTheErrorThatCausedIt)
{
    ASSERT_TRUE(m_work.beginBatch());
    AddRecord(m_work, 20, 98);
    // The failed read does not end the batch, so there is still something to roll back.
    EXPECT_FALSE(m_work.reget(999));
    const StoreError error = m_work.lastError();
    m_work.rollback();
    // Other calls that succeed clear the last error. rollback() leaves it, so a caller can roll
    // back first and report the cause afterwards.
    EXPECT_EQ(m_work.lastError(), error);
    EXPECT_EQ(CountOf(m_work), 0);
}

// Each case leaves a batch open; the rollback must leave the current record
// with the version and offset the store holds, unless another station changed
// it before the batch began.
struct RollbackCase {
    const char *name;
    // work is the store under test, other a second connection to the same file, and x the position
    // of a record committed before the steps run.
    std::function<void(Work &work, Work &other, std::int64_t x)> steps;
    bool keepsX;    // X is still the current record after the rollback
    int retryError; // of an update right after the rollback; 0 for success
};

void PrintTo(const RollbackCase &c, std::ostream *os)
{
    *os << c.name;
}

class WorkRollbackTest : public WorkTest, public ::testing::WithParamInterface<RollbackCase> {};

TEST_P(WorkRollbackTest, CurrentRecordMatchesTheStoreAfterRollback)
{
    const RollbackCase &c = GetParam();
    // X is committed with offset 10 before the case starts, so a rollback cannot take it away.
    const std::int64_t x = AddRecord(m_work, 10, 98, "x");
    Work other;
    ASSERT_TRUE(other.open()) << other.lastError().text;
    c.steps(m_work, other, x);
    // A fatal assertion in the steps leaves just the lambda, so this also catches a case that
    // broke off before it began its batch.
    ASSERT_TRUE(m_work.inBatch());

    m_work.rollback();

    EXPECT_FALSE(m_work.inBatch());
    if (c.keepsX) {
        EXPECT_EQ(m_work.position(), x);
        ASSERT_TRUE(other.reget(x));
        // The second connection reads what is committed. An offset changed in the dropped batch
        // must be gone from the key position as well, or a later reread through that key would
        // look in the wrong place.
        EXPECT_EQ(m_work.keyPosition().offset, other.buffer().offset);
    } else {
        EXPECT_EQ(m_work.position(), 0);
    }
    m_work.buffer().field1 = "retry";
    // The update shows which version the object kept. One left over from the dropped batch would
    // be refused as changed elsewhere.
    const bool updated = m_work.update();
    EXPECT_EQ(updated ? 0 : m_work.lastError().number, c.retryError) << m_work.lastError().text;
    ASSERT_TRUE(other.reget(x));
    // Read through the other connection: the text is in the store exactly when the update reported
    // success, so a refused one has written nothing.
    EXPECT_EQ(other.buffer().field1 == "retry", c.retryError == 0);
}

// The default offset is the one X was added with, so a case changes the offset only when it passes
// another.
void Update(Work &work, const std::string &field1, std::int32_t offset = 10)
{
    work.buffer().field1 = field1;
    work.buffer().offset = offset;
    EXPECT_TRUE(work.update()) << work.lastError().text;
}

INSTANTIATE_TEST_SUITE_P(Batches, WorkRollbackTest,
                         ::testing::Values(RollbackCase{"RereadAfterUpdateInBatch",
                                                        [](Work &work, Work &, std::int64_t x) {
                                                            ASSERT_TRUE(work.beginBatch());
                                                            ASSERT_TRUE(work.reget(x));
                                                            Update(work, "batch");
                                                            // This read picks up the version written inside the
                                                            // batch, which the rollback then makes invalid. The
                                                            // object has to return to the version from before
                                                            // the batch, though it has not read that one last.
                                                            ASSERT_TRUE(work.reget(x));
                                                        },
                                                        true, 0},
                                           RollbackCase{"UpdatedTwiceInBatch",
                                                        [](Work &work, Work &, std::int64_t x) {
                                                            ASSERT_TRUE(work.reget(x));
                                                            ASSERT_TRUE(work.beginBatch());
                                                            Update(work, "one");
                                                            // Two updates move the version on twice. The
                                                            // rollback has to go back to the start of the batch
                                                            // and not just one step.
                                                            Update(work, "two");
                                                        },
                                                        true, 0},
                                           RollbackCase{"OffsetChangedInBatch",
                                                        [](Work &work, Work &, std::int64_t x) {
                                                            ASSERT_TRUE(work.reget(x));
                                                            ASSERT_TRUE(work.beginBatch());
                                                            Update(work, "moved", 20);
                                                        },
                                                        true, 0},
                                           RollbackCase{"OffsetChangedAfterRereadInBatch",
                                                        [](Work &work, Work &, std::int64_t x) {
                                                            ASSERT_TRUE(work.beginBatch());
                                                            ASSERT_TRUE(work.reget(x));
                                                            Update(work, "moved", 20);
                                                            // Both the offset 20 and the version come from the
                                                            // batch here, read back from the store and not
                                                            // merely remembered from the update, and both must
                                                            // return to what is committed.
                                                            ASSERT_TRUE(work.reget(x));
                                                        },
                                                        true, 0},
                                           RollbackCase{"ErasedInBatch",
                                                        [](Work &work, Work &, std::int64_t x) {
                                                            ASSERT_TRUE(work.reget(x));
                                                            ASSERT_TRUE(work.beginBatch());
                                                            // The erase leaves no current record, but the
                                                            // rollback brings the record back, and X is expected
                                                            // to be current again and ready for an update.
                                                            ASSERT_TRUE(work.erase());
                                                        },
                                                        true, 0},
                                           RollbackCase{"AddedThenRereadInBatch",
                                                        [](Work &work, Work &, std::int64_t) {
                                                            ASSERT_TRUE(work.beginBatch());
                                                            const std::int64_t y =
                                                                AddRecord(work, 30, 98, "y");
                                                            // Y exists only in the batch. Having been reread
                                                            // does not make it outlast the rollback, so no
                                                            // current record is left.
                                                            ASSERT_TRUE(work.reget(y));
                                                        },
                                                        false, kErrNoCurrentRecord},
                                           RollbackCase{
                                               "ChangedElsewhereBeforeTheBatch",
                                               [](Work &work, Work &other, std::int64_t x) {
                                                   ASSERT_TRUE(work.reget(x));
                                                   ASSERT_TRUE(other.reget(x));
                                                   // The version that work holds is already out of date
                                                   // when its batch begins. The rollback must not
                                                   // refresh it, because the later update would then
                                                   // overwrite the other station's change without
                                                   // notice.
                                                   Update(other, "theirs");
                                                   ASSERT_TRUE(work.beginBatch());
                                                   ASSERT_TRUE(work.setStorageOrder());
                                               },
                                               true, kErrChangedElsewhere}),
                         [](const ::testing::TestParamInfo<RollbackCase> &info) {
                             return std::string(info.param.name);
                         });

// One record is committed and one is pending; closing acts as a rollback and does not commit what
// was left open.
TEST_F(WorkTest, CloseDropsAnUnfinishedBatch)
{
    AddRecord(m_work, 1, 98);
    ASSERT_TRUE(m_work.beginBatch());
    AddRecord(m_work, 2, 98);
    reopen();
    EXPECT_EQ(CountOf(m_work), 1);
}

// A load whose keys are built after its rows are shown: until they are, no
// other connection sees its records, and every step that reads or changes
// the store builds them first. Counting, keeping the document and the sync
// setting, which the open needs before its rows show, leave them owed.
TEST_F(WorkTest, ALoadsOwedKeysArePaidByTheFirstStepThatNeedsThem)
{
    constexpr int kRecords = 300;
    // The callbacks ignore what they get. These steps are run for their effect on the owed keys,
    // not for the data.
    const auto noRow = [](std::int64_t, std::uint8_t, std::string_view, std::string_view) {};
    const auto noTexts = [](std::int64_t, std::uint8_t, std::string_view, std::string_view,
                            std::string_view) {};
    struct Case {
        const char *step;
        // Whether the step builds the owed keys before it does its own work.
        bool pays;
        std::function<bool(Work &)> run;
    };
    // The rollback counts among the steps that do not pay. The batch of the load has already
    // ended, so the rollback has nothing to drop, and the check for all 300 records afterwards
    // shows that it does not throw the load away.
    const Case cases[] = {
        {"count", false,
         [](Work &w) {
             std::int64_t records = 0;
             return w.count(&records) && records == kRecords;
         }},
        {"keep the document", false,
         [](Work &w) {
             return w.keepDocument(KeptDocument{"h", "a", "f", "c"});
         }},
        {"wait for the disk", false, [](Work &w) { return w.setDurable(true); }},
        {"rollback", false,
         [](Work &w) {
             w.rollback();
             return true;
         }},
        {"batch", true, [](Work &w) { return w.beginBatch() && w.endBatch(); }},
        {"offset order", true, [](Work &w) { return w.setOffsetKeyOrder() && w.next(); }},
        {"category order", true, [](Work &w) { return w.setCategoryKeyOrder() && w.next(); }},
        {"rows", true, [&](Work &w) { return w.readRows(Work::kAllCategories, noRow); }},
        {"texts", true, [&](Work &w) { return w.readTexts(noTexts); }},
        {"texts at", true, [&](Work &w) { return w.readTextsAt(1, noTexts); }},
        {"records", true,
         [](Work &w) {
             return w.readRecords(Work::ReadOrder::OffsetKey,
                                  [](std::int64_t, const WorkRecord &) {});
         }},
        {"reget", true, [](Work &w) { return w.reget(std::int64_t(1)); }},
        {"add", true,
         [](Work &w) {
             w.clearBuffer();
             return w.add();
         }},
        {"queue", true, [](Work &w) { return w.queueAdd(WorkRecord{}) && w.finishQueue(); }},
        {"rebuild", true, [](Work &w) { return w.rebuildKeys(); }},
        {"close", true, [](Work &w) { return w.close() && w.open(); }},
        {"pay", true, [](Work &w) { return w.payOwedKeys(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.step);
        ASSERT_TRUE(m_work.close());
        // Making the file anew gives each case an empty store, whatever the one before has left in
        // it.
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.setDurable(false));
        // Set before the batch starts, so that the whole load runs without its keys.
        m_work.setKeysAfterLoad(true);
        ASSERT_TRUE(m_work.beginBatch());
        for (int i = 0; i < kRecords; ++i) {
            WorkRecord record;
            record.offset = kRecords - i;
            // The codes are 98 or 2 to 6 and never 0, so every loaded record belongs in the
            // category key. The offsets run from 300 down to 1, against the order of adding.
            record.catNr = std::uint8_t(i % 3 == 0 ? 98 : 2 + i % 5);
            record.field1 = "record " + std::to_string(i);
            ASSERT_TRUE(m_work.queueAdd(record)) << m_work.lastError().text;
        }
        ASSERT_TRUE(m_work.endBatch()) << m_work.lastError().text;
        EXPECT_TRUE(m_work.keysOwed());
        // For the caller the batch is over and endBatch() has succeeded, although its records are
        // not yet committed for others.
        EXPECT_FALSE(m_work.inBatch());
        Work other;
        ASSERT_TRUE(other.open()) << other.lastError().text;
        EXPECT_EQ(CountOf(other), 0) << "the records went out without their keys";

        ASSERT_TRUE(c.run(m_work)) << m_work.lastError().text;
        EXPECT_EQ(m_work.keysOwed(), !c.pays);
        // Finishes the load for the steps that left the keys owed. For the others it is a second
        // call with nothing to do, which has to succeed too.
        ASSERT_TRUE(m_work.payOwedKeys()) << m_work.lastError().text;
        EXPECT_FALSE(m_work.keysOwed());
        ASSERT_TRUE(m_work.setDurable(true));

        // Committed whole: the records, both keys, and the document kept meanwhile.
        const std::int64_t added =
            std::string_view(c.step) == "add" || std::string_view(c.step) == "queue" ? 1 : 0;
        EXPECT_EQ(CountOf(other), kRecords + added);
        {
            test::RawDb raw(m_work.fileName());
            // With INDEXED BY, SQLite refuses to prepare a statement whose index is missing or
            // cannot serve the query, so a plain OK shows that both keys exist. The condition on
            // catnr is there so that the category key can be used, as it leaves code 0 out.
            EXPECT_EQ(raw.exec("SELECT 1 FROM work INDEXED BY offset_key; "
                               "SELECT 1 FROM work INDEXED BY cat_key WHERE catnr <> 0"),
                      SQLITE_OK)
                << raw.message();
        }
        ASSERT_TRUE(other.setOffsetKeyOrder());
        ASSERT_TRUE(other.next());
        // The loaded offsets start at 300 - 299 = 1. A record added by the step itself comes from
        // an empty record with offset 0 and sorts before them.
        EXPECT_EQ(other.buffer().offset, added != 0 ? 0 : 1);
        if (std::string_view(c.step) == "keep the document") {
            KeptDocument kept;
            ASSERT_TRUE(other.readDocument(&kept)) << other.lastError().text;
            // "f" is the third value handed to keepDocument(). Read through the other connection,
            // it shows that the document was committed together with the load.
            EXPECT_EQ(kept.fileName, "f");
        }
    }
}

// A program killed while the keys of its load are owed leaves the store as
// it was before the load, with its keys, though the load's pages had gone
// into the file.
TEST_F(WorkTest, AKillWhileTheKeysAreOwedLeavesTheStoreBeforeTheLoad)
{
    ASSERT_TRUE(m_work.close());
    // m_work would keep the file locked after a mere close. Removing it clears the way for the
    // helper to make its own store under that name.
    ASSERT_TRUE(m_work.remove());
    QProcess helper;
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start(QStringLiteral(CORVANE_STORE_HELPER),
                 {QStringLiteral("load"), QStringLiteral("arbeit.tps"), QStringLiteral("2000")});
    ASSERT_TRUE(helper.waitForReadyRead(30000));
    ASSERT_EQ(helper.readLine().trimmed(), "ready");
    // A journal beside the file shows that the helper was writing to it. Without one, the kill
    // would have nothing to undo and the test would prove little.
    ASSERT_TRUE(QFile::exists("arbeit.tps-journal")) << "the load never reached the file";
    ::kill(pid_t(helper.processId()), SIGKILL);
    ASSERT_TRUE(helper.waitForFinished(30000));

    const LeftStore left = Work().probeLeft();
    EXPECT_EQ(left.state, LeftStore::State::Store);
    // The 2000 records were loaded but not committed while their keys were owed, so the probe must
    // not count them.
    EXPECT_EQ(left.records, 0);
    ASSERT_TRUE(m_work.adopt()) << m_work.lastError().text;
    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    EXPECT_EQ(CountOf(m_work), 0);
}

TEST_F(WorkTest, LargeBatchKeepsOffsetOrder)
{
    constexpr int kRecords = 32767;
    ASSERT_TRUE(m_work.beginBatch());
    for (int i = 0; i < kRecords; ++i) {
        m_work.clearBuffer();
        // The offsets fall from 131068 to 4 and are all different, so the pass below can demand a
        // strict rise from a starting value of 0.
        m_work.buffer().offset = 4 * (kRecords - i);
        // Every third record has code 0. The category key leaves those out, but the offset key
        // must have them, which the final count confirms.
        m_work.buffer().catNr = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : 98);
        ASSERT_TRUE(m_work.add());
    }
    ASSERT_TRUE(m_work.endBatch());
    EXPECT_EQ(CountOf(m_work), kRecords);

    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    int read = 0;
    std::int32_t previous = 0;
    while (m_work.next()) {
        ASSERT_GT(m_work.buffer().offset, previous);
        previous = m_work.buffer().offset;
        ++read;
    }
    EXPECT_EQ(read, kRecords);
}

TEST_F(WorkTest, CreateReplacesAFileAndLeftoverJournals)
{
    AddRecord(m_work, 1, 98);
    // create() works on the file as a whole, so the store is closed before it is replaced.
    ASSERT_TRUE(m_work.close());
    for (const char *suffix : {"-journal", "-wal"}) {
        QFile leftover(path(QString("arbeit.tps") + suffix));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        // Both leftovers belong to the old file. SQLite looks for a journal by the name of the
        // database, so one that stayed could be taken for the new store's.
        leftover.write(QByteArray(2048, 'j'));
    }

    ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
    EXPECT_FALSE(QFileInfo::exists(path("arbeit.tps-journal")));
    EXPECT_FALSE(QFileInfo::exists(path("arbeit.tps-wal")));
    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    EXPECT_EQ(CountOf(m_work), 0);
}

TEST_F(WorkTest, RemoveDeletesTheClosedFile)
{
    AddRecord(m_work, 1, 98);
    ASSERT_TRUE(m_work.close());
    ASSERT_TRUE(m_work.remove()) << m_work.lastError().text;
    EXPECT_FALSE(QFileInfo::exists(path("arbeit.tps")));
    // Opening does not make a missing file; that is left to create().
    EXPECT_FALSE(m_work.open());
    EXPECT_EQ(m_work.lastError().number, kErrFileNotFound);
}

TEST_F(WorkTest, StoreWorksUnderAnotherFileName)
{
    AddRecord(m_work, 1, 98);
    ASSERT_TRUE(m_work.close());
    Work other;
    // A different file has its own lock, so both stores can be open in one process without seeing
    // each other's records.
    other.setFileName(path("other.tps").toStdString());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.open());
    EXPECT_EQ(CountOf(other), 0);
    ASSERT_TRUE(m_work.open());
    EXPECT_EQ(CountOf(m_work), 1);
}

struct VisitedRow {
    std::int64_t position = 0;
    std::uint8_t catNr = 0;
    std::string field1, field2;

    bool operator==(const VisitedRow &) const = default;
};

void PrintTo(const VisitedRow &row, std::ostream *os)
{
    *os << "{" << row.position << ", " << int(row.catNr) << ", \"" << row.field1 << "\", \""
        << row.field2 << "\"}";
}

// The rows readRows visits, copied while the texts are valid.
std::vector<VisitedRow> VisitRows(Work &work, std::uint8_t catNr, bool expectedResult = true)
{
    std::vector<VisitedRow> rows;
    // The callback gets views, so both texts are copied into strings before it returns; the vector
    // could not use them later otherwise.
    const bool result = work.readRows(catNr, [&rows](std::int64_t position, std::uint8_t cat,
                                                     std::string_view f1, std::string_view f2) {
        rows.push_back({position, cat, std::string(f1), std::string(f2)});
    });
    // A caller that expects a refusal passes false, and the rows given before it are returned in
    // either case.
    EXPECT_EQ(result, expectedResult) << work.lastError().text;
    return rows;
}

TEST_F(WorkTest, ReadRowsVisitsEveryRecordOrOneCategoryInStorageOrder)
{
    std::vector<VisitedRow> added;
    for (std::size_t i = 0; i < std::size(kCategoryRecords); ++i) {
        const std::string name = "r" + std::to_string(i);
        // The offsets fall while the positions rise, so rows given in offset order would fail the
        // comparison.
        const std::int64_t position = AddRecord(m_work, int(100 - i), kCategoryRecords[i], name);
        added.push_back({position, kCategoryRecords[i], name, "second " + name});
    }
    // A changed record keeps its place; an erased one is gone.
    ASSERT_TRUE(m_work.reget(added[1].position));
    m_work.buffer().catNr = 98;
    // Sets the buffer and the expected row in one step, so that they cannot drift apart.
    m_work.buffer().field1 = added[1].field1 = "moved";
    ASSERT_TRUE(m_work.update());
    added[1].catNr = 98;
    ASSERT_TRUE(m_work.reget(added[3].position));
    ASSERT_TRUE(m_work.erase());

    const struct {
        std::uint8_t catNr;
        std::vector<std::size_t> expected; // indexes into added
    } cases[] = {
        {Work::kAllCategories, {0, 1, 2, 4, 5, 6, 7, 8}},
        {98, {0, 1, 6}},
        {5, {4}},
        {2, {}},
        {99, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("category " + std::to_string(c.catNr));
        std::vector<VisitedRow> expected;
        for (const std::size_t index : c.expected)
            expected.push_back(added[index]);
        EXPECT_EQ(VisitRows(m_work, c.catNr), expected);
    }
}

TEST_F(WorkTest, ReadRowsGivesTheTextsAsAReadGivesThem)
{
    const std::string high = kAllBytes.substr(127, 120);
    const struct {
        std::string field1, field2;
    } texts[] = {
        {high, kAllBytes.substr(0, 121)},
        {"trailing  ", "  leading"},
        {"", ""},
    };
    std::vector<VisitedRow> expected;
    for (const auto &t : texts) {
        // Clearing also sets the code to 0, which is why the expected rows carry 0.
        m_work.clearBuffer();
        m_work.buffer().field1 = t.field1;
        m_work.buffer().field2 = t.field2;
        ASSERT_TRUE(m_work.add()) << m_work.lastError().text;
        expected.push_back({m_work.position(), 0, t.field1, t.field2});
    }
    // Another station may write texts longer than the store keeps or with a
    // NUL; they must read as a record read gives them.
    test::RawDb raw(path("arbeit.tps").toStdString());
    std::string longHex;
    // Hex 71 is the letter q. Repeated 130 times it is longer than field1 may be, and the second
    // text below is "a", NUL, "b", NUL, "c", of which only "a" may be read.
    for (int i = 0; i < 130; ++i)
        longHex += "71";
    // Written past the store's own code, because add() would cut the texts itself and leave
    // nothing for the read to cut.
    ASSERT_EQ(
        raw.exec("INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) "
                 "VALUES (0, 0, 0, x'" +
                 longHex + "', x'6100620063', x'', 1)"),
        SQLITE_OK)
        << raw.message();

    const std::vector<VisitedRow> rows = VisitRows(m_work, Work::kAllCategories);
    // One more than expected for the row written through the raw connection, which comes last and
    // is checked on its own below.
    ASSERT_EQ(rows.size(), expected.size() + 1);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rows[i], expected[i]) << "row " << i;
    for (const VisitedRow &row : rows) {
        // Whatever readRows gave must equal what a read by position puts into the buffer, also for
        // the row whose stored texts break the limits.
        ASSERT_TRUE(m_work.reget(row.position));
        EXPECT_EQ(row.field1, m_work.buffer().field1) << "position " << row.position;
        EXPECT_EQ(row.field2, m_work.buffer().field2) << "position " << row.position;
    }
    EXPECT_EQ(rows.back().field1, std::string(kField1Capacity, 'q'));
    EXPECT_EQ(rows.back().field2, "a");
}

struct VisitedRecord {
    std::int64_t position = 0;
    WorkRecord record;

    bool operator==(const VisitedRecord &) const = default;
};

// Texts may hold control and high bytes, so they are printed escaped, and notes of up to several
// thousand bytes are given by their size alone.
void PrintTo(const VisitedRecord &v, std::ostream *os)
{
    *os << "{" << v.position << ", offset " << v.record.offset << ", size " << v.record.recSize
        << ", cat " << int(v.record.catNr) << ", \"" << test::Escaped(v.record.field1) << "\", \""
        << test::Escaped(v.record.field2) << "\", notes " << v.record.notes.size() << " bytes}";
}

constexpr Work::ReadOrder kBothOrders[] = {Work::ReadOrder::Storage, Work::ReadOrder::OffsetKey};

const char *OrderName(Work::ReadOrder order)
{
    return order == Work::ReadOrder::Storage ? "storage order" : "offset key order";
}

std::vector<VisitedRecord> VisitRecords(Work &work, Work::ReadOrder order,
                                        bool expectedResult = true)
{
    std::vector<VisitedRecord> records;
    const bool result =
        work.readRecords(order, [&records](std::int64_t position, const WorkRecord &record) {
            // Keeps a copy of the whole record, so the result can be compared after the pass is
            // over and the store has moved on.
            records.push_back({position, record});
        });
    EXPECT_EQ(result, expectedResult) << work.lastError().text;
    return records;
}

// The same pass record by record, as a read order and next() give it.
std::vector<VisitedRecord> NextRecords(Work &work, Work::ReadOrder order)
{
    EXPECT_TRUE(order == Work::ReadOrder::Storage ? work.setStorageOrder()
                                                  : work.setOffsetKeyOrder());
    const std::int64_t records = CountOf(work);
    std::vector<VisitedRecord> visited;
    // Stops one record past the count, so a pass that repeats records ends here and fails the
    // check for the end of file instead of running on.
    while (static_cast<std::int64_t>(visited.size()) <= records && work.next())
        visited.push_back({work.position(), work.buffer()});
    EXPECT_EQ(work.lastError().number, kErrEndOfFile) << work.lastError().text;
    return visited;
}

std::vector<std::int64_t> PositionsOf(const std::vector<VisitedRecord> &records)
{
    std::vector<std::int64_t> positions;
    for (const VisitedRecord &r : records)
        positions.push_back(r.position);
    return positions;
}

TEST_F(WorkTest, ReadRecordsGivesEachOrderAsNextGivesIt)
{
    const std::int32_t offsets[] = {300, 0, 100, 0, 100, 0, -5};
    std::vector<std::int64_t> positions;
    for (std::size_t i = 0; i < std::size(offsets); ++i)
        positions.push_back(
            AddRecord(m_work, offsets[i], kCategoryRecords[i], "r" + std::to_string(i)));
    // Moved among equal keys, a record takes its place by position there.
    ASSERT_TRUE(m_work.reget(positions[0]));
    // Moves index 0 from offset 300 to 0, where its lower position places it before the records 1
    // and 5 that had that offset earlier.
    m_work.buffer().offset = 0;
    m_work.buffer().notes = std::string(kNotesCapacity, 'n');
    ASSERT_TRUE(m_work.update());
    ASSERT_TRUE(m_work.reget(positions[3]));
    ASSERT_TRUE(m_work.erase());
    // Texts another station wrote too long or with a NUL read cut, as next() cuts them.
    test::RawDb raw(path("arbeit.tps").toStdString());
    ASSERT_EQ(
        raw.exec("INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) "
                 "VALUES (100, 9, 5, x'" +
                 std::string(2 * 130, '7') + "', x'6100620063', zeroblob(5000), 1)"),
        SQLITE_OK)
        << raw.message();
    // The raw insert gets the position after the last one handed out, so it becomes index 7 here.
    positions.push_back(positions.back() + 1);

    const struct {
        Work::ReadOrder order;
        std::vector<std::size_t> expected; // indexes into positions
    } cases[] = {
        {Work::ReadOrder::Storage, {0, 1, 2, 4, 5, 6, 7}},
        {Work::ReadOrder::OffsetKey, {6, 0, 1, 5, 2, 4, 7}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(OrderName(c.order));
        const std::vector<VisitedRecord> read = VisitRecords(m_work, c.order);
        std::vector<std::int64_t> expected;
        for (const std::size_t index : c.expected)
            expected.push_back(positions[index]);
        EXPECT_EQ(PositionsOf(read), expected);
        // Compares the whole records too, so both ways of reading have to cut the texts alike.
        EXPECT_EQ(read, NextRecords(m_work, c.order));
    }
    ASSERT_TRUE(m_work.reget(positions[7]));
    EXPECT_EQ(m_work.buffer().field1, std::string(kField1Capacity, 'w'));
    EXPECT_EQ(m_work.buffer().field2, "a");
    EXPECT_EQ(m_work.buffer().notes, "");
}

// readRows and readRecords alike.
const std::function<bool(Work &)> kBulkReads[] = {
    [](Work &work) { return !VisitRows(work, Work::kAllCategories).empty(); },
    [](Work &work) { return !VisitRows(work, 98).empty(); },
    [](Work &work) { return !VisitRecords(work, Work::ReadOrder::Storage).empty(); },
    [](Work &work) { return !VisitRecords(work, Work::ReadOrder::OffsetKey).empty(); },
};

TEST_F(WorkTest, BulkReadsLeaveTheBufferTheCurrentRecordAndTheReadOrder)
{
    std::vector<std::int64_t> positions;
    for (int i = 0; i < 3; ++i)
        positions.push_back(AddRecord(m_work, 10 - i, 98, "r" + std::to_string(i)));
    for (std::size_t i = 0; i < std::size(kBulkReads); ++i) {
        SCOPED_TRACE("bulk read " + std::to_string(i));
        ASSERT_TRUE(m_work.setStorageOrder());
        ASSERT_TRUE(m_work.next());
        // A change in the buffer that is not yet stored shows whether a bulk read writes over it.
        m_work.buffer().field1 = "not yet written";
        const WorkRecord buffer = m_work.buffer();

        EXPECT_TRUE(kBulkReads[i](m_work));

        EXPECT_EQ(m_work.buffer(), buffer);
        EXPECT_EQ(m_work.position(), positions[0]);
        EXPECT_EQ(m_work.keyPosition().offset, 10);
        // The record read stays watched as read, so its update is no conflict.
        EXPECT_TRUE(m_work.update()) << m_work.lastError().text;
        // The pass begun with next() carries on with the second record, so the bulk read has used
        // a cursor of its own.
        ASSERT_TRUE(m_work.next());
        EXPECT_EQ(m_work.position(), positions[1]);
    }
}

TEST_F(WorkTest, BulkReadsOfAnEmptyStoreVisitNothingAndSucceed)
{
    for (std::size_t i = 0; i < std::size(kBulkReads); ++i) {
        SCOPED_TRACE("bulk read " + std::to_string(i));
        // Fails on purpose to leave an error behind, which the successful bulk read has to clear
        // even though it visits nothing.
        EXPECT_FALSE(m_work.reget(999));
        // The helper returns whether anything was visited. That the read itself succeeded is
        // checked inside VisitRows and VisitRecords.
        EXPECT_FALSE(kBulkReads[i](m_work));
        EXPECT_EQ(m_work.lastError(), StoreError{});
    }
}

TEST_F(WorkTest, BulkReadsFailOnAClosedStore)
{
    AddRecord(m_work, 1, 98, "r");
    ASSERT_TRUE(m_work.close());
    // The final false says that the read should be refused. A closed store thus gives an error and
    // no rows, which keeps it apart from an empty one.
    EXPECT_TRUE(VisitRows(m_work, Work::kAllCategories, false).empty());
    EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
    EXPECT_TRUE(VisitRows(m_work, 98, false).empty());
    EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
    for (const Work::ReadOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        EXPECT_TRUE(VisitRecords(m_work, order, false).empty());
        EXPECT_EQ(m_work.lastError().number, kErrNotOpen);
    }
}

TEST_F(WorkTest, ReadRecordsInABatchSeesItsPendingChanges)
{
    const std::int64_t kept = AddRecord(m_work, 50, 98, "kept");
    const std::int64_t erased = AddRecord(m_work, 60, 98, "erased");
    Work other;
    ASSERT_TRUE(other.open()) << other.lastError().text;
    const std::vector<std::int64_t> before = {kept, erased};

    ASSERT_TRUE(m_work.beginBatch());
    // With offset 10 it comes last in storage order but first by offset, before the kept record at
    // 50.
    const std::int64_t added = AddRecord(m_work, 10, 98, "added");
    ASSERT_TRUE(m_work.reget(erased));
    ASSERT_TRUE(m_work.erase());
    ASSERT_TRUE(m_work.reget(kept));
    m_work.buffer().field1 = "changed";
    ASSERT_TRUE(m_work.update());
    const struct {
        Work::ReadOrder order;
        std::vector<std::int64_t> expected;
    } cases[] = {
        {Work::ReadOrder::Storage, {kept, added}},
        {Work::ReadOrder::OffsetKey, {added, kept}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(OrderName(c.order));
        const std::vector<VisitedRecord> read = VisitRecords(m_work, c.order);
        EXPECT_EQ(PositionsOf(read), c.expected);
        EXPECT_EQ(read, NextRecords(m_work, c.order));
    }
    // Reading in bulk must neither commit nor drop the batch it runs in.
    EXPECT_TRUE(m_work.inBatch());
    ASSERT_TRUE(m_work.reget(kept));
    EXPECT_EQ(m_work.buffer().field1, "changed");
    // Another station sees none of it before the end.
    EXPECT_EQ(PositionsOf(VisitRecords(other, Work::ReadOrder::Storage)), before);

    m_work.rollback();
    for (const Work::ReadOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        const std::vector<VisitedRecord> read = VisitRecords(m_work, order);
        // Both orders give the same list again, since the committed offsets 50 and 60 rise with
        // the positions.
        EXPECT_EQ(PositionsOf(read), before);
        ASSERT_FALSE(read.empty());
        EXPECT_EQ(read.front().record.field1, "kept");
    }
}

// The export computes the list entries from one pass and writes the records
// from it: a commit halfway would make the file inconsistent.
TEST_F(WorkTest, NoOtherConnectionCommitsDuringReadRecords)
{
    for (int i = 0; i < 3; ++i)
        AddRecord(m_work, i, 98);
    test::RawDb other(path("arbeit.tps").toStdString());
    for (const bool batch : {false, true}) {
        for (const Work::ReadOrder order : kBothOrders) {
            SCOPED_TRACE(std::string(OrderName(order)) + (batch ? " in a batch" : ""));
            if (batch) {
                ASSERT_TRUE(m_work.beginBatch());
            }
            std::vector<int> refused;
            ASSERT_TRUE(m_work.readRecords(order, [&](std::int64_t, const WorkRecord &) {
                // Tried once for each of the three records, in the middle of the pass. Each try
                // must be refused as busy, and the count after the pass shows that nothing was
                // deleted.
                refused.push_back(other.exec("DELETE FROM work"));
            })) << m_work.lastError().text;
            EXPECT_EQ(refused, std::vector<int>(3, SQLITE_BUSY)) << other.message();
            if (batch) {
                ASSERT_TRUE(m_work.endBatch());
            }
            EXPECT_EQ(CountOf(m_work), 3);
        }
    }
    // Once the pass is over, the other connection is no longer held off.
    EXPECT_EQ(other.exec("DELETE FROM work"), SQLITE_OK) << other.message();
    EXPECT_EQ(CountOf(m_work), 0);
}

TEST_F(WorkTest, APassEndedByAnExceptionHoldsNoLock)
{
    for (int i = 0; i < 3; ++i)
        AddRecord(m_work, i, 98);
    test::RawDb other(path("arbeit.tps").toStdString());
    for (const Work::ReadOrder order : kBothOrders) {
        SCOPED_TRACE(OrderName(order));
        // The exception leaves the callback through readRecords, so the lock has to be released
        // while the stack unwinds and not by code after the loop.
        EXPECT_THROW(
            m_work.readRecords(
                order, [](std::int64_t, const WorkRecord &) { throw std::runtime_error("stop"); }),
            std::runtime_error);
        // A write by the other connection shows that no lock is left. It changes a size only, so
        // three records remain to throw on in the next order.
        EXPECT_EQ(other.exec("UPDATE work SET recsize = recsize + 1"), SQLITE_OK)
            << other.message();
    }
    EXPECT_THROW(m_work.readRows(Work::kAllCategories,
                                 [](std::int64_t, std::uint8_t, std::string_view,
                                    std::string_view) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
    EXPECT_EQ(other.exec("DELETE FROM work"), SQLITE_OK) << other.message();
}

// Offsets out of storage order, code 0 and other codes, texts too long for
// their fields: what the keys and the cut have to get right.
WorkRecord QueueRecord(int i)
{
    WorkRecord record;
    // Every fifth record gets offset 0 and the others 100 to 599, rising and falling with i: 1
    // gives 137, but 14 gives 118. The key therefore has to sort them and meets many equal
    // offsets.
    record.offset = i % 5 == 0 ? 0 : 100 + (i * 37) % 500;
    record.recSize = i;
    // Every third record gets code 0, which the category key leaves out; the others get 1 to 4.
    record.catNr = std::uint8_t(i % 3 == 0 ? 0 : i % 4 + 1);
    record.field1 = i == 10 ? std::string(kField1Capacity + 10, 'x') : "f" + std::to_string(i);
    record.field2 = "s" + std::to_string(i);
    // Even numbers get no notes and odd ones i * 11 bytes, so 1001 gets 11011 bytes, well past
    // what the store keeps.
    record.notes = std::string(std::size_t(i % 2) * std::size_t(i) * 11, 'n');
    return record;
}

TEST_F(WorkTest, QueuedAddsGiveTheStoreThatAddsGive)
{
    const struct {
        const char *what;
        int before; // added one by one first
        int queued;
        bool batch;
    } cases[] = {
        {"EmptyStoreInABatch", 0, 2 * 64 + 5, true},
        {"WholeGroups", 0, 64, true},
        {"StoreWithRecords", 3, 70, true},
        {"NoBatch", 0, 70, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Work one;
        Work queued;
        // Each case works on two files of its own, so nothing is carried over from the case
        // before.
        one.setFileName(path(QStringLiteral("one-%1.tps").arg(c.what)).toStdString());
        queued.setFileName(path(QStringLiteral("queued-%1.tps").arg(c.what)).toStdString());
        for (Work *work : {&one, &queued})
            ASSERT_TRUE(work->create() && work->open()) << work->lastError().text;
        for (int i = 0; i < c.before; ++i) {
            for (Work *work : {&one, &queued}) {
                work->buffer() = QueueRecord(1000 + i);
                ASSERT_TRUE(work->add());
            }
        }
        if (c.batch) {
            ASSERT_TRUE(one.beginBatch() && queued.beginBatch());
        }
        for (int i = 0; i < c.queued; ++i) {
            one.buffer() = QueueRecord(i);
            ASSERT_TRUE(one.add());
            // queueAdd() takes the record as an argument and add() takes it from the buffer; the
            // same record goes to both stores.
            ASSERT_TRUE(queued.queueAdd(QueueRecord(i))) << queued.lastError().text;
        }
        // Ending the batch, or any other operation, finishes the queue.
        if (c.batch) {
            ASSERT_TRUE(one.endBatch() && queued.endBatch()) << queued.lastError().text;
        } else {
            // Outside a batch nothing ends the queue explicitly. The count has to write out the
            // waiting records first, or it would come out too low.
            EXPECT_EQ(CountOf(queued), c.queued);
        }
        EXPECT_EQ(queued.position(), one.position());
        // The last one is the current record, with its version known.
        queued.buffer() = one.buffer();
        ASSERT_TRUE(queued.update()) << queued.lastError().text;

        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE(pass == 0 ? "as written" : "reopened");
            for (const Work::ReadOrder order : kBothOrders)
                EXPECT_EQ(VisitRecords(queued, order), VisitRecords(one, order))
                    << OrderName(order);
            // The order starts at the code in the buffer. In the first round that is the last
            // queued record's, and it is 0 in all cases (numbers 132, 63 and 69 are multiples of
            // three), so all codes in the key are compared.
            ASSERT_TRUE(queued.setCategoryKeyOrder());
            ASSERT_TRUE(one.setCategoryKeyOrder());
            EXPECT_EQ(ReadPositions(queued), ReadPositions(one));
            // The open check finds the keys as they were made.
            ASSERT_TRUE(queued.close());
            ASSERT_TRUE(queued.open()) << queued.lastError().text;
        }
    }
}

TEST_F(WorkTest, RefusedQueuedAddsRollBackWithTheKeys)
{
    const struct {
        const char *what;
        int queued;
    } cases[] = {{"InAGroup", 70}, {"AtTheEndOfTheBatch", 5}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        test::RawDb raw(path("arbeit.tps").toStdString());
        raw.refuse("INSERT");
        ASSERT_TRUE(m_work.beginBatch());
        bool refused = false;
        // Stops at the first refusal, as a caller would, and leaves the batch open for the
        // rollback.
        for (int i = 0; i < c.queued && !refused; ++i)
            refused = !m_work.queueAdd(QueueRecord(i));
        if (!refused)
            refused = !m_work.endBatch();
        ASSERT_TRUE(refused);
        EXPECT_NE(m_work.lastError().text.find("refused"), std::string::npos)
            << m_work.lastError().text;
        m_work.rollback();
        EXPECT_FALSE(m_work.inBatch());
        // Allowed again before the reopen, so that the add below tests the store and not the
        // refusal.
        raw.allow("INSERT");

        reopen();
        EXPECT_EQ(CountOf(m_work), 0);
        const std::int64_t added = AddRecord(m_work, 5, 1, "after");
        ASSERT_TRUE(m_work.setOffsetKeyOrder());
        // The new record is found through the offset key, so the keys work again after the
        // rollback and hold no entry of the records that were dropped.
        EXPECT_EQ(ReadPositions(m_work), std::vector<std::int64_t>{added});
        ASSERT_TRUE(m_work.reget(added));
        // Empties the store again for the next case, which also expects a count of 0.
        ASSERT_TRUE(m_work.erase());
    }
}

TEST_F(WorkTest, SuccessClearsTheLastError)
{
    // Needs a failure first: without one, the empty error after the next call would prove nothing.
    EXPECT_FALSE(m_work.reget(12345));
    EXPECT_NE(m_work.lastError().number, kErrNone);
    EXPECT_TRUE(m_work.setStorageOrder());
    EXPECT_EQ(m_work.lastError(), StoreError{});
}

// A record put back where a delete freed its place stands there again, in
// storage order and for a read by position; a place that holds a record or
// was never handed out is refused and changes nothing.
TEST_F(WorkTest, RestoreTakesOnlyAFreedPositionBack)
{
    const std::int64_t first = AddRecord(m_work, 10, 2, "a");
    const std::int64_t middle = AddRecord(m_work, 20, 3, "b");
    const std::int64_t last = AddRecord(m_work, 30, 4, "c");
    ASSERT_TRUE(m_work.reget(middle));
    // Copied before the erase. restore() writes what is in the buffer, so undoing a delete needs
    // both the old contents and the old position.
    const WorkRecord deleted = m_work.buffer();
    ASSERT_TRUE(m_work.erase());

    struct Case {
        const char *name;
        std::int64_t position;
        int error; // kErrNone where the restore succeeds
    };
    // The order matters. The fourth case fills the freed place, and the fifth expects that same
    // place to be refused because of it.
    const Case cases[] = {
        {"a record's place", first, kErrNotFreed},
        {"never handed out", last + 1, kErrNotFreed},
        {"no position", 0, kErrNotFreed},
        {"freed by the delete", middle, kErrNone},
        {"taken again by that restore", middle, kErrNotFreed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew for each case, so a refused attempt cannot affect what the next one would
        // write.
        m_work.buffer() = deleted;
        EXPECT_EQ(m_work.restore(c.position), c.error == kErrNone);
        EXPECT_EQ(m_work.lastError().number, c.error) << m_work.lastError().text;
    }
    // The restored record became the current one, and the refused attempt after it has not changed
    // that.
    EXPECT_EQ(m_work.position(), middle);
    ASSERT_TRUE(m_work.setStorageOrder());
    EXPECT_EQ(ReadPositions(m_work), (std::vector<std::int64_t>{first, middle, last}));
    reopen();
    ASSERT_TRUE(m_work.reget(middle));
    EXPECT_EQ(m_work.buffer(), deleted);
    // A restore hands out nothing: the next add still gets a new place.
    EXPECT_EQ(AddRecord(m_work, 40, 5, "d"), last + 1);
    ASSERT_TRUE(m_work.reget(middle));
    // The restored record carries a version that a normal read picks up, so it can be changed like
    // any other.
    ASSERT_TRUE(m_work.update()) << m_work.lastError().text;
}

} // namespace
} // namespace corvane
