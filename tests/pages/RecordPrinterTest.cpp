// SPDX-License-Identifier: GPL-3.0-or-later
#include "pages/RecordPrinter.h"
#include "pages/PdfFile.h"
#include "pages/PrintPaper.h"
#include "support/PdfText.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>

#include <algorithm>

namespace corvane::test {
namespace {

// Prints small jobs to PDF files in the test's folder and compares the text read back from them,
// page by page, with the lines expected. A test builds its job with Job() and sends it through
// WritePdfFile, or straight into a RecordPrinter painting on a QPdfWriter; PdfPages then reads the
// file. The font is shared state that a test may change before it prints. print() writes to the
// same out.pdf each time, so its pages have to be taken before the next print. The last test is
// about writes that fail or are stopped, and what they leave on the disk.
class RecordPrinterTest : public TempDirTest {
protected:
    // The headings are fixed here, which is why the tests expect "Books Fiction" and "Title
    // Author" at the top of each page.
    static PrintJob Job(std::vector<PrintRecord> records)
    {
        return {QStringLiteral("Books"), QStringLiteral("Fiction"), QStringLiteral("Title"),
                QStringLiteral("Author"), std::move(records)};
    }
    // A failed write is recorded but does not end the call, so the pages given back may then be
    // those of an earlier print to out.pdf.
    QStringList print(const PrintJob &job, bool withNotes)
    {
        QString error;
        EXPECT_TRUE(WritePdfFile(job, font, withNotes, path("out.pdf"), &error))
            << qPrintable(error);
        return PdfPages(path("out.pdf"));
    }

    QFont font{QStringLiteral("DejaVu Sans"), 10};
};

TEST_F(RecordPrinterTest, HeadingLabelsRecordsAndTheNotesOrNot)
{
    // The line break in the first notes makes two printed lines, and the empty notes of the second
    // record must add none, not even a blank one.
    const PrintJob job = Job({{"Dune", "Herbert", "desert planet\nspice"}, {"Emma", "Austen", ""}});
    struct Case {
        bool withNotes;
        QStringList lines;
    };
    const Case cases[] = {
        {true,
         {"Books Fiction", "Title Author", "Dune Herbert", "desert planet", "spice", "Emma Austen",
          "Page 1"}},
        {false, {"Books Fiction", "Title Author", "Dune Herbert", "Emma Austen", "Page 1"}},
    };
    // Our writer embeds the TrueType face; Qt's writes the Type 1 one that
    // ours cannot embed.
    for (const char *family : {"DejaVu Sans", "Nimbus Sans"}) {
        // print() takes the font from this member, so it has to be set before the loop over the
        // cases.
        font = QFont(QLatin1String(family), 10);
        for (const Case &c : cases) {
            SCOPED_TRACE(family + std::string(c.withNotes ? " with notes" : ""));
            const QStringList pages = print(job, c.withNotes);
            ASSERT_EQ(pages.size(), 1);
            // The whole list is compared, so a stray note line, a missing footer or a changed
            // order fails as well.
            EXPECT_EQ(pages[0].split(u'\n'), c.lines);
        }
    }
}

TEST_F(RecordPrinterTest, PagesAreNumberedAndNotesRunOnOverABreak)
{
    std::vector<PrintRecord> records;
    QStringList body;
    // 119 records of three lines and one of 91 make 119 * 3 + 91 = 448 body lines.
    for (int i = 1; i <= 120; ++i) {
        const QString name = QStringLiteral("Record %1").arg(i, 3, 10, QLatin1Char('0'));
        QStringList note;
        // One note longer than a page.
        for (int line = 1; line <= (i == 60 ? 90 : 2); ++line)
            note << QStringLiteral("note %1 line %2").arg(i).arg(line);
        records.push_back({name, QStringLiteral("by %1").arg(i), note.join(u'\n')});
        body << name + QStringLiteral(" by %1").arg(i) << note;
    }
    const PrintJob job = Job(records);
    const QStringList pages = print(job, true);
    // The checks further down need several pages: one is printed alone, and one print is stopped
    // after two.
    ASSERT_GT(pages.size(), 3);
    QStringList printed;
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i);
        QStringList lines = pages[i].split(u'\n');
        // Two heading lines and the footer are taken off below, so more than three lines means
        // that each page also carries some of the body.
        ASSERT_GT(lines.size(), 3);
        EXPECT_EQ(lines.takeFirst(), "Books Fiction");
        EXPECT_EQ(lines.takeFirst(), "Title Author");
        EXPECT_EQ(lines.takeLast(), QStringLiteral("Page %1").arg(i + 1));
        printed << lines;
    }
    // With headings and footers gone, the pages joined must give the body exactly: no line lost,
    // repeated or moved at a page break.
    EXPECT_EQ(printed, body);

    // The first page alone, as a preview's first look needs it.
    QPdfWriter writer(path("first.pdf"));
    // The pages are compared with those of WritePdfFile, which only works when the breaks fall at
    // the same places, so the writers in this test get the layout of PrintPaper().
    writer.setPageLayout(PrintPaper());
    RecordPrinter printer(job, font, true);
    // The second argument limits the number of pages; the calls below pass 0 and get them all.
    ASSERT_TRUE(printer.paint(&writer, 1));
    EXPECT_EQ(printer.pagesPainted(), 1);
    // The file is read while its writer still exists, so paint() must have ended the document
    // before it returned.
    EXPECT_EQ(PdfPages(path("first.pdf")), pages.mid(0, 1));

    // The progress hears every page, rising to the whole, and can stop the print.
    std::vector<double> shares;
    QPdfWriter all(path("all.pdf"));
    all.setPageLayout(PrintPaper());
    // The same printer paints again, and pagesPainted() must start over: the page of the call
    // before may not be counted in.
    ASSERT_TRUE(printer.paint(&all, 0, [&](double share) {
        shares.push_back(share);
        return true;
    }));
    ASSERT_EQ(int(shares.size()), printer.pagesPainted());
    ASSERT_GT(shares.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_EQ(shares.back(), 1.0);
    EXPECT_EQ(PdfPages(path("all.pdf")), pages);
    QPdfWriter stopped(path("stopped.pdf"));
    stopped.setPageLayout(PrintPaper());
    int calls = 0;
    // The first call gives 1 < 2 and goes on, the second 2 < 2 and stops. The page reported by the
    // refusing call is already painted, so two whole pages remain in a readable file although
    // paint() returns false.
    EXPECT_FALSE(printer.paint(&stopped, 0, [&](double) { return ++calls < 2; }));
    EXPECT_EQ(printer.pagesPainted(), 2);
    EXPECT_EQ(PdfPages(path("stopped.pdf")), pages.mid(0, 2));
}

TEST_F(RecordPrinterTest, AFailedWriteSaysWhyAndLeavesWhatWasThere)
{
    const PrintJob job = Job({{"Dune", "Herbert", ""}});
    // The target exists with other contents, so this write has to replace it.
    WriteFile(path("old.pdf"), "old");
    QString error;
    ASSERT_TRUE(WritePdfFile(job, font, true, path("old.pdf"), &error)) << qPrintable(error);
    EXPECT_EQ(PdfPages(path("old.pdf")),
              QStringList{"Books Fiction\nTitle Author\nDune Herbert\nPage 1"});

    // A folder of that name cannot be replaced by the file.
    QDir(dir()).mkdir(QStringLiteral("taken.pdf"));
    // The file inside shows afterwards that the folder was neither removed nor emptied.
    WriteFile(path("taken.pdf/inside"), "kept");
    error.clear();
    EXPECT_FALSE(WritePdfFile(job, font, true, path("taken.pdf"), &error));
    EXPECT_TRUE(error.contains(path("taken.pdf"))) << qPrintable(error);
    EXPECT_EQ(ReadFile(path("taken.pdf/inside")), "kept");
    // Only files are listed, so the folder taken.pdf does not appear, but a temporary file left by
    // the failed write would.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files), QStringList{"old.pdf"});

    error.clear();
    EXPECT_FALSE(WritePdfFile(job, font, true, path("missing/out.pdf"), &error));
    EXPECT_TRUE(error.contains(path("missing/out.pdf"))) << qPrintable(error);

    // Stopped: no reason to show, and the old file as it was.
    const QByteArray before = ReadFile(path("old.pdf"));
    // The old text shows that a stopped write empties the error itself, so that a caller can tell
    // a stop from a failure.
    error = QStringLiteral("not cleared");
    EXPECT_FALSE(
        WritePdfFile(job, font, true, path("old.pdf"), &error, [](double) { return false; }));
    EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
    EXPECT_EQ(ReadFile(path("old.pdf")), before);
    // Hidden files are listed too, so a temporary file with a leading dot would be noticed.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.pdf"});
}

} // namespace
} // namespace corvane::test
