// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "listfile/ListDocumentFiles.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"

#include <QFile>
#include <QSignalSpy>

#include <optional>
#include <string>
#include <vector>

namespace corvane::test {
namespace {

// What the document said during one intent.
struct Told {
    explicit Told(Document &doc)
        : modified(&doc, &Document::modifiedChanged), records(&doc, &Document::recordsChanged),
          opened(&doc, &Document::opened), closed(&doc, &Document::closed)
    {
    }
    QSignalSpy modified, records, opened, closed;
};

std::string Bytes(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

class ListDocumentFilesTest : public PdbTest {
protected:
    static PdbImage TwoRecords()
    {
        PdbImage image;
        image.records = {{0x01, PdbImage::Data("first", "one", "a")},
                         {0x02, PdbImage::Data("second", "", "")}};
        return image;
    }
};

// An open puts the file into the store and says so; a file that is not a
// List database, or none at all, leaves the store empty with its notice.
TEST_F(ListDocumentFilesTest, OpenSaysWhetherTheFileWentIntoTheStore)
{
    PdbImage foreign = TwoRecords();
    foreign.creator = "LSdB";
    struct Case {
        const char *what;
        std::optional<PdbImage> image;
        OpenOutcome outcome;
        std::size_t records;
    };
    const Case cases[] = {
        {"a List file", TwoRecords(), OpenOutcome::Opened, 2},
        {"another program's file", foreign, OpenOutcome::Failed, 0},
        {"no file", std::nullopt, OpenOutcome::Failed, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        doc.forgetFile();
        const QString file =
            c.image ? WriteBytes(path("in.pdb"), c.image->bytes()) : path("missing.pdb");
        if (!c.image)
            QFile::remove(file);
        const Told told(doc);
        std::vector<WorkRecord> seen;
        std::vector<QString> notices;
        const OpenOutcome outcome = doc.open(
            Bytes(file), [&](const WorkRecord &r) { seen.push_back(r); }, &notices);
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_EQ(doc.pdbFileName(), Bytes(file));
        EXPECT_EQ(records().size(), c.records);
        EXPECT_EQ(seen, records());
        const bool opened = outcome == OpenOutcome::Opened;
        EXPECT_EQ(notices.empty(), opened);
        EXPECT_EQ(told.records.count(), opened ? 1 : 0);
        if (opened) {
            EXPECT_EQ(DatabaseName(doc.header()), "Test list");
        }
        // An open changes nothing of the database; the browser tells that
        // it has it open once it shows it.
        EXPECT_FALSE(doc.modified());
        EXPECT_EQ(told.modified.count(), 0);
        EXPECT_EQ(told.opened.count(), 0);
    }
}

// A save reports how it ended; only a written file clears Modified, and the
// store keeps the file name the save leaves whether or not it was written.
TEST_F(ListDocumentFilesTest, SaveSaysHowItEndedAndOnlyAWrittenFileClearsModified)
{
    struct Case {
        const char *what;
        bool records;
        bool named;
        bool saveAs;
        bool chosen; // the target choice names a file
        SaveOutcome outcome;
    };
    const Case cases[] = {
        {"to its own file", true, true, false, false, SaveOutcome::Saved},
        {"as another file", true, true, true, true, SaveOutcome::Saved},
        {"with no name, one chosen", true, false, false, true, SaveOutcome::Saved},
        {"with no name, none chosen", true, false, false, false, SaveOutcome::Cancelled},
        {"as another file, none chosen", true, true, true, false, SaveOutcome::Cancelled},
        {"without records", false, true, false, false, SaveOutcome::Failed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        QFile::remove(path("own.pdb"));
        QFile::remove(path("chosen.pdb"));
        FillNewDatabase(doc);
        if (c.records)
            addRecord(1, "kept", "", "");
        doc.setPdbFileName(c.named ? Bytes(path("own.pdb")) : std::string());
        doc.markChanged();
        const Told told(doc);
        std::vector<QString> notices;
        const SaveOutcome outcome = doc.save(
            c.saveAs,
            [&](Document &d) {
                if (c.chosen)
                    d.setPdbFileName(Bytes(path("chosen.pdb")));
                return c.chosen;
            },
            &notices);
        EXPECT_EQ(outcome, c.outcome);
        const bool saved = outcome == SaveOutcome::Saved;
        const std::string target = Bytes(path(c.chosen ? "chosen.pdb" : "own.pdb"));
        EXPECT_EQ(QFile::exists(QFile::decodeName(QByteArray::fromStdString(target))), saved);
        EXPECT_EQ(notices.size(), outcome == SaveOutcome::Failed ? 1u : 0u);
        EXPECT_EQ(doc.modified(), !saved);
        EXPECT_EQ(told.modified.count(), saved ? 1 : 0);
        EXPECT_EQ(told.records.count(), 0);
        KeptDocument kept;
        ASSERT_TRUE(doc.work().readDocument(&kept)) << doc.work().lastError().text;
        EXPECT_EQ(kept.fileName, doc.pdbFileName());
        if (saved) {
            EXPECT_EQ(doc.pdbFileName(), target);
        }
    }
}

// A copy is no save: the document keeps its name and stays modified.
TEST_F(ListDocumentFilesTest, ACopyLeavesTheNameAndModifiedAsTheyWere)
{
    FillNewDatabase(doc);
    addRecord(1, "kept", "", "");
    doc.setPdbFileName(Bytes(path("own.pdb")));
    doc.markChanged();
    const Told told(doc);
    std::vector<QString> notices;
    EXPECT_EQ(doc.saveCopy(Bytes(path("copy.pdb")), &notices), SaveOutcome::Saved);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(doc.pdbFileName(), Bytes(path("own.pdb")));
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(told.modified.count(), 0);
    EXPECT_FALSE(QFile::exists(path("own.pdb")));
    ListContents copy;
    ASSERT_TRUE(ReadListFile(Bytes(path("copy.pdb")), &copy).loaded);
    ASSERT_EQ(copy.records.size(), 1u);
    EXPECT_EQ(copy.records.front().field1, "kept");
}

// The records of an import go in whole, or not at all when the person
// cancels or the store fails; only a whole import marks the document.
TEST_F(ListDocumentFilesTest, AnImportGoesInWholeOrNotAtAll)
{
    std::vector<WorkRecord> imported(1100);
    for (std::size_t i = 0; i < imported.size(); ++i)
        imported[i].field1 = "record " + std::to_string(i);
    DbHeader header = doc.header();
    SetDatabaseName(header, "Imported");
    AppInfoBlock info = doc.appInfo();
    info.setFieldLabel1("Imported label");
    struct Case {
        const char *what;
        int cancelAt; // records stored when the person cancels; 0 never
        bool storeOpen;
        ImportOutcome outcome;
        std::vector<int> shown;
    };
    const Case cases[] = {
        {"a whole import", 0, true, ImportOutcome::Imported, {512, 1024}},
        {"cancelled", 512, true, ImportOutcome::Cancelled, {512}},
        {"a failing store", 0, false, ImportOutcome::StoreFailed, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        doc.dropChanges();
        if (!c.storeOpen) {
            ASSERT_TRUE(doc.work().close());
        }
        const Told told(doc);
        std::vector<int> shown;
        const ImportWatch watch{
            [&](int stored) { shown.push_back(stored); },
            [&] { return c.cancelAt && !shown.empty() && shown.back() >= c.cancelAt; }};
        EXPECT_EQ(doc.import(header, info, CodePage::Windows1250, imported, watch), c.outcome);
        EXPECT_EQ(shown, c.shown);
        const bool whole = c.outcome == ImportOutcome::Imported;
        EXPECT_EQ(doc.modified(), whole);
        EXPECT_EQ(told.modified.count(), whole ? 1 : 0);
        EXPECT_EQ(told.records.count(), whole ? 1 : 0);
        EXPECT_EQ(DatabaseName(doc.header()), "Imported");
        EXPECT_EQ(doc.codePage(), CodePage::Windows1250);
        if (!c.storeOpen) {
            ASSERT_TRUE(doc.work().open());
        }
        EXPECT_EQ(records(), whole ? imported : std::vector<WorkRecord>());
    }
    doc.setCodePage(CodePage::Windows1252);
}

// The close tells whether a database was open in the window, and says that
// it closed either way, so that what follows the document lets go of it.
TEST_F(ListDocumentFilesTest, CloseSaysWhetherADatabaseWasOpen)
{
    const Told told(doc);
    EXPECT_EQ(doc.close(), CloseOutcome::NothingOpen);
    doc.tellOpened();
    EXPECT_EQ(doc.close(), CloseOutcome::Closed);
    EXPECT_EQ(doc.close(), CloseOutcome::NothingOpen);
    EXPECT_EQ(told.opened.count(), 1);
    EXPECT_EQ(told.closed.count(), 3);
}

// A document without its files opens and saves nothing, and says so.
TEST(DocumentWithoutFilesTest, OpensAndSavesNothing)
{
    Document doc;
    doc.markChanged();
    EXPECT_EQ(doc.open("anything.pdb"), OpenOutcome::Failed);
    EXPECT_EQ(doc.save(false, {}), SaveOutcome::Failed);
    EXPECT_EQ(doc.saveCopy("anything.pdb"), SaveOutcome::Failed);
    EXPECT_TRUE(doc.modified());
}

} // namespace
} // namespace corvane::test
