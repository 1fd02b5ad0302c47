// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/WorkRecord.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace corvane {

// The record's columns, bound to a statement and read from its row.

// The stored text without a copy, valid until the statement moves on.
std::string_view ColumnView(sqlite3_stmt *stmt, int column, std::size_t capacity);
// A column's bytes as they are stored, none cut.
std::string ColumnBytes(sqlite3_stmt *stmt, int column);
// Position, WOR:OFFSET, ..., version: into the strings the record already
// holds, so a pass reuses their memory. Returns the position.
std::int64_t ReadRecordColumns(sqlite3_stmt *stmt, WorkRecord *record, std::int64_t *version);

void BindText(sqlite3_stmt *stmt, int index, const std::string &text);
// The record's six columns from parameter first on, its texts cut to their
// capacities first; returns the next parameter.
int BindRecord(sqlite3_stmt *stmt, int first, WorkRecord &record);

} // namespace corvane
