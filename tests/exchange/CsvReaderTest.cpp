// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvReader.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure output for the fields.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace corvane {
namespace {

using Rows = std::vector<std::pair<int, QStringList>>; // line, fields

Rows Read(const QString &text, qsizetype longestField, CsvError *error, bool *read)
{
    std::vector<CsvRow> rows;
    *read = ReadCsv(text, &rows, error, longestField);
    Rows lines;
    for (const CsvRow &row : rows)
        lines.emplace_back(row.line, row.fields);
    return lines;
}

const QString kTooLong = QStringLiteral("A field is longer than any field of a database can be.");

// Fields of 4 characters at most: the guard counts what a field holds once
// a character, a "" or a CR LF is added.
TEST(CsvReaderTest, AFieldOfTheLimitIsTakenAndOneCharacterMoreIsRefused)
{
    const struct {
        const char *what;
        QString text;
        Rows rows; // when taken
        int line;  // when refused
    } cases[] = {
        {"quoted at the limit", "\"abcd\"", {{1, {"abcd"}}}, 0},
        {"quoted one over", "\"abcde\"", {}, 1},
        {"quoted CR LF ending at the limit", "\"ab\r\n\",x", {{1, {"ab\r\n", "x"}}}, 0},
        {"quoted CR LF ending one over", "\"abc\r\n\"", {}, 1},
        {"quoted CR LF after the limit", "\"abcd\r\n\"", {}, 1},
        {"quoted \"\" at the limit", "\"abc\"\"\"", {{1, {"abc\""}}}, 0},
        {"quoted \"\" one over", "\"abcd\"\"\"", {}, 1},
        {"quoted over on a later line", "x\r\"ab\ncde\"", {}, 2},
        {"unquoted at the limit", "abcd,x\r\nabcd", {{1, {"abcd", "x"}}, {2, {"abcd"}}}, 0},
        {"unquoted one over", "x\nabcde", {}, 2},
        // Refused once past the limit, before the quote that would be wrong too.
        {"unquoted far over", "x\r\n" + QString(100, u'a') + "\"b", {}, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CsvError error;
        bool read = false;
        const Rows rows = Read(c.text, 4, &error, &read);
        if (c.line == 0) {
            EXPECT_TRUE(read) << error.text.toStdString();
            EXPECT_EQ(rows, c.rows);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.text, kTooLong);
        }
    }
}

// A blank line between rows is a row of one empty field, as before; only
// after the last row are line ends nothing.
TEST(CsvReaderTest, LineEndsAfterTheLastRowAddNoRows)
{
    const struct {
        const char *what;
        QString text;
        Rows rows;
    } cases[] = {
        {"one CR LF", "a,b\r\n", {{1, {"a", "b"}}}},
        {"two CR LF", "a,b\r\n\r\n", {{1, {"a", "b"}}}},
        {"LF", "a\n\n\n", {{1, {"a"}}}},
        {"CR", "a\r\r", {{1, {"a"}}}},
        {"mixed", "a\r\n\n\r\r\n\r", {{1, {"a"}}}},
        {"after a quoted line end", "\"a\r\nb\"\r\n\r\n", {{1, {"a\r\nb"}}}},
        {"only line ends", "\r\n\n\r", {}},
        {"blank lines between rows",
         "a\r\n\r\n\nb\r\n\r\n",
         {{1, {"a"}}, {2, {""}}, {3, {""}}, {4, {"b"}}}},
        {"a last row of \"\"", "a\r\n\"\"\r\n\r\n", {{1, {"a"}}, {2, {""}}}},
        {"a last row of a blank", "a\r\n \r\n\r\n", {{1, {"a"}}, {2, {" "}}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        CsvError error;
        bool read = false;
        const Rows rows = Read(c.text, -1, &error, &read);
        EXPECT_TRUE(read) << error.text.toStdString();
        EXPECT_EQ(rows, c.rows);
    }
}

} // namespace
} // namespace corvane
