// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "format/PdbFormat.h"
#include "platform/CodePage.h"
#include "store/Work.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvane {

// A new database as an import file describes it: a CSV file with the header
// row that export writes ("Category", the two labels, "Note") and a row per
// record, or the JSON that export writes (JsonDatabase.h).
struct CsvDatabase {
    CodePage codePage = CodePage::Windows1252; // of the texts below
    std::string name;
    std::string labels[2];
    // A slot without a label here keeps the new database's.
    std::array<std::optional<std::string>, kCategoryCount> categoryLabels;
    std::vector<WorkRecord> records;

    // What a JSON file gives of the header and the AppInfo block that a
    // save keeps; each one it does not give keeps the new database's value.
    std::optional<std::uint16_t> version;
    std::optional<std::uint32_t> modificationNumber;
    std::optional<std::uint32_t> sortInfoOffset;
    std::optional<std::uint32_t> uniqueIdSeed;
    std::optional<std::uint32_t> nextRecordListId;
    std::optional<std::uint16_t> categoryFlags;
    std::array<std::optional<std::uint8_t>, kCategoryCount> categoryUniqueIds;
    std::optional<std::uint8_t> lastUniqueId;
};

// Why a CSV file was refused: at a line of it, or for an option given.
struct CsvRefusal {
    int line = 0;
    QString option; // "--name", "--field1", "--field2", or empty
    QString reason;
    // "FILE:LINE: reason", or "OPTION: reason".
    QString text(const QString &fileName) const;
};

// Reads the CSV text (UTF-8, line-numbered refusals, as corvane-cli import
// refuses) into a new database. options may hold "--name", "--field1" and
// "--field2" to take the place of the defaults and the header's labels. The
// texts are converted to the database code page of the time.
bool ReadCsvDatabase(const QByteArray &bytes, const QMap<QString, QString> &options,
                     CsvDatabase *database, CsvRefusal *refusal);

// Puts what the import file gave into the images of a new database: the
// name, the labels, the category slots and the values above it holds.
void FillImportedImages(const CsvDatabase &database, DbHeader *header, AppInfoBlock *info);

} // namespace corvane
