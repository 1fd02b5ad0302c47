// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreSalvage.h"

#include "store/Statement.h"
#include "store/StoreCopy.h"
#include "store/Work.h"

#include "format/PdbFormat.h"

#include <sqlite3.h>

#include <limits>

namespace corvane {

namespace {

// Reads what can still be read from a damaged store file and adds it to another store. copyInto()
// works on a copy of the file, and inside one batch on the target it runs copyRecords() and then
// copyDocument(). Rows pass only when their columns have the types and ranges the store writes;
// unreadable stretches are jumped over in growing steps. If adding records fails, the batch is
// rolled back.
constexpr std::int64_t kLastPosition = std::numeric_limits<std::int64_t>::max();
// Seeks past a damaged part of the table before giving the rest up.
constexpr int kMostSkips = 64;

// A blob of at most `capacity` bytes, as every stored text is.
bool TextColumn(sqlite3_stmt *row, int column, std::size_t capacity, std::string *text)
{
    // The type is asked before the value is read, since reading a column in another form can
    // convert it.
    if (sqlite3_column_type(row, column) != SQLITE_BLOB)
        return false;
    const int size = sqlite3_column_bytes(row, column);
    // A text that is too long is refused, not cut: the store would not have written it.
    if (size < 0 || std::size_t(size) > capacity)
        return false;
    const void *data = sqlite3_column_blob(row, column);
    text->assign(data != nullptr ? static_cast<const char *>(data) : "", std::size_t(size));
    return true;
}

bool IntColumn(sqlite3_stmt *row, int column, std::int64_t low, std::int64_t high,
               std::int64_t *value)
{
    if (sqlite3_column_type(row, column) != SQLITE_INTEGER)
        return false;
    *value = sqlite3_column_int64(row, column);
    // The value is handed out even when it is out of range, so only the result tells whether it
    // may be used.
    return *value >= low && *value <= high;
}

// A record whose every column is what the store writes.
bool WholeRecord(sqlite3_stmt *row, std::int64_t *position, WorkRecord *record)
{
    constexpr std::int64_t kInt32Low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t kInt32High = std::numeric_limits<std::int32_t>::max();
    std::int64_t offset = 0;
    std::int64_t recSize = 0;
    std::int64_t catNr = 0;
    std::int64_t version = 0;
    // The position is read first, so that copyRecords() can move past a row whose later columns
    // fail.
    if (!IntColumn(row, 0, 1, kLastPosition, position) ||
        !IntColumn(row, 1, kInt32Low, kInt32High, &offset) ||
        !IntColumn(row, 2, kInt32Low, kInt32High, &recSize) || !IntColumn(row, 3, 0, 255, &catNr) ||
        !TextColumn(row, 4, kField1Capacity, &record->field1) ||
        !TextColumn(row, 5, kField2Capacity, &record->field2) ||
        !TextColumn(row, 6, kNotesCapacity, &record->notes) ||
        !IntColumn(row, 7, 0, kLastPosition, &version))
        return false;
    // The ranges checked above make these casts lossless.
    record->offset = std::int32_t(offset);
    record->recSize = std::int32_t(recSize);
    record->catNr = std::uint8_t(catNr);
    return true;
}

} // namespace

bool StoreSalvage::copyInto(Work &into, std::int64_t *records) const
{
    *records = 0;
    // Declared before the connection, which is closed at the end of this function while the copy's
    // folder still exists.
    const StoreCopy copy(m_fileName);
    const std::string &copyName = copy.fileName();
    const bool copied = copy.made();

    bool salvaged = false;
    sqlite3 *db = nullptr;
    if (copied &&
        sqlite3_open_v2(copyName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        // Plays a journal back where it can; one that cannot be played back
        // is dropped, and the file is read as it is.
        if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_schema", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
            // The connection is closed before its journal is removed; the new one then finds none
            // to play back.
            sqlite3_close_v2(db);
            db = nullptr;
            copy.dropJournal();
            if (sqlite3_open_v2(copyName.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
                SQLITE_OK) {
                sqlite3_close_v2(db);
                db = nullptr;
            }
        }
    }
    // One batch holds records and document, so that a failed salvage can be undone as a whole.
    if (db != nullptr && into.beginBatch()) {
        salvaged = copyRecords(db, into, records);
        if (salvaged) {
            // Its outcome is not asked for: records are worth keeping even where the document
            // cannot be read.
            copyDocument(db, into);
            salvaged = into.endBatch();
        } else {
            into.rollback();
        }
        // The count was raised as records were queued, and those are not kept.
        if (!salvaged)
            *records = 0;
    }
    sqlite3_close_v2(db);
    return salvaged;
}

// In storage order; past a part of the table that cannot be read, on from
// the next position that can.
bool StoreSalvage::copyRecords(sqlite3 *db, Work &into, std::int64_t *records) const
{
    Statement stmt(db, "SELECT pos, \"offset\", recsize, catnr, field1, field2, notes, version "
                       "FROM work WHERE pos > ?1 ORDER BY pos");
    if (stmt.prepareResult() != SQLITE_OK)
        return true; // nothing to read: no records
    // The highest position read so far; skip is how far beyond it the next seek starts.
    std::int64_t after = 0;
    std::int64_t skip = 0;
    int skips = 0;
    while (skips <= kMostSkips) {
        // A statement that has been stepped must be reset before it takes a new binding.
        sqlite3_reset(stmt.get());
        // The sum is capped before it can overflow; no position lies past the cap, so that pass
        // finds no rows.
        sqlite3_bind_int64(stmt.get(), 1,
                           after > kLastPosition - skip ? kLastPosition : after + skip);
        int rc = SQLITE_ROW;
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            std::int64_t position = 0;
            WorkRecord record;
            const bool whole = WholeRecord(stmt.get(), &position, &record);
            // Rows that are not whole count too, and the position never moves back, so a new seek
            // starts past everything already read.
            if (position > after)
                after = position;
            if (!whole)
                continue;
            // A failure here is the target's, not the damaged file's, so the salvage stops.
            if (!into.queueAdd(record))
                return false;
            ++*records;
            // Reading works again, so the next gap is probed from a small step.
            skip = 0;
        }
        // Beyond half the range the doubling below would overflow.
        if (rc == SQLITE_DONE || skip > kLastPosition / 2)
            break;
        // Damaged: seek ever further past the last position read.
        skip = skip == 0 ? 1 : skip * 2;
        // After position 100 the seeks start past 101, 102, 104, 108 and so on. This count is not
        // set back by a good record, so it limits the seeks over the whole table.
        ++skips;
    }
    // Sends the records still waiting in the target's queue.
    return into.finishQueue();
}

void StoreSalvage::copyDocument(sqlite3 *db, Work &into) const
{
    Statement stmt(db, "SELECT header, appinfo, filename, codepage FROM document WHERE id = 1");
    // Stands in where the table has no codepage column and the first statement cannot be prepared;
    // an empty blob takes its place.
    Statement before(db, "SELECT header, appinfo, filename, x'' FROM document WHERE id = 1");
    sqlite3_stmt *row = stmt.prepareResult() == SQLITE_OK     ? stmt.get()
                        : before.prepareResult() == SQLITE_OK ? before.get()
                                                              : nullptr;
    if (row == nullptr || sqlite3_step(row) != SQLITE_ROW)
        return;
    KeptDocument document;
    constexpr std::size_t kMostBytes = 1 << 16;
    // The document is kept only if its columns all pass; a partial one is left out.
    if (TextColumn(row, 0, kMostBytes, &document.header) &&
        TextColumn(row, 1, kMostBytes, &document.appInfo) &&
        TextColumn(row, 2, kMostBytes, &document.fileName) &&
        (sqlite3_column_type(row, 3) == SQLITE_BLOB ||
         sqlite3_column_type(row, 3) == SQLITE_TEXT)) {
        const unsigned char *page = sqlite3_column_text(row, 3);
        // SQLite gives a null pointer for an empty blob, which becomes an empty code page.
        document.codePage = page != nullptr ? reinterpret_cast<const char *>(page) : "";
        into.keepDocument(document);
    }
}

} // namespace corvane
