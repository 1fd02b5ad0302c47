// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Work.h"

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <sys/mount.h>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using test::AddRecord;
using test::CountOf;
using test::RawDb;
using test::ReadPositions;
using test::TempDirTest;

// Checks number and exact text together. The number check prints the text as well, so that an
// unexpected error names itself in the test's output.
void ExpectError(const Work &work, int number, const char *text)
{
    EXPECT_EQ(work.lastError().number, number) << work.lastError().text;
    EXPECT_EQ(work.lastError().text, text);
}

// Creates the file or replaces its whole content. Empty bytes are allowed and leave a file of
// length zero, which the EmptyFile case relies on.
void WriteFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

class WorkErrorTest : public TempDirTest {
protected:
    // A store with a few records, closed.
    void makeStore()
    {
        ASSERT_TRUE(m_work.create()) << m_work.lastError().text;
        ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
        // The size is read before the new position is appended, so the offsets are 0, 10, 20 and
        // 30. Category 5 occurs twice to show the order within one category, and category 0 is
        // there because the category key leaves it out.
        for (const std::uint8_t catNr : {98, 5, 0, 5})
            m_positions.push_back(
                AddRecord(m_work, 10 * static_cast<int>(m_positions.size()), catNr));
        ASSERT_TRUE(m_work.close());
    }

    Work m_work;
    // Positions in the order the records were added: index 0 has category 98, 1 and 3 have
    // category 5, and 2 has category 0.
    std::vector<std::int64_t> m_positions;
};

TEST_F(WorkErrorTest, MissingFileIsNotFound)
{
    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrFileNotFound, "File Not Found");
    EXPECT_FALSE(m_work.isOpen());
    // Opening must not make the file as a side effect, which SQLite does when it is asked to open
    // with creation allowed.
    EXPECT_FALSE(QFile::exists(path("arbeit.tps")));

    EXPECT_FALSE(m_work.remove());
    ExpectError(m_work, kErrFileNotFound, "File Not Found");
    EXPECT_FALSE(m_work.rebuildKeys());
    ExpectError(m_work, kErrFileNotFound, "File Not Found");

    // For an open, a missing folder counts as a missing file. A create in a missing folder is a
    // file system error with ENOENT instead, as the CreateInMissingFolder case below expects.
    m_work.setFileName("no-such-folder/arbeit.tps");
    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrFileNotFound, "File Not Found");
}

TEST_F(WorkErrorTest, LockHeldByAnotherConnectionIsLocked)
{
    makeStore();
    RawDb other("arbeit.tps");
    // An exclusive transaction keeps out readers as well as writers, so the open cannot even check
    // the layout of the file.
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK) << other.message();
    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrLocked, "File Is Already Locked");
    EXPECT_FALSE(m_work.isOpen());

    ASSERT_EQ(other.exec("COMMIT"), SQLITE_OK);
    // The same object opens once the lock is gone, so the refused open must not leave it half
    // open.
    EXPECT_TRUE(m_work.open()) << m_work.lastError().text;
}

TEST_F(WorkErrorTest, RecoverOptionWaitsForTheLockOnTheNextOpen)
{
    makeStore();
    // Signals that the other thread has run its BEGIN EXCLUSIVE. Without it the open could come
    // before the lock and succeed without having waited for anything.
    std::promise<void> locked;
    std::thread holder([&locked] {
        RawDb other("arbeit.tps");
        other.exec("BEGIN EXCLUSIVE");
        locked.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        other.exec("COMMIT");
    });
    locked.get_future().wait();
    ASSERT_TRUE(m_work.sendOption("Recover=10")) << m_work.lastError().text;
    // The result is held back until the thread is joined: a failing assertion leaves the function
    // at once, and destroying a thread that is still joinable ends the whole program.
    const bool opened = m_work.open();
    holder.join();
    ASSERT_TRUE(opened) << m_work.lastError().text;
    EXPECT_EQ(CountOf(m_work), 4);

    // The option served that one open only.
    ASSERT_TRUE(m_work.close());
    RawDb other("arbeit.tps");
    ASSERT_EQ(other.exec("BEGIN EXCLUSIVE"), SQLITE_OK);
    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrLocked, "File Is Already Locked");
}

TEST_F(WorkErrorTest, OpenWhileAnotherConnectionWritesIsShared)
{
    makeStore();
    RawDb other("arbeit.tps");
    // BEGIN IMMEDIATE reserves the right to write but still lets others read. The delete is not
    // committed, so the store must open and count all four records.
    ASSERT_EQ(other.exec("BEGIN IMMEDIATE; DELETE FROM work"), SQLITE_OK) << other.message();
    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    EXPECT_EQ(CountOf(m_work), 4);
}

// One way to spoil the keys of a good store. The name becomes part of the test's name, and the
// steps run in order on the closed store.
struct DamagedKeysCase {
    const char *name;
    std::vector<std::string> steps; // each run on a connection of its own
};

class WorkDamagedKeysTest : public WorkErrorTest,
                            public ::testing::WithParamInterface<DamagedKeysCase> {};

TEST_P(WorkDamagedKeysTest, DamagedKeysMustBeRebuilt)
{
    makeStore();
    // A new connection for each step matters where a step edits sqlite_schema: SQLite reads the
    // definitions when it loads the schema, so the next step's connection works by the edited
    // text.
    for (const std::string &step : GetParam().steps) {
        RawDb other("arbeit.tps");
        ASSERT_EQ(other.exec(step), SQLITE_OK) << step << ": " << other.message();
    }

    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrKeysDamaged, "Key File Must Be Rebuilt");
    EXPECT_FALSE(m_work.isOpen());

    // The rebuild works on the closed store and does not open it, so the open after it is a
    // separate step that checks the keys afresh.
    ASSERT_TRUE(m_work.rebuildKeys()) << m_work.lastError().text;
    ASSERT_TRUE(m_work.open()) << m_work.lastError().text;
    std::int64_t records = 0;
    ASSERT_TRUE(m_work.count(&records));
    // The category order starts at the category in the buffer and goes on upwards: the two records
    // of category 5 by position, then the one of 98. The record of category 0 is not in this key
    // and is not expected.
    m_work.buffer().catNr = 5;
    ASSERT_TRUE(m_work.setCategoryKeyOrder());
    std::vector<std::int64_t> expected = {m_positions[1], m_positions[3]};
    // Only the CategoryKeyContentStale case adds a fifth record. SQLite gives it the position
    // after the highest one, and the rebuilt key must list it with the others of category 5.
    if (records == 5)
        expected.push_back(m_positions[3] + 1); // the record added while the key was wrong
    expected.push_back(m_positions[0]);
    EXPECT_EQ(ReadPositions(m_work), expected);
    ASSERT_TRUE(m_work.setOffsetKeyOrder());
    // The offset key covers every record, category 0 included, so reading by it must return as
    // many as the count.
    EXPECT_EQ(ReadPositions(m_work).size(), static_cast<std::size_t>(records));
}

// Changes the text of the definition and leaves the key's entries as they are. A connection that
// loads this text no longer enters records of category 5 into the key.
const std::string kAlterCatKey = "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                                 "'CREATE INDEX cat_key ON work (catnr, pos) WHERE catnr <> 5' "
                                 "WHERE name = 'cat_key'";
// Puts the right text back without touching the entries. After an insert in between, the
// definition looks correct and only comparing the key with the records shows the gap.
const std::string kRestoreCatKey = "PRAGMA writable_schema = ON; UPDATE sqlite_schema SET sql = "
                                   "'CREATE INDEX cat_key ON work (catnr, pos) WHERE catnr <> 0' "
                                   "WHERE name = 'cat_key'";
// Category 5 is the one the altered key skips, so this record goes into the table but not into
// cat_key. The column name offset is quoted because it is also an SQL keyword.
const std::string kAddCategoryFive =
    "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) "
    "VALUES (40, 0, 5, x'', x'', x'', 1)";

INSTANTIATE_TEST_SUITE_P(
    Keys, WorkDamagedKeysTest,
    ::testing::Values(
        DamagedKeysCase{"OffsetKeyMissing", {"DROP INDEX offset_key"}},
        DamagedKeysCase{"CategoryKeyMissing", {"DROP INDEX cat_key"}},
        DamagedKeysCase{"OffsetKeyOnOtherColumns",
                        {"DROP INDEX offset_key; CREATE INDEX offset_key ON work (recsize, pos)"}},
        DamagedKeysCase{"CategoryKeyDefinitionChanged", {kAlterCatKey}},
        // The definition is as it should be, but a record is missing from the key.
        DamagedKeysCase{"CategoryKeyContentStale",
                        {kAlterCatKey, kAddCategoryFive, kRestoreCatKey}}),
    [](const ::testing::TestParamInfo<DamagedKeysCase> &info) {
        // GoogleTest accepts only letters, digits and underscores in these names and wants them
        // unique, so a new case needs a name of that form.
        return std::string(info.param.name);
    });

// Describes a file that must be refused, made in one of three ways: our store changed by sql, a
// new SQLite file filled by sql, or plain bytes. When sql is set, bytes are not used.
struct ForeignCase {
    const char *name;
    bool fromOurStore; // else a new SQLite file
    std::string sql;   // run on that file
    QByteArray bytes;  // instead: a file of these bytes, no SQLite file at all
};

class WorkForeignLayoutTest : public WorkErrorTest,
                              public ::testing::WithParamInterface<ForeignCase> {};

TEST_P(WorkForeignLayoutTest, ForeignLayoutIsInvalidRecordDeclaration)
{
    const ForeignCase &c = GetParam();
    if (c.fromOurStore)
        makeStore();
    // The bytes are written only if there is no sql and no store of ours. With both empty, as in
    // the EmptyFile case, this makes a file of length zero.
    if (!c.sql.empty()) {
        RawDb other("arbeit.tps");
        ASSERT_EQ(other.exec(c.sql), SQLITE_OK) << other.message();
    } else if (!c.fromOurStore) {
        WriteFile(path("arbeit.tps"), c.bytes);
    }
    QFile file(path("arbeit.tps"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The content is taken after the preparation and before the first open, so the comparison at
    // the end covers both the open and the rebuild.
    const QByteArray before = file.readAll();
    file.close();

    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrInvalidLayout, "Invalid Record Declaration");
    EXPECT_FALSE(m_work.isOpen());

    // No keys are built into a file that is not ours.
    EXPECT_FALSE(m_work.rebuildKeys());
    ExpectError(m_work, kErrInvalidLayout, "Invalid Record Declaration");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

// The layout must match exactly, so an added column is refused like a missing one. A document
// table that is absent or merely lacks the code page is accepted elsewhere; the one here lacks
// more. The empty file needs its own case because SQLite takes a file of length zero for an empty
// database.
INSTANTIATE_TEST_SUITE_P(
    Files, WorkForeignLayoutTest,
    ::testing::Values(
        ForeignCase{"OtherSqliteFile", false, "CREATE TABLE work (pos INTEGER PRIMARY KEY, x)", {}},
        ForeignCase{"ColumnAdded", true, "ALTER TABLE work ADD COLUMN extra INTEGER", {}},
        ForeignCase{"ColumnMissing", true, "ALTER TABLE work DROP COLUMN notes", {}},
        ForeignCase{"TableMissing", true, "DROP TABLE work", {}},
        ForeignCase{"OtherApplication", true, "PRAGMA application_id = 1", {}},
        ForeignCase{"OtherLayoutVersion", true, "PRAGMA user_version = 2", {}},
        ForeignCase{"DocumentTableOfAnotherLayout",
                    true,
                    "DROP TABLE document; CREATE TABLE document (id INTEGER PRIMARY KEY, header)",
                    {}},
        ForeignCase{"NotSqlite", false, {}, QByteArray("Not a database.\r\n").repeated(200)},
        ForeignCase{"EmptyFile", false, {}, {}}),
    [](const ::testing::TestParamInfo<ForeignCase> &info) { return std::string(info.param.name); });

TEST_F(WorkErrorTest, OpenTwiceIsAlreadyOpenAndStaysOpen)
{
    makeStore();
    ASSERT_TRUE(m_work.open());
    // The refused second open must leave the first one usable, which the count below shows by
    // reading through it.
    EXPECT_FALSE(m_work.open());
    ExpectError(m_work, kErrAlreadyOpen, "File Already Open");
    EXPECT_TRUE(m_work.isOpen());
    EXPECT_EQ(CountOf(m_work), 4);
}

TEST_F(WorkErrorTest, ChangeByAnotherStationIsDetectedOnUpdate)
{
    makeStore();
    Work other;
    ASSERT_TRUE(m_work.open());
    // Two stores may have one file open at the same time; it is create and remove that are refused
    // while another store holds the file.
    ASSERT_TRUE(other.open());
    const std::int64_t position = m_positions[1];
    ASSERT_TRUE(m_work.reget(position));
    // Both buffers now come from the same version of the record. The other store's update moves
    // the version on, so the one from m_work must be refused instead of overwriting it.
    ASSERT_TRUE(other.reget(position));
    other.buffer().field1 = "theirs";
    ASSERT_TRUE(other.update());

    m_work.buffer().field1 = "mine";
    EXPECT_FALSE(m_work.update());
    ExpectError(m_work, kErrChangedElsewhere, "Record Changed By Another Station");
    // Read again through the other store to see what the file holds: the refused update must not
    // have written "mine".
    ASSERT_TRUE(other.reget(position));
    EXPECT_EQ(other.buffer().field1, "theirs");

    // Re-read, the record holds the other station's version and can be changed.
    ASSERT_TRUE(m_work.reget(position));
    EXPECT_EQ(m_work.buffer().field1, "theirs");
    m_work.buffer().field1 = "mine";
    EXPECT_TRUE(m_work.update()) << m_work.lastError().text;
    // Our own update does not count as someone else's.
    m_work.buffer().field1 = "mine again";
    EXPECT_TRUE(m_work.update()) << m_work.lastError().text;

    // Now the other station's copy is out of date.
    other.buffer().field1 = "stale";
    EXPECT_FALSE(other.update());
    ExpectError(other, kErrChangedElsewhere, "Record Changed By Another Station");

    // A record deleted elsewhere is not found rather than changed.
    ASSERT_TRUE(other.reget(position));
    // The other store had to read the record again first, as its own copy was out of date. Its
    // erase leaves m_work with a current record that no longer exists.
    ASSERT_TRUE(other.erase());
    EXPECT_FALSE(m_work.update());
    ExpectError(m_work, kErrRecordNotFound, "Record Not Found");
    EXPECT_FALSE(m_work.erase());
    ExpectError(m_work, kErrRecordNotFound, "Record Not Found");
}

TEST_F(WorkErrorTest, TableDroppedElsewhereIsADatabaseError)
{
    makeStore();
    ASSERT_TRUE(m_work.open());
    // A pass read once before fails when it steps, one never read when it is made.
    int visited = 0;
    const auto visit = [&visited](std::int64_t, const WorkRecord &) { ++visited; };
    ASSERT_TRUE(m_work.readRecords(Work::ReadOrder::Storage, visit));
    ASSERT_EQ(visited, 4);
    RawDb other("arbeit.tps");
    ASSERT_EQ(other.exec("DROP TABLE work"), SQLITE_OK) << other.message();
    EXPECT_FALSE(m_work.add());
    EXPECT_EQ(m_work.lastError().number, kErrStore);
    EXPECT_EQ(m_work.lastError().text, "Database Error: no such table: work");
    EXPECT_FALSE(m_work.reget(m_positions[0]));
    EXPECT_EQ(m_work.lastError().number, kErrStore);
    // Storage order was read before the table was dropped and the offset order was not, so the two
    // take the different paths named above. Both must report the same error and visit no record.
    for (const Work::ReadOrder order : {Work::ReadOrder::Storage, Work::ReadOrder::OffsetKey}) {
        visited = 0;
        EXPECT_FALSE(m_work.readRecords(order, visit));
        EXPECT_EQ(m_work.lastError().number, kErrStore);
        EXPECT_EQ(m_work.lastError().text, "Database Error: no such table: work");
        EXPECT_EQ(visited, 0);
    }
}

TEST_F(WorkErrorTest, DatabaseMessageIsConvertedToWindows1252)
{
    makeStore();
    ASSERT_TRUE(m_work.open());
    RawDb other("arbeit.tps");
    // SQLite speaks UTF-8: "café" and a snowman, which 1252 cannot hold.
    ASSERT_EQ(other.exec("CREATE TRIGGER refuse BEFORE INSERT ON work BEGIN "
                         "SELECT RAISE(ABORT, 'caf\xc3\xa9 \xe2\x98\x83'); END"),
              SQLITE_OK)
        << other.message();
    EXPECT_FALSE(m_work.add());
    EXPECT_EQ(m_work.lastError().number, kErrStore);
    // The two bytes c3 a9 become the single byte e9, and the three bytes of the snowman become one
    // question mark, not three.
    EXPECT_EQ(m_work.lastError().text, "Database Error: caf\xe9 ?");
}

TEST_F(WorkErrorTest, DamagedRecordsAreFoundOnOpenAndStopTheRebuild)
{
    ASSERT_TRUE(m_work.create());
    ASSERT_TRUE(m_work.open());
    ASSERT_TRUE(m_work.beginBatch());
    // 200 notes of 1000 bytes make a file of at least 200,000 bytes, mostly records, so damage to
    // its middle is bound to reach them.
    for (int i = 0; i < 200; ++i) {
        m_work.buffer().notes = std::string(1000, 'n');
        ASSERT_TRUE(m_work.add());
    }
    ASSERT_TRUE(m_work.endBatch());
    ASSERT_TRUE(m_work.close());
    QFile file(path("arbeit.tps"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    const qint64 size = file.size();
    // Only the middle third is overwritten. The first third keeps the file header, so the file is
    // still recognised as a store and is not refused as a foreign layout.
    ASSERT_TRUE(file.seek(size / 3));
    file.write(QByteArray(static_cast<int>(size / 3), '\xff'));
    file.close();

    EXPECT_FALSE(m_work.open());
    // The open reports damage as keys to be rebuilt. It takes the rebuild, which has to read the
    // records themselves, to find that the data is damaged too.
    ExpectError(m_work, kErrKeysDamaged, "Key File Must Be Rebuilt");
    EXPECT_FALSE(m_work.rebuildKeys());
    ExpectError(m_work, kErrDataDamaged, "Data File Is Damaged");
}

// One failing file operation: prepare sets up the obstacle in the test's folder, then operation
// runs under fileName and must fail with the system error osNumber.
struct FileSystemCase {
    const char *name;
    std::function<void()> prepare;
    const char *fileName;
    std::function<bool(Work &)> operation;
    int osNumber;
};

class WorkFileSystemTest : public WorkErrorTest,
                           public ::testing::WithParamInterface<FileSystemCase> {};

TEST_P(WorkFileSystemTest, FileSystemFailureReportsErrno)
{
    const FileSystemCase &c = GetParam();
    c.prepare();
    m_work.setFileName(c.fileName);
    EXPECT_FALSE(c.operation(m_work));
    ExpectError(m_work, kErrFileSystem, "File System Error");
    EXPECT_EQ(m_work.lastError().osNumber, c.osNumber);
    // The system's own number and text are kept beside the store's general "File System Error", so
    // a caller can show the actual cause.
    EXPECT_EQ(m_work.lastError().osText, std::strerror(c.osNumber));
    EXPECT_FALSE(m_work.isOpen());
}

const auto kCreate = [](Work &work) { return work.create(); };
// A folder that has the store's name makes create, open and remove alike fail with EISDIR.
const auto kMakeFolder = [] { ASSERT_TRUE(QDir().mkdir("arbeit.tps")); };
// A plain file used as if it were a folder, as in "plain/arbeit.tps", makes the system answer
// ENOTDIR.
const auto kMakePlainFile = [] { WriteFile("plain", "not a folder"); };

INSTANTIATE_TEST_SUITE_P(
    Failures, WorkFileSystemTest,
    ::testing::Values(
        FileSystemCase{"CreateOverFolder", kMakeFolder, "arbeit.tps", kCreate, EISDIR},
        FileSystemCase{"CreateInPlainFile", kMakePlainFile, "plain/arbeit.tps", kCreate, ENOTDIR},
        FileSystemCase{"CreateInMissingFolder", [] {}, "missing/arbeit.tps", kCreate, ENOENT},
        FileSystemCase{"OpenFolder", kMakeFolder, "arbeit.tps",
                       [](Work &work) { return work.open(); }, EISDIR},
        FileSystemCase{"OpenInPlainFile", kMakePlainFile, "plain/arbeit.tps",
                       [](Work &work) { return work.open(); }, ENOTDIR},
        FileSystemCase{"RemoveFolder", kMakeFolder, "arbeit.tps",
                       [](Work &work) { return work.remove(); }, EISDIR}),
    [](const ::testing::TestParamInfo<FileSystemCase> &info) {
        return std::string(info.param.name);
    });

// Failures of our own: each has its number and text, and changes nothing.
struct OwnErrorCase {
    const char *name;
    // Whether the store is open when the operation runs, and also what isOpen must still say after
    // the failure.
    bool open;
    // Returns the result of the step that must fail. Any preparation inside it has to leave the
    // records as they were, since the test compares them afterwards.
    std::function<bool(Work &)> operation;
    int number;
};

class WorkOwnErrorTest : public WorkErrorTest,
                         public ::testing::WithParamInterface<OwnErrorCase> {};

TEST_P(WorkOwnErrorTest, FailsWithItsOwnErrorAndChangesNothing)
{
    const OwnErrorCase &c = GetParam();
    makeStore();
    if (c.open) {
        ASSERT_TRUE(m_work.open());
    }
    EXPECT_FALSE(c.operation(m_work));
    EXPECT_EQ(m_work.lastError().number, c.number) << m_work.lastError().text;
    EXPECT_EQ(m_work.lastError().text, StoreErrorText(c.number));
    EXPECT_FALSE(m_work.lastError().text.empty());
    EXPECT_EQ(m_work.isOpen(), c.open);

    // A second store reads the file independently of the first one's buffer and state. It must
    // find the same four positions, each with the empty field1 that makeStore gave it.
    Work check;
    ASSERT_TRUE(check.open()) << check.lastError().text;
    ASSERT_TRUE(check.setStorageOrder());
    EXPECT_EQ(ReadPositions(check), m_positions);
    for (const std::int64_t position : m_positions) {
        ASSERT_TRUE(check.reget(position));
        EXPECT_EQ(check.buffer().field1, "");
    }
}

bool ChangeBuffer(Work &work)
{
    // The new text makes a wrongly accepted update visible, because the test expects field1 to be
    // empty in every record.
    work.buffer().field1 = "changed";
    return work.update();
}

INSTANTIATE_TEST_SUITE_P(
    Own, WorkOwnErrorTest,
    ::testing::Values(OwnErrorCase{"UpdateWithoutCurrentRecord", true, ChangeBuffer,
                                   kErrNoCurrentRecord},
                      OwnErrorCase{"UpdateAfterErase", true,
                                   [](Work &work) {
                                       // The added record is erased again, so the file ends with
                                       // its four records. Should the erase itself fail, the error
                                       // number differs from the expected one and the case still
                                       // fails.
                                       AddRecord(work, 0, 98);
                                       return work.erase() && ChangeBuffer(work);
                                   },
                                   kErrNoCurrentRecord},
                      OwnErrorCase{"EraseWithoutCurrentRecord", true,
                                   [](Work &work) { return work.erase(); }, kErrNoCurrentRecord},
                      OwnErrorCase{"NextWithoutOrder", true, [](Work &work) { return work.next(); },
                                   kErrNoReadOrder},
                      OwnErrorCase{"NextPastTheEnd", true,
                                   [](Work &work) {
                                       // 99 lies above every category in the store, the highest
                                       // being 98, so the order starts behind the last entry and
                                       // the first next already meets the end.
                                       work.buffer().catNr = 99;
                                       return work.setCategoryKeyOrder() && work.next();
                                   },
                                   kErrEndOfFile},
                      OwnErrorCase{"RegetUnknownPosition", true,
                                   [](Work &work) { return work.reget(999); }, kErrRecordNotFound},
                      OwnErrorCase{"RegetWrongKeyValue", true,
                                   [](Work &work) {
                                       // 11 is neither an offset (0, 10, 20, 30) nor a category
                                       // (98, 5, 0, 5) of the prepared records, so the pair
                                       // matches none of them.
                                       return work.reget(KeyPosition{11, 1});
                                   },
                                   kErrRecordNotFound},
                      OwnErrorCase{"BatchInsideBatch", true,
                                   [](Work &work) {
                                       // Returning true makes the test fail, so a first batch that
                                       // cannot start is not mistaken for the expected refusal of
                                       // the second.
                                       if (!work.beginBatch())
                                           return true;
                                       // The answer is saved before the rollback ends the first
                                       // batch. The rollback must leave the last error standing,
                                       // because the test reads its number afterwards.
                                       const bool again = work.beginBatch();
                                       work.rollback();
                                       return again;
                                   },
                                   kErrBatchActive},
                      OwnErrorCase{"EndWithoutBatch", true,
                                   [](Work &work) { return work.endBatch(); }, kErrNoBatch},
                      OwnErrorCase{"RemoveWhileOpen", true,
                                   [](Work &work) { return work.remove(); }, kErrStillOpen},
                      OwnErrorCase{"CreateWhileOpen", true,
                                   [](Work &work) { return work.create(); }, kErrStillOpen},
                      OwnErrorCase{"AddWhenClosed", false,
                                   [](Work &work) {
                                       work.buffer().field1 = "new";
                                       return work.add();
                                   },
                                   kErrNotOpen},
                      OwnErrorCase{"CountWhenClosed", false,
                                   [](Work &work) {
                                       std::int64_t records = 0;
                                       return work.count(&records);
                                   },
                                   kErrNotOpen},
                      OwnErrorCase{"CloseWhenClosed", false,
                                   [](Work &work) { return work.close(); }, kErrNotOpen},
                      OwnErrorCase{"BatchWhenClosed", false,
                                   [](Work &work) { return work.beginBatch(); }, kErrNotOpen},
                      OwnErrorCase{"ReadOrderWhenClosed", false,
                                   [](Work &work) { return work.setStorageOrder(); }, kErrNotOpen}),
    [](const ::testing::TestParamInfo<OwnErrorCase> &info) {
        return std::string(info.param.name);
    });

TEST_F(WorkErrorTest, OnlyTheRecoverOptionIsKnown)
{
    // The option's name is matched without regard to case, and both ends of the range, 0 and 3600,
    // are accepted. No file is needed, as the option is sent before an open.
    for (const char *option : {"Recover=10", "recover=0", "RECOVER=3600"}) {
        EXPECT_TRUE(m_work.sendOption(option)) << option;
        EXPECT_EQ(m_work.lastError(), StoreError{});
    }
    // The whole text has to fit: -1 and 3601 lie just outside the range, and a trailing space or
    // anything after the number is refused instead of ignored.
    for (const char *option : {"", "Recover", "Recover=", "Recover=ten", "Recover=-1",
                               "Recover=3601", "Recover=10 ", "Timeout=10", "Recover=10;x"}) {
        EXPECT_FALSE(m_work.sendOption(option)) << option;
        ExpectError(m_work, kErrUnknownOption, "Option Not Supported");
    }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// Two windows started in one folder share the name of the working file: the
// second must not replace the first one's store, nor its close delete it.
TEST_F(WorkErrorTest, SecondStoreUnderOneNameIsRefusedAndTheFirstGoesOn)
{
    ASSERT_TRUE(m_work.create());
    ASSERT_TRUE(m_work.open());
    const std::int64_t first = AddRecord(m_work, 10, 98, "first");

    Work second;
    // Both stores use the default file name, so creating the second would replace the file the
    // first is working on.
    EXPECT_FALSE(second.create());
    EXPECT_EQ(second.lastError().number, kErrInUse);
    EXPECT_FALSE(second.remove());
    EXPECT_EQ(second.lastError().number, kErrInUse);
    EXPECT_TRUE(QFile::exists(path("arbeit.tps")));

    // The first one notices nothing.
    AddRecord(m_work, 20, 5, "second");
    EXPECT_EQ(CountOf(m_work), 2);
    ASSERT_TRUE(m_work.reget(first));
    EXPECT_EQ(m_work.buffer().field1, "first");

    // Closed, the store is still held until it is removed.
    ASSERT_TRUE(m_work.close());
    EXPECT_FALSE(second.create());
    // Removing the file is what gives up the hold. After it the roles change: the second store can
    // create the file, and the first is the one refused.
    ASSERT_TRUE(m_work.remove());
    EXPECT_TRUE(second.create()) << second.lastError().text;
    EXPECT_FALSE(m_work.create());
    EXPECT_TRUE(second.remove());
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// SQLite refuses these writes without a system error of its own; the store
// names the cause the machine shows.
TEST_F(WorkErrorTest, RefusedWritesNameTheirRealCause)
{
    // Deleted, and replaced by another file, while open.
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced);
        ASSERT_TRUE(m_work.create());
        ASSERT_TRUE(m_work.open());
        AddRecord(m_work, 10, 98, "first");
        // On Linux an open file lives on after its name is deleted, so the store's handle still
        // works and the loss shows only in the file's name.
        ASSERT_TRUE(QFile::remove(path("arbeit.tps")));
        // In this round the name exists again but belongs to a different file. The error must
        // still be ENOENT, since the store's own file is gone.
        if (replaced)
            WriteFile(path("arbeit.tps"), QByteArray("someone else's"));
        m_work.clearBuffer();
        EXPECT_FALSE(m_work.add());
        EXPECT_EQ(m_work.lastError().number, kErrFileSystem);
        EXPECT_EQ(m_work.lastError().osNumber, ENOENT) << m_work.lastError().osText;
        // Closed after the checks, because a further call on the store may set a new last error.
        // The leftover file is then deleted so that the next round can create its own.
        m_work.close();
        QFile::remove(path("arbeit.tps"));
    }
}

TEST_F(WorkErrorTest, AReadOnlyMountIsNamedAsSuch)
{
    const QByteArray folder = QFile::encodeName(path("mount"));
    ASSERT_TRUE(QDir().mkpath(path("mount")));
    // Mounting normally needs administrator rights, so a run without them skips the test instead
    // of failing it.
    if (::mount("tmpfs", folder.constData(), "tmpfs", 0, "size=1m") != 0)
        GTEST_SKIP() << "mounting a file system needs the right to";
    const std::string name = folder.toStdString() + "/arbeit.tps";
    {
        Work work;
        work.setFileName(name);
        ASSERT_TRUE(work.create());
        ASSERT_TRUE(work.open());
        AddRecord(work, 10, 98, "first");
        ASSERT_TRUE(work.close());
    } // its lock goes with it, so the mount can turn read-only
    // A remount takes its source and type from the existing mount, so both are null. The kernel
    // refuses to go read-only while a file on the mount is open for writing.
    ASSERT_EQ(::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
        << std::strerror(errno);
    Work again;
    again.setFileName(name);
    // Either the open or the first add may be the step that meets the read-only mount. Both ways
    // must end with EROFS, so the error is checked after the branch.
    if (again.open()) {
        again.clearBuffer();
        EXPECT_FALSE(again.add());
    }
    EXPECT_EQ(again.lastError().number, kErrFileSystem) << again.lastError().text;
    EXPECT_EQ(again.lastError().osNumber, EROFS) << again.lastError().osText;
    again.close();
    ::umount2(folder.constData(), MNT_DETACH);
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// RAISE(ROLLBACK) in a trigger makes SQLite roll the whole batch back itself;
// the store must then know its current record as the table has it again.
TEST_F(WorkErrorTest, BatchThatSqliteRolledBackItselfRestoresTheCurrentRecord)
{
    // Once SQLite has ended the transaction, a caller may still call endBatch or rollback; each
    // gets a round on a new file, as both must bring the store back in step.
    for (const bool byEnd : {false, true}) {
        SCOPED_TRACE(byEnd ? "endBatch" : "rollback");
        QFile::remove(path("arbeit.tps"));
        Work work;
        ASSERT_TRUE(work.create());
        ASSERT_TRUE(work.open());
        const std::int64_t a = AddRecord(work, 10, 98, "a");
        RawDb other(work.fileName());
        // The store keeps field1 as a blob, and SQLite does not treat a blob as equal to text,
        // hence the cast. Adds with other values pass the trigger untouched.
        ASSERT_EQ(
            other.exec(
                "CREATE TRIGGER undo BEFORE INSERT ON work WHEN CAST(NEW.field1 AS TEXT) = 'undo' "
                "BEGIN SELECT RAISE(ROLLBACK, 'undone'); END"),
            SQLITE_OK)
            << other.message();

        // An add the trigger undoes, and with it the whole batch; then the
        // batch is ended one way or the other.
        const auto undoBatch = [&] {
            work.clearBuffer();
            work.buffer().field1 = "undo";
            EXPECT_FALSE(work.add());
            if (byEnd) {
                // There is no transaction left to commit, so endBatch has to fail: reporting
                // success would claim that the batch's changes were kept.
                EXPECT_FALSE(work.endBatch());
            } else {
                work.rollback();
            }
        };

        // The record current before the batch, changed in it.
        ASSERT_TRUE(work.reget(a));
        ASSERT_TRUE(work.beginBatch());
        work.buffer().field2 = "changed in the batch";
        ASSERT_TRUE(work.update());
        // Saved because undoBatch clears the buffer and fills it with the refused record.
        const WorkRecord before = work.buffer();
        undoBatch();
        EXPECT_FALSE(work.inBatch());
        // Record a existed before the batch, so it is still there to be the current one, although
        // the last add tried to make a new record.
        EXPECT_EQ(work.position(), a);
        // Its version is the table's again: a write is no change elsewhere.
        work.buffer() = before;
        // The update inside the batch moved the version on and the rollback moved the table's
        // version back. Had the store kept the batch's version, this write would be refused as
        // changed by another station.
        work.buffer().field2 = "after";
        EXPECT_TRUE(work.update()) << work.lastError().text;

        // A record added in the batch is gone with it.
        ASSERT_TRUE(work.beginBatch());
        AddRecord(work, 20, 98, "added");
        undoBatch();
        // Position 0 means that there is no current record. The record added in the batch was
        // current and no longer exists, so keeping its position would point at nothing.
        EXPECT_EQ(work.position(), 0);
        EXPECT_EQ(CountOf(work), 1);
        work.close();
        work.remove();
    }
}

} // namespace
} // namespace corvane

namespace corvane {
namespace {

// The fuzzers' store: the same code on a database in memory, no file made.
TEST_F(WorkErrorTest, InMemoryStoreHoldsRecordsFromItsOpenToItsClose)
{
    Work work;
    work.setFileName(Work::kInMemoryName);
    ASSERT_TRUE(work.create());
    ASSERT_TRUE(work.open()) << work.lastError().text;
    AddRecord(work, 10, 98, "one");
    AddRecord(work, 20, 5, "two");
    // The read pass runs inside an open batch, so reading through all records must neither end the
    // batch nor disturb its commit.
    ASSERT_TRUE(work.beginBatch());
    std::vector<std::string> read;
    ASSERT_TRUE(work.readRecords(Work::ReadOrder::Storage, [&](std::int64_t, const WorkRecord &r) {
        read.push_back(r.field1);
    }));
    ASSERT_TRUE(work.endBatch());
    EXPECT_EQ(read, (std::vector<std::string>{"one", "two"}));
    ASSERT_TRUE(work.close());
    ASSERT_TRUE(work.open());
    // Closing discards the memory database, and the open after it starts an empty one that is
    // usable without another create.
    EXPECT_EQ(CountOf(work), 0);
    ASSERT_TRUE(work.close());
    EXPECT_TRUE(work.remove());
    // Hidden files are listed too, so a lock or journal file under a name with a leading dot would
    // also be noticed.
    EXPECT_TRUE(QDir(dir()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

} // namespace
} // namespace corvane
