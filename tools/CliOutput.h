#pragma once

#include <QByteArray>
#include <QString>

namespace corvane::cli {

// Everything the tool says goes out as UTF-8; errors and the messages of the
// import and export to standard error, results to standard output.
void PrintError(const QString &text);
void PrintOut(const QString &text);
bool WriteOut(const QByteArray &bytes);

// Writes the bytes to path, or to standard output for an empty path; a file
// is replaced only once it is complete.
bool WriteResult(const QString &path, const QByteArray &bytes);

} // namespace corvane::cli
