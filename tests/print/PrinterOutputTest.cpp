// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrinterOutput.h"

#include "pages/RecordPrinter.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QPrinter>

namespace corvane::test {
namespace {

using PrinterOutputTest = TempDirTest;

// Prints 200 records through PrintToPrinter onto a file that already has content, once stopped
// early and once to the end. The stopped print must leave the old bytes as they were; the complete
// one must leave a PDF with as many pages as the RecordPrinter painted.
TEST_F(PrinterOutputTest, PrintingToAFileReplacesItOnlyOnceComplete)
{
    std::vector<PrintRecord> records;
    for (int i = 0; i < 200; ++i)
        records.push_back(
            {QStringLiteral("Record %1").arg(i), QString(), QStringLiteral("a note")});
    const PrintJob job{QStringLiteral("Books"), QStringLiteral("Fiction"), QStringLiteral("Title"),
                       QStringLiteral("Author"), records};
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    RecordPrinter pages(job, font, true);
    struct Case {
        const char *what;
        int stopAfter; // pages; 0: never
        bool printed;
    };
    const Case cases[] = {{"stopped", 2, false}, {"complete", 0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile(path("out.pdf"), "what was there");
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path("out.pdf"));
        // With stopAfter 2 the first call counts to 1 and lets the print go on, the second counts
        // to 2 and stops it. With 0 the callback answers true without counting.
        int calls = 0;
        // Starts non-empty, so the check below shows that the call itself clears it, also when
        // stopped.
        QString fileError = QStringLiteral("not cleared");
        EXPECT_EQ(PrintToPrinter(
                      printer, pages,
                      [&](double) { return c.stopAfter == 0 || ++calls < c.stopAfter; },
                      &fileError),
                  c.printed);
        EXPECT_TRUE(fileError.isEmpty()) << qPrintable(fileError);
        EXPECT_EQ(printer.outputFileName(), path("out.pdf"));
        if (c.printed)
            EXPECT_EQ(PdfPages(path("out.pdf")).size(), pages.pagesPainted());
        else
            EXPECT_EQ(ReadFile(path("out.pdf")), "what was there");
        // Hidden files are listed too, so a partial file left beside the target would fail this.
        EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"out.pdf"});
    }
}

} // namespace
} // namespace corvane::test
