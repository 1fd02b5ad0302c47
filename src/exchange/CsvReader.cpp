// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/CsvReader.h"

#include <algorithm>

namespace corvane {

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kComma = QLatin1Char(',');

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

// Spreadsheets end a file with one line end or several; from a row's start,
// nothing but line ends up to the end is no row at all.
qsizetype EndOfLastText(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && IsLineEnd(text[end - 1]))
        --end;
    return end;
}

// One pass over the text, row by row and field by field; it stops at the
// first fault, which it leaves in the error.
class CsvScanner {
public:
    CsvScanner(const QString &text, qsizetype longestField, CsvError *error)
        : m_text(text), m_size(text.size()), m_longestField(longestField), m_error(error)
    {
    }

    bool read(std::vector<CsvRow> *rows);

private:
    bool readRow(CsvRow *row);
    bool readQuotedField(QString *field);
    bool addQuotedPiece(QString *field);
    void addQuotedRun(QString *field);
    bool readPlainField(QString *field);

    bool atFieldEnd() const
    {
        return m_i >= m_size || m_text[m_i] == kComma || IsLineEnd(m_text[m_i]);
    }
    bool tooLong(qsizetype size, int at);
    bool fail(int at, const QString &text);

    const QString &m_text;
    const qsizetype m_size;
    const qsizetype m_longestField;
    CsvError *m_error;
    qsizetype m_i = 0;
    int m_line = 1;
};

bool CsvScanner::read(std::vector<CsvRow> *rows)
{
    const qsizetype lastText = EndOfLastText(m_text);
    while (m_i < lastText) {
        CsvRow row;
        row.line = m_line;
        if (!readRow(&row))
            return false;
        if (m_i < m_size)
            SkipLineEnd(m_text, &m_i, &m_line);
        rows->push_back(std::move(row));
    }
    return true;
}

bool CsvScanner::readRow(CsvRow *row)
{
    for (;;) {
        QString field;
        const bool read = m_i < m_size && m_text[m_i] == kQuote ? readQuotedField(&field)
                                                                : readPlainField(&field);
        if (!read)
            return false;
        row->fields.append(field);
        if (m_i >= m_size || m_text[m_i] != kComma)
            return true;
        ++m_i;
    }
}

bool CsvScanner::readQuotedField(QString *field)
{
    const int opened = m_line;
    ++m_i;
    for (;;) {
        if (m_i >= m_size)
            return fail(opened, QStringLiteral("A quoted field is not closed."));
        if (!addQuotedPiece(field))
            break;
        // Tested after each addition: a CR LF adds two at once.
        if (tooLong(field->size(), opened))
            return false;
    }
    if (!atFieldEnd())
        return fail(m_line, QStringLiteral("A closing quote is followed by more text."));
    return true;
}

// False at the closing quote, which it passes.
bool CsvScanner::addQuotedPiece(QString *field)
{
    if (m_text[m_i] == kQuote) {
        if (m_i + 1 >= m_size || m_text[m_i + 1] != kQuote) {
            ++m_i;
            return false;
        }
        *field += kQuote;
        m_i += 2;
    } else if (IsLineEnd(m_text[m_i])) {
        // Kept as written; CR LF stays a pair.
        const qsizetype from = m_i;
        SkipLineEnd(m_text, &m_i, &m_line);
        *field += QStringView(m_text).mid(from, m_i - from);
    } else {
        addQuotedRun(field);
    }
    return true;
}

// A run up to the next quote or line end goes in at once; it is cut where it
// would pass the limit, so the caller's test refuses it as it would one by one.
void CsvScanner::addQuotedRun(QString *field)
{
    const qsizetype from = m_i;
    const qsizetype most =
        m_longestField < 0 ? m_size : std::min(m_size, from + m_longestField - field->size() + 1);
    // Qt's own search of one character is the quick one; the line ends are
    // looked for before the quote only.
    const QStringView rest = QStringView(m_text).mid(from, most - from);
    qsizetype end = rest.indexOf(kQuote);
    end = end < 0 ? rest.size() : end;
    for (const QChar lineEnd : {QLatin1Char('\r'), QLatin1Char('\n')}) {
        const qsizetype at = rest.first(end).indexOf(lineEnd);
        if (at >= 0)
            end = at;
    }
    end = std::max<qsizetype>(end, 1);
    *field += rest.first(end);
    m_i = from + end;
}

bool CsvScanner::readPlainField(QString *field)
{
    const qsizetype from = m_i;
    while (!atFieldEnd()) {
        if (m_text[m_i] == kQuote)
            return fail(m_line,
                        QStringLiteral("A quote inside a field that does not start with a quote."));
        ++m_i;
        // A field of megabytes is refused without reading it to its end.
        if (tooLong(m_i - from, m_line))
            return false;
    }
    *field = m_text.mid(from, m_i - from);
    return true;
}

bool CsvScanner::tooLong(qsizetype size, int at)
{
    if (m_longestField < 0 || size <= m_longestField)
        return false;
    fail(at, QStringLiteral("A field is longer than any field of a database can be."));
    return true;
}

bool CsvScanner::fail(int at, const QString &text)
{
    *m_error = {at, text};
    return false;
}

} // namespace

bool ReadCsv(const QString &text, std::vector<CsvRow> *rows, CsvError *error,
             qsizetype longestField)
{
    rows->clear();
    return CsvScanner(text, longestField, error).read(rows);
}

} // namespace corvane
