// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintRecords.h"

#include "print/PrintOptionsDialog.h"
#include "rows/BrowseRows.h"
#include "support/DocumentImages.h"
#include "support/PdfText.h"
#include "support/RecordFixture.h"

#include <QCheckBox>
#include <QPushButton>

namespace corvane::test {
namespace {

class PrintRecordsTest : public RecordTest {};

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
