// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreErrors.h"

#include <sqlite3.h>

namespace corvane {

// For a step whose row, if it gives one, is of no interest.
struct IgnoreRow {
    void operator()(sqlite3_stmt *) const {}
};

// Steps a prepared statement once, hands the row it gives to readRow, and
// resets it at once, so that its read lock never outlives the step. With row
// null the statement gives no rows and anything but its end is a failure;
// otherwise *row tells a row from the end. A failure is reported to errors.
template <typename ReadRow = IgnoreRow>
bool Step(sqlite3_stmt *stmt, StoreErrors &errors, bool *row = nullptr, const ReadRow &readRow = {})
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        readRow(stmt);
    sqlite3_reset(stmt);
    if (row != nullptr)
        *row = rc == SQLITE_ROW;
    return rc == SQLITE_DONE || (rc == SQLITE_ROW && row != nullptr) ||
           errors.failSqlite(sqlite3_db_handle(stmt), rc);
}

// Steps through every row; the statement is reset however the pass ends, so
// its read lock never outlives the pass. False where it did not reach the end.
template <typename Visit>
bool StepRows(sqlite3_stmt *stmt, StoreErrors &errors, const Visit &visitRow)
{
    int rc = SQLITE_ROW;
    {
        struct ResetOnExit {
            sqlite3_stmt *stmt;
            ~ResetOnExit() { sqlite3_reset(stmt); }
        } reset{stmt};
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
            visitRow();
    }
    return rc == SQLITE_DONE || errors.failSqlite(sqlite3_db_handle(stmt), rc);
}

// Runs statements that give no rows of interest.
inline bool Exec(sqlite3 *db, const char *sql, StoreErrors &errors)
{
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK || errors.failSqlite(db, rc);
}

} // namespace corvane
