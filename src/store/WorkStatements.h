// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>

struct sqlite3_stmt;

namespace corvane {

class StoreErrors;
class WorkDiskFile;

// The statements of the open store, each prepared at its first use and kept
// until the store closes.
class WorkStatements {
public:
    enum Which {
        Insert,
        Restore,
        Update,
        Delete,
        Exists,
        Version,
        Count,
        ByPosition,
        ByKeyPosition,
        NextStorage,
        NextOffset,
        NextCategory,
        RowsAll,
        RowsCategory,
        RecordsStorage,
        RecordsOffset,
        KeepDocument,
        ReadDocument,
        CountOfStatements
    };

    WorkStatements(WorkDiskFile &file, StoreErrors &errors) : m_file(file), m_errors(errors) {}
    ~WorkStatements() { finalize(); }
    WorkStatements(const WorkStatements &) = delete;
    WorkStatements &operator=(const WorkStatements &) = delete;

    // Reset and unbound, ready for its parameters; null, with the error
    // reported, where it cannot be prepared.
    sqlite3_stmt *get(Which which);
    void finalize(); // before the connection closes

private:
    WorkDiskFile &m_file;
    StoreErrors &m_errors;
    std::array<sqlite3_stmt *, CountOfStatements> m_stmts{};
};

} // namespace corvane
