// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "pages/PrintRecord.h"
#include "rows/BrowseRows.h"

#include <QString>

#include <vector>

namespace corvane {

class Work;

// What a print holds: the heading and the records in the order shown.
struct PrintJob {
    QString name;
    QString category;
    QString label1;
    QString label2;
    std::vector<PrintRecord> records;
};

// The records of the shown rows, whole and with their notes, read in one
// pass over the store and put in the rows' order, as the database's bytes
// in its code page. False when the store failed.
bool ReadPrintRecords(Work &work, const std::vector<BrowseRow> &rows,
                      std::vector<PrintRecord> *records);

} // namespace corvane
