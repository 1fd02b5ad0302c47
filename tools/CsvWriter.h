#pragma once

#include <QString>
#include <QStringList>

namespace corvane::cli {

// One RFC 4180 row with its CR LF: a field holding a comma, a quote or a
// line break is quoted, its quotes doubled.
QString CsvLine(const QStringList &fields);

} // namespace corvane::cli
