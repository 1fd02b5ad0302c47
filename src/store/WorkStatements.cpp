// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WorkStatements.h"

#include "store/StoreErrors.h"
#include "store/WorkDiskFile.h"

#include <sqlite3.h>

#include <iterator>

namespace corvane {

namespace {

// Fixes one column order for whole records, with pos in column 0 and version in column 7. In the
// two-part reads below, the first part continues among equal keys and the second moves on to the
// next larger key. With (offset, pos) records (0,3), (0,7) and (5,2), reading on from (0,3) gives
// (0,7), and from there (5,2).
#define WORK_COLUMNS "pos, \"offset\", recsize, catnr, field1, field2, notes, version"

// Each read seeks past the key of the record read before, so records changed
// or deleted during a pass neither repeat nor get lost. A key with many
// duplicates (every added record has offset 0) is sought on both columns.
constexpr const char *kStatementSql[] = {
    "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 1)",
    // Only a position handed out before and free now: a record's own, taken
    // by nothing else since its delete.
    "INSERT INTO work (pos, \"offset\", recsize, catnr, field1, field2, notes, version) "
    "SELECT ?7, ?1, ?2, ?3, ?4, ?5, ?6, 1 WHERE ?7 > 0 "
    "AND ?7 <= (SELECT seq FROM sqlite_sequence WHERE name = 'work') "
    "AND NOT EXISTS (SELECT 1 FROM work WHERE pos = ?7)",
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
    "INSERT OR REPLACE INTO document (id, header, appinfo, filename, codepage) "
    "VALUES (1, ?1, ?2, ?3, ?4)",
    "SELECT header, appinfo, filename, codepage FROM document WHERE id = 1",
};

#undef WORK_COLUMNS

} // namespace

sqlite3_stmt *WorkStatements::get(Which which)
{
    // This catches a missing or surplus text but not a swapped pair: the texts must stand in the
    // order of the enum.
    static_assert(std::size(kStatementSql) == CountOfStatements);
    sqlite3_stmt *&stmt = m_stmts[which];
    if (stmt == nullptr) {
        const int rc = sqlite3_prepare_v3(m_file.db(), kStatementSql[which], -1,
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            m_errors.failSqlite(m_file.db(), rc);
            // The slot is left null after a failure, so the next call tries to prepare again.
            sqlite3_finalize(stmt);
            stmt = nullptr;
        }
    } else {
        // Resetting ends any read still running on this statement, so two passes cannot share one
        // kind. It keeps the old parameter values, hence the separate clearing.
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    return stmt;
}

void WorkStatements::finalize()
{
    for (sqlite3_stmt *&stmt : m_stmts) {
        sqlite3_finalize(stmt);
        // Nulling the slot makes a second call harmless, such as the destructor's.
        stmt = nullptr;
    }
}

} // namespace corvane
