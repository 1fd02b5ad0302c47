/*
 * Drives the main window as a user would: a test writes a small database, opens it through the
 * File menu, exports it as PDF and reads the text of the pages back. The fixture queues the answer
 * of each file dialog before it triggers the menu entry that asks for it, and a modal driver works
 * the print options while the export waits for them. Message boxes are scripted as well, so the
 * tests can check both that a good export shows none and that a failed one shows exactly one.
 */
#include "AppTestSupport.h"
#include "support/ModalWindow.h"
#include "support/PdfText.h"
#include "support/TestPdb.h"

#include "app/Main.h"
#include "app/StartUp.h"
#include "print/PrintOptionsDialog.h"
#include "records/BrowseRecordWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace corvane::test {
namespace {

// The frame with the real browser, printing to a PDF file through the menu.
class PrintTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base comes first because path() and dir() belong to its temporary folder. TearDown
        // runs the other way round, dropping the frame before the base cleans up.
        TempDirTest::SetUp();
        frame = std::make_unique<Main>(doc, ProgramSettings());
        InstallBrowserStarter(*frame);
        frame->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    }
    void TearDown() override
    {
        doc.modified = false;
        frame.reset();
        TempDirTest::TearDown();
    }

    BrowseRecordWindow *open(const std::vector<TestRecord> &records)
    {
        WriteFile(path("list.pdb"),
                  QByteArray::fromStdString(BuildPdb(SampleHeader(), SampleAppInfo(), records)));
        // The choice has to be queued before the menu entry is triggered, since the open dialog
        // takes its answer during that call. The posted events are then worked off before the
        // browser is looked for; null means that no browser came up.
        dialogs.choose(path("list.pdb"));
        Trigger(frame.get(), "fileOpen");
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QList<BrowseRecordWindow *> found = frame->findChildren<BrowseRecordWindow *>();
        return found.isEmpty() ? nullptr : found.first();
    }

    // Export as PDF with the notes or without, to the name typed.
    void exportPdf(bool withNotes, const QString &typed)
    {
        dialogs.choose(typed);
        // Set up before the trigger, because the options dialog is modal and the driver must
        // already be waiting when it opens. The lambda holds withNotes by reference, which is fine
        // as the wait ends inside this method.
        ModalDriver driver(As<PrintOptionsDialog>([&](PrintOptionsDialog &dialog) {
            dialog.findChild<QCheckBox *>(QStringLiteral("printNotes"))->setChecked(withNotes);
            dialog.findChild<QPushButton *>(QStringLiteral("okayButton"))->click();
        }));
        Trigger(frame.get(), "fileExportPdf");
        EXPECT_TRUE(driver.waitUntilDone());
    }

    // Declared before the frame, so that the document and the scripted dialogs outlive it if a
    // test ends without a TearDown.
    DocumentState doc;
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<Main> frame;
};

TEST_F(PrintTest, PdfHoldsTheShownRecordsInTheShownOrder)
{
    // File category index 1 is Fiction, 2 is Travel.
    BrowseRecordWindow *browser =
        open({Record(1, {"Dune", "Herbert", "desert"}), Record(2, {"Alps", "Walker", "snow"}),
              Record(1, {"Caf\xE9", "Zola", "5 \x80 a cup"}), Record(1, {"Emma", "Austen", ""})});
    ASSERT_NE(browser, nullptr);
    auto *categories = browser->findChild<QComboBox *>(QStringLiteral("categoryBox"));
    categories->setCurrentIndex(categories->findText(QStringLiteral("Fiction")));
    browser->toggleSortOrder(); // by Author

    struct Case {
        bool withNotes;
        QString typed;
        QString written;
        QStringList lines;
    };
    // The Travel record Alps drops out, and sorting by author gives Austen, Herbert, Zola. Emma
    // has an empty note and adds no line even with notes on. The bytes E9 and 80 must come out as
    // é and €. A name without a suffix gets .pdf, so books becomes books.pdf, while short.list
    // keeps its own.
    const Case cases[] = {
        {true,
         path("books"),
         path("books.pdf"),
         {"Books Fiction", "Title Author", "Emma Austen", "Dune Herbert", "desert",
          QString::fromUtf8("Café Zola"), QString::fromUtf8("5 € a cup"), "Page 1"}},
        {false,
         path("short.list"),
         path("short.list"),
         {"Books Fiction", "Title Author", "Emma Austen", "Dune Herbert",
          QString::fromUtf8("Café Zola"), "Page 1"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.withNotes);
        exportPdf(c.withNotes, c.typed);
        const QStringList pages = PdfPages(c.written);
        ASSERT_EQ(pages.size(), 1);
        EXPECT_EQ(pages[0].split(u'\n'), c.lines);
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(PrintTest, AFailedExportSaysSoAndKeepsTheOldFile)
{
    ASSERT_NE(open({Record(1, {"Dune", "Herbert", ""})}), nullptr);
    // A folder of that name cannot be opened for writing as a file, which makes the export fail
    // whatever rights the user running the test has.
    QDir(dir()).mkdir(QStringLiteral("taken.pdf"));
    messages.answer(MsgOk);
    exportPdf(true, path("taken.pdf"));
    ASSERT_EQ(messages.boxes().size(), 1u);
    EXPECT_TRUE(messages.boxes()[0].text.contains(path("taken.pdf")));
    EXPECT_TRUE(QFileInfo(path("taken.pdf")).isDir());
}

} // namespace
} // namespace corvane::test
