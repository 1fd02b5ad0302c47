// SPDX-License-Identifier: GPL-3.0-or-later
#include "PowerCutVfs.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include <unistd.h>

namespace corvane::test {

namespace {

// Puts a recording layer over SQLite's "unix" VFS and later works out from the recording what a
// disk could hold after a power cut. While a PowerCutVfs lives it is SQLite's default VFS: each
// call goes on to the real one, and successful creates, writes, truncates, syncs and deletes of
// the store and its journal are appended to one log, with the Done marks of the caller between
// them. The callbacks find the recorder through a global, so only one instance can record at a
// time. The replay needs only the log: it takes the operations before the cut, keeps what was
// synced and draws at random what became of the rest.
PowerCutVfs::Op OpOf(PowerCutVfs::Op::Kind kind)
{
    PowerCutVfs::Op op;
    op.kind = kind;
    return op;
}

PowerCutVfs *g_recorder = nullptr;
sqlite3_vfs *g_unix = nullptr;
// SQLite keeps a pointer to a registered VFS and does not copy it, so the structure has static
// storage.
sqlite3_vfs g_vfs;

// What SQLite sees as its file handle. The base must stay the first member, because SQLite passes
// a sqlite3_file pointer that is cast back to this type. The handle of the unix VFS lies directly
// behind this structure, in the same block of memory.
struct RecordingFile {
    sqlite3_file base;
    sqlite3_file *real;
    bool recorded;
    PowerCutVfs::File which;
};

sqlite3_file *Real(sqlite3_file *file)
{
    return reinterpret_cast<RecordingFile *>(file)->real;
}

// Files other than the store and its journal are passed through but leave no trace in the log. The
// same holds for a handle still in use after the recorder is gone.
void Record(sqlite3_file *file, PowerCutVfs::Op op)
{
    auto *self = reinterpret_cast<RecordingFile *>(file);
    if (!self->recorded || g_recorder == nullptr)
        return;
    op.file = self->which;
    g_recorder->record(std::move(op));
}

// The real handle has no methods when its open failed; then there is nothing to close.
int Close(sqlite3_file *file)
{
    sqlite3_file *real = Real(file);
    return real->pMethods != nullptr ? real->pMethods->xClose(real) : SQLITE_OK;
}

int Read(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    return Real(file)->pMethods->xRead(Real(file), buffer, amount, offset);
}

// Logs a write only after the real one succeeded, so the log holds just what the file took. The
// bytes are copied, since the buffer belongs to SQLite and is valid only during the call.
int Write(sqlite3_file *file, const void *buffer, int amount, sqlite3_int64 offset)
{
    const int rc = Real(file)->pMethods->xWrite(Real(file), buffer, amount, offset);
    if (rc == SQLITE_OK) {
        PowerCutVfs::Op op = OpOf(PowerCutVfs::Op::Write);
        op.offset = offset;
        op.bytes.assign(static_cast<const char *>(buffer), std::size_t(amount));
        Record(file, std::move(op));
    }
    return rc;
}

int Truncate(sqlite3_file *file, sqlite3_int64 size)
{
    const int rc = Real(file)->pMethods->xTruncate(Real(file), size);
    if (rc == SQLITE_OK) {
        PowerCutVfs::Op op = OpOf(PowerCutVfs::Op::Truncate);
        // For a truncate the offset field carries the new size; Apply reads it that way.
        op.offset = size;
        Record(file, std::move(op));
    }
    return rc;
}

int Sync(sqlite3_file *file, int flags)
{
    const int rc = Real(file)->pMethods->xSync(Real(file), flags);
    if (rc == SQLITE_OK)
        Record(file, OpOf(PowerCutVfs::Op::Sync));
    return rc;
}

int FileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file *file, int level)
{
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file *file, int level)
{
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file *file, int *out)
{
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file *file, int op, void *arg)
{
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file *file)
{
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file *file)
{
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}

// Version 1: no shared memory and no memory mapping, so that every byte
// goes through Write.
sqlite3_io_methods MakeMethods()
{
    sqlite3_io_methods methods{};
    methods.iVersion = 1;
    methods.xClose = Close;
    methods.xRead = Read;
    methods.xWrite = Write;
    methods.xTruncate = Truncate;
    methods.xSync = Sync;
    methods.xFileSize = FileSize;
    methods.xLock = Lock;
    methods.xUnlock = Unlock;
    methods.xCheckReservedLock = CheckReservedLock;
    methods.xFileControl = FileControl;
    methods.xSectorSize = SectorSize;
    methods.xDeviceCharacteristics = DeviceCharacteristics;
    return methods;
}
const sqlite3_io_methods kMethods = MakeMethods();

int Open(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *self = reinterpret_cast<RecordingFile *>(file);
    // SQLite calls xClose after a failed open if the methods are set, so they stay null until the
    // real open has succeeded.
    self->base.pMethods = nullptr;
    self->real = reinterpret_cast<sqlite3_file *>(self + 1);
    self->recorded =
        g_recorder != nullptr && name != nullptr && g_recorder->recorded(name, &self->which);
    // Must be asked before the real open, which may create the file. The name is null for SQLite's
    // temporary files.
    const bool existed = name != nullptr && ::access(name, F_OK) == 0;
    // The unix functions get their own VFS structure, not ours, because they read private data
    // from it.
    const int rc = g_unix->xOpen(g_unix, name, self->real, flags, outFlags);
    if (rc != SQLITE_OK)
        return rc;
    self->base.pMethods = &kMethods;
    // Only a file that was not there counts as created. Opening an existing journal again adds no
    // Create, so the replay goes on with the same inode.
    if (!existed && self->recorded)
        Record(file, OpOf(PowerCutVfs::Op::Create));
    return rc;
}

int Delete(sqlite3_vfs *, const char *name, int syncFolder)
{
    const int rc = g_unix->xDelete(g_unix, name, syncFolder);
    PowerCutVfs::File which = PowerCutVfs::File::Store;
    if (rc == SQLITE_OK && g_recorder != nullptr && g_recorder->recorded(name, &which)) {
        PowerCutVfs::Op op = OpOf(PowerCutVfs::Op::Delete);
        op.file = which;
        // Tells the replay whether the removal of the name was already on the disk when the call
        // returned.
        op.syncFolder = syncFolder != 0;
        g_recorder->record(std::move(op));
    }
    return rc;
}

int Access(sqlite3_vfs *, const char *name, int flags, int *out)
{
    return g_unix->xAccess(g_unix, name, flags, out);
}
int FullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_unix->xFullPathname(g_unix, name, size, out);
}
int Randomness(sqlite3_vfs *, int size, char *out)
{
    return g_unix->xRandomness(g_unix, size, out);
}
int Sleep(sqlite3_vfs *, int micro)
{
    return g_unix->xSleep(g_unix, micro);
}
int CurrentTime(sqlite3_vfs *, double *out)
{
    return g_unix->xCurrentTime(g_unix, out);
}
int LastError(sqlite3_vfs *, int size, char *out)
{
    return g_unix->xGetLastError(g_unix, size, out);
}
int CurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out)
{
    return g_unix->xCurrentTimeInt64(g_unix, out);
}

// The bytes a file's operations give, from empty, as far as `keep` lets them.
struct Inode {
    std::vector<std::size_t> ops; // indices into the log
};

// Carries out one write or truncate on the bytes. With whole false, each 512-byte sector of a
// write is kept or dropped by its own coin toss: 1000 bytes at offset 1024 are one piece of 512
// and one of 488. The length grows to 2024 even if both are dropped, and the dropped parts keep
// their old bytes, or zeros where the file was shorter.
void Apply(std::string *bytes, const PowerCutVfs::Op &op, std::mt19937 &rng, bool whole)
{
    if (op.kind == PowerCutVfs::Op::Truncate) {
        bytes->resize(std::size_t(op.offset));
        return;
    }
    const std::size_t end = std::size_t(op.offset) + op.bytes.size();
    if (bytes->size() < end)
        bytes->resize(end, '\0');
    constexpr std::size_t kSector = 512;
    for (std::size_t at = 0; at < op.bytes.size(); at += kSector) {
        if (!whole && (rng() & 1) == 0)
            continue;
        const std::size_t length = std::min(kSector, op.bytes.size() - at);
        std::memcpy(bytes->data() + op.offset + at, op.bytes.data() + at, length);
    }
}

// A sync covers every earlier operation on the same inode, so only the last one counts. For Write,
// Sync, Write, synced becomes 2: the first write is applied whole and the last is left to chance.
std::string Contents(const std::vector<PowerCutVfs::Op> &log, const Inode &inode, std::mt19937 &rng)
{
    std::size_t synced = 0; // ops before this position of inode.ops are on the disk
    for (std::size_t i = 0; i < inode.ops.size(); ++i) {
        if (log[inode.ops[i]].kind == PowerCutVfs::Op::Sync)
            synced = i + 1;
    }
    std::string bytes;
    for (std::size_t i = 0; i < inode.ops.size(); ++i) {
        const PowerCutVfs::Op &op = log[inode.ops[i]];
        if (op.kind == PowerCutVfs::Op::Sync)
            continue;
        if (i < synced) {
            Apply(&bytes, op, rng, true);
            continue;
        }
        // Each unsynced operation is drawn for itself, so a later write can survive while an
        // earlier one is lost, as with a disk that reorders its writes. Survivors are still
        // applied in log order.
        switch (rng() % 3) {
        case 0:
            break; // lost
        case 1:
            Apply(&bytes, op, rng, true);
            break;
        default:
            // A truncate is not torn; a write may keep some of its sectors.
            if (op.kind == PowerCutVfs::Op::Write)
                Apply(&bytes, op, rng, false);
            break;
        }
    }
    return bytes;
}

} // namespace

PowerCutVfs::PowerCutVfs(const std::string &storeName) : m_storeName(storeName)
{
    g_unix = sqlite3_vfs_find("unix");
    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes for each handle; they must hold our part and the unix
    // handle that Open places behind it.
    g_vfs.szOsFile = int(sizeof(RecordingFile)) + g_unix->szOsFile;
    g_vfs.mxPathname = g_unix->mxPathname;
    g_vfs.zName = "powercut";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = g_unix->xDlOpen;
    g_vfs.xDlError = g_unix->xDlError;
    g_vfs.xDlSym = g_unix->xDlSym;
    g_vfs.xDlClose = g_unix->xDlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = LastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    g_recorder = this;
    // The 1 makes this the default VFS, so code that opens a store without naming a VFS is
    // recorded too.
    EXPECT_EQ(sqlite3_vfs_register(&g_vfs, 1), SQLITE_OK);
}

PowerCutVfs::~PowerCutVfs()
{
    sqlite3_vfs_unregister(&g_vfs);
    // Registering the unix VFS again only makes it the default once more.
    sqlite3_vfs_register(g_unix, 1);
    g_recorder = nullptr;
}

// Puts the mark into the same log as the file operations, so its place tells which state had been
// reached before a given cut.
void PowerCutVfs::done(int state)
{
    Op op = OpOf(Op::Done);
    op.state = state;
    m_log.push_back(std::move(op));
}

void PowerCutVfs::record(Op op)
{
    m_log.push_back(std::move(op));
}

bool PowerCutVfs::recorded(const char *name, File *file) const
{
    const std::string text(name);
    const auto endsWith = [&text](const std::string &tail) {
        return text.size() >= tail.size() &&
               text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
    };
    // The slash keeps a longer name with the same ending out: with the store "arbeit.tps",
    // "/tmp/arbeit.tps" matches and "/tmp/xarbeit.tps" does not.
    if (endsWith("/" + m_storeName) || text == m_storeName) {
        *file = File::Store;
        return true;
    }
    if (endsWith("/" + m_storeName + "-journal") || text == m_storeName + "-journal") {
        *file = File::Journal;
        return true;
    }
    return false;
}

// Operations from index cut on never happened. File contents and folder entries are settled apart,
// since a disk can keep one without the other. All draws come from rng in a fixed order, so the
// same seed gives the same files.
PowerCutVfs::Files PowerCutVfs::replay(const std::vector<Op> &log, std::size_t cut,
                                       std::mt19937 &rng)
{
    // The store's file is made and its folder synced before SQLite writes
    // into it; each journal made is an inode of its own.
    Inode store;
    std::vector<Inode> journals;
    struct FolderChange {
        std::optional<std::size_t> link; // a journal made; none: the name removed
        bool synced = false;
    };
    std::vector<FolderChange> folder;
    std::optional<std::size_t> current; // the journal inode the name gives now
    for (std::size_t i = 0; i < cut && i < log.size(); ++i) {
        const Op &op = log[i];
        if (op.kind == Op::Done)
            continue;
        if (op.file == File::Store) {
            if (op.kind != Op::Create && op.kind != Op::Delete)
                store.ops.push_back(i);
            continue;
        }
        switch (op.kind) {
        case Op::Create:
            journals.push_back({});
            current = journals.size() - 1;
            folder.push_back({current, false});
            break;
        case Op::Delete:
            // Only the name goes; the inode stays in journals, because a removal that missed the
            // disk brings the old journal back.
            current.reset();
            folder.push_back({std::nullopt, op.syncFolder});
            break;
        case Op::Sync:
            // A new journal's first sync syncs its folder too.
            if (current) {
                journals[*current].ops.push_back(i);
                for (FolderChange &change : folder) {
                    if (change.link == current)
                        change.synced = true;
                }
            }
            break;
        default:
            if (current)
                journals[*current].ops.push_back(i);
            break;
        }
    }
    // The folder keeps its changes up to the last synced one, then a prefix.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < folder.size(); ++i) {
        if (folder[i].synced)
            kept = i + 1;
    }
    // With three changes and one synced, kept is 1 plus 0 to 2. For a journal made and synced,
    // then deleted without a folder sync, this decides whether the next start still finds the
    // journal.
    if (kept < folder.size())
        kept += rng() % (folder.size() - kept + 1);
    // The last change kept decides: a removal, or no change at all, leaves no journal.
    std::optional<std::size_t> linked;
    for (std::size_t i = 0; i < kept; ++i)
        linked = folder[i].link;

    Files files;
    files.store = Contents(log, store, rng);
    if (linked) {
        files.journal = true;
        files.journalBytes = Contents(log, journals[*linked], rng);
    }
    return files;
}

} // namespace corvane::test
