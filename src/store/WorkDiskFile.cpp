// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/WorkDiskFile.h"

#include "store/Step.h"
#include "store/StoreErrors.h"
#include "store/StoreLock.h"
#include "store/WorkLayout.h"

#include "platform/Cleanup.h"
#include "platform/FileWriter.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane {

namespace {

const char *const kCompanionSuffixes[] = {"-journal", "-wal", "-shm"};

// The store is made anew at every start and deleted at every close; only a
// program that ends without closing it leaves it behind, to be taken over.
// Every commit waits until its pages are on the disk, so that a power cut
// loses at most the commit in flight: a program killed halfway, or a power
// cut, leaves a file that its journal makes whole again. NORMAL would skip
// the journal's second sync, and a cut then may leave a store that cannot
// be read. The journal is a file of its own, deleted at each commit, and
// EXTRA waits until the folder no longer lists it: a journal that a cut
// brings back would undo a commit already reported done. A write-ahead log
// needs shared memory, which a network share does not give. Freed space is
// not wiped. The cache is small, so that a pass over every record reads the
// pages again rather than holding all of them; a batch keeps every page it
// changes, however many, since a batch that spilled into the file before
// its end would lock every other connection out until then. Only the load
// into a new store, which no other connection reads, spills.
constexpr const char *kStoreSettings =
    "PRAGMA journal_mode = DELETE; PRAGMA secure_delete = OFF; PRAGMA cache_size = -2048; "
    "PRAGMA cache_spill = OFF";
constexpr const char *kDurable = "PRAGMA synchronous = EXTRA";
constexpr const char *kUnsynced = "PRAGMA synchronous = OFF";

int ApplySettings(sqlite3 *db, bool durable)
{
    const int rc = sqlite3_exec(db, kStoreSettings, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK
               ? sqlite3_exec(db, durable ? kDurable : kUnsynced, nullptr, nullptr, nullptr)
               : rc;
}

// The settings and the tables of a new store.
int MakeStore(sqlite3 *db)
{
    const int rc = ApplySettings(db, true);
    return rc == SQLITE_OK ? WorkLayout(db).make() : rc;
}

// Deletes a file; a file that is not there counts as deleted.
int Unlink(const std::string &name)
{
    if (::unlink(name.c_str()) == 0 || errno == ENOENT)
        return 0;
    return errno;
}

// Renames without replacing a file of the new name: EEXIST where one is
// there. Where the file system cannot rename so, a hard link and an unlink
// do the same.
int RenameNoReplace(const std::string &from, const std::string &to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    return Unlink(from);
}

std::string DamagedSuffix()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32] = {};
    std::strftime(stamp, sizeof stamp, ".damaged-%Y%m%d-%H%M%S", &local);
    return stamp;
}

} // namespace

WorkDiskFile::~WorkDiskFile()
{
    close();
    releaseLock();
}

bool WorkDiskFile::inTransaction() const
{
    return m_db != nullptr && !sqlite3_get_autocommit(m_db);
}

bool WorkDiskFile::create()
{
    if (m_db != nullptr)
        return m_errors.fail(kErrStillOpen);
    if (inMemory()) {
        m_errors.ok();
        return true; // made by open()
    }
    releaseLock();
    m_durable = true;
    // A store that another Corvane holds (two windows started in one folder
    // share the name) is not replaced under it.
    if (StoreHeldElsewhere(m_fileName))
        return m_errors.fail(kErrInUse);
    // A journal left by an earlier run would be played back into the new file.
    for (const char *suffix : kCompanionSuffixes) {
        if (const int err = Unlink(m_fileName + suffix))
            return m_errors.failOs(err);
    }
    if (const int err = Unlink(m_fileName))
        return m_errors.failOs(err);
    {
        // The new file is locked before SQLite writes into it, and stays
        // locked until it is removed. A signal between making it and naming
        // it for removal would leave it behind.
        const SignalsHeld held;
        const int lockFd = ::open(m_fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (lockFd < 0)
            return m_errors.failOs(errno);
        if (const int err = TakeStoreLock(lockFd, true)) {
            ::close(lockFd);
            Unlink(m_fileName);
            return err == EWOULDBLOCK ? m_errors.fail(kErrInUse) : m_errors.failOs(err);
        }
        holdLock(lockFd);
    }
    SyncFolderOf(m_fileName);

    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                             nullptr);
    if (rc == SQLITE_OK)
        rc = MakeStore(db);
    if (rc != SQLITE_OK) {
        // A failed create leaves no half-made store behind.
        m_errors.failSqlite(db, rc);
        const StoreError error = m_errors.last();
        sqlite3_close_v2(db);
        for (const char *suffix : kCompanionSuffixes)
            Unlink(m_fileName + suffix);
        struct stat info {};
        if (::stat(m_fileName.c_str(), &info) == 0 && S_ISREG(info.st_mode))
            Unlink(m_fileName);
        releaseLock();
        m_errors.restore(error);
        return false;
    }
    sqlite3_close_v2(db);
    m_errors.ok();
    return true;
}

bool WorkDiskFile::adopt()
{
    if (m_db != nullptr)
        return m_errors.fail(kErrStillOpen);
    if (inMemory())
        return m_errors.fail(kErrFileNotFound); // nothing outlives an in-memory store
    releaseLock();
    m_durable = true;
    const int fd = ::open(m_fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? m_errors.fail(kErrFileNotFound) : m_errors.failOs(errno);
    struct stat info {};
    const int statErr = ::fstat(fd, &info) == 0 ? 0 : errno;
    if (statErr != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return m_errors.failOs(statErr != 0 ? statErr : EINVAL); // no file to keep records in
    }
    // A store that another Corvane holds is not taken from under it.
    if (const int err = TakeStoreLock(fd, true)) {
        ::close(fd);
        return err == EWOULDBLOCK ? m_errors.fail(kErrInUse) : m_errors.failOs(err);
    }
    holdLock(fd);
    m_errors.ok();
    return true;
}

bool WorkDiskFile::keepAside(std::string *keptName)
{
    if (m_db != nullptr)
        return m_errors.fail(kErrStillOpen);
    if (inMemory())
        return m_errors.fail(kErrFileNotFound);
    releaseLock();
    const int fd = ::open(m_fileName.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return errno == ENOENT ? m_errors.fail(kErrFileNotFound) : m_errors.failOs(errno);
    // No running store may lose its file under it, and none may start on it
    // while it moves.
    if (const int err = TakeStoreLock(fd, true)) {
        ::close(fd);
        return err == EWOULDBLOCK ? m_errors.fail(kErrInUse) : m_errors.failOs(err);
    }
    const std::string base = m_fileName + DamagedSuffix();
    std::string name = base;
    int err = RenameNoReplace(m_fileName, name);
    for (int n = 2; err == EEXIST && n < 1000; ++n) {
        name = base + "-" + std::to_string(n);
        err = RenameNoReplace(m_fileName, name);
    }
    if (err == 0) {
        // Its journal belongs to it: under the name SQLite looks for beside it.
        const std::string journal = m_fileName + "-journal";
        if (::access(journal.c_str(), F_OK) == 0)
            err = RenameNoReplace(journal, name + "-journal");
        SyncFolderOf(m_fileName);
    }
    ::close(fd);
    if (err != 0)
        return m_errors.failOs(err);
    *keptName = name;
    m_errors.ok();
    return true;
}

sqlite3 *WorkDiskFile::connect()
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(m_fileName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        return db;
    const int osNumber = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (osNumber == ENOENT)
        m_errors.fail(kErrFileNotFound);
    else
        m_errors.failSqlite(db, rc);
    sqlite3_close_v2(db);
    return nullptr;
}

bool WorkDiskFile::open()
{
    if (m_db != nullptr)
        return m_errors.fail(kErrAlreadyOpen);
    const int waitMs = std::exchange(m_recoverSeconds, 0) * 1000;

    if (inMemory()) {
        sqlite3 *db = nullptr;
        int rc = sqlite3_open_v2(kInMemoryName, &db, SQLITE_OPEN_READWRITE, nullptr);
        if (rc == SQLITE_OK)
            rc = MakeStore(db);
        if (rc == SQLITE_OK && !m_durable)
            rc = ApplySettings(db, false);
        if (rc != SQLITE_OK) {
            m_errors.failSqlite(db, rc);
            sqlite3_close_v2(db);
            return false;
        }
        m_db = db;
        m_errors.ok();
        return true;
    }
    sqlite3 *db = connect();
    if (db == nullptr)
        return false;
    sqlite3_busy_timeout(db, waitMs);

    const LayoutCheck check = WorkLayout(db).beginAndCheck();
    int rc = check.rc;
    if (rc == SQLITE_OK && check.number == kErrNone) {
        rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
            sqlite3_close_v2(db);
            return m_errors.failReadOnly();
        }
    }
    if (rc != SQLITE_OK || check.number != kErrNone) {
        if (check.number != kErrNone)
            m_errors.fail(check.number);
        else if ((rc & 0xff) == SQLITE_CORRUPT)
            m_errors.fail(kErrKeysDamaged); // a rebuild is the one repair we can offer
        else
            m_errors.failSqlite(db, rc);
        sqlite3_close_v2(db);
        return false;
    }

    m_db = db;
    sqlite3_busy_timeout(m_db, kOperationBusyMs > waitMs ? kOperationBusyMs : waitMs);
    if (const int settings = ApplySettings(m_db, m_durable); settings != SQLITE_OK) {
        m_errors.failSqlite(m_db, settings);
        const StoreError error = m_errors.last();
        close();
        m_errors.restore(error);
        return false;
    }
    m_errors.ok();
    return true;
}

void WorkDiskFile::close()
{
    if (m_db == nullptr)
        return;
    // An unfinished batch is dropped, never half kept.
    if (!sqlite3_get_autocommit(m_db))
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool WorkDiskFile::setDurable(bool durable)
{
    if (inTransaction())
        return m_errors.fail(kErrBatchActive);
    if (m_db != nullptr && !Exec(m_db, durable ? kDurable : kUnsynced, m_errors))
        return false;
    m_durable = durable;
    m_errors.ok();
    return true;
}

bool WorkDiskFile::rebuildKeys()
{
    sqlite3 *db = m_db;
    if (db == nullptr) {
        db = connect();
        if (db == nullptr)
            return false;
        sqlite3_busy_timeout(db, kOperationBusyMs);
    }
    const bool rebuilt = WorkLayout(db).rebuildKeys(m_errors);
    if (db != m_db)
        sqlite3_close_v2(db);
    return rebuilt;
}

bool WorkDiskFile::remove()
{
    if (m_db != nullptr)
        return m_errors.fail(kErrStillOpen);
    if (inMemory()) {
        m_errors.ok();
        return true;
    }
    // Another Corvane's store under this name is not ours to delete.
    if (m_lockFd < 0 && StoreHeldElsewhere(m_fileName))
        return m_errors.fail(kErrInUse);
    if (::unlink(m_fileName.c_str()) != 0) {
        const int err = errno;
        releaseLock();
        return err == ENOENT ? m_errors.fail(kErrFileNotFound) : m_errors.failOs(err);
    }
    for (const char *suffix : kCompanionSuffixes)
        Unlink(m_fileName + suffix);
    releaseLock();
    m_errors.ok();
    return true;
}

// An interrupted program leaves no store of its own behind.
void WorkDiskFile::holdLock(int fd)
{
    m_lockFd = fd;
    RemoveOnSignal(m_fileName);
    RemoveOnSignal(m_fileName + "-journal");
}

void WorkDiskFile::releaseLock()
{
    if (m_lockFd >= 0) {
        KeepOnSignal(m_fileName);
        KeepOnSignal(m_fileName + "-journal");
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}

} // namespace corvane
