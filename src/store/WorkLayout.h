// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/StoreError.h"

#include <string>

struct sqlite3;

namespace corvane {

class StoreErrors;

// Outcome of checking a file's layout: a store error number, or an SQLite
// result code (0, SQLITE_OK, where it did not fail) when the database itself
// failed.
struct LayoutCheck {
    int number = kErrNone;
    int rc = 0;
};

// The tables and keys of a store on one connection: made, checked as ours,
// and the keys rebuilt from the records.
class WorkLayout {
public:
    explicit WorkLayout(sqlite3 *db) : m_db(db) {}

    // The tables and keys of a new store, in one transaction.
    int make();
    // The marker and the table: anything else is not our file.
    LayoutCheck check();
    // Inside one read transaction, begun here and left open for the caller:
    // the layout, then the keys. A writer holding the file shows up as a
    // lock, and the layout cannot change halfway.
    LayoutCheck beginAndCheck();
    bool rebuildKeys(StoreErrors &errors);

    // Stores made before the document table have none, and those made before
    // the code page was kept have the table without it; both are still ours
    // and get the table as it is now with their next kept document.
    enum class DocumentTable { None, WithoutCodePage, Current, Foreign };
    bool documentTable(DocumentTable *table, StoreErrors &errors);
    bool makeDocumentTable(DocumentTable before, StoreErrors &errors);

    // Whether the first 100 bytes of a file are those of a store's header,
    // whatever the rest of the file holds.
    static bool MadeByStore(const unsigned char (&head)[100]);

    // The keys dropped, and made again, around a bulk insert.
    static std::string dropKeysSql();
    static std::string makeKeysSql();

private:
    LayoutCheck checkKeys();
    LayoutCheck findDocumentTable(DocumentTable *table);
    LayoutCheck readPragmaInt(const char *sql, int *value);
    LayoutCheck hasDefinition(const char *type, const char *name, const char *table,
                              const char *sql, bool *matches, bool *found = nullptr);

    sqlite3 *m_db;
};

} // namespace corvane
