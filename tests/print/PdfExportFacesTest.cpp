// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PrintRecords.h"

#include "print/PrintOptionsDialog.h"
#include "rows/BrowseRows.h"
#include "support/FaceCopy.h"
#include "support/PdfText.h"
#include "support/RecordFixture.h"

#include <QFontDatabase>
#include <QPushButton>
#include <QRawFont>

namespace corvane::test {
namespace {

class PdfExportFacesTest : public RecordTest {
protected:
    void SetUp() override
    {
        RecordTest::SetUp();
        m_codePage = doc.codePage();
    }
    void TearDown() override
    {
        doc.setCodePage(m_codePage);
        RecordTest::TearDown();
    }
    // Export as PDF of every record to the file, as the menu does it.
    bool exportAll(const QString &file)
    {
        std::vector<BrowseRow> rows;
        for (const std::int64_t position : positions) {
            if (!doc.work().reget(position))
                return false;
            const WorkRecord &r = doc.work().buffer();
            rows.push_back(MakeBrowseRow(r.field1, r.field2, r.catNr, position));
        }
        BrowseRows shown;
        shown.setRows(std::move(rows));
        shown.setFilterName("All");
        ScriptedFileDialogs dialogs;
        dialogs.choose(file);
        ModalDriver driver(As<PrintOptionsDialog>([](PrintOptionsDialog &options) {
            options.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        return PrintRecords(PrintOutput::Pdf, &shown, doc, settings, nullptr) && driver.driven();
    }

    std::vector<std::int64_t> positions;

private:
    CodePage m_codePage = CodePage::Windows1252;
};

// The database's code page gives the document's language where it holds
// one language's script.
TEST_F(PdfExportFacesTest, TheCodePageGivesTheLanguage)
{
    positions.push_back(addRecord(0, "Dune", "Herbert"));
    const std::pair<CodePage, QByteArray> cases[] = {
        {CodePage::Windows1252, {}},
        {CodePage::ShiftJis, "/Lang (ja)"},
        {CodePage::Korean, "/Lang (ko)"},
    };
    for (const auto &[page, lang] : cases) {
        SCOPED_TRACE(qPrintable(CodePageName(page)));
        doc.setCodePage(page);
        ASSERT_TRUE(exportAll(path("lang.pdf")));
        const QByteArray bytes = ReadFile(path("lang.pdf"));
        if (lang.isEmpty())
            EXPECT_FALSE(bytes.contains("/Lang"));
        else
            EXPECT_TRUE(bytes.contains(lang));
        EXPECT_EQ(PdfPages(path("lang.pdf")).value(0).split(u'\n').value(2), "Dune Herbert");
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// What only a face of a restricted licence has is left out of the file,
// and a message says which characters those were.
TEST_F(PdfExportFacesTest, TextLeftOutIsNamedInAMessage)
{
    const int id = AddLockedFace();
    ASSERT_GE(id, 0);
    settings.listFontFace = "Corvane Locked";
    // Shift-JIS puts its first user-defined character at U+E000.
    doc.setCodePage(CodePage::ShiftJis);
    positions.push_back(addRecord(0, "Seal", "mark", "the \xF0\x40 seal"));
    ASSERT_TRUE(exportAll(path("locked.pdf")));
    ASSERT_EQ(messages.boxes().size(), 1u);
    const QString text = messages.texts().front();
    EXPECT_TRUE(text.contains(QLatin1String("Corvane Locked"))) << qPrintable(text);
    EXPECT_TRUE(text.endsWith(QChar(0xE000))) << qPrintable(text);
    EXPECT_EQ(PdfPages(path("locked.pdf")).value(0).split(u'\n').value(3), "the seal");
    QFontDatabase::removeApplicationFont(id);
}

} // namespace
} // namespace corvane::test
