#include "store/Work.h"

#include "platform/Cleanup.h"

#include "format/PdbFormat.h"
#include "platform/AnsiCodec.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace corvane {

namespace {

// Marks a file as our store, so that any other SQLite file is a foreign layout.
constexpr int kApplicationId = 0x4356574B; // "CVWK"
constexpr int kLayoutVersion = 1;

// While the store is open, a lock held briefly by another connection is
// waited for rather than reported at once.
constexpr int kOperationBusyMs = 1000;
constexpr int kMaxRecoverSeconds = 3600;

// The layout is compared with the stored definitions on open, so these texts
// must never change without raising kLayoutVersion.
constexpr const char *kTableSql =
    "CREATE TABLE work (pos INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\"offset\" INTEGER NOT NULL CHECK (\"offset\" BETWEEN -2147483648 AND 2147483647), "
    "recsize INTEGER NOT NULL CHECK (recsize BETWEEN -2147483648 AND 2147483647), "
    "catnr INTEGER NOT NULL CHECK (catnr BETWEEN 0 AND 255), "
    "field1 BLOB NOT NULL, field2 BLOB NOT NULL, notes BLOB NOT NULL, "
    "version INTEGER NOT NULL)";
constexpr const char *kOffsetKeySql = "CREATE INDEX offset_key ON work (\"offset\", pos)";
constexpr const char *kCatKeySql = "CREATE INDEX cat_key ON work (catnr, pos) WHERE catnr <> 0";

struct KeyDefinition {
    const char *name;
    const char *sql;
};
constexpr KeyDefinition kKeys[] = {{"offset_key", kOffsetKeySql}, {"cat_key", kCatKeySql}};

// The rest of the document, in one row. Stores made before it have no such
// table and are still ours: they get it with their first kept document.
constexpr const char *kDocumentSql =
    "CREATE TABLE document (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "header BLOB NOT NULL, appinfo BLOB NOT NULL, filename BLOB NOT NULL)";

#define WORK_COLUMNS "pos, \"offset\", recsize, catnr, field1, field2, notes, version"

// Each read seeks past the key of the record read before, so records changed
// or deleted during a pass neither repeat nor get lost. A key with many
// duplicates (every added record has offset 0) is sought on both columns.
constexpr const char *kStmtSql[] = {
    "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
    "UPDATE work SET \"offset\" = ?1, recsize = ?2, catnr = ?3, field1 = ?4, field2 = ?5, "
    "notes = ?6, version = version + 1 WHERE pos = ?7 AND version = ?8",
    "DELETE FROM work WHERE pos = ?1",
    "SELECT 1 FROM work WHERE pos = ?1",
    "SELECT version, \"offset\" FROM work WHERE pos = ?1",
    "SELECT count(*) FROM work",
    "SELECT " WORK_COLUMNS " FROM work WHERE pos = ?1",
    "SELECT " WORK_COLUMNS " FROM work WHERE pos = ?1 AND \"offset\" = ?2",
    "SELECT " WORK_COLUMNS " FROM work WHERE pos > ?2 ORDER BY pos LIMIT 1",
    "SELECT * FROM (SELECT " WORK_COLUMNS " FROM work WHERE \"offset\" = ?1 AND pos > ?2 "
    "ORDER BY pos LIMIT 1) UNION ALL SELECT * FROM (SELECT " WORK_COLUMNS
    " FROM work WHERE \"offset\" > ?1 ORDER BY \"offset\", pos LIMIT 1) LIMIT 1",
    "SELECT * FROM (SELECT " WORK_COLUMNS " FROM work WHERE catnr <> 0 AND catnr = ?1 "
    "AND pos > ?2 ORDER BY pos LIMIT 1) UNION ALL SELECT * FROM (SELECT " WORK_COLUMNS
    " FROM work WHERE catnr <> 0 AND catnr > ?1 ORDER BY catnr, pos LIMIT 1) LIMIT 1",
    "SELECT pos, catnr, field1, field2 FROM work ORDER BY pos",
    "SELECT pos, catnr, field1, field2 FROM work WHERE catnr <> 0 AND catnr = ?1 ORDER BY pos",
    "SELECT " WORK_COLUMNS " FROM work ORDER BY pos",
    "SELECT " WORK_COLUMNS " FROM work ORDER BY \"offset\", pos",
    "INSERT OR REPLACE INTO document (id, header, appinfo, filename) VALUES (1, ?1, ?2, ?3)",
    "SELECT header, appinfo, filename FROM document WHERE id = 1",
};

#undef WORK_COLUMNS

// Queued records are inserted this many to a statement.
constexpr std::size_t kGroupSize = 64;

std::string GroupInsertSql()
{
    std::string sql =
        "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) VALUES ";
    for (std::size_t row = 0; row < kGroupSize; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, 1)" : ", (?, ?, ?, ?, ?, ?, 1)";
    return sql;
}

// Below every WOR:OFFSET, so an offset scan starts before the first record.
constexpr std::int64_t kBeforeAnyOffset =
    static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - 1;

const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The store is made anew at every start and deleted at every close; only a
// program that ends without closing it leaves it behind, to be taken over.
// No commit waits for the disk (a system crash may cost the file) and freed
// space is not wiped. The rollback journal stays, so a batch still rolls back
// and a program killed halfway leaves a file that its journal makes whole
// again. The cache holds a whole store of 32,767 records with notes: a batch
// that outgrows it spills into the file before its end, locking every other
// connection out until then.
constexpr const char *kScratchSettings =
    "PRAGMA synchronous = OFF; PRAGMA secure_delete = OFF; PRAGMA cache_size = -65536";

// The settings and the tables of a new store, in one transaction.
int MakeLayout(sqlite3 *db)
{
    int rc = sqlite3_exec(db, kScratchSettings, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        const std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                                "; PRAGMA user_version = " + std::to_string(kLayoutVersion) + "; " +
                                kTableSql + "; " + kOffsetKeySql + "; " + kCatKeySql + "; " +
                                kDocumentSql + "; COMMIT;";
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    }
    return rc;
}

bool OnReadOnlyMount(const std::string &fileName)
{
    const std::size_t slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    struct statvfs info {};
    return ::statvfs(folder.c_str(), &info) == 0 && (info.f_flag & ST_RDONLY) != 0;
}

// A text ends at its first NUL and never exceeds its field's capacity.
void CutText(std::string &text, std::size_t capacity)
{
    text.resize(StoredText(text, capacity).size());
}

// The stored text without a copy, valid until the statement moves on.
std::string_view ColumnView(sqlite3_stmt *stmt, int column, std::size_t capacity)
{
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (data == nullptr || size <= 0)
        return {};
    return StoredText(std::string_view(static_cast<const char *>(data), std::size_t(size)),
                      capacity);
}

// Into the strings the record already holds, so a pass reuses their memory.
std::int64_t ReadRecordColumns(sqlite3_stmt *stmt, WorkRecord *record, std::int64_t *version)
{
    record->offset = sqlite3_column_int(stmt, 1);
    record->recSize = sqlite3_column_int(stmt, 2);
    record->catNr = static_cast<std::uint8_t>(sqlite3_column_int(stmt, 3));
    record->field1.assign(ColumnView(stmt, 4, kField1Capacity));
    record->field2.assign(ColumnView(stmt, 5, kField2Capacity));
    record->notes.assign(ColumnView(stmt, 6, kNotesCapacity));
    *version = sqlite3_column_int64(stmt, 7);
    return sqlite3_column_int64(stmt, 0);
}

// Steps through every row; the statement is reset however the pass ends, so
// its read lock never outlives the pass. Returns the last step's result.
template <typename Visit> int StepRows(sqlite3_stmt *stmt, const Visit &visitRow)
{
    struct ResetOnExit {
        sqlite3_stmt *stmt;
        ~ResetOnExit() { sqlite3_reset(stmt); }
    } reset{stmt};
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        visitRow();
    return rc;
}

void BindText(sqlite3_stmt *stmt, int index, const std::string &text)
{
    sqlite3_bind_blob(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A column's bytes as they are stored, none cut.
std::string ColumnBytes(sqlite3_stmt *stmt, int column)
{
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (data == nullptr || size <= 0)
        return {};
    return std::string(static_cast<const char *>(data), std::size_t(size));
}

// The record's six columns from parameter first on, its texts cut to their
// capacities first; returns the next parameter.
int BindRecord(sqlite3_stmt *stmt, int first, WorkRecord &record)
{
    CutText(record.field1, kField1Capacity);
    CutText(record.field2, kField2Capacity);
    CutText(record.notes, kNotesCapacity);
    sqlite3_bind_int(stmt, first, record.offset);
    sqlite3_bind_int(stmt, first + 1, record.recSize);
    sqlite3_bind_int(stmt, first + 2, record.catNr);
    BindText(stmt, first + 3, record.field1);
    BindText(stmt, first + 4, record.field2);
    BindText(stmt, first + 5, record.notes);
    return first + 6;
}

// Deletes a file; a file that is not there counts as deleted.
int Unlink(const std::string &name)
{
    if (::unlink(name.c_str()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

class Statement {
public:
    Statement(sqlite3 *db, const char *sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    int prepareResult() const { return m_rc; }
    sqlite3_stmt *get() const { return m_stmt; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// Outcome of checking a file's layout: a store error number, or an SQLite
// result code when the database itself failed.
struct LayoutCheck {
    int number = kErrNone;
    int rc = SQLITE_OK;
};

LayoutCheck ReadPragmaInt(sqlite3 *db, const char *sql, int *value)
{
    Statement stmt(db, sql);
    if (stmt.prepareResult() != SQLITE_OK)
        return {kErrNone, stmt.prepareResult()};
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW)
        return {kErrNone, rc == SQLITE_DONE ? SQLITE_ERROR : rc};
    *value = sqlite3_column_int(stmt.get(), 0);
    return {};
}

// Whether the object of that type and name on the table has exactly the
// definition given, and whether there is one at all.
LayoutCheck HasDefinition(sqlite3 *db, const char *type, const char *name, const char *table,
                          const char *sql, bool *matches, bool *found = nullptr)
{
    Statement stmt(db, "SELECT sql FROM sqlite_schema WHERE type = ?1 AND name = ?2 "
                       "AND tbl_name = ?3");
    if (stmt.prepareResult() != SQLITE_OK)
        return {kErrNone, stmt.prepareResult()};
    sqlite3_bind_text(stmt.get(), 1, type, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt.get(), 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt.get(), 3, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(stmt.get());
    if (found != nullptr)
        *found = rc == SQLITE_ROW;
    if (rc == SQLITE_DONE) {
        *matches = false;
        return {};
    }
    if (rc != SQLITE_ROW)
        return {kErrNone, rc};
    const unsigned char *stored = sqlite3_column_text(stmt.get(), 0);
    *matches = stored != nullptr && std::string(reinterpret_cast<const char *>(stored)) == sql;
    return {};
}

// The marker and the table: anything else is not our file.
LayoutCheck CheckLayout(sqlite3 *db)
{
    int applicationId = 0;
    int version = 0;
    LayoutCheck check = ReadPragmaInt(db, "PRAGMA application_id", &applicationId);
    if (check.rc == SQLITE_OK && applicationId == kApplicationId)
        check = ReadPragmaInt(db, "PRAGMA user_version", &version);
    if (check.rc != SQLITE_OK)
        return check;
    if (applicationId != kApplicationId || version != kLayoutVersion)
        return {kErrInvalidLayout, SQLITE_OK};
    bool matches = false;
    check = HasDefinition(db, "table", "work", "work", kTableSql, &matches);
    if (check.rc != SQLITE_OK || !matches) {
        if (check.rc == SQLITE_OK)
            check.number = kErrInvalidLayout;
        return check;
    }
    bool found = false;
    check = HasDefinition(db, "table", "document", "document", kDocumentSql, &matches, &found);
    if (check.rc == SQLITE_OK && found && !matches)
        check.number = kErrInvalidLayout;
    return check;
}

// Both keys with their definitions and every key entry matching its record.
LayoutCheck CheckKeys(sqlite3 *db)
{
    for (const KeyDefinition &key : kKeys) {
        bool matches = false;
        const LayoutCheck check = HasDefinition(db, "index", key.name, "work", key.sql, &matches);
        if (check.rc != SQLITE_OK)
            return check;
        if (!matches)
            return {kErrKeysDamaged, SQLITE_OK};
    }
    Statement stmt(db, "PRAGMA integrity_check(1)");
    if (stmt.prepareResult() != SQLITE_OK)
        return {kErrNone, stmt.prepareResult()};
    const int rc = sqlite3_step(stmt.get());
    if (rc != SQLITE_ROW)
        return {kErrNone, rc};
    const unsigned char *result = sqlite3_column_text(stmt.get(), 0);
    if (result == nullptr || std::string(reinterpret_cast<const char *>(result)) != "ok")
        return {kErrKeysDamaged, SQLITE_OK};
    return {};
}

// Inside one read transaction, begun here and left open for the caller:
// the layout, then the keys. A writer holding the file shows up as a lock,
// and the layout cannot change halfway.
LayoutCheck BeginAndCheck(sqlite3 *db)
{
    const int rc = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return {kErrNone, rc};
    LayoutCheck check = CheckLayout(db);
    if (check.rc == SQLITE_OK && check.number == kErrNone)
        check = CheckKeys(db);
    return check;
}

// An SQLite file in rollback journal mode, as every store is. Nothing else is
// handed to SQLite, which would make an index file beside a WAL database.
bool LooksLikeStore(int fd)
{
    unsigned char head[100] = {};
    if (::pread(fd, head, sizeof head, 0) != ssize_t(sizeof head))
        return false;
    return std::memcmp(head, "SQLite format 3", 16) == 0 && head[18] == 1 && head[19] == 1;
}

enum class Examined { Store, NotOurs, Busy, NeedsCopy };

// The file opened for reading only, which neither plays a journal back nor
// rebuilds keys: where the file needs either, a copy must be opened instead.
Examined ExamineReadOnly(const std::string &fileName, std::int64_t *records)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    LayoutCheck check;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kOperationBusyMs);
        check = BeginAndCheck(db);
        rc = check.rc;
    }
    if (rc == SQLITE_OK && check.number == kErrNone) {
        Statement stmt(db, "SELECT count(*) FROM work");
        rc = stmt.prepareResult();
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            *records = sqlite3_column_int64(stmt.get(), 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_READONLY_ROLLBACK)
        return Examined::NeedsCopy; // a hot journal
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return Examined::Busy;
    if (check.number == kErrKeysDamaged || (rc & 0xff) == SQLITE_CORRUPT)
        return Examined::NeedsCopy;
    return rc == SQLITE_OK && check.number == kErrNone ? Examined::Store : Examined::NotOurs;
}

// A copy of the file and its journal, in a folder of its own, opened as the
// next open opens the file: the journal played back, damaged keys rebuilt.
LeftStore ExamineCopy(const std::string &fileName)
{
    LeftStore left;
    left.state = LeftStore::State::NotOurs;
    const QTemporaryDir folder;
    if (!folder.isValid())
        return left;
    const QString copy = folder.filePath(QStringLiteral("arbeit.tps"));
    const std::string copyName = QFile::encodeName(copy).toStdString();
    const std::string paths[] = {copyName, copyName + "-journal",
                                 QFile::encodeName(folder.path()).toStdString()};
    for (const std::string &path : paths)
        RemoveOnSignal(path);
    const QString original = QFile::decodeName(QByteArray::fromStdString(fileName));
    const QString journal = original + QStringLiteral("-journal");
    // The copy must be writable to play the journal back, whatever the
    // original's permissions.
    bool copied = QFile::copy(original, copy) &&
                  QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    if (copied && QFile::exists(journal))
        copied = QFile::copy(journal, copy + QStringLiteral("-journal"));
    if (copied) {
        Work work;
        work.setFileName(copyName);
        bool opened = work.open();
        if (!opened && work.lastError().number == kErrKeysDamaged)
            opened = work.rebuildKeys() && work.open();
        if (opened && work.count(&left.records))
            left.state = LeftStore::State::Store;
        work.close();
    }
    for (const std::string &path : paths)
        KeepOnSignal(path);
    return left;
}

} // namespace

const char *StoreErrorText(int number)
{
    switch (number) {
    case kErrNone:
        return "";
    case kErrFileNotFound:
        return "File Not Found";
    case kErrLocked:
        return "File Is Already Locked";
    case kErrNoCurrentRecord:
        return "No Current Record";
    case kErrNoReadOrder:
        return "No Read Order Set";
    case kErrRecordNotFound:
        return "Record Not Found";
    case kErrDataDamaged:
        return "Data File Is Damaged";
    case kErrNotOpen:
        return "File Not Open";
    case kErrNoDocument:
        return "No Document Kept";
    case kErrInUse:
        return "The working file in this folder is in use by another running Corvane";
    case kErrKeysDamaged:
        return "Key File Must Be Rebuilt";
    case kErrInvalidLayout:
        return "Invalid Record Declaration";
    case kErrAlreadyOpen:
        return "File Already Open";
    case kErrBatchActive:
        return "Batch Already Active";
    case kErrStillOpen:
        return "File Must Be Closed First";
    case kErrUnknownOption:
        return "Option Not Supported";
    case kErrChangedElsewhere:
        return "Record Changed By Another Station";
    case kErrFileSystem:
        return "File System Error";
    case kErrNoBatch:
        return "No Batch Active";
    case kErrEndOfFile:
        return "End Of File";
    default:
        return "Database Error";
    }
}

// Every connection lives on the thread that made it, so SQLite's own locks
// and its count of memory in use are pure cost.
Work::Work()
{
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

Work::~Work()
{
    closeDb();
    releaseLock();
}

bool Work::fail(int number, const std::string &text)
{
    m_error = StoreError{};
    m_error.number = number;
    m_error.text = text.empty() ? StoreErrorText(number) : text;
    return false;
}

bool Work::failOs(int osNumber)
{
    fail(kErrFileSystem);
    m_error.osNumber = osNumber;
    // strerror speaks the locale's encoding; the warnings show 1252 bytes.
    m_error.osText = ToAnsiLossy(QString::fromLocal8Bit(std::generic_category().message(osNumber)));
    return false;
}

bool Work::failSqlite(sqlite3 *db, int rc)
{
    // The extended code tells a moved file from other refusals.
    if (db != nullptr && sqlite3_extended_errcode(db) != rc &&
        (sqlite3_extended_errcode(db) & 0xff) == (rc & 0xff))
        rc = sqlite3_extended_errcode(db);
    switch (rc & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return fail(kErrLocked);
    case SQLITE_NOTADB:
        return fail(kErrInvalidLayout);
    case SQLITE_CORRUPT:
        return fail(kErrDataDamaged);
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_PERM: {
        int osNumber = db != nullptr ? sqlite3_system_errno(db) : 0;
        // SQLite's refusals to write carry no system error of their own:
        // name the cause that the file and its folder show.
        if (rc == SQLITE_READONLY_DBMOVED)
            osNumber = ENOENT;
        else if (OnReadOnlyMount(m_fileName))
            osNumber = EROFS;
        else if (osNumber == 0 && (rc & 0xff) == SQLITE_READONLY)
            osNumber = EACCES;
        if (osNumber == 0)
            osNumber = (rc & 0xff) == SQLITE_FULL ? ENOSPC : EIO;
        return failOs(osNumber);
    }
    default: {
        std::string text = StoreErrorText(kErrStore);
        const char *detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        if (detail != nullptr && *detail != '\0')
            text += ": " + ToAnsiLossy(QString::fromUtf8(detail));
        return fail(kErrStore, text);
    }
    }
}

bool Work::requireOpen()
{
    if (m_db == nullptr)
        return fail(kErrNotOpen);
    return (m_queued == 0 && !m_keysDropped) || finishQueue();
}

sqlite3_stmt *Work::statement(Stmt which)
{
    static_assert(std::size(kStmtSql) == StmtCountOfStmts);
    sqlite3_stmt *&stmt = m_stmts[which];
    if (stmt == nullptr) {
        const int rc = sqlite3_prepare_v3(m_db, kStmtSql[which], -1, SQLITE_PREPARE_PERSISTENT,
                                          &stmt, nullptr);
        if (rc != SQLITE_OK) {
            failSqlite(m_db, rc);
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    } else {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    return stmt;
}

bool Work::exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || failSqlite(m_db, rc);
}

void Work::closeDb()
{
    for (sqlite3_stmt *&stmt : m_stmts) {
        sqlite3_finalize(stmt);
        stmt = nullptr;
    }
    sqlite3_finalize(m_groupInsert);
    m_groupInsert = nullptr;
    m_queued = 0;
    m_keysDropped = false;
    if (m_db != nullptr) {
        // An unfinished batch is dropped, never half kept.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
    m_current = 0;
    m_currentVersion = 0;
    m_batchOpen = false;
    m_order = Order::None;
}

bool Work::create()
{
    ++m_changes;
    if (m_db != nullptr)
        return fail(kErrStillOpen);
    if (inMemory()) {
        ok();
        return true; // made by open()
    }
    releaseLock();
    // A store that another Corvane holds (two windows started in one folder
    // share the name) is not replaced under it.
    if (const int fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        if (held)
            return fail(kErrInUse);
    }
    // A journal left by an earlier run would be played back into the new file.
    for (const char *suffix : kCompanionSuffixes) {
        if (const int err = Unlink(m_fileName + suffix))
            return failOs(err);
    }
    if (const int err = Unlink(m_fileName))
        return failOs(err);
    // The new file is locked before SQLite writes into it, and stays locked
    // until it is removed.
    const int lockFd = ::open(m_fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (lockFd < 0)
        return failOs(errno);
    if (::flock(lockFd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(lockFd);
        Unlink(m_fileName);
        return failOs(err);
    }
    m_lockFd = lockFd;
    // An interrupted program leaves no store behind.
    RemoveOnSignal(m_fileName);
    RemoveOnSignal(m_fileName + "-journal");

    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK)
        rc = MakeLayout(db);
    if (rc != SQLITE_OK) {
        // A failed create leaves no half-made store behind.
        failSqlite(db, rc);
        const StoreError error = m_error;
        sqlite3_close_v2(db);
        for (const char *suffix : kCompanionSuffixes)
            Unlink(m_fileName + suffix);
        struct stat info {};
        if (::stat(m_fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            Unlink(m_fileName);
        releaseLock();
        m_error = error;
        return false;
    }
    sqlite3_close_v2(db);
    ok();
    return true;
}

LeftStore Work::probeLeft() const
{
    LeftStore left;
    if (inMemory())
        return left;
    const int fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        left.state = errno == ENOENT || errno == ENOTDIR ? LeftStore::State::Absent
                                                         : LeftStore::State::NotOurs;
        return left;
    }
    left.state = LeftStore::State::NotOurs;
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Locked for the probe only, so that no other Corvane starts on it meanwhile.
    if (isFile && ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        left.state = LeftStore::State::Held;
    } else if (isFile && LooksLikeStore(fd)) {
        switch (ExamineReadOnly(m_fileName, &left.records)) {
        case Examined::Store:
            left.state = LeftStore::State::Store;
            break;
        case Examined::Busy:
            left.state = LeftStore::State::Held;
            break;
        case Examined::NeedsCopy:
            left = ExamineCopy(m_fileName);
            break;
        case Examined::NotOurs:
            break;
        }
    }
    // Only after SQLite has closed the file: closing any descriptor of it
    // drops the process's record locks on it.
    ::close(fd);
    if (left.state != LeftStore::State::Store)
        left.records = 0;
    return left;
}

bool Work::adopt()
{
    ++m_changes;
    if (m_db != nullptr)
        return fail(kErrStillOpen);
    if (inMemory())
        return fail(kErrFileNotFound); // nothing outlives an in-memory store
    releaseLock();
    const int fd = ::open(m_fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? fail(kErrFileNotFound) : failOs(errno);
    struct stat info {};
    const int statErr = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (statErr != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return failOs(statErr != 0 ? statErr : EINVAL); // no file to keep records in
    }
    // A store that another Corvane holds is not taken from under it.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? fail(kErrInUse) : failOs(err);
    }
    m_lockFd = fd;
    RemoveOnSignal(m_fileName);
    RemoveOnSignal(m_fileName + "-journal");
    ok();
    return true;
}

bool Work::open()
{
    ++m_changes;
    if (m_db != nullptr)
        return fail(kErrAlreadyOpen);
    const int waitMs = m_recoverSeconds * 1000;
    m_recoverSeconds = 0;

    sqlite3 *db = nullptr;
    if (inMemory()) {
        int rc = sqlite3_open_v2(kInMemoryName, &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = MakeLayout(db);
        if (rc != SQLITE_OK) {
            failSqlite(db, rc);
            sqlite3_close_v2(db);
            return false;
        }
        m_db = db;
        m_current = 0;
        m_currentVersion = 0;
        m_order = Order::None;
        ok();
        return true;
    }
    int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) {
        const int osNumber = db != nullptr ? sqlite3_system_errno(db) : 0;
        if (osNumber == ENOENT)
            fail(kErrFileNotFound);
        else
            failSqlite(db, rc);
        sqlite3_close_v2(db);
        return false;
    }
    sqlite3_busy_timeout(db, waitMs);

    const LayoutCheck check = BeginAndCheck(db);
    rc = check.rc;
    if (rc == SQLITE_OK && check.number == kErrNone) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
            sqlite3_close_v2(db);
            return failOs(OnReadOnlyMount(m_fileName) ? EROFS : EACCES);
        }
    }
    if (rc != SQLITE_OK || check.number != kErrNone) {
        if (check.number != kErrNone)
            fail(check.number);
        else if ((rc & 0xff) == SQLITE_CORRUPT)
            fail(kErrKeysDamaged); // a rebuild is the one repair we can offer
        else
            failSqlite(db, rc);
        sqlite3_close_v2(db);
        return false;
    }

    m_db = db;
    sqlite3_busy_timeout(m_db, kOperationBusyMs > waitMs ? kOperationBusyMs : waitMs);
    if (!exec(kScratchSettings)) {
        const StoreError error = m_error;
        closeDb();
        m_error = error;
        return false;
    }
    m_current = 0;
    m_currentVersion = 0;
    m_order = Order::None;
    ok();
    return true;
}

bool Work::close()
{
    ++m_changes;
    // Queued records belong to an unfinished batch, which closing drops.
    if (m_db == nullptr)
        return fail(kErrNotOpen);
    closeDb();
    ok();
    return true;
}

bool Work::rebuildKeys()
{
    ++m_changes;
    sqlite3 *db = m_db;
    if (db == nullptr) {
        const int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc != SQLITE_OK) {
            const int osNumber = db != nullptr ? sqlite3_system_errno(db) : 0;
            if (osNumber == ENOENT)
                fail(kErrFileNotFound);
            else
                failSqlite(db, rc);
            sqlite3_close_v2(db);
            return false;
        }
        sqlite3_busy_timeout(db, kOperationBusyMs);
    }

    int rc = sqlite3_exec(db, "SAVEPOINT rebuild_keys", nullptr, nullptr, nullptr);
    LayoutCheck check;
    if (rc == SQLITE_OK) {
        // Keys are only ever built into a file that is ours.
        check = CheckLayout(db);
        rc = check.rc;
        std::string sql;
        for (const KeyDefinition &key : kKeys)
            sql += std::string("DROP INDEX IF EXISTS ") + key.name + "; " + key.sql + "; ";
        if (rc == SQLITE_OK && check.number == kErrNone)
            rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && check.number == kErrNone) {
            rc = sqlite3_exec(db, "RELEASE rebuild_keys", nullptr, nullptr, nullptr);
        } else {
            sqlite3_exec(db, "ROLLBACK TO rebuild_keys; RELEASE rebuild_keys", nullptr, nullptr,
                         nullptr);
        }
    }
    if (check.number != kErrNone)
        fail(check.number);
    else if (rc != SQLITE_OK)
        failSqlite(db, rc);
    else
        ok();
    if (db != m_db)
        sqlite3_close_v2(db);
    return m_error.number == kErrNone;
}

bool Work::sendOption(const std::string &option)
{
    constexpr std::string_view kRecover = "recover=";
    bool matches = option.size() > kRecover.size() && option.size() <= kRecover.size() + 4;
    for (std::size_t i = 0; matches && i < kRecover.size(); ++i) {
        const char c = option[i];
        matches = (c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) == kRecover[i];
    }
    int seconds = 0;
    for (std::size_t i = kRecover.size(); matches && i < option.size(); ++i) {
        matches = option[i] >= '0' && option[i] <= '9';
        seconds = seconds * 10 + (option[i] - '0');
    }
    if (!matches || seconds > kMaxRecoverSeconds)
        return fail(kErrUnknownOption);
    m_recoverSeconds = seconds;
    ok();
    return true;
}

bool Work::remove()
{
    if (m_db != nullptr)
        return fail(kErrStillOpen);
    if (inMemory()) {
        ok();
        return true;
    }
    // Another Corvane's store under this name is not ours to delete.
    if (m_lockFd < 0) {
        if (const int fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            ::close(fd);
            if (held)
                return fail(kErrInUse);
        }
    }
    if (::unlink(m_fileName.c_str()) != 0) {
        const int err = errno;
        releaseLock();
        return err == ENOENT ? fail(kErrFileNotFound) : failOs(err);
    }
    for (const char *suffix : kCompanionSuffixes)
        Unlink(m_fileName + suffix);
    releaseLock();
    ok();
    return true;
}

void Work::releaseLock()
{
    if (m_lockFd >= 0) {
        KeepOnSignal(m_fileName);
        KeepOnSignal(m_fileName + "-journal");
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

bool Work::beginBatch()
{
    if (!requireOpen())
        return false;
    if (inBatch())
        return fail(kErrBatchActive);
    // Taking the write lock at once avoids a lock upgrade failing halfway.
    if (!exec("BEGIN IMMEDIATE"))
        return false;
    // Rolling back to the savepoint keeps that lock, so the current record is
    // read back before another station can change it.
    if (!exec("SAVEPOINT batch")) {
        const StoreError error = m_error;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_error = error;
        return false;
    }
    m_batchCurrent = m_current;
    m_batchVersion = m_currentVersion;
    m_batchOffset = m_currentOffset;
    m_currentReadInBatch = false;
    m_batchOpen = true;
    ok();
    return true;
}

bool Work::endBatch()
{
    if (!requireOpen())
        return false;
    if (!m_batchOpen && !inBatch())
        return fail(kErrNoBatch);
    if (!inBatch()) {
        // SQLite rolled the batch back itself after a failure in it: nothing
        // of it is kept, and the failure that did it is what is reported.
        const StoreError error =
            m_error.number != kErrNone
                ? m_error
                : StoreError{kErrStore, "The batch was rolled back after a failure", 0, {}};
        restoreCurrent();
        m_batchOpen = false;
        m_error = error;
        return false;
    }
    if (!exec("COMMIT")) {
        // Some failures make SQLite roll the whole transaction back itself.
        if (!inBatch()) {
            const StoreError error = m_error;
            restoreCurrent();
            m_batchOpen = false;
            m_error = error;
        }
        return false;
    }
    m_batchOpen = false;
    ok();
    return true;
}

bool Work::inBatch() const
{
    return m_db != nullptr && !sqlite3_get_autocommit(m_db);
}

void Work::rollback()
{
    ++m_changes;
    // The keys come back with the rows the batch rolls back.
    m_queued = 0;
    m_keysDropped = false;
    if (!m_batchOpen)
        return;
    const StoreError error = m_error;
    if (!inBatch()) {
        // SQLite has already rolled the transaction back after a failure.
        restoreCurrent();
        m_batchOpen = false;
        m_error = error;
        return;
    }
    const int toStart = sqlite3_exec(m_db, "ROLLBACK TO batch", nullptr, nullptr, nullptr);
    if (toStart == SQLITE_OK)
        restoreCurrent();
    const int rc = sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (toStart != SQLITE_OK && rc == SQLITE_OK)
        restoreCurrent();
    if (rc != SQLITE_OK) {
        failSqlite(m_db, rc);
        return;
    }
    m_batchOpen = false;
    m_error = error;
}

// After a rollback: a record that was current before the batch and not read
// since keeps the version we knew, so a change another station made before
// the batch is still reported. A record read or added in the batch takes the
// version the table holds again, or stops being current when its add was undone.
void Work::restoreCurrent()
{
    if (!m_currentReadInBatch) {
        m_current = m_batchCurrent;
        m_currentVersion = m_batchVersion;
        m_currentOffset = m_batchOffset;
        return;
    }
    if (m_current == 0)
        return;
    sqlite3_stmt *stmt = statement(StmtVersion);
    if (stmt == nullptr)
        return; // the old version only makes update report a change elsewhere
    sqlite3_bind_int64(stmt, 1, m_current);
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        m_currentVersion = sqlite3_column_int64(stmt, 0);
        m_currentOffset = sqlite3_column_int(stmt, 1);
    } else if (rc == SQLITE_DONE) {
        m_current = 0;
        m_currentVersion = 0;
    }
    sqlite3_reset(stmt);
}

// The buffer's fields as parameters 1 to 6, its texts cut as the store keeps them.
void Work::bindBuffer(sqlite3_stmt *stmt)
{
    BindRecord(stmt, 1, m_buffer);
}

bool Work::add()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = statement(StmtInsert);
    if (stmt == nullptr)
        return false;
    bindBuffer(stmt);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    m_current = sqlite3_last_insert_rowid(m_db);
    m_currentOffset = m_buffer.offset;
    m_currentVersion = 1;
    m_currentReadInBatch = true;
    ok();
    return true;
}

bool Work::queueAdd(const WorkRecord &record)
{
    ++m_changes;
    if (m_db == nullptr)
        return fail(kErrNotOpen);
    if (m_queued == 0 && !m_keysDropped && inBatch()) {
        // A key built over all rows at once costs a fraction of one kept up
        // row by row; a failure later rolls the dropped keys back with the
        // batch.
        sqlite3_stmt *stmt = statement(StmtCount);
        if (stmt == nullptr)
            return false;
        const int rc = sqlite3_step(stmt);
        const bool empty = rc == SQLITE_ROW && sqlite3_column_int64(stmt, 0) == 0;
        sqlite3_reset(stmt);
        if (rc != SQLITE_ROW)
            return failSqlite(m_db, rc);
        if (empty) {
            std::string sql;
            for (const KeyDefinition &key : kKeys)
                sql += std::string("DROP INDEX ") + key.name + "; ";
            if (!exec(sql.c_str()))
                return false;
            m_keysDropped = true;
        }
    }
    // Copied into a slot that keeps its memory from group to group.
    if (m_queue.size() < kGroupSize)
        m_queue.resize(kGroupSize);
    m_queue[m_queued++] = record;
    ok();
    return m_queued < kGroupSize || insertQueued();
}

bool Work::insertQueued()
{
    if (m_queued == 0)
        return true;
    const std::size_t queued = std::exchange(m_queued, 0);
    if (queued == kGroupSize) {
        if (m_groupInsert == nullptr) {
            const int rc = sqlite3_prepare_v3(m_db, GroupInsertSql().c_str(), -1,
                                              SQLITE_PREPARE_PERSISTENT, &m_groupInsert, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(m_groupInsert);
                m_groupInsert = nullptr;
                return failSqlite(m_db, rc);
            }
        }
        int parameter = 1;
        for (WorkRecord &record : m_queue)
            parameter = BindRecord(m_groupInsert, parameter, record);
        const int rc = sqlite3_step(m_groupInsert);
        sqlite3_reset(m_groupInsert);
        if (rc != SQLITE_DONE)
            return failSqlite(m_db, rc);
    } else {
        sqlite3_stmt *stmt = statement(StmtInsert);
        if (stmt == nullptr)
            return false;
        for (std::size_t i = 0; i < queued; ++i) {
            BindRecord(stmt, 1, m_queue[i]);
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            if (rc != SQLITE_DONE)
                return failSqlite(m_db, rc);
        }
    }
    m_current = sqlite3_last_insert_rowid(m_db);
    m_currentOffset = m_queue[queued - 1].offset;
    m_currentVersion = 1;
    m_currentReadInBatch = true;
    return true;
}

bool Work::finishQueue()
{
    if (m_db == nullptr)
        return fail(kErrNotOpen);
    if (m_batchOpen && !inBatch()) {
        // SQLite rolled the batch back itself, the keys with it.
        m_queued = 0;
        m_keysDropped = false;
    }
    if (!insertQueued())
        return false;
    if (m_keysDropped) {
        std::string sql;
        for (const KeyDefinition &key : kKeys)
            sql += std::string(key.sql) + "; ";
        if (!exec(sql.c_str()))
            return false;
        m_keysDropped = false;
    }
    ok();
    return true;
}

bool Work::update()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    if (m_current == 0)
        return fail(kErrNoCurrentRecord);
    sqlite3_stmt *stmt = statement(StmtUpdate);
    if (stmt == nullptr)
        return false;
    bindBuffer(stmt);
    sqlite3_bind_int64(stmt, 7, m_current);
    sqlite3_bind_int64(stmt, 8, m_currentVersion);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    if (sqlite3_changes(m_db) == 0) {
        sqlite3_stmt *exists = statement(StmtExists);
        if (exists == nullptr)
            return false;
        sqlite3_bind_int64(exists, 1, m_current);
        const int found = sqlite3_step(exists);
        sqlite3_reset(exists);
        if (found == SQLITE_ROW)
            return fail(kErrChangedElsewhere);
        if (found != SQLITE_DONE)
            return failSqlite(m_db, found);
        return fail(kErrRecordNotFound);
    }
    m_currentOffset = m_buffer.offset;
    ++m_currentVersion;
    ok();
    return true;
}

bool Work::erase()
{
    ++m_changes;
    if (!requireOpen())
        return false;
    if (m_current == 0)
        return fail(kErrNoCurrentRecord);
    sqlite3_stmt *stmt = statement(StmtDelete);
    if (stmt == nullptr)
        return false;
    sqlite3_bind_int64(stmt, 1, m_current);
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    if (sqlite3_changes(m_db) == 0)
        return fail(kErrRecordNotFound);
    m_current = 0;
    m_currentVersion = 0;
    ok();
    return true;
}

bool Work::count(std::int64_t *records)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = statement(StmtCount);
    if (stmt == nullptr)
        return false;
    const int rc = sqlite3_step(stmt);
    const std::int64_t value = rc == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : 0;
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW)
        return failSqlite(m_db, rc);
    if (records != nullptr)
        *records = value;
    ok();
    return true;
}

bool Work::hasDocumentTable(bool *exists)
{
    bool matches = false;
    const LayoutCheck check =
        HasDefinition(m_db, "table", "document", "document", kDocumentSql, &matches, exists);
    return check.rc == SQLITE_OK || failSqlite(m_db, check.rc);
}

bool Work::keepDocument(const KeptDocument &document)
{
    if (!requireOpen())
        return false;
    // A step of its own inside a batch or outside one: a failure undoes this
    // keep alone, a store made before the table included.
    if (!exec("SAVEPOINT keep_document"))
        return false;
    bool exists = false;
    bool kept = hasDocumentTable(&exists) && (exists || exec(kDocumentSql));
    if (kept) {
        sqlite3_stmt *stmt = statement(StmtKeepDocument);
        kept = stmt != nullptr;
        if (kept) {
            BindText(stmt, 1, document.header);
            BindText(stmt, 2, document.appInfo);
            BindText(stmt, 3, document.fileName);
            const int rc = sqlite3_step(stmt);
            sqlite3_reset(stmt);
            kept = rc == SQLITE_DONE || failSqlite(m_db, rc);
        }
    }
    if (kept)
        kept = exec("RELEASE keep_document");
    if (!kept) {
        const StoreError error = m_error;
        sqlite3_exec(m_db, "ROLLBACK TO keep_document; RELEASE keep_document", nullptr, nullptr,
                     nullptr);
        m_error = error;
        return false;
    }
    ok();
    return true;
}

bool Work::readDocument(KeptDocument *document)
{
    if (!requireOpen())
        return false;
    bool exists = false;
    if (!hasDocumentTable(&exists))
        return false;
    if (!exists)
        return fail(kErrNoDocument);
    sqlite3_stmt *stmt = statement(StmtReadDocument);
    if (stmt == nullptr)
        return false;
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && document != nullptr) {
        document->header = ColumnBytes(stmt, 0);
        document->appInfo = ColumnBytes(stmt, 1);
        document->fileName = ColumnBytes(stmt, 2);
    }
    sqlite3_reset(stmt);
    if (rc == SQLITE_DONE)
        return fail(kErrNoDocument);
    if (rc != SQLITE_ROW)
        return failSqlite(m_db, rc);
    ok();
    return true;
}

bool Work::setStorageOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::Storage;
    m_scanKey = 0;
    m_scanPosition = 0;
    ok();
    return true;
}

bool Work::setOffsetKeyOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::OffsetKey;
    m_scanKey = kBeforeAnyOffset;
    m_scanPosition = 0;
    ok();
    return true;
}

bool Work::setCategoryKeyOrder()
{
    if (!requireOpen())
        return false;
    m_order = Order::CategoryKey;
    m_scanKey = m_buffer.catNr;
    m_scanPosition = 0;
    ok();
    return true;
}

bool Work::readOne(sqlite3_stmt *stmt, bool *found)
{
    const int rc = sqlite3_step(stmt);
    *found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW) {
        m_current = ReadRecordColumns(stmt, &m_buffer, &m_currentVersion);
        m_currentOffset = m_buffer.offset;
        m_currentReadInBatch = true;
    }
    sqlite3_reset(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    ok();
    return true;
}

bool Work::next()
{
    if (!requireOpen())
        return false;
    Stmt which = StmtNextStorage;
    switch (m_order) {
    case Order::None:
        return fail(kErrNoReadOrder);
    case Order::Storage:
        which = StmtNextStorage;
        break;
    case Order::OffsetKey:
        which = StmtNextOffset;
        break;
    case Order::CategoryKey:
        which = StmtNextCategory;
        break;
    }
    sqlite3_stmt *stmt = statement(which);
    if (stmt == nullptr)
        return false;
    if (which != StmtNextStorage)
        sqlite3_bind_int64(stmt, 1, m_scanKey);
    sqlite3_bind_int64(stmt, 2, m_scanPosition);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    if (!found)
        return fail(kErrEndOfFile);
    m_scanPosition = m_current;
    m_scanKey = m_order == Order::CategoryKey ? m_buffer.catNr : m_buffer.offset;
    return true;
}

bool Work::reget(std::int64_t position)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = statement(StmtByPosition);
    if (stmt == nullptr)
        return false;
    sqlite3_bind_int64(stmt, 1, position);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    return found || fail(kErrRecordNotFound);
}

KeyPosition Work::keyPosition() const
{
    KeyPosition key;
    if (m_current != 0) {
        key.offset = m_currentOffset;
        key.position = m_current;
    }
    return key;
}

bool Work::reget(const KeyPosition &key)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt = statement(StmtByKeyPosition);
    if (stmt == nullptr)
        return false;
    sqlite3_bind_int64(stmt, 1, key.position);
    sqlite3_bind_int(stmt, 2, key.offset);
    bool found = false;
    if (!readOne(stmt, &found))
        return false;
    return found || fail(kErrRecordNotFound);
}

bool Work::readRows(std::uint8_t catNr, const RowVisitor &visit)
{
    if (!requireOpen())
        return false;
    const bool all = catNr == kAllCategories;
    sqlite3_stmt *stmt = statement(all ? StmtRowsAll : StmtRowsCategory);
    if (stmt == nullptr)
        return false;
    if (!all)
        sqlite3_bind_int(stmt, 1, catNr);
    const int rc = StepRows(stmt, [stmt, &visit] {
        visit(sqlite3_column_int64(stmt, 0), static_cast<std::uint8_t>(sqlite3_column_int(stmt, 1)),
              ColumnView(stmt, 2, kField1Capacity), ColumnView(stmt, 3, kField2Capacity));
    });
    if (rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    ok();
    return true;
}

bool Work::readRecords(ReadOrder order, const RecordVisitor &visit)
{
    if (!requireOpen())
        return false;
    sqlite3_stmt *stmt =
        statement(order == ReadOrder::Storage ? StmtRecordsStorage : StmtRecordsOffset);
    if (stmt == nullptr)
        return false;
    // No BEGIN: one statement stepped to its end is one read transaction, and
    // in a batch the batch's own.
    WorkRecord record;
    std::int64_t version = 0;
    const int rc = StepRows(stmt, [stmt, &visit, &record, &version] {
        const std::int64_t position = ReadRecordColumns(stmt, &record, &version);
        visit(position, record);
    });
    if (rc != SQLITE_DONE)
        return failSqlite(m_db, rc);
    ok();
    return true;
}

void Work::clearBuffer()
{
    m_buffer = WorkRecord{};
}

} // namespace corvane
