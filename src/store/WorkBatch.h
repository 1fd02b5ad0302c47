// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/CurrentRecord.h"
#include "store/StoreError.h"

namespace corvane {

class StoreErrors;
class WorkDiskFile;
class WorkStatements;

// A batch is one transaction, with a savepoint at its start that a rollback
// returns to while it still holds the write lock; what the current record
// was is put back with whatever the batch drops.
class WorkBatch {
public:
    WorkBatch(WorkDiskFile &file, StoreErrors &errors, WorkStatements &statements,
              CurrentRecord &current);
    WorkBatch(const WorkBatch &) = delete;
    WorkBatch &operator=(const WorkBatch &) = delete;

    // Begun and not yet ended, though SQLite may have rolled it back itself.
    bool begun() const { return m_begun; }
    bool begin();
    bool end();
    void rollback();                   // keeps the last error unless the rollback fails
    void forget() { m_begun = false; } // the connection closed

private:
    void lost(StoreError error);
    void restoreCurrent();

    WorkDiskFile &m_file;
    StoreErrors &m_errors;
    WorkStatements &m_statements;
    CurrentRecord &m_current;
    bool m_begun = false;
    CurrentRecord m_atBegin; // the current record when the batch began
};

} // namespace corvane
