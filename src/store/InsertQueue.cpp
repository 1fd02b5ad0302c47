// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/InsertQueue.h"

#include "store/RecordColumns.h"
#include "store/Step.h"
#include "store/StoreErrors.h"
#include "store/WorkDiskFile.h"
#include "store/WorkLayout.h"
#include "store/WorkStatements.h"

#include <sqlite3.h>

#include <string>
#include <utility>

namespace corvane {

namespace {

// Gathers new records and writes them to the work table 64 rows to a statement, with a one-row
// insert for a shorter rest. add() fills the queue and sends it when full; finish() and
// finishWithoutKeys() send what is left. Where a batch starts on an empty table the keys are
// dropped first, and m_keysDropped remembers that they are owed until they are built, handed to
// the caller or brought back by a rollback.
constexpr std::size_t kGroupSize = 64;

std::string GroupInsertSql()
{
    // Six parameters a row, 384 for the 64 rows; the version is a literal 1.
    std::string sql =
        "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, version) VALUES ";
    for (std::size_t row = 0; row < kGroupSize; ++row)
        sql += row == 0 ? "(?, ?, ?, ?, ?, ?, 1)" : ", (?, ?, ?, ?, ?, ?, 1)";
    return sql;
}

} // namespace

InsertQueue::InsertQueue(WorkDiskFile &file, StoreErrors &errors, WorkStatements &statements,
                         CurrentRecord &current)
    : m_file(file), m_errors(errors), m_statements(statements), m_current(current)
{
}

InsertQueue::~InsertQueue()
{
    close();
}

void InsertQueue::close()
{
    // Finalizing null does nothing, so close() may run again from the destructor.
    sqlite3_finalize(m_groupInsert);
    m_groupInsert = nullptr;
    drop();
}

bool InsertQueue::add(const WorkRecord &record)
{
    // Asked only before the first record of a group, and only in a transaction, which can undo the
    // drop.
    if (m_queued == 0 && !m_keysDropped && m_file.inTransaction() && !dropKeysIfEmpty())
        return false;
    // Copied into a slot that keeps its memory from group to group.
    if (m_queue.size() < kGroupSize)
        m_queue.resize(kGroupSize);
    m_queue[m_queued++] = record;
    m_errors.ok();
    return m_queued < kGroupSize || insert();
}

// A key built over all rows at once costs a fraction of one kept up row by
// row; a failure later rolls the dropped keys back with the batch.
bool InsertQueue::dropKeysIfEmpty()
{
    sqlite3_stmt *stmt = m_statements.get(WorkStatements::Count);
    if (stmt == nullptr)
        return false;
    bool row = false;
    bool empty = false;
    // Without the row pointer Step() would take the count's row for a failure.
    if (!Step(stmt, m_errors, &row,
              [&empty](sqlite3_stmt *count) { empty = sqlite3_column_int64(count, 0) == 0; }))
        return false;
    if (!empty)
        return true;
    if (!Exec(m_file.db(), WorkLayout::dropKeysSql().c_str(), m_errors))
        return false;
    m_keysDropped = true;
    return true;
}

bool InsertQueue::insert()
{
    if (m_queued == 0)
        return true;
    // Zeroed before anything runs, so a group that fails is not sent a second time.
    const std::size_t queued = std::exchange(m_queued, 0);
    if (queued == kGroupSize) {
        if (m_groupInsert == nullptr) {
            const int rc = sqlite3_prepare_v3(m_file.db(), GroupInsertSql().c_str(), -1,
                                              SQLITE_PREPARE_PERSISTENT, &m_groupInsert, nullptr);
            if (rc != SQLITE_OK) {
                sqlite3_finalize(m_groupInsert);
                m_groupInsert = nullptr;
                return m_errors.failSqlite(m_file.db(), rc);
            }
        }
        // BindRecord() returns the next parameter, so the rows start at 1, 7, 13 and so on up to
        // 379.
        int parameter = 1;
        for (WorkRecord &record : m_queue)
            parameter = BindRecord(m_groupInsert, parameter, record);
        if (!Step(m_groupInsert, m_errors))
            return false;
    } else {
        sqlite3_stmt *stmt = m_statements.get(WorkStatements::Insert);
        if (stmt == nullptr)
            return false;
        for (std::size_t i = 0; i < queued; ++i) {
            BindRecord(stmt, 1, m_queue[i]);
            if (!Step(stmt, m_errors))
                return false;
        }
    }
    // The version passed on is the 1 that the group statement writes.
    m_current.take(sqlite3_last_insert_rowid(m_file.db()), m_queue[queued - 1].offset, 1);
    return true;
}

bool InsertQueue::finishWithoutKeys(bool *keysOwed)
{
    if (!insert())
        return false;
    *keysOwed = std::exchange(m_keysDropped, false);
    m_errors.ok();
    return true;
}

bool InsertQueue::finish(bool batchLost)
{
    if (batchLost)
        drop();
    if (!insert())
        return false;
    // The keys come after the last rows; if building them fails, the flag stays set and pending()
    // remains true.
    if (m_keysDropped) {
        if (!Exec(m_file.db(), WorkLayout::makeKeysSql().c_str(), m_errors))
            return false;
        m_keysDropped = false;
    }
    m_errors.ok();
    return true;
}

} // namespace corvane
