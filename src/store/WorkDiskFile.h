// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

struct sqlite3;

namespace corvane {

class StoreErrors;

// The store's file on disk and its connection: made, taken over, opened and
// closed, deleted, and the lock that keeps another Corvane off a file this
// one made. It shows nothing; a failure is left in the store's errors.
class WorkDiskFile {
public:
    static constexpr const char *kInMemoryName = ":memory:";
    // While the store is open, a lock held briefly by another connection is
    // waited for rather than reported at once.
    static constexpr int kOperationBusyMs = 1000;

    WorkDiskFile(const std::string &fileName, StoreErrors &errors)
        : m_fileName(fileName), m_errors(errors)
    {
    }
    ~WorkDiskFile();
    WorkDiskFile(const WorkDiskFile &) = delete;
    WorkDiskFile &operator=(const WorkDiskFile &) = delete;

    bool inMemory() const { return m_fileName == kInMemoryName; }
    sqlite3 *db() const { return m_db; } // null while closed
    bool inTransaction() const;
    void setRecoverSeconds(int seconds) { m_recoverSeconds = seconds; } // for the next open

    bool create();
    bool adopt();
    bool keepAside(std::string *keptName);
    bool open();
    void close();                  // drops an unfinished transaction
    bool setDurable(bool durable); // outside a transaction; on again at create and adopt
    bool rebuildKeys();
    bool remove();

private:
    sqlite3 *connect();
    void holdLock(int fd);
    void releaseLock();

    const std::string &m_fileName;
    StoreErrors &m_errors;
    sqlite3 *m_db = nullptr;
    int m_lockFd = -1; // held on a file this object created or adopted
    int m_recoverSeconds = 0;
    bool m_durable = true;
};

} // namespace corvane
