// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "files/ExportDatabase.h"
#include "files/ImportDatabase.h"
#include "files/RecoverDatabase.h"
#include "listfile/ListDocumentFiles.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"
#include "support/DocumentImages.h"
#include "support/RawDb.h"

#include <QFile>

#include <sqlite3.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>

namespace corvane::test {
namespace {

// Only the records are set here. The database name "Test list" and the category label "Last one"
// that a test below expects come from PdbImage's own defaults.
PdbImage TwoRecords()
{
    PdbImage image;
    image.records = {{0x01, PdbImage::Data("Ann", "555-1234", "")},
                     {0x02, PdbImage::Data("Bob", "", "call back")}};
    return image;
}

// A run of the program on the working file, ended without removing it as
// a crash ends it, and the next run, which takes the file over.
class RecoverTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        startRun();
    }

    // A run on a new working file, the stores of the runs before gone.
    void startRun()
    {
        // After a recovery m_next holds the file the earlier run left, so it must close and remove
        // it before a new run creates its store. The loops rely on this to call startRun on each
        // pass.
        m_next.work().close();
        m_next.work().remove();
        m_run = std::make_unique<Document>();
        UseListFiles(*m_run);
        ASSERT_TRUE(m_run->work().create()) << m_run->work().lastError().text;
        ASSERT_TRUE(m_run->work().open()) << m_run->work().lastError().text;
    }

    // The choice is queued before the import asks for a file. The false argument opens an existing
    // file, so no setup callback is needed; the test of a new database passes true and a callback.
    bool importFile(const QString &file)
    {
        dialogs.choose(file);
        return ImportDatabase(*m_run, false, {});
    }

    // Destroys the running document without removing its store, so only what was written to the
    // file survives for the next run.
    void crash() { m_run.reset(); }

    // The next run's document, recovered; what RecoverDatabase returned.
    bool recover()
    {
        // The order matters: the first document has to release the file before the next one adopts
        // it, and the store must be open before RecoverDatabase reads it. The result tells whether
        // the store has records, not whether a document was found.
        crash();
        EXPECT_TRUE(m_next.work().adopt()) << m_next.work().lastError().text;
        EXPECT_TRUE(m_next.work().open()) << m_next.work().lastError().text;
        return RecoverDatabase(m_next);
    }

    // Header and AppInfo are held by value, because the Document they are taken from is gone when
    // NewDatabaseDefaults returns.
    struct Images {
        DbHeader header;
        AppInfoBlock info;
    };
    // What a New gives before the user names the database.
    static Images NewDatabaseDefaults()
    {
        Document doc;
        FillNewDatabase(doc);
        return {doc.header(), doc.appInfo()};
    }

    void expectNewDatabaseDefaults()
    {
        // The literal texts check what FillNewDatabase itself gives, and the two whole comparisons
        // cover the remaining fields of header and AppInfo.
        const Images defaults = NewDatabaseDefaults();
        EXPECT_EQ(DatabaseName(m_next.header()), "New database");
        EXPECT_EQ(m_next.appInfo().fieldLabel1(), "Field 1");
        EXPECT_EQ(m_next.appInfo().fieldLabel2(), "Field 2");
        EXPECT_EQ(m_next.header(), defaults.header);
        EXPECT_EQ(m_next.appInfo(), defaults.info);
    }

    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    std::unique_ptr<Document> m_run;
    // Unlike m_run, this document lives through the whole test, so whatever it still holds from an
    // earlier pass must be replaced by the next recovery.
    Document m_next;
};

TEST_F(RecoverTest, AnOpenedFileComesBackAsTheImportLoadedItAndModified)
{
    const QString file = WriteBytes(path("list.pdb"), TwoRecords().bytes());
    ASSERT_TRUE(importFile(file));
    // The import leaves the document unmodified, so the modified state checked at the end can only
    // come from the recovery.
    ASSERT_FALSE(m_run->modified());
    // Copies are taken now because recover() destroys m_run. Nothing calls KeepDocument here, so
    // the import itself must have kept the document in the store.
    const DbHeader header = m_run->header();
    const AppInfoBlock info = m_run->appInfo();
    const std::string fileName = m_run->pdbFileName();

    EXPECT_TRUE(recover());

    EXPECT_EQ(m_next.header(), header);
    EXPECT_EQ(DatabaseName(m_next.header()), "Test list");
    EXPECT_EQ(m_next.appInfo(), info);
    EXPECT_EQ(m_next.appInfo().categoryLabel(15), "Last one");
    EXPECT_EQ(m_next.pdbFileName(), fileName);
    EXPECT_EQ(m_next.pdbFileName(), QFile::encodeName(file).toStdString());
    EXPECT_TRUE(m_next.modified());
    EXPECT_TRUE(messages.boxes().empty());
}

// What the setup dialog and the category editor change, kept after them.
TEST_F(RecoverTest, KeptChangesOfNameLabelsAndCategoriesComeBack)
{
    ASSERT_TRUE(importFile(WriteBytes(path("list.pdb"), TwoRecords().bytes())));
    test::SetName(*m_run, "Friends");
    test::EditAppInfo(*m_run, [&](AppInfoBlock &info) { info.setFieldLabel1("Who"); });
    test::EditAppInfo(*m_run, [&](AppInfoBlock &info) { info.setFieldLabel2("Number"); });
    test::EditAppInfo(*m_run, [&](AppInfoBlock &info) { info.setCategoryLabel(2, "Family"); });
    test::EditAppInfo(*m_run, [&](AppInfoBlock &info) { info.setCategoryLabel(3, "Club"); });
    // The path need not exist, since only the name is kept and nothing is written there.
    m_run->setPdbFileName("/elsewhere/friends.pdb");
    // The edits above change only the document in memory and would be lost with the run. This call
    // writes them to the store.
    ASSERT_TRUE(KeepDocument(*m_run)) << m_run->work().lastError().text;

    EXPECT_TRUE(recover());

    EXPECT_EQ(DatabaseName(m_next.header()), "Friends");
    EXPECT_EQ(m_next.appInfo().fieldLabel1(), "Who");
    EXPECT_EQ(m_next.appInfo().fieldLabel2(), "Number");
    // Category 1 was not edited and still has the imported label, so the kept labels are the whole
    // set and not just the changes.
    EXPECT_EQ(m_next.appInfo().categoryLabel(1), "Business");
    EXPECT_EQ(m_next.appInfo().categoryLabel(2), "Family");
    EXPECT_EQ(m_next.appInfo().categoryLabel(3), "Club");
    EXPECT_EQ(m_next.pdbFileName(), "/elsewhere/friends.pdb");
    EXPECT_TRUE(m_next.modified());
}

// The save changes the header's dates and the file name it wrote to.
TEST_F(RecoverTest, ASaveUnderAnotherNameKeepsThatName)
{
    ASSERT_TRUE(importFile(WriteBytes(path("list.pdb"), TwoRecords().bytes())));
    dialogs.choose(path("copy.pdb"));
    ASSERT_TRUE(ExportDatabase(*m_run, true));
    // Read after the export, because saving changes the header. No KeepDocument call follows, so
    // the export must have kept the new state itself.
    const DbHeader saved = m_run->header();
    const AppInfoBlock info = m_run->appInfo();

    EXPECT_TRUE(recover());

    EXPECT_EQ(m_next.pdbFileName(), QFile::encodeName(path("copy.pdb")).toStdString());
    EXPECT_EQ(m_next.header(), saved);
    EXPECT_EQ(m_next.appInfo(), info);
}

// A new database, named and left before it got a record.
TEST_F(RecoverTest, ANamedNewDatabaseComesBackButHasNoRecords)
{
    // The callback stands in for the user naming the database, and returning true accepts it.
    ASSERT_TRUE(ImportDatabase(*m_run, true, [](Document &doc) {
        test::SetName(doc, "Groceries");
        test::EditAppInfo(doc, [&](AppInfoBlock &info) { info.setFieldLabel1("Item"); });
        doc.markChanged();
        return true;
    }));

    // False only means that there are no records. The name and labels checked below are recovered
    // all the same, and the file name stays empty because the database was never saved.
    EXPECT_FALSE(recover());

    EXPECT_EQ(DatabaseName(m_next.header()), "Groceries");
    EXPECT_EQ(m_next.appInfo().fieldLabel1(), "Item");
    EXPECT_EQ(m_next.appInfo().fieldLabel2(), "Field 2");
    EXPECT_TRUE(m_next.pdbFileName().empty());
    EXPECT_TRUE(m_next.modified());
}

TEST_F(RecoverTest, AStoreWithoutAKeptDocumentGivesTheDefaultsOfANewDatabase)
{
    struct Case {
        const char *name;
        int records;
        bool layoutBefore; // made before stores kept the document
    };
    for (const Case &c :
         {Case{"no document kept", 2, false}, Case{"the layout before the document", 2, true},
          Case{"empty", 0, false}}) {
        SCOPED_TRACE(c.name);
        startRun();
        for (int i = 0; i < c.records; ++i) {
            m_run->work().clearBuffer();
            m_run->work().buffer().field1 = "record " + std::to_string(i);
            ASSERT_TRUE(m_run->work().add());
        }
        // The store is closed before another connection drops its table. These records were added
        // directly, without an import or KeepDocument, so no document was kept in any of the
        // cases.
        ASSERT_TRUE(m_run->work().close());
        if (c.layoutBefore) {
            RawDb other("arbeit.tps");
            ASSERT_EQ(other.exec("DROP TABLE document"), SQLITE_OK) << other.message();
        }
        // Left from the document before, which must not show through.
        test::SetName(m_next, "Stale");
        test::EditAppInfo(m_next, [&](AppInfoBlock &info) { info.setCategoryLabel(4, "Stale"); });
        m_next.setPdbFileName("stale.pdb");
        // Clears the modified state that the stale edits left, so the check at the end shows that
        // recovery sets it.
        m_next.dropChanges();

        // Two records give true and none gives false, while the document gets the same defaults
        // either way.
        EXPECT_EQ(recover(), c.records > 0);

        expectNewDatabaseDefaults();
        EXPECT_TRUE(m_next.pdbFileName().empty());
        EXPECT_TRUE(m_next.modified());
    }
}

// Kept bytes that are not what KeepDocument writes: the part goes back to a
// new database's, and the rest still comes back.
TEST_F(RecoverTest, AKeptPartThatIsNotValidGivesWayToTheDefault)
{
    Document named;
    FillNewDatabase(named);
    test::SetName(named, "Kept name");
    test::EditAppInfo(named, [&](AppInfoBlock &info) { info.setFieldLabel1("Kept label"); });
    // The kept form is the encoded header, not the DbHeader struct, so the cases below can cut,
    // lengthen and patch it byte by byte.
    const auto headerBytes = EncodeHeader(named.header());
    const std::string header(reinterpret_cast<const char *>(headerBytes.data()), kHeaderSize);
    const std::string info(reinterpret_cast<const char *>(named.appInfo().bytes.data()),
                           kAppInfoSize);
    std::string otherType = header;
    // In a PDB header the four-byte type stands at offset 60 and the four-byte creator at 64. Each
    // copy changes one of them and keeps the length right, so only the content can be the reason
    // for refusal.
    std::memcpy(otherType.data() + 60, "appl", 4);
    std::string otherCreator = header;
    std::memcpy(otherCreator.data() + 64, "memo", 4);

    struct Case {
        const char *name;
        KeptDocument kept;
        bool headerKept, infoKept, fileNameKept;
    };
    // Each case spoils at most one part and expects the other two back. A file name of 300
    // characters is accepted and one of 4096 refused. The name with a NUL is built with its
    // length, 4 + 1 + 4 = 9, since a plain literal would end at the NUL.
    const Case cases[] = {
        {"all valid", {header, info, "list.pdb", ""}, true, true, true},
        {"header short", {header.substr(0, 77), info, "list.pdb", ""}, false, true, true},
        {"header long", {header + "x", info, "list.pdb", ""}, false, true, true},
        {"header of another type", {otherType, info, "list.pdb", ""}, false, true, true},
        {"header of another creator", {otherCreator, info, "list.pdb", ""}, false, true, true},
        {"AppInfo short", {header, info.substr(0, 309), "list.pdb", ""}, true, false, true},
        {"AppInfo empty", {header, {}, "list.pdb", ""}, true, false, true},
        {"file name of a long path",
         {header, info, "/" + std::string(299, 'f'), ""},
         true,
         true,
         true},
        {"file name too long", {header, info, std::string(4096, 'f'), ""}, true, true, false},
        {"file name with a NUL",
         {header, info, std::string("list\0.pdb", 9), ""},
         true,
         true,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        m_run->work().clearBuffer();
        // One empty record is enough to make recover() return true in each case.
        ASSERT_TRUE(m_run->work().add());
        // Writes the bytes straight to the store, because KeepDocument would encode a valid
        // document and could not produce the spoiled parts.
        ASSERT_TRUE(m_run->work().keepDocument(c.kept)) << m_run->work().lastError().text;

        EXPECT_TRUE(recover());

        const Images defaults = NewDatabaseDefaults();
        EXPECT_EQ(m_next.header(), c.headerKept ? named.header() : defaults.header);
        EXPECT_EQ(m_next.appInfo(), c.infoKept ? named.appInfo() : defaults.info);
        EXPECT_EQ(m_next.pdbFileName(), c.fileNameKept ? c.kept.fileName : std::string());
        EXPECT_TRUE(m_next.modified());
    }
}

// The texts' bytes come back with the code page they were shown in: the one
// chosen for the file, the one Customize changed to, or, where the store
// kept none, the file's remembered one. The next run starts in Windows-1252,
// and the settings file may have forgotten the choice meanwhile.
TEST_F(RecoverTest, TheCodePageComesBackWithTheDocument)
{
    const std::string nihon = "\x93\xfa\x96\x7b"; // "日本" in Shift-JIS
    struct Case {
        const char *name;
        CodePage chosen;                    // for the file before it is opened
        std::optional<CodePage> customized; // after the open
        bool keptWithoutPage;               // as a store made before pages were kept
        std::optional<CodePage> rememberedLater;
        CodePage recovered;
    };
    // The expected page differs from what a wrong source would give. In the third case the file's
    // remembered page is Shift-JIS but the kept one is Windows-1252, so preferring the remembered
    // page would fail.
    const Case cases[] = {
        {"chosen for the file",
         CodePage::ShiftJis,
         {},
         false,
         CodePage::Windows1252,
         CodePage::ShiftJis},
        {"changed by Customize",
         CodePage::Windows1252,
         CodePage::ShiftJis,
         false,
         {},
         CodePage::ShiftJis},
        {"changed by Customize to Western",
         CodePage::ShiftJis,
         CodePage::Windows1252,
         false,
         {},
         CodePage::Windows1252},
        {"none kept, the remembered one", CodePage::ShiftJis, {}, true, {}, CodePage::ShiftJis},
        {"none kept and none remembered",
         CodePage::ShiftJis,
         {},
         true,
         CodePage::Windows1252,
         CodePage::Windows1252},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        startRun();
        PdbImage image;
        image.records = {{0x01, PdbImage::Data(nihon, "", "")}};
        const QString file = WriteBytes(path("jp.pdb"), image.bytes());
        // Remembered before the import, which takes the file's page from there, as the check of
        // DatabaseCodePage below confirms.
        ASSERT_TRUE(RememberCodePage(file, c.chosen));
        ASSERT_TRUE(importFile(file));
        ASSERT_EQ(DatabaseCodePage(), c.chosen);
        if (c.customized) {
            SetDatabaseCodePage(*c.customized);
            ASSERT_TRUE(KeepDocument(*m_run)) << m_run->work().lastError().text;
        }
        if (c.keptWithoutPage) {
            // Reads the kept document back and clears only its code page, so the file name needed
            // to look up the remembered page stays in the store.
            KeptDocument kept;
            ASSERT_TRUE(m_run->work().readDocument(&kept));
            kept.codePage.clear();
            ASSERT_TRUE(m_run->work().keepDocument(kept));
        }
        // In the first case this contradicts the kept page, which must win. In the last nothing is
        // kept, so the page remembered here is the one recovered.
        if (c.rememberedLater) {
            ASSERT_TRUE(RememberCodePage(file, *c.rememberedLater));
        }
        // The code page belongs to the process and not to a Document, so it would carry over from
        // the crashed run and hide a recovery that never set it.
        SetDatabaseCodePage(CodePage::Windows1252);

        EXPECT_TRUE(recover());

        EXPECT_EQ(DatabaseCodePage(), c.recovered);
        ASSERT_TRUE(m_next.work().setStorageOrder());
        ASSERT_TRUE(m_next.work().next());
        // The stored bytes are the same under either page. Only their decoding differs, which is
        // why the text is compared just for Shift-JIS.
        EXPECT_EQ(m_next.work().buffer().field1, nihon);
        if (c.recovered == CodePage::ShiftJis) {
            EXPECT_EQ(FromAnsi(m_next.work().buffer().field1), QStringLiteral("日本"));
        }
    }
}

} // namespace
} // namespace corvane::test
