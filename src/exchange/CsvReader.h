// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace corvane {

struct CsvRow {
    int line = 0; // the line the row starts on, from 1
    QStringList fields;
};

struct CsvError {
    int line = 0;
    QString text;
};

// Splits RFC 4180 text into rows. Rows end at CR LF, LF or CR, and each of
// them ends one line; a quoted field may hold any of them, and "" for a
// quote. Line ends after the last row add no rows. False, with the line and
// what is wrong, for malformed text, and for a field longer than
// longestField characters as soon as it passes them.
bool ReadCsv(const QString &text, std::vector<CsvRow> *rows, CsvError *error,
             qsizetype longestField = -1);

} // namespace corvane
