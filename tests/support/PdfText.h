// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace corvane::test {

// The text of a PDF file as pdftotext reads it, its layout kept: one entry
// a page, blank runs between words made one blank. Empty when it failed.
QStringList PdfPages(const QString &path);

} // namespace corvane::test
