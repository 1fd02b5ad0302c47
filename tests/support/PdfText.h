// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRectF>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <vector>

namespace corvane::test {

// Whether a PDF file is one its readers take as it is: qpdf --check finds
// no error and no warning in it, and poppler reads its text without a
// complaint. A failure says what the tools said.
::testing::AssertionResult PdfIsSound(const QString &path);

// The text of a PDF file as pdftotext reads it, its layout kept: one entry
// a page, blank runs between words made one blank. Empty when it failed.
// The file must be sound as above, or the test fails.
QStringList PdfPages(const QString &path);

// A word as pdftotext places it: its page (0-based) and its box in points
// from the page's top-left corner.
struct PdfWord {
    int page;
    QString text;
    QRectF box;
};

// Every word of a sound PDF file in reading order; empty when it failed.
std::vector<PdfWord> PdfWords(const QString &path);

} // namespace corvane::test
