// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvReader.h"

#include <algorithm>

namespace corvane {

namespace {

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

// Moves past one line end (CR LF counts once) and counts it.
void SkipLineEnd(const QString &text, qsizetype *i, int *line)
{
    if (text[*i] == QLatin1Char('\r') && *i + 1 < text.size() && text[*i + 1] == QLatin1Char('\n'))
        ++*i;
    ++*i;
    ++*line;
}

} // namespace

bool ReadCsv(const QString &text, std::vector<CsvRow> *rows, CsvError *error,
             qsizetype longestField)
{
    const auto tooLong = [&](qsizetype size, int at) {
        if (longestField < 0 || size <= longestField)
            return false;
        *error = {at, QStringLiteral("A field is longer than any field of a database can be.")};
        return true;
    };
    const QChar quote = QLatin1Char('"');
    const QChar comma = QLatin1Char(',');
    rows->clear();
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Spreadsheets end a file with one line end or several; from a row's
    // start, nothing but line ends up to the end is no row at all.
    qsizetype lastText = n;
    while (lastText > 0 && IsLineEnd(text[lastText - 1]))
        --lastText;
    while (i < lastText) {
        CsvRow row;
        row.line = line;
        for (;;) {
            QString field;
            if (i < n && text[i] == quote) {
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= n) {
                        *error = {opened, QStringLiteral("A quoted field is not closed.")};
                        return false;
                    }
                    if (text[i] == quote) {
                        if (i + 1 < n && text[i + 1] == quote) {
                            field += quote;
                            i += 2;
                        } else {
                            ++i;
                            break;
                        }
                    } else if (IsLineEnd(text[i])) {
                        // Kept as written; CR LF stays a pair.
                        const qsizetype from = i;
                        SkipLineEnd(text, &i, &line);
                        field += QStringView(text).mid(from, i - from);
                    } else {
                        // A run up to the next quote or line end goes in at
                        // once; it is cut where it would pass the limit, so
                        // the test below refuses it as it would one by one.
                        const qsizetype from = i;
                        const qsizetype most =
                            longestField < 0 ? n
                                             : std::min(n, from + longestField - field.size() + 1);
                        // Qt's own search of one character is the quick one;
                        // the line ends are looked for before the quote only.
                        const QStringView rest = QStringView(text).mid(from, most - from);
                        qsizetype end = rest.indexOf(quote);
                        end = end < 0 ? rest.size() : end;
                        for (const QChar lineEnd : {QLatin1Char('\r'), QLatin1Char('\n')}) {
                            const qsizetype at = rest.first(end).indexOf(lineEnd);
                            if (at >= 0)
                                end = at;
                        }
                        end = std::max<qsizetype>(end, 1);
                        field += rest.first(end);
                        i = from + end;
                    }
                    // Tested after each addition: a CR LF adds two at once.
                    if (tooLong(field.size(), opened))
                        return false;
                }
                if (i < n && text[i] != comma && !IsLineEnd(text[i])) {
                    *error = {line, QStringLiteral("A closing quote is followed by more text.")};
                    return false;
                }
            } else {
                const qsizetype from = i;
                while (i < n && text[i] != comma && !IsLineEnd(text[i])) {
                    if (text[i] == quote) {
                        *error = {line, QStringLiteral("A quote inside a field that does not "
                                                       "start with a quote.")};
                        return false;
                    }
                    ++i;
                    // A field of megabytes is refused without reading it to its end.
                    if (tooLong(i - from, line))
                        return false;
                }
                field = text.mid(from, i - from);
            }
            row.fields.append(field);
            if (i < n && text[i] == comma) {
                ++i;
                continue;
            }
            break;
        }
        if (i < n)
            SkipLineEnd(text, &i, &line);
        rows->push_back(std::move(row));
    }
    return true;
}

} // namespace corvane
