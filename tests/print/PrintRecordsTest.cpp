// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintRecords.h"

#include "platform/LastFolder.h"
#include "print/PrintOptionsDialog.h"
#include "print/PrintPreviewWindow.h"
#include "rows/BrowseRows.h"
#include "support/DocumentImages.h"
#include "support/PdfText.h"
#include "support/RecordFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>

#include <optional>

namespace corvane::test {
namespace {

class PrintRecordsTest : public RecordTest {
protected:
    // Runs the print's options, answered with the notes or without.
    static std::function<void(QWidget &)> Options(bool withNotes)
    {
        return As<PrintOptionsDialog>([withNotes](PrintOptionsDialog &options) {
            options.findChild<QCheckBox *>(QStringLiteral("printNotes"))->setChecked(withNotes);
            options.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        });
    }
};

// The box around everything dark on a picture of a page, in points from
// the page's corner; the page is the picture's white part, its frame aside.
QRectF InkInPoints(const QImage &picture, qreal pageWidth)
{
    QRect page;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            if (qGray(picture.pixel(x, y)) == 255)
                page |= QRect(x, y, 1, 1);
        }
    }
    QRect ink;
    const QRect inside = page.adjusted(2, 2, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (qGray(picture.pixel(x, y)) < 128)
                ink |= QRect(x, y, 1, 1);
        }
    }
    const qreal scale = pageWidth / page.width();
    return QRectF(QPointF(ink.topLeft() - page.topLeft()) * scale, QSizeF(ink.size()) * scale);
}

// The first page of a PDF file as poppler paints it, a pixel a point.
QImage PdfPicture(const QString &file, const QString &stem)
{
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-l"),
                   QStringLiteral("1"), QStringLiteral("-singlefile"), QStringLiteral("-png"), file,
                   stem});
    EXPECT_TRUE(process.waitForFinished(60000) && process.exitCode() == 0);
    return QImage(stem + QStringLiteral(".png"));
}

// The rows handed over are what is printed, in their order and under their
// filter's name, with no browser window anywhere.
TEST_F(PrintRecordsTest, PdfHoldsTheRowsHandedToItWithNoWindowShown)
{
    test::SetName(doc, "Books");
    const std::int64_t dune = addRecord(4, "Dune", "Herbert", "desert");
    addRecord(4, "Alps", "Walker", "snow");
    const std::int64_t emma = addRecord(4, "Emma", "Austen");
    const std::int64_t cafe = addRecord(2, "Caf\xE9", "Zola", "5 \x80 a cup");

    struct Case {
        const char *filter;
        std::vector<std::int64_t> positions;
        bool withNotes;
        QStringList lines;
    };
    const Case cases[] = {
        {"Books",
         {emma, dune},
         true,
         {"Books Books", "Title Author", "Emma Austen", "Dune Herbert", "desert", "Page 1"}},
        {"Unfiled",
         {cafe, emma},
         false,
         {"Books Unfiled", "Title Author", QString::fromUtf8("Café Zola"), "Emma Austen",
          "Page 1"}},
    };
    ScriptedFileDialogs dialogs;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.filter);
        BrowseRows shown;
        std::vector<BrowseRow> rows;
        for (const std::int64_t position : c.positions) {
            ASSERT_TRUE(doc.work().reget(position));
            const WorkRecord &r = doc.work().buffer();
            rows.push_back(MakeBrowseRow(r.field1, r.field2, r.catNr, position));
        }
        shown.setRows(std::move(rows));
        shown.setFilterName(c.filter);
        const QString file = path(QStringLiteral("%1.pdf").arg(QLatin1String(c.filter)));
        dialogs.choose(file);
        ModalDriver driver(As<PrintOptionsDialog>([&](PrintOptionsDialog &options) {
            options.findChild<QCheckBox *>(QStringLiteral("printNotes"))->setChecked(c.withNotes);
            options.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        EXPECT_TRUE(PrintRecords(PrintOutput::Pdf, &shown, doc, settings, nullptr));
        EXPECT_TRUE(driver.driven());
        const QStringList pages = PdfPages(file);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].split(u'\n'), c.lines);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// The printer, its preview and the PDF file put the text in one place on
// the page, and the print dialog's file starts in the folder last used.
TEST_F(PrintRecordsTest, PrinterPreviewAndPdfPutTheTextInOnePlace)
{
    SetName(doc, "Books");
    std::vector<BrowseRow> rows;
    for (const char *title : {"Dune", "Emma", "Walden"}) {
        const std::int64_t position = addRecord(1, title, "Someone", "a note of the record");
        rows.push_back(MakeBrowseRow(title, "Someone", 1, position));
    }
    BrowseRows shown;
    shown.setRows(std::move(rows));
    shown.setFilterName("Books");
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("exports")));

    // The PDF file, its folder now the last one used.
    ScriptedFileDialogs dialogs;
    const QString pdf = path("exports/export.pdf");
    dialogs.choose(pdf);
    {
        ModalDriver options(Options(true));
        ASSERT_TRUE(PrintRecords(PrintOutput::Pdf, &shown, doc, settings, nullptr));
    }
    ASSERT_EQ(LastFolder(), path("exports"));
    const std::vector<PdfWord> written = PdfWords(pdf);
    ASSERT_GE(written.size(), 6u);

    // The printer, to a file through the print dialog, which offers one in
    // that folder and keeps the folder chosen.
    ASSERT_TRUE(QDir(dir()).mkdir(QStringLiteral("printed")));
    const QString printed = path("printed/Books.pdf");
    QString offered;
    {
        std::optional<ModalDriver> printDialog;
        ModalDriver options([&](QWidget &window) {
            printDialog.emplace(As<QPrintDialog>([&](QPrintDialog &dialog) {
                auto *file = dialog.findChild<QLineEdit *>(QStringLiteral("filename"));
                ASSERT_NE(file, nullptr);
                offered = file->text();
                auto *printers = dialog.findChild<QComboBox *>(QStringLiteral("printers"));
                ASSERT_NE(printers, nullptr);
                // Wherever the dialog starts, the print goes to that file.
                printers->setCurrentIndex(printers->count() - 1);
                file->setText(printed);
                dialog.findChild<QDialogButtonBox *>(QString(), Qt::FindDirectChildrenOnly)
                    ->button(QDialogButtonBox::Ok)
                    ->click();
            }));
            Options(true)(window);
        });
        EXPECT_TRUE(PrintRecords(PrintOutput::Printer, &shown, doc, settings, nullptr));
        ASSERT_TRUE(printDialog && printDialog->driven());
    }
    EXPECT_EQ(offered, path("exports/Books.pdf"));
    EXPECT_EQ(LastFolder(), path("printed"));
    const std::vector<PdfWord> words = PdfWords(printed);
    ASSERT_EQ(words.size(), written.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(qPrintable(written[i].text));
        EXPECT_EQ(words[i].text, written[i].text);
        EXPECT_NEAR(words[i].box.left(), written[i].box.left(), 0.5);
        EXPECT_NEAR(words[i].box.center().y(), written[i].box.center().y(), 1.0);
    }

    // The preview, against the PDF file as poppler paints it.
    const QRectF ink = InkInPoints(PdfPicture(pdf, path("export")), 595.276);
    QRectF previewed;
    {
        std::optional<ModalDriver> preview;
        ModalDriver options([&](QWidget &window) {
            preview.emplace(As<PrintPreviewWindow>([&](PrintPreviewWindow &window) {
                window.findChild<QComboBox *>(QStringLiteral("previewZoom"))->setCurrentIndex(3);
                const QImage picture =
                    window.findChild<QWidget *>(QStringLiteral("previewPageView"))
                        ->grab()
                        .toImage();
                previewed = InkInPoints(picture, 595.276);
                window.findChild<QPushButton *>(QStringLiteral("previewClose"))->click();
            }));
            Options(true)(window);
        });
        EXPECT_FALSE(PrintRecords(PrintOutput::Preview, &shown, doc, settings, nullptr));
        ASSERT_TRUE(preview && preview->driven());
    }
    EXPECT_GT(ink.width(), 400);
    EXPECT_NEAR(previewed.left(), ink.left(), 1.5);
    EXPECT_NEAR(previewed.top(), ink.top(), 1.5);
    EXPECT_NEAR(previewed.right(), ink.right(), 1.5);
    EXPECT_TRUE(messages.boxes().empty());
}

// With no rows (no database open) every command does nothing and asks
// nothing.
TEST_F(PrintRecordsTest, NoRowsPrintNothingAndAskNothing)
{
    ScriptedFileDialogs dialogs;
    for (const PrintOutput output : {PrintOutput::Printer, PrintOutput::Preview, PrintOutput::Pdf})
        EXPECT_FALSE(PrintRecords(output, nullptr, doc, settings, nullptr));
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(messages.boxes().empty());
}

} // namespace
} // namespace corvane::test
