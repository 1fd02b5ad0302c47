// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

struct sqlite3;

namespace corvane {

class Work;

// What can still be read from a damaged store file: every record that reads
// back whole and the kept document, from a copy of the file and its journal
// with the journal played back where it can be.
class StoreSalvage {
public:
    explicit StoreSalvage(const std::string &fileName) : m_fileName(fileName) {}

    // Into `into`, open and without records, in one batch.
    bool copyInto(Work &into, std::int64_t *records) const;

private:
    bool copyRecords(sqlite3 *db, Work &into, std::int64_t *records) const;
    void copyDocument(sqlite3 *db, Work &into) const;

    const std::string &m_fileName;
};

} // namespace corvane
