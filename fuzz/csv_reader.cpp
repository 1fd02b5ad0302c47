// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as the CSV text of corvane-cli import: the reader either refuses
// them with a line and a reason or splits them into rows whose lines ascend.
#include "exchange/CsvReader.h"

#include <QString>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    std::vector<corvane::CsvRow> rows;
    corvane::CsvError error;
    if (!corvane::ReadCsv(text, &rows, &error, 8192)) {
        if (error.line < 1 || error.text.isEmpty())
            std::abort();
        return 0;
    }
    int line = 0;
    qsizetype characters = 0;
    for (const corvane::CsvRow &row : rows) {
        if (row.line <= line || row.fields.isEmpty())
            std::abort();
        line = row.line;
        for (const QString &field : row.fields) {
            if (field.size() > 8192)
                std::abort();
            characters += field.size();
        }
    }
    // Fields hold only characters of the text.
    if (characters > text.size())
        std::abort();
    return 0;
}
