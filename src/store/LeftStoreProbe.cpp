// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/LeftStoreProbe.h"

#include "store/Statement.h"
#include "store/StoreCopy.h"
#include "store/StoreLock.h"
#include "store/Work.h"
#include "store/WorkDiskFile.h"
#include "store/WorkLayout.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

// An SQLite file in rollback journal mode, as every store is. Nothing else is
// handed to SQLite, which would make an index file beside a WAL database.
bool LooksLikeStore(const unsigned char (&head)[100])
{
    return std::memcmp(head, "SQLite format 3", 16) == 0 && head[18] == 1 && head[19] == 1;
}

} // namespace

LeftStore LeftStoreProbe::probe() const
{
    LeftStore left;
    if (m_fileName == WorkDiskFile::kInMemoryName)
        return left;
    const int fd = ::open(m_fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        left.state = errno == ENOENT || errno == ENOTDIR ? LeftStore::State::Absent
                                                         : LeftStore::State::NotOurs;
        return left;
    }
    left.state = LeftStore::State::NotOurs;
    unsigned char head[100] = {};
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // Locked for the probe only, so that no other Corvane starts on it meanwhile.
    if (isFile && TakeStoreLock(fd, false) == EWOULDBLOCK) {
        left.state = LeftStore::State::Held;
    } else if (isFile && ::pread(fd, head, sizeof head, 0) == ssize_t(sizeof head) &&
               LooksLikeStore(head)) {
        switch (examineReadOnly(&left.records)) {
        case Examined::Store:
            left.state = LeftStore::State::Store;
            break;
        case Examined::Busy:
            left.state = LeftStore::State::Held;
            break;
        case Examined::NeedsCopy:
            left = examineCopy();
            break;
        case Examined::NotOurs:
            break;
        }
    }
    // A file that our store made but that does not read back whole.
    if (left.state == LeftStore::State::NotOurs && WorkLayout::MadeByStore(head))
        left.state = LeftStore::State::Damaged;
    // Only after SQLite has closed the file: closing any descriptor of it
    // drops the process's record locks on it.
    ::close(fd);
    if (left.state != LeftStore::State::Store)
        left.records = 0;
    return left;
}

// The file opened for reading only, which neither plays a journal back nor
// rebuilds keys: where the file needs either, a copy must be opened instead.
LeftStoreProbe::Examined LeftStoreProbe::examineReadOnly(std::int64_t *records) const
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    LayoutCheck check;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, WorkDiskFile::kOperationBusyMs);
        check = WorkLayout(db).beginAndCheck();
        rc = check.rc;
    }
    if (rc == SQLITE_OK && check.number == kErrNone) {
        Statement stmt(db, "SELECT count(*) FROM work");
        rc = stmt.prepareResult();
        if (rc == SQLITE_OK)
            rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_ROW) {
            *records = sqlite3_column_int64(stmt.get(), 0);
            rc = SQLITE_OK;
        }
    }
    sqlite3_close_v2(db);
    if (rc == SQLITE_READONLY_ROLLBACK)
        return Examined::NeedsCopy; // a hot journal
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return Examined::Busy;
    if (check.number == kErrKeysDamaged || (rc & 0xff) == SQLITE_CORRUPT)
        return Examined::NeedsCopy;
    return rc == SQLITE_OK && check.number == kErrNone ? Examined::Store : Examined::NotOurs;
}

// A copy of the file and its journal, in a folder of its own: the journal
// played back, damaged keys rebuilt.
LeftStore LeftStoreProbe::examineCopy() const
{
    LeftStore left;
    left.state = LeftStore::State::NotOurs;
    const StoreCopy copy(m_fileName);
    if (copy.made()) {
        Work work;
        work.setFileName(copy.fileName());
        work.setDurable(false); // a copy, gone after the probe
        bool opened = work.open();
        if (!opened && work.lastError().number == kErrKeysDamaged)
            opened = work.rebuildKeys() && work.open();
        if (opened && work.count(&left.records))
            left.state = LeftStore::State::Store;
        work.close();
    }
    return left;
}

} // namespace corvane
