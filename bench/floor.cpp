// SPDX-License-Identifier: GPL-3.0-or-later
// What the machine allows, for the window's figures to be held against:
//
//   corvane_floor open FILE STORE   reads the List file, parses it and inserts
//                                   every record into a new SQLite file with
//                                   one prepared statement in one transaction,
//                                   without keys
//   corvane_floor copy FILE TARGET  copies the file and waits until the copy
//                                   is on the disk
//
// Each prints its own peak resident memory in KiB on standard error, so
// that a script can time the process from its start to its end.
#include "format/PdbFormat.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace corvane;

// Seeks to the end for the size, then fetches everything with a single pread, which takes its own
// offset, so the file position left at the end does no harm. An empty file succeeds with an empty
// vector.
bool ReadWhole(const char *name, std::vector<std::uint8_t> *bytes)
{
    const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bytes->resize(std::size_t(size > 0 ? size : 0));
    // A failed seek gives -1 and counts as failure, and so does a read shorter than the size found
    // above.
    const bool read = size >= 0 && ::pread(fd, bytes->data(), bytes->size(), 0) == size;
    ::close(fd);
    return read;
}

// Returns the exit status: 0 once the transaction is committed, 1 on failure.
int Open(const char *file, const char *store)
{
    std::vector<std::uint8_t> bytes;
    // The size check must come first, since the span below has a fixed length and checks nothing
    // itself.
    if (!ReadWhole(file, &bytes) || bytes.size() < kHeaderSize)
        return 1;
    const DbHeader header =
        DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(bytes.data(), kHeaderSize));
    // A count of zero or less means no records, and the store then gets an empty table.
    const std::size_t count = header.recordCount > 0 ? std::size_t(header.recordCount) : 0;
    // The whole entry table must lie inside the file before any entry is decoded from it.
    if (bytes.size() < kHeaderSize + count * kRecordEntrySize)
        return 1;
    std::vector<RecordEntry> entries;
    entries.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        entries.push_back(DecodeRecordEntry(std::span<const std::uint8_t, kRecordEntrySize>(
            bytes.data() + kHeaderSize + i * kRecordEntrySize, kRecordEntrySize)));

    ::unlink(store);
    sqlite3 *db = nullptr;
    if (sqlite3_open(store, &db) != SQLITE_OK)
        return 1;
    // The closing BEGIN opens the one transaction that COMMIT ends after the loop; without it each
    // insert would commit on its own.
    sqlite3_exec(db,
                 "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF; "
                 "CREATE TABLE work (pos INTEGER PRIMARY KEY AUTOINCREMENT, "
                 "\"offset\" INTEGER NOT NULL, recsize INTEGER NOT NULL, catnr INTEGER NOT NULL, "
                 "field1 BLOB NOT NULL, field2 BLOB NOT NULL, notes BLOB NOT NULL, "
                 "version INTEGER NOT NULL); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO work (\"offset\", recsize, catnr, field1, field2, notes, "
                       "version) VALUES (?, ?, ?, ?, ?, ?, 1)",
                       -1, &insert, nullptr);
    std::string field1, field2, notes;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t from = entries[i].dataOffset;
        // An entry holds only a start, so a record ends where the next one begins and the last at
        // the end of the file: starts 100 and 140 in a file of 200 bytes give sizes 40 and 60.
        const std::uint64_t to = i + 1 < count ? entries[i + 1].dataOffset : bytes.size();
        // Starts out of order or an end past the file give size 0; the record is still inserted.
        const std::size_t size = from < to && to <= bytes.size() ? std::size_t(to - from) : 0;
        DecodeRecordData(bytes.data() + from, size, &field1, &field2, &notes);
        sqlite3_bind_int(insert, 1, int(from));
        sqlite3_bind_int(insert, 2, int(size));
        sqlite3_bind_int(insert, 3, entries[i].categoryCode);
        // SQLITE_STATIC makes SQLite read the strings in place, so they must stay unchanged until
        // the step is done. An empty string still has a non-null pointer and is bound as an empty
        // blob, which NOT NULL accepts.
        sqlite3_bind_blob(insert, 4, field1.data(), int(field1.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 5, field2.data(), int(field2.size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 6, notes.data(), int(notes.size()), SQLITE_STATIC);
        if (sqlite3_step(insert) != SQLITE_DONE)
            return 1;
        // A statement that has been stepped takes new bindings only after a reset.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK ? 0 : 1;
}

int Copy(const char *file, const char *target)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadWhole(file, &bytes))
        return 1;
    const int fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return 1;
    // The sync is tried only after a complete write.
    const bool written =
        ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    // The close stands first in the condition so that it runs even when the write failed.
    return ::close(fd) == 0 && written ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: corvane_floor open FILE STORE | copy FILE TARGET\n");
        return 2;
    }
    const int result = std::strcmp(argv[1], "open") == 0   ? Open(argv[2], argv[3])
                       : std::strcmp(argv[1], "copy") == 0 ? Copy(argv[2], argv[3])
                                                           : 2;
    // Asked for after the work, because ru_maxrss is a high-water mark that still includes buffers
    // already freed.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::fprintf(stderr, "%ld\n", usage.ru_maxrss);
    return result;
}
