// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "exchange/ResultFile.h"

#include <cstddef>

namespace corvane::cli {

// Everything the tool says goes out as UTF-8; errors and the messages of the
// import and export to standard error, results to standard output.
void PrintError(const QString &text);
// Collects what the tool says instead of writing it out (running the tool
// in-process); null pointers restore the standard streams.
void CaptureOutput(QByteArray *out, QByteArray *err);
void PrintOut(const QString &text);
bool WriteOut(const QByteArray &bytes);

} // namespace corvane::cli
