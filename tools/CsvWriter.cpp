/*
 * Builds CSV rows, quoting only the fields that need it and joining them with commas.
 */
#include "CsvWriter.h"

namespace corvane::cli {

namespace {

QString CsvField(const QString &text)
{
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
    if (!quoted)
        return text;
    // The inner quotes are doubled before the outer ones are added, which must stay single: a"b
    // becomes "a""b".
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + doubled + QLatin1Char('"');
}

} // namespace

QString CsvLine(const QStringList &fields)
{
    QStringList out;
    out.reserve(fields.size());
    for (const QString &field : fields)
        out.append(CsvField(field));
    return out.join(QLatin1Char(',')) + QStringLiteral("\r\n");
}

} // namespace corvane::cli
