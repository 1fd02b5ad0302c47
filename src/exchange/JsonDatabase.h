// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "exchange/CsvDatabase.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace corvane {

// Why a JSON file was refused: at a place in it ("record 2, field1",
// "header.name", "line 3, column 14 (byte offset 40)"), or for an option.
struct JsonRefusal {
    QString place; // empty for the text as a whole
    QString option;
    QString reason;
    // "FILE: PLACE: reason", "FILE: reason" or "OPTION: reason".
    QString text(const QString &fileName) const;
};

// Reads the JSON that export writes into a new database, as a copy of the
// one exported: the name (header.name), the labels (appInfo.fieldLabel1 and
// fieldLabel2), each category slot's label, unique ID and whether it is
// free, by its index in appInfo.categories, the category flags word and the
// last unique ID, the header's version, modification number, sort-info
// offset, unique-ID seed and next record list ID, and each record's texts
// and category, by its categoryCode where it has one (0 no category, 98
// Unfiled, k + 1 slot k), else by its categoryIndex. A value the file does
// not give keeps the new database's; the dates, the attributes, the counts
// and offsets that a save sets itself are not read. Every value read is
// checked: the texts as the CSV import checks its fields, the numbers
// against their widths in the file, type and creator against those of a
// List database. options ("--name", "--field1", "--field2", "--encoding")
// take the place of the file's values, which are then not read. The texts
// are converted to the code page the file names in "codePage"
// (Windows-1252 for a file without it, as export wrote them before it named
// one).
bool ReadJsonDatabase(const QByteArray &bytes, const QMap<QString, QString> &options,
                      CsvDatabase *database, JsonRefusal *refusal);

// An import file is JSON when its first byte after a UTF-8 byte order mark
// and any blanks and line breaks is "{"; else it is CSV, which begins with
// its header row.
bool IsJsonText(const QByteArray &bytes);

// The import of corvane-cli and of the window: a CSV or a JSON file, as
// IsJsonText tells, into a new database. False with the refusal's text,
// naming the file as fileName.
bool ReadImportText(const QByteArray &bytes, const QMap<QString, QString> &options,
                    const QString &fileName, CsvDatabase *database, QString *refusal);

} // namespace corvane
