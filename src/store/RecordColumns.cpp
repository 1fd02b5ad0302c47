// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/RecordColumns.h"

#include "format/PdbFormat.h"

#include <sqlite3.h>

namespace corvane {

namespace {

// A text ends at its first NUL and never exceeds its field's capacity.
void CutText(std::string &text, std::size_t capacity)
{
    // The bytes "AB", a NUL and "CD" leave a text of 2 bytes.
    text.resize(StoredText(text, capacity).size());
}

} // namespace

std::string_view ColumnView(sqlite3_stmt *stmt, int column, std::size_t capacity)
{
    // The blob is fetched before its size, the order SQLite asks for. NULL and an empty blob both
    // give a null pointer and so an empty view.
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (data == nullptr || size <= 0)
        return {};
    return StoredText(std::string_view(static_cast<const char *>(data), std::size_t(size)),
                      capacity);
}

std::string ColumnBytes(sqlite3_stmt *stmt, int column)
{
    const void *data = sqlite3_column_blob(stmt, column);
    const int size = sqlite3_column_bytes(stmt, column);
    if (data == nullptr || size <= 0)
        return {};
    return std::string(static_cast<const char *>(data), std::size_t(size));
}

std::int64_t ReadRecordColumns(sqlite3_stmt *stmt, WorkRecord *record, std::int64_t *version)
{
    // The query must select its columns in this order: position, offset, recsize, catnr, field1,
    // field2, notes, version.
    record->offset = sqlite3_column_int(stmt, 1);
    record->recSize = sqlite3_column_int(stmt, 2);
    record->catNr = static_cast<std::uint8_t>(sqlite3_column_int(stmt, 3));
    record->field1.assign(ColumnView(stmt, 4, kField1Capacity));
    record->field2.assign(ColumnView(stmt, 5, kField2Capacity));
    record->notes.assign(ColumnView(stmt, 6, kNotesCapacity));
    *version = sqlite3_column_int64(stmt, 7);
    return sqlite3_column_int64(stmt, 0);
}

void BindText(sqlite3_stmt *stmt, int index, const std::string &text)
{
    // SQLite keeps only the pointer, so the text must stay alive and unchanged until the statement
    // has been stepped. An empty string still has a non-null pointer and is stored as an empty
    // blob, not as NULL.
    sqlite3_bind_blob(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

int BindRecord(sqlite3_stmt *stmt, int first, WorkRecord &record)
{
    // Cut before binding, because the bound pointers and sizes must match the final texts; the
    // caller's record is changed too.
    CutText(record.field1, kField1Capacity);
    CutText(record.field2, kField2Capacity);
    CutText(record.notes, kNotesCapacity);
    sqlite3_bind_int(stmt, first, record.offset);
    sqlite3_bind_int(stmt, first + 1, record.recSize);
    sqlite3_bind_int(stmt, first + 2, record.catNr);
    BindText(stmt, first + 3, record.field1);
    BindText(stmt, first + 4, record.field2);
    BindText(stmt, first + 5, record.notes);
    // With first at 7 the record takes parameters 7 to 12, and 13 is returned.
    return first + 6;
}

} // namespace corvane
