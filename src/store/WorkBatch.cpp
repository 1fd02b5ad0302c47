// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WorkBatch.h"

#include "store/Statement.h"
#include "store/Step.h"
#include "store/StoreErrors.h"
#include "store/WorkDiskFile.h"
#include "store/WorkStatements.h"

#include <sqlite3.h>

namespace corvane {

WorkBatch::WorkBatch(WorkDiskFile &file, StoreErrors &errors, WorkStatements &statements,
                     CurrentRecord &current)
    : m_file(file), m_errors(errors), m_statements(statements), m_current(current)
{
}

bool WorkBatch::begin()
{
    if (m_file.inTransaction())
        return m_errors.fail(kErrBatchActive);
    // A batch into an empty store is a load, whose pages go into the file as
    // the cache fills instead of all staying in memory: nobody else has
    // anything to read there meanwhile. Any other batch keeps its pages in
    // memory, which lets other connections read until its end. SQLite takes
    // the setting at the start of a transaction.
    bool empty = false;
    {
        Statement any(m_file.db(), "SELECT 1 FROM work LIMIT 1");
        empty = any.prepareResult() == SQLITE_OK && sqlite3_step(any.get()) == SQLITE_DONE;
    }
    if (!Exec(m_file.db(), empty ? "PRAGMA cache_spill = ON" : "PRAGMA cache_spill = OFF",
              m_errors))
        return false;
    // Taking the write lock at once avoids a lock upgrade failing halfway.
    if (!Exec(m_file.db(), "BEGIN IMMEDIATE", m_errors))
        return false;
    // Rolling back to the savepoint keeps that lock, so the current record is
    // read back before another station can change it.
    if (!Exec(m_file.db(), "SAVEPOINT batch", m_errors)) {
        const StoreError error = m_errors.last();
        sqlite3_exec(m_file.db(), "ROLLBACK", nullptr, nullptr, nullptr);
        m_errors.restore(error);
        return false;
    }
    m_current.readInBatch = false;
    m_atBegin = m_current;
    m_begun = true;
    m_errors.ok();
    return true;
}

bool WorkBatch::end()
{
    if (!m_begun && !m_file.inTransaction())
        return m_errors.fail(kErrNoBatch);
    if (!m_file.inTransaction()) {
        // SQLite rolled the batch back itself after a failure in it: nothing
        // of it is kept, and the failure that did it is what is reported.
        lost(m_errors.failed()
                 ? m_errors.last()
                 : StoreError{kErrStore, "The batch was rolled back after a failure", 0, {}});
        return false;
    }
    if (!Exec(m_file.db(), "COMMIT", m_errors)) {
        // Some failures make SQLite roll the whole transaction back itself.
        if (!m_file.inTransaction())
            lost(m_errors.last());
        return false;
    }
    m_begun = false;
    m_errors.ok();
    return true;
}

void WorkBatch::rollback()
{
    if (!m_begun)
        return;
    const StoreError error = m_errors.last();
    if (!m_file.inTransaction()) {
        // SQLite has already rolled the transaction back after a failure.
        lost(error);
        return;
    }
    sqlite3 *db = m_file.db();
    const int toStart = sqlite3_exec(db, "ROLLBACK TO batch", nullptr, nullptr, nullptr);
    if (toStart == SQLITE_OK)
        restoreCurrent();
    const int rc = sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (toStart != SQLITE_OK && rc == SQLITE_OK)
        restoreCurrent();
    if (rc != SQLITE_OK) {
        m_errors.failSqlite(db, rc);
        return;
    }
    m_begun = false;
    m_errors.restore(error);
}

// The batch is gone without our rollback; error is what to report.
void WorkBatch::lost(StoreError error)
{
    restoreCurrent();
    m_begun = false;
    m_errors.restore(error);
}

// After a rollback: a record that was current before the batch and not read
// since keeps the version we knew, so a change another station made before
// the batch is still reported. A record read or added in the batch takes the
// version the table holds again, or stops being current when its add was undone.
void WorkBatch::restoreCurrent()
{
    if (!m_current.readInBatch) {
        m_current = m_atBegin;
        return;
    }
    if (m_current.position == 0)
        return;
    // Where it cannot be read, the old version only makes update report a
    // change elsewhere; the caller puts back the error it reports.
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Version);
    if (stmt == nullptr)
        return;
    sqlite3_bind_int64(stmt, 1, m_current.position);
    bool row = false;
    if (!Step(stmt, m_errors, &row, [this](sqlite3_stmt *versionRow) {
            m_current.version = sqlite3_column_int64(versionRow, 0);
            m_current.offset = sqlite3_column_int(versionRow, 1);
        }))
        return;
    if (!row)
        m_current.clear();
}

} // namespace corvane
