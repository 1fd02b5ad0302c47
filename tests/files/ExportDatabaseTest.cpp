// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "files/ExportDatabase.h"
#include "platform/AnsiCodec.h"
#include "platform/FileCodePage.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>

namespace corvane::test {
namespace {

using Op = PdbFileFault::Op;

// Saves databases through ExportDatabase and checks the bytes on disk, the message boxes, the file
// dialogs and the state of the document. A test fills the working store with addRecord or an
// import, gives the document a name or scripts a dialog's answer, then saves. Expected files come
// from PdbImage or are worked out from the layout: 78 header bytes, 8 per record, a gap of 2, 512
// of AppInfo, then the records' data. Failures are brought about by faults set in PdbFile, by a
// closed store or by targets that refuse the write.
class ExportTest : public PdbTest {
protected:
    // The database is new and has no file name yet, so a plain save would ask for one unless the
    // test goes through saveTo.
    void SetUp() override
    {
        PdbTest::SetUp();
        ASSERT_TRUE(newDatabase("Solo"));
    }

    // Setting the name first lets ExportDatabase, called with false, write there without a dialog.
    // The name stays on the document, so a later ExportDatabase(doc, false) goes to the same file.
    bool saveTo(const QString &file)
    {
        doc.setPdbFileName(QFile::encodeName(file).toStdString());
        return ExportDatabase(doc, false);
    }

    // The message boxes: the export's own (OK, empty title, no icon), then
    // the warning that ends every failed export.
    static void expectFailure(const ScriptedMessages &boxes, const QString &text)
    {
        // An empty text stands for a cancelled dialog: the export has no message of its own then,
        // and the closing warning is the one box. The size is asserted because front() and back()
        // need a box to refer to.
        ASSERT_EQ(boxes.boxes().size(), text.isEmpty() ? 1u : 2u);
        if (!text.isEmpty()) {
            const MessageRequest &box = boxes.boxes().front();
            EXPECT_EQ(box.text, text);
            EXPECT_EQ(box.caption, QString());
            EXPECT_EQ(box.icon, MsgIcon::None);
            EXPECT_EQ(box.buttons, int(MsgOk));
        }
        const MessageRequest &warning = boxes.boxes().back();
        EXPECT_EQ(warning.text, "Saving pdb file failed.");
        EXPECT_EQ(warning.caption, "Warning");
        EXPECT_EQ(warning.icon, MsgIcon::Warning);
        EXPECT_EQ(warning.buttons, int(MsgOk));
    }

    // The new database "Solo" as a save today writes it, without records.
    PdbImage savedSolo() const
    {
        PdbImage image;
        image.name = "Solo";
        image.version = 0;
        image.dates = TodayDateStamp();
        image.modificationNumber = 0;
        image.uniqueIdSeed = 0;
        image.uniqueId = std::string(3, '\0');
        image.appInfo = expectedAppInfo();
        return image;
    }

    // The AppInfo of the document with the two bytes a save sets, at 275 and 277. Both are
    // overwritten here whatever they held, so the result is the same whether this is called before
    // the save or after it.
    std::string expectedAppInfo() const
    {
        std::string info(doc.appInfo().bytes.begin(), doc.appInfo().bytes.end());
        info[275] = char(0x80);
        info[277] = char(0xFF);
        return info;
    }
};

// The name is already set here, so the refusal must come before the target is created: no file may
// appear, and the document stays modified.
TEST_F(ExportTest, AnEmptyStoreIsNotSaved)
{
    EXPECT_FALSE(saveTo(path("empty.pdb")));
    expectFailure(messages, "Your file should contain at least one record.");
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(doc.modified());
    EXPECT_FALSE(QFile::exists(path("empty.pdb")));
}

TEST_F(ExportTest, OneEmptyRecordGivesTheSmallestFile)
{
    addRecord(98, "", "", "");
    ASSERT_TRUE(saveTo(path("solo.pdb")));
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_FALSE(doc.modified());
    EXPECT_FALSE(doc.pdbFileOpen());

    PdbImage image = savedSolo();
    image.records = {{0x00, std::string(3, '\0')}};
    const std::string bytes = ReadBytes(path("solo.pdb"));
    // 78 header + 8 for one entry + 2 gap + 512 AppInfo = 600, where the data starts; the record
    // adds 3 offset bytes. Empty fields have offset 0 and store no text, not even a terminating
    // zero.
    ASSERT_EQ(bytes.size(), 603u);
    EXPECT_EQ(Get32(bytes, 78), 600u);
    EXPECT_EQ(bytes, image.bytes());
    EXPECT_EQ(doc.header().recordCount, 1);
    // The header kept in the document is brought up to date by the save as well: 78 + 8 + 2 = 88.
    EXPECT_EQ(doc.header().appInfoOffset, 88u);
}

// Three entries put AppInfo at 78 + 24 + 2 = 104 and the data at 104 + 512 = 616. Each record
// takes 3 offset bytes plus each non-empty text and its zero: 3 + 6 = 9 leads to 625, 3 + 8 = 11
// to 636, and 3 + 3 + 4 + 5 = 15 to the end at 651.
TEST_F(ExportTest, DataOffsetsFollowTheTextLengths)
{
    addRecord(98, "abcde", "", "");
    addRecord(16, "", "1234567", "");
    addRecord(0, "ab", "cde", "fghi");
    ASSERT_TRUE(saveTo(path("three.pdb")));
    const std::string bytes = ReadBytes(path("three.pdb"));
    ASSERT_EQ(bytes.size(), 651u);
    EXPECT_EQ(Get32(bytes, 78), 616u);
    EXPECT_EQ(Get32(bytes, 86), 625u);
    EXPECT_EQ(Get32(bytes, 94), 636u);
    EXPECT_EQ(bytes.substr(82, 4), std::string(4, '\0'));
    // An entry is four bytes of data offset, one of category and three of unique id. The second
    // starts at 86, so its category is at 90: code 16 is written as 0x0F.
    EXPECT_EQ(bytes.substr(90, 4), std::string("\x0F\0\0\0", 4));
    EXPECT_EQ(bytes.substr(98, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(102, 2), std::string(2, '\0'));
    EXPECT_EQ(Get32(bytes, 52), 104u);
    // Offsets count from the start of the record: in the third, "ab" is at 3, "cde" at 6 and
    // "fghi" at 10, octal 12. An octal escape ends after three digits, so \000 in the second
    // record keeps the 1 that follows out of the escape.
    EXPECT_EQ(bytes.substr(616), std::string("\3\0\0abcde\0"
                                             "\0\3\0001234567\0"
                                             "\3\6\12ab\0cde\0fghi\0",
                                             35));
}

// Beyond the file's write buffer the record list has gone out before the
// records that give its offsets, and must still end up as they say.
TEST_F(ExportTest, AFileLargerThanTheWriteBufferHasEveryByteInPlace)
{
    PdbImage image = savedSolo();
    // The moduli differ so that empty and filled fields meet in many combinations and neighbouring
    // records differ in length; an offset that is wrong for one record then shows in the bytes.
    // Notes of 4096 characters bring the file past the size asserted below.
    for (int i = 0; i < 400; ++i) {
        const std::string field1 = i % 7 == 0 ? "" : std::string(1 + i % 120, char('a' + i % 26));
        const std::string field2 = i % 5 == 0 ? "" : std::string(1 + i % 121, 'B');
        const std::string notes =
            i % 11 == 0 ? "" : std::string(i % 3 == 0 ? 4096 : 1 + i * 7 % 900, char('n' + i % 9));
        const auto category = std::uint8_t(i % 4 == 0 ? 98 : 2 + i % 15);
        addRecord(category, field1, field2, notes);
        image.records.push_back(
            {CategoryIndexFromCode(category), PdbImage::Data(field1, field2, notes)});
    }
    ASSERT_TRUE(saveTo(path("large.pdb")));
    const std::string bytes = ReadBytes(path("large.pdb"));
    const std::string expected = image.bytes();
    ASSERT_GT(expected.size(), std::size_t(512) << 10); // twice the buffer
    // std::mismatch with three iterators reads as far in the second range as the first is long, so
    // the sizes must be equal before it runs. It then reports a position instead of printing two
    // strings of over half a megabyte.
    ASSERT_EQ(bytes.size(), expected.size());
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
    EXPECT_EQ(std::size_t(differ.first - bytes.begin()), bytes.size()) << "the first wrong byte";
}

// Codes 2 to 16 are written one lower, while 98 and 0 both become index 0, so a file cannot tell
// those two apart.
TEST_F(ExportTest, CategoryCodesBecomeFileIndexes)
{
    const std::pair<std::uint8_t, char> cases[] = {
        {98, 0x00}, {16, 0x0F}, {0, 0x00}, {2, 0x01}, {9, 0x08}};
    for (const auto &c : cases)
        addRecord(c.first, "x", "", "");
    ASSERT_TRUE(saveTo(path("cats.pdb")));
    const std::string bytes = ReadBytes(path("cats.pdb"));
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(bytes[78 + 8 * i + 4], cases[i].second) << "record " << i;
}

// Every header field starts with a value of its own, to show which ones a save keeps. Version,
// modification number and unique id seed survive; the attributes, dates, sort info offset and next
// record list id are set anew.
TEST_F(ExportTest, TheHeaderIsTheWritersWhateverTheImageHeld)
{
    PdbImage image;
    image.attributes = 0x0041;
    image.version = 3;
    image.dates = 0x12345678;
    image.modificationNumber = 99;
    image.sortInfoOffset = 0x999;
    image.uniqueIdSeed = 0xABCDEF;
    image.nextRecordListId = 5;
    image.records = {{0x01, PdbImage::Data("a", "", "")}, {0x92, PdbImage::Data("b", "", "")}};
    resetStore();
    ASSERT_TRUE(importFile(WriteBytes(path("source.pdb"), image.bytes())));
    // Saves over the file that was imported; the store already holds the records, so the source is
    // no longer needed.
    ASSERT_TRUE(saveTo(path("source.pdb")));
    const std::string bytes = ReadBytes(path("source.pdb"));

    const std::uint32_t today = TodayDateStamp();
    image.attributes = 8;
    image.dates = today;
    image.sortInfoOffset = 0;
    image.nextRecordListId = 0;
    image.uniqueId = std::string(3, '\0');
    // Of 0x92 only the low four bits, the category 2, are written back; the upper bits are
    // dropped.
    image.records[1].attributes = 0x02;
    image.appInfo = expectedAppInfo();
    EXPECT_EQ(bytes, image.bytes());
    EXPECT_EQ(doc.header().creationDate, today);
    EXPECT_EQ(doc.header().lastBackupDate, today);

    // Saving again gives the same bytes on the same day.
    ASSERT_TRUE(ExportDatabase(doc, false));
    EXPECT_EQ(ReadBytes(path("source.pdb")), bytes);
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(dialogs.requests().size(), 1u); // the import's
}

// Without a name even a plain save opens the dialog, with nothing preset, and the chosen path
// becomes the document's name.
TEST_F(ExportTest, ANewDatabaseAsksForTheName)
{
    addRecord(98, "x", "", "");
    dialogs.choose(path("chosen.pdb"));
    ASSERT_TRUE(ExportDatabase(doc, false));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const FileDialogRequest &request = dialogs.requests().front();
    EXPECT_EQ(request.kind, FileDialogRequest::Save);
    EXPECT_EQ(request.title, "Save file");
    EXPECT_EQ(request.filterName, "pdb file");
    EXPECT_EQ(request.filterPattern, "*.pdb");
    EXPECT_EQ(request.presetPath, QString());
    EXPECT_TRUE(request.confirmOverwrite);
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(path("chosen.pdb")).toStdString());
    // 592 is the header, gap and AppInfo (78 + 2 + 512); one entry adds 8, and "x" adds 3 offset
    // bytes, the letter and its zero.
    EXPECT_EQ(ReadBytes(path("chosen.pdb")).size(), 592u + 8 + 5);
    EXPECT_FALSE(doc.modified());
}

// The file a database is saved as opens again in the code page it was shown
// in; a Western one leaves a file without a kept code page as it is, and
// one saved over a file with another kept code page takes its place.
TEST_F(ExportTest, SaveAsKeepsTheCodePageForTheNewFile)
{
    // These two bytes are one character in Shift-JIS but two in Windows-1252, so the code page
    // decides what a reader sees.
    addRecord(98, "\x93\xfa", "", "");
    dialogs.choose(path("western.pdb"));
    ASSERT_TRUE(ExportDatabase(doc, true));
    EXPECT_FALSE(RememberedCodePage(path("western.pdb")));

    SetDatabaseCodePage(CodePage::ShiftJis);
    dialogs.choose(path("jp.pdb"));
    ASSERT_TRUE(ExportDatabase(doc, true));
    EXPECT_EQ(RememberedCodePage(path("jp.pdb")), CodePage::ShiftJis);

    // Here the Western code page must be recorded: the entry left by the save before would
    // otherwise open the new file as Shift-JIS.
    SetDatabaseCodePage(CodePage::Windows1252);
    dialogs.choose(path("jp.pdb"));
    ASSERT_TRUE(ExportDatabase(doc, true));
    EXPECT_EQ(RememberedCodePage(path("jp.pdb")), CodePage::Windows1252);
}

// The name holds a letter outside ASCII, so the preset also shows that the encoded bytes in the
// document turn back into the same path. Cancelling counts as a failed save and ends with the
// warning.
TEST_F(ExportTest, SaveAsPresetsTheNameAndCancellingChangesNothing)
{
    addRecord(98, "x", "", "");
    const QString file = path(QString::fromUtf8("Liste ä.pdb"));
    WriteBytes(file, "previous");
    doc.setPdbFileName(QFile::encodeName(file).toStdString());
    dialogs.cancel();
    EXPECT_FALSE(ExportDatabase(doc, true));
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.requests()[0].presetPath, file);
    expectFailure(messages, QString());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(file).toStdString());
    EXPECT_EQ(ReadBytes(file), "previous");
}

TEST_F(ExportTest, SaveReplacesTheFileWithoutAsking)
{
    addRecord(98, "x", "", "");
    // The old file is much longer than the new one of 605 bytes, so any rest of it would show in
    // the size.
    const QString file = WriteBytes(path("old.pdb"), std::string(5000, 'o'));
    ASSERT_TRUE(saveTo(file));
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(ReadBytes(file).size(), 592u + 8 + 5);
    EXPECT_EQ(OtherFiles(dir(), {"old.pdb", "arbeit.tps"}), QStringList());
}

TEST_F(ExportTest, EachFailureGivesItsMessageAndKeepsThePreviousFile)
{
    addRecord(98, "a", "b", "c");
    addRecord(2, "d", "e", "f");
    const QString file = path("target.pdb");
    const std::string previous = "the previous version";

    // Writes: header, two entries, gap, AppInfo, its rest, then per record
    // offsets, first field, second field, note, then the two entries again.
    struct Case {
        PdbFileFault fault;
        const char *text;
    };
    // With two records, writes 1 to 6 are the header, both entries, the gap and the two parts of
    // AppInfo; 7 to 10 are the first record, 11 to 14 the second, and 15 and 16 the entries again.
    // The last number of a fault limits the bytes instead: data starts at 608, the offsets end at
    // 611 and "a" with its zero would end at 613, so a limit of 612 fails in the first field.
    const Case cases[] = {
        {{Op::Create, 1, ENOSPC, -1}, "Could not open database file.\n%1\nError code 28"},
        {{Op::Write, 1, ENOSPC, -1}, "Could not write database header.\nError code 28"},
        {{Op::Write, 3, ENOSPC, -1}, "Could not write record offset.\nError code 28"},
        {{Op::Write, 4, ENOSPC, -1}, "Could not write two-byte-buffer.\nError code 28"},
        {{Op::Write, 5, ENOSPC, -1}, "Could not write AppInfo section.\nError code 28"},
        {{Op::Write, 6, ENOSPC, -1}, "Could not write rest of AppInfo section.\nError code 28"},
        {{Op::Write, 11, ENOSPC, -1}, "Could not write fieldoffsets.\nErrorcode 28"},
        {{Op::Write, 8, ENOSPC, -1}, "Could not write first field.\nErrorcode 28"},
        {{Op::Write, 13, ENOSPC, -1}, "Could not write second field.\nErrorcode 28"},
        {{Op::Write, 14, ENOSPC, -1}, "Could not write notes field.\nErrorcode 28"},
        // The record list again, with the offsets now known.
        {{Op::Write, 15, ENOSPC, -1}, "Could not write record offset.\nError code 28"},
        {{Op::None, 1, ENOSPC, 612}, "Could not write first field.\nErrorcode 28"},
        {{Op::None, 1, EIO, 50}, "Could not write database header.\nError code 5"},
        {{Op::Close, 1, EIO, -1}, "Could not close file.\nError code 5"},
        {{Op::Rename, 1, EXDEV, -1}, "Could not close file.\nError code 18"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A fresh set for each case, so that the count of two boxes starts from none.
        ScriptedMessages boxes;
        WriteBytes(file, previous);
        doc.markChanged();
        PdbFile::setFault(c.fault);
        EXPECT_FALSE(saveTo(file));
        // Cleared before anything is asserted, since a fault left in place could hit a later save.
        PdbFile::clearFault();
        ASSERT_EQ(boxes.boxes().size(), 2u);
        EXPECT_EQ(boxes.boxes()[0].text, QString(c.text).replace("%1", file));
        EXPECT_EQ(boxes.boxes()[0].caption, QString());
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
        EXPECT_EQ(boxes.boxes()[1].text, "Saving pdb file failed.");
        EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Warning);
        EXPECT_TRUE(doc.modified());
        EXPECT_FALSE(doc.pdbFileOpen());
        EXPECT_EQ(ReadBytes(file), previous);
        EXPECT_EQ(OtherFiles(dir(), {"target.pdb", "arbeit.tps"}), QStringList());
    }
    EXPECT_EQ(recordCount(), 2);
    // The failed saves must leave the store usable: the same two records, of 3 + 2 + 2 + 2 = 9
    // bytes each, now go out whole.
    ASSERT_TRUE(saveTo(file));
    EXPECT_EQ(ReadBytes(file).size(), 592u + 16 + 18);
}

TEST_F(ExportTest, AFailureInTheMiddleLeavesThePreviousSave)
{
    addRecord(98, "kept", "as", "saved");
    const QString file = path("list.pdb");
    ASSERT_TRUE(saveTo(file));
    const std::string saved = ReadBytes(file);
    addRecord(3, std::string(120, 'n'), std::string(121, 'e'), std::string(4096, 'w'));
    doc.markChanged();

    // The first save is 592 + 8 + 17 = 617 bytes, so the limit is 1017. The second starts its data
    // at 608; the old record ends at 625, the new one's offsets at 628 and its fields at 749 and
    // 871. The note of 4097 bytes with its zero is the first write to cross the limit.
    PdbFile::setFault({PdbFileFault::Op::None, 1, ENOSPC, std::int64_t(saved.size()) + 400});
    EXPECT_FALSE(ExportDatabase(doc, false));
    PdbFile::clearFault();
    expectFailure(messages, "Could not write notes field.\nErrorcode 28");
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(ReadBytes(file), saved);
    EXPECT_EQ(OtherFiles(dir(), {"list.pdb", "arbeit.tps"}), QStringList());

    resetStore();
    ASSERT_TRUE(importFile(file));
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].notes, "saved");
}

TEST_F(ExportTest, AFailingStoreIsReported)
{
    addRecord(98, "x", "", "");
    // Closing the store makes reading the records fail, while the target itself could be written.
    ASSERT_TRUE(doc.work().close());
    EXPECT_FALSE(saveTo(path("list.pdb")));
    expectFailure(messages,
                  "Could not read the records from the working file.\nError: File Not Open (37)");
    EXPECT_FALSE(QFile::exists(path("list.pdb")));
}

TEST_F(ExportTest, TargetsThatCannotBeCreated)
{
    addRecord(98, "x", "", "");
    {
        ScriptedMessages boxes;
        const QString missing = path("no such folder/list.pdb");
        EXPECT_FALSE(saveTo(missing));
        expectFailure(
            boxes,
            QString("Could not open database file.\n%1\nError code %2").arg(missing).arg(ENOENT));
    }
    {
        ScriptedMessages boxes;
        QDir().mkdir("folder.pdb");
        EXPECT_FALSE(saveTo(path("folder.pdb")));
        expectFailure(boxes, QString("Could not open database file.\n%1\nError code %2")
                                 .arg(path("folder.pdb"))
                                 .arg(EISDIR));
        EXPECT_TRUE(QFileInfo(path("folder.pdb")).isDir());
    }
    {
        ScriptedMessages boxes;
        // The leading spaces are trimmed from the name before it is used, as the path in the
        // message shows.
        EXPECT_FALSE(saveTo("  missing/list.pdb"));
        expectFailure(boxes, QString("Could not open database file.\nmissing/list.pdb\n"
                                     "Error code %1")
                                 .arg(ENOENT));
    }
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(OtherFiles(dir(), {"arbeit.tps"}), QStringList());
}

// Where the folder takes no new file, the file could only be overwritten in
// place, which a kill or a power cut leaves torn: Save says so and offers
// Save as; the file there stays as it was either way.
TEST_F(ExportTest, SaveInAFolderThatTakesNoNewFileOffersSaveAs)
{
    addRecord(98, "x", "", "");
    ASSERT_TRUE(QDir().mkpath(path("shared")));
    const QString file = WriteBytes(path("shared/list.pdb"), std::string(5000, 'o'));
    // An immutable folder refuses new names but still lets the files in it be written. False also
    // covers a chattr that cannot be started or lacks the right, and the test is then skipped.
    const auto immutable = [&](bool on) {
        return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", path("shared")}) == 0;
    };
    if (!immutable(true))
        GTEST_SKIP() << "this file system cannot make a folder take no new file";
    const QString question = "The folder of this file cannot be written, so the file cannot be "
                             "replaced safely:\n" +
                             file +
                             "\nSave the database in another folder with Save as.\n"
                             "Do you want to save it in another folder now?";
    struct Case {
        MsgButton answer;
        bool saved;
    };
    // No comes first: Yes saves the database under another name and clears its modified state.
    // saveTo and markChanged set both again for each round.
    for (const Case c : {Case{MsgNo, false}, Case{MsgYes, true}}) {
        SCOPED_TRACE(c.saved ? "Yes" : "No");
        ScriptedMessages boxes;
        boxes.answer(c.answer);
        ScriptedFileDialogs chooser;
        chooser.choose(path("elsewhere.pdb"));
        doc.markChanged();
        EXPECT_EQ(saveTo(file), c.saved);
        ASSERT_GE(boxes.boxes().size(), 1u);
        const MessageRequest &box = boxes.boxes().front();
        EXPECT_EQ(box.text, question);
        EXPECT_EQ(box.icon, MsgIcon::Question);
        EXPECT_EQ(box.buttons, int(MsgYes | MsgNo));
        if (c.saved) {
            EXPECT_EQ(boxes.boxes().size(), 1u);
            ASSERT_EQ(chooser.requests().size(), 1u);
            EXPECT_EQ(chooser.requests().front().presetPath, file);
            EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(path("elsewhere.pdb")).toStdString());
            EXPECT_EQ(ReadBytes(path("elsewhere.pdb")).size(), 592u + 8 + 5);
            EXPECT_FALSE(doc.modified());
        } else {
            ASSERT_EQ(boxes.boxes().size(), 2u);
            EXPECT_EQ(boxes.boxes().back().text, "Saving pdb file failed.");
            EXPECT_TRUE(chooser.requests().empty());
            EXPECT_TRUE(doc.modified());
        }
    }
    const QStringList left = QDir(path("shared")).entryList(QDir::Files | QDir::Hidden);
    // The folder must be writable again before the test ends, or its contents could not be
    // removed.
    EXPECT_TRUE(immutable(false));
    EXPECT_EQ(ReadBytes(file), std::string(5000, 'o'));
    EXPECT_EQ(left, QStringList({"list.pdb"}));
}

// 32767 is the largest count a signed 16-bit number holds; one record more must be refused before
// a file is created.
TEST_F(ExportTest, MoreRecordsThanTheCountCanHoldAreRefused)
{
    ASSERT_TRUE(doc.work().beginBatch());
    for (int i = 0; i < 32768; ++i)
        addRecord(98, "r", "", "");
    ASSERT_TRUE(doc.work().endBatch());
    EXPECT_FALSE(saveTo(path("big.pdb")));
    expectFailure(messages,
                  "This database holds more than 32767 records and cannot be saved as a pdb file.");
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_FALSE(QFile::exists(path("big.pdb")));
    EXPECT_TRUE(doc.modified());
}

TEST_F(ExportTest, RecordsAreWrittenInStorageOrder)
{
    PdbImage image;
    image.records = {{0, PdbImage::Data("A", "", "")},
                     {3, PdbImage::Data("B", "", "")},
                     {0, PdbImage::Data("C", "", "")}};
    resetStore();
    ASSERT_TRUE(importFile(WriteBytes(path("order.pdb"), image.bytes())));
    addRecord(0, "D", "", "");
    // Would come first if the records were written sorted by text; in storage order it comes last.
    addRecord(5, "0 sorts first", "", "");
    ASSERT_TRUE(doc.work().setStorageOrder());
    // Each next() moves on by one record in storage order: the first reaches A, the second B,
    // which is changed, and the third C, which is erased.
    ASSERT_TRUE(doc.work().next());
    ASSERT_TRUE(doc.work().next());
    doc.work().buffer().field1 = "B changed to a longer text";
    ASSERT_TRUE(doc.work().update());
    ASSERT_TRUE(doc.work().next());
    ASSERT_TRUE(doc.work().erase()); // C
    ASSERT_TRUE(ExportDatabase(doc, false));

    resetStore();
    ASSERT_TRUE(importFile(path("order.pdb")));
    std::vector<std::string> order;
    for (const WorkRecord &record : records())
        order.push_back(record.field1);
    EXPECT_EQ(order,
              (std::vector<std::string>{"A", "B changed to a longer text", "D", "0 sorts first"}));
    // Index 3 of the file comes back as code 4. D was added with code 0, which is written as index
    // 0 and read back as 98.
    EXPECT_EQ(records()[1].catNr, 4);
    EXPECT_EQ(records()[2].catNr, 98);
}

} // namespace
} // namespace corvane::test
