// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WorkLayout.h"

#include "store/Statement.h"
#include "store/Step.h"
#include "store/StoreErrors.h"

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace corvane {

namespace {

// Marks a file as our store, so that any other SQLite file is a foreign layout.
constexpr int kApplicationId = 0x4356574B; // "CVWK"
// make() writes this to user_version and check() wants exactly this number, so a store of a lower
// or a higher version is refused alike.
constexpr int kLayoutVersion = 1;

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
// Records with catnr 0 get no entry here, so SQLite can use this key only for a query whose own
// condition rules out 0.
constexpr const char *kCatKeySql = "CREATE INDEX cat_key ON work (catnr, pos) WHERE catnr <> 0";

struct KeyDefinition {
    const char *name;
    const char *sql;
};
// Checking, rebuilding, dropping and remaking the keys all loop over this list, but make() names
// the key texts itself. A key added only here would be missing from a new store, and the next open
// would report kErrKeysDamaged.
constexpr KeyDefinition kKeys[] = {{"offset_key", kOffsetKeySql}, {"cat_key", kCatKeySql}};

// The rest of the document, in one row.
constexpr const char *kDocumentSql =
    "CREATE TABLE document (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "header BLOB NOT NULL, appinfo BLOB NOT NULL, filename BLOB NOT NULL, "
    "codepage BLOB NOT NULL)";
// As stores made before the code page was kept have it; still ours.
constexpr const char *kDocumentWithoutCodePageSql =
    "CREATE TABLE document (id INTEGER PRIMARY KEY CHECK (id = 1), "
    "header BLOB NOT NULL, appinfo BLOB NOT NULL, filename BLOB NOT NULL)";

} // namespace

int WorkLayout::make()
{
    const std::string sql = "BEGIN; PRAGMA application_id = " + std::to_string(kApplicationId) +
                            "; PRAGMA user_version = " + std::to_string(kLayoutVersion) + "; " +
                            kTableSql + "; " + kOffsetKeySql + "; " + kCatKeySql + "; " +
                            kDocumentSql + "; COMMIT;";
    // A failing statement ends the run before COMMIT and leaves the transaction open; closing the
    // connection then drops it.
    return sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
}

LayoutCheck WorkLayout::readPragmaInt(const char *sql, int *value)
{
    Statement stmt(m_db, sql);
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
LayoutCheck WorkLayout::hasDefinition(const char *type, const char *name, const char *table,
                                      const char *sql, bool *matches, bool *found)
{
    // SQLite keeps the text of a CREATE statement, so the comparison is by characters: a
    // definition that means the same but is spaced differently does not match.
    Statement stmt(m_db, "SELECT sql FROM sqlite_schema WHERE type = ?1 AND name = ?2 "
                         "AND tbl_name = ?3");
    if (stmt.prepareResult() != SQLITE_OK)
        return {kErrNone, stmt.prepareResult()};
    // SQLITE_STATIC makes no copy, so the three strings must outlive the statement.
    sqlite3_bind_text(stmt.get(), 1, type, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt.get(), 2, name, -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt.get(), 3, table, -1, SQLITE_STATIC);
    const int rc = sqlite3_step(stmt.get());
    // A failed step also sets this to false, so rc has to be looked at before found is believed.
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

LayoutCheck WorkLayout::check()
{
    int applicationId = 0;
    int version = 0;
    LayoutCheck check = readPragmaInt("PRAGMA application_id", &applicationId);
    // Another program may use user_version for its own ends, so it is read only once the id fits;
    // otherwise version stays 0 and the id alone refuses the file.
    if (check.rc == SQLITE_OK && applicationId == kApplicationId)
        check = readPragmaInt("PRAGMA user_version", &version);
    if (check.rc != SQLITE_OK)
        return check;
    if (applicationId != kApplicationId || version != kLayoutVersion)
        return {kErrInvalidLayout, SQLITE_OK};
    bool matches = false;
    check = hasDefinition("table", "work", "work", kTableSql, &matches);
    if (check.rc != SQLITE_OK || !matches) {
        if (check.rc == SQLITE_OK)
            check.number = kErrInvalidLayout;
        return check;
    }
    // Only a document table of unknown shape is refused; a missing one, or one without the code
    // page, passes.
    DocumentTable table = DocumentTable::None;
    check = findDocumentTable(&table);
    if (check.rc == SQLITE_OK && table == DocumentTable::Foreign)
        check.number = kErrInvalidLayout;
    return check;
}

LayoutCheck WorkLayout::findDocumentTable(DocumentTable *table)
{
    bool matches = false;
    bool found = false;
    LayoutCheck check =
        hasDefinition("table", "document", "document", kDocumentSql, &matches, &found);
    // After a failure the table is reported as None, which means nothing until rc has been
    // checked.
    if (check.rc != SQLITE_OK || !found || matches) {
        *table = !found ? DocumentTable::None : DocumentTable::Current;
        return check;
    }
    check = hasDefinition("table", "document", "document", kDocumentWithoutCodePageSql, &matches);
    *table = matches ? DocumentTable::WithoutCodePage : DocumentTable::Foreign;
    return check;
}

// Both keys with their definitions and every key entry matching its record.
LayoutCheck WorkLayout::checkKeys()
{
    for (const KeyDefinition &key : kKeys) {
        bool matches = false;
        const LayoutCheck check = hasDefinition("index", key.name, "work", key.sql, &matches);
        if (check.rc != SQLITE_OK)
            return check;
        // A missing key ends up here as well as a changed one, since both are mended by building
        // it anew.
        if (!matches)
            return {kErrKeysDamaged, SQLITE_OK};
    }
    // The full check compares key entries with records, which quick_check leaves out, and so takes
    // longer as the store grows. The 1 stops it at the first problem; a sound file gives the
    // single row "ok".
    Statement stmt(m_db, "PRAGMA integrity_check(1)");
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

LayoutCheck WorkLayout::beginAndCheck()
{
    // A plain BEGIN takes no lock yet. The first read in check() does, so a busy file shows up as
    // the rc of that read.
    const int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return {kErrNone, rc};
    LayoutCheck check = this->check();
    // The keys are looked at only once the tables are known to be ours, which also spares a
    // foreign file the long check.
    if (check.rc == SQLITE_OK && check.number == kErrNone)
        check = checkKeys();
    return check;
}

bool WorkLayout::rebuildKeys(StoreErrors &errors)
{
    // A savepoint works inside a running batch, where BEGIN would fail. Outside one it starts a
    // transaction, which the RELEASE commits.
    int rc = sqlite3_exec(m_db, "SAVEPOINT rebuild_keys", nullptr, nullptr, nullptr);
    LayoutCheck check;
    if (rc == SQLITE_OK) {
        // Keys are only ever built into a file that is ours.
        check = this->check();
        rc = check.rc;
        std::string sql;
        for (const KeyDefinition &key : kKeys)
            sql += std::string("DROP INDEX IF EXISTS ") + key.name + "; " + key.sql + "; ";
        if (rc == SQLITE_OK && check.number == kErrNone)
            rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && check.number == kErrNone) {
            rc = sqlite3_exec(m_db, "RELEASE rebuild_keys", nullptr, nullptr, nullptr);
        } else {
            // ROLLBACK TO undoes the work but keeps the savepoint, so without the RELEASE a
            // transaction begun here would stay open. The result is ignored so that rc keeps the
            // first failure.
            sqlite3_exec(m_db, "ROLLBACK TO rebuild_keys; RELEASE rebuild_keys", nullptr, nullptr,
                         nullptr);
        }
    }
    // A refused layout comes with rc SQLITE_OK, so testing rc alone would report success.
    if (check.number != kErrNone)
        return errors.fail(check.number);
    if (rc != SQLITE_OK)
        return errors.failSqlite(m_db, rc);
    errors.ok();
    return true;
}

bool WorkLayout::documentTable(DocumentTable *table, StoreErrors &errors)
{
    const LayoutCheck check = findDocumentTable(table);
    // A Foreign table is no failure here; the caller has to judge the value.
    return check.rc == SQLITE_OK || errors.failSqlite(m_db, check.rc);
}

// Meant for None and WithoutCodePage: with the other two the table exists and CREATE fails. The
// drop takes the old row with it, so anything still wanted must be read first.
bool WorkLayout::makeDocumentTable(DocumentTable before, StoreErrors &errors)
{
    if (before == DocumentTable::WithoutCodePage && !Exec(m_db, "DROP TABLE document", errors))
        return false;
    return Exec(m_db, kDocumentSql, errors);
}

// In a store, bytes 68 to 71 are 43 56 57 4B in hex and combine to 0x4356574B. The layout version
// is not looked at.
bool WorkLayout::MadeByStore(const unsigned char (&head)[100])
{
    // The application id, big-endian at byte 68 of the header.
    const unsigned id = unsigned(head[68]) << 24 | unsigned(head[69]) << 16 |
                        unsigned(head[70]) << 8 | unsigned(head[71]);
    // The 16 bytes compared are the 15 characters and the closing zero, which is part of SQLite's
    // file header.
    return std::memcmp(head, "SQLite format 3", 16) == 0 && id == unsigned(kApplicationId);
}

// Without IF EXISTS, unlike in rebuildKeys(), a missing key makes this SQL fail. Until the keys
// are made again, checkKeys() would report them as damaged.
std::string WorkLayout::dropKeysSql()
{
    std::string sql;
    for (const KeyDefinition &key : kKeys)
        sql += std::string("DROP INDEX ") + key.name + "; ";
    return sql;
}

// To be run after the drop, as CREATE INDEX fails on a name still in use. The texts are those
// checkKeys() compares with, so the remade keys match.
std::string WorkLayout::makeKeysSql()
{
    std::string sql;
    for (const KeyDefinition &key : kKeys)
        sql += std::string(key.sql) + "; ";
    return sql;
}

} // namespace corvane
