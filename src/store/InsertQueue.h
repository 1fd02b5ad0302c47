// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CurrentRecord.h"
#include "store/WorkRecord.h"

#include <cstddef>
#include <vector>

struct sqlite3_stmt;

namespace corvane {

class StoreErrors;
class WorkDiskFile;
class WorkStatements;

// New records inserted in groups of many to a statement; inside a batch on
// an empty store the keys are dropped at the first and built once, at the end.
class InsertQueue {
public:
    InsertQueue(WorkDiskFile &file, StoreErrors &errors, WorkStatements &statements,
                CurrentRecord &current);
    ~InsertQueue();
    InsertQueue(const InsertQueue &) = delete;
    InsertQueue &operator=(const InsertQueue &) = delete;

    // Records waiting, or keys still to be built.
    bool pending() const { return m_queued != 0 || m_keysDropped; }
    // Inserts the group when it is full; the last record inserted becomes
    // the current record.
    bool add(const WorkRecord &record);
    // What is queued inserted and the keys built; where SQLite has rolled
    // the batch back, both went with it.
    bool finish(bool batchLost);
    // What is queued inserted, the dropped keys handed to the caller to
    // build: true when there are keys to build.
    bool finishWithoutKeys(bool *keysOwed);
    // The keys come back with the rows that the batch's rollback undoes.
    void drop()
    {
        m_queued = 0;
        m_keysDropped = false;
    }
    void close(); // before the connection closes

private:
    bool dropKeysIfEmpty();
    bool insert();

    WorkDiskFile &m_file;
    StoreErrors &m_errors;
    WorkStatements &m_statements;
    CurrentRecord &m_current;
    std::vector<WorkRecord> m_queue; // its first m_queued
    std::size_t m_queued = 0;
    sqlite3_stmt *m_groupInsert = nullptr;
    bool m_keysDropped = false; // until the queue is finished
};

} // namespace corvane
