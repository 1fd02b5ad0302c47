// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreError.h"

#include <string>

struct sqlite3;

namespace corvane {

// The store's last error, and the one place that turns a failure of SQLite
// or of the system into the store's numbers and texts.
class StoreErrors {
public:
    // The file whose folder tells a refused write on a read-only mount.
    explicit StoreErrors(const std::string &fileName) : m_fileName(fileName) {}
    StoreErrors(const StoreErrors &) = delete;
    StoreErrors &operator=(const StoreErrors &) = delete;

    const StoreError &last() const { return m_error; }
    bool failed() const { return m_error.number != kErrNone; }
    void ok() { m_error = StoreError{}; }
    // Puts back an error that a clean-up after it may have overwritten.
    void restore(const StoreError &error) { m_error = error; }

    // Each of these records the failure and returns false.
    bool fail(int number, const std::string &text = {});
    bool failOs(int osNumber);
    bool failSqlite(sqlite3 *db, int rc);
    // A file SQLite opened for reading only, though it was asked to write.
    bool failReadOnly();

private:
    const std::string &m_fileName;
    StoreError m_error;
};

} // namespace corvane
