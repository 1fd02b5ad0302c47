// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DocumentImages.h"
#include "support/PdbTestSupport.h"

#include "files/ImportDatabase.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

namespace corvane::test {
namespace {

using Op = PdbFileFault::Op;

class ImportTest : public PdbTest {
protected:
    // Exactly one box, shaped as every import message is; its text.
    QString onlyMessage()
    {
        EXPECT_EQ(messages.boxes().size(), 1u);
        // The size check above is non-fatal because a fatal ASSERT cannot be used in a function
        // that returns a value. Without this return, front() on an empty vector would be undefined
        // behaviour.
        if (messages.boxes().empty())
            return QString();
        const MessageRequest &box = messages.boxes().front();
        EXPECT_EQ(box.caption, QString());
        EXPECT_EQ(box.icon, MsgIcon::None);
        EXPECT_EQ(box.buttons, int(MsgOk));
        return box.text;
    }
};

// A valid baseline that imports without complaint. The refusal tests change one member of it, so
// that member alone explains the message.
PdbImage OneRecord()
{
    PdbImage image;
    image.records = {{0x01, PdbImage::Data("Milk", "2 l", "fresh")}};
    return image;
}

TEST_F(ImportTest, CancellingTheOpenDialogEndsWithoutAMessage)
{
    dialogs.cancel();
    EXPECT_FALSE(ImportDatabase(doc, false, {}));
    EXPECT_TRUE(messages.boxes().empty());
    // Fatal, because front() below needs a request to exist.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    const FileDialogRequest &request = dialogs.requests().front();
    EXPECT_EQ(request.kind, FileDialogRequest::Open);
    EXPECT_EQ(request.title, "Open File");
    EXPECT_EQ(request.filterName, "pdb file");
    EXPECT_EQ(request.filterPattern, "*.pdb");
    EXPECT_EQ(request.presetPath, QString());
    EXPECT_TRUE(doc.pdbFileName().empty());
    EXPECT_FALSE(doc.pdbFileOpen());
}

// Covers the refusals that depend on size, type, creator and record count. Type and creator must
// match in case too, so "data" and "LSDB" are refused like foreign names.
TEST_F(ImportTest, RefusedFilesGiveTheirMessage)
{
    PdbImage otherType = OneRecord();
    otherType.type = "appl";
    PdbImage lowerType = OneRecord();
    lowerType.type = "data";
    PdbImage otherCreator = OneRecord();
    otherCreator.creator = "memo";
    PdbImage upperCreator = OneRecord();
    upperCreator.creator = "LSDB";
    PdbImage negative = OneRecord();
    // The image still holds one record and all its bytes, so only the sign of the count can cause
    // the refusal.
    negative.count = -1;
    // Only the count in the header says 3; no records are added. A list of three 8-byte entries
    // after the 78-byte header needs 78 + 24 = 102 bytes, so a file cut to 100 is too short for it
    // and gets message (1).
    PdbImage threeIn100;
    threeIn100.count = 3;
    // With no records the list check passes at once and the next limit applies: 78 bytes of header
    // plus 310 of AppInfo make 388. Both 300 and 387 bytes fall short and give message (2). One
    // record raises the limit by 8 to 396, hence the case with 395.
    PdbImage noneIn300;

    struct Case {
        const char *name;
        std::string bytes;
        QString text; // %1 stands for the file's path
    };
    const Case cases[] = {
        {"0 bytes", std::string(), "File does not contain data.\n%1"},
        {"50 bytes", std::string(50, 'x'), "This database is not valid.\nError code 0"},
        {"78 bytes", threeIn100.bytes().substr(0, 78), "This database is not valid.\nError code 0"},
        {"another type", otherType.bytes(), "This is not a data file:\n%1"},
        {"type in other case", lowerType.bytes(), "This is not a data file:\n%1"},
        {"another creator", otherCreator.bytes(), "This is not a List database:\n%1"},
        {"creator in other case", upperCreator.bytes(), "This is not a List database:\n%1"},
        {"3 records in 100 bytes", threeIn100.bytes().substr(0, 100),
         "This database is not valid(1).\nError code 0"},
        {"0 records in 300 bytes", noneIn300.bytes().substr(0, 300),
         "This database is not valid(2).\nError code 0"},
        {"0 records in 387 bytes", noneIn300.bytes().substr(0, 387),
         "This database is not valid(2).\nError code 0"},
        {"1 record in 395 bytes", OneRecord().bytes().substr(0, 395),
         "This database is not valid(2).\nError code 0"},
        {"negative count", negative.bytes(), "This database is not valid(1).\nError code 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        resetStore();
        // A fresh collector for each pass takes the boxes shown while it lives, so the count of
        // one below covers this case alone.
        ScriptedMessages boxes;
        const QString file = WriteBytes(path("case.pdb"), c.bytes);
        dialogs.choose(file);
        EXPECT_FALSE(ImportDatabase(doc, false, {}));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        // replace() changes the string in place, so it works on a temporary copy of the const
        // text. Texts without %1 pass through unchanged.
        EXPECT_EQ(boxes.boxes()[0].text, QString(c.text).replace("%1", file));
        EXPECT_EQ(boxes.boxes()[0].caption, QString());
        EXPECT_EQ(boxes.boxes()[0].icon, MsgIcon::None);
        EXPECT_EQ(boxes.boxes()[0].buttons, int(MsgOk));
        EXPECT_FALSE(doc.pdbFileOpen());
    }
}

TEST_F(ImportTest, FilesThatCannotBeOpened)
{
    // Created relative to the current directory but imported through path(), so the test relies on
    // both naming the same folder.
    QDir().mkdir("folder.pdb");
    EXPECT_FALSE(importFile(path("folder.pdb")));
    EXPECT_EQ(onlyMessage(), QString("Could not open database file.\n%1\nError code %2")
                                 .arg(path("folder.pdb"))
                                 .arg(EISDIR));
    EXPECT_FALSE(doc.pdbFileOpen());

    // The fixture's collector already holds the folder's box, so the second import needs its own
    // to be counted from zero.
    ScriptedMessages again;
    EXPECT_FALSE(importFile(path("vanished.pdb")));
    ASSERT_EQ(again.boxes().size(), 1u);
    EXPECT_EQ(again.boxes()[0].text, QString("Could not open database file.\n%1\nError code %2")
                                         .arg(path("vanished.pdb"))
                                         .arg(ENOENT));
}

TEST_F(ImportTest, LeadingBlanksOfTheNameAreRemovedInTheOpenAndEmptyMessages)
{
    // The names here are relative on purpose: with a directory in front, the blanks would no
    // longer lead the string.
    EXPECT_FALSE(importFile("  missing.pdb"));
    EXPECT_EQ(onlyMessage(),
              QString("Could not open database file.\nmissing.pdb\nError code %1").arg(ENOENT));

    ScriptedMessages empty;
    // The file on disk does have the blanks in its name. Getting the empty-file message instead of
    // ENOENT shows that the blanks are dropped from the text only, not from the name that is
    // opened.
    WriteBytes("  empty.pdb", std::string());
    EXPECT_FALSE(importFile("  empty.pdb"));
    ASSERT_EQ(empty.boxes().size(), 1u);
    EXPECT_EQ(empty.boxes()[0].text, "File does not contain data.\nempty.pdb");

    // The contrasting case: the message about the type shows the name with its blanks kept.
    ScriptedMessages type;
    PdbImage image = OneRecord();
    image.type = "TEXT";
    WriteBytes("  text.pdb", image.bytes());
    EXPECT_FALSE(importFile("  text.pdb"));
    ASSERT_EQ(type.boxes().size(), 1u);
    EXPECT_EQ(type.boxes()[0].text, "This is not a data file:\n  text.pdb");
}

TEST_F(ImportTest, FailuresOfTheSystemGiveTheirMessage)
{
    // Reads: header, list entries, AppInfo, then the records; seeks: AppInfo,
    // then the records.
    PdbImage image;
    // Two records fix the call numbers in the table: read 1 is the header, 2 and 3 the list
    // entries, 4 the AppInfo, 5 and 6 the records; seek 1 goes to the AppInfo, 2 and 3 to the
    // records. Changing the number of records, or how the reader splits its reads, shifts them.
    image.records = {{0, PdbImage::Data("a", "", "")}, {0, PdbImage::Data("b", "", "")}};
    const QString file = WriteBytes(path("two.pdb"), image.bytes());
    struct Case {
        Op op;
        int call;
        int error;
        const char *text;
    };
    const Case cases[] = {
        {Op::Open, 1, EACCES, "Could not open database file.\n%1\nError code 13"},
        {Op::Size, 1, EIO, "Could not open database file.\n%1\nError code 5"},
        {Op::Read, 1, EIO, "Could not read database header.\nError code 5"},
        {Op::Read, 2, EIO, "Could not read record offset.\nError code 5"},
        {Op::Read, 3, EIO, "Could not read record offset.\nError code 5"},
        {Op::Seek, 1, EINVAL,
         "Could not set file pointer to beginning of AppInfo section.\n"
         "Error code 22"},
        {Op::Read, 4, EIO, "Could not read AppInfo section.\nError code 5"},
        {Op::Seek, 2, EINVAL, "Could not set file pointer.\nError code 22"},
        {Op::Seek, 3, EINVAL, "Could not set file pointer.\nError code 22"},
        {Op::Read, 5, EIO, "Could not read record.\nError code 5"},
        {Op::Read, 6, EIO, "Could not read record.\nError code 5"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        resetStore();
        ScriptedMessages boxes;
        // Set anew for each case, before the import, as the call number counts operations of that
        // run. Whichever step fails, the file must not stay open.
        PdbFile::setFault({c.op, c.call, c.error, -1});
        dialogs.choose(file);
        EXPECT_FALSE(ImportDatabase(doc, false, {}));
        ASSERT_EQ(boxes.boxes().size(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, QString(c.text).replace("%1", file));
        EXPECT_FALSE(doc.pdbFileOpen());
    }
}

// By the time the file is closed the records are already stored, so the import still returns true
// and the failure only adds a message.
TEST_F(ImportTest, ACloseFailureIsReportedAndTheDatabaseStaysLoaded)
{
    const QString file = WriteBytes(path("one.pdb"), OneRecord().bytes());
    PdbFile::setFault({Op::Close, 1, EIO, -1});
    EXPECT_TRUE(importFile(file));
    EXPECT_EQ(onlyMessage(), "Could not close file.\nError code 5");
    EXPECT_FALSE(doc.pdbFileOpen());
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].field1, "Milk");
}

TEST_F(ImportTest, AFailingStoreIsReported)
{
    const QString file = WriteBytes(path("one.pdb"), OneRecord().bytes());
    // Closing the working file first makes storing fail while the database file itself is valid.
    // Fatal, since the test proves nothing if the store is still open.
    ASSERT_TRUE(doc.work().close());
    EXPECT_FALSE(importFile(file));
    EXPECT_EQ(onlyMessage(),
              "Could not store the records in the working file.\nError: File Not Open (37)");
    EXPECT_FALSE(doc.pdbFileOpen());
}

TEST_F(ImportTest, LoadsTheHeaderAppInfoAndRecords)
{
    PdbImage image;
    image.name = "Groceries";
    image.version = 3;
    image.modificationNumber = 0x01020304;
    // The first byte of each entry is the record's attribute byte. The last two entries are two
    // encodings of three empty texts, one with all field offsets 0 and one pointing at three NULs,
    // and both must load alike.
    image.records = {
        {0x00, PdbImage::Data("Milk", "2 l", "fresh\nsemi-skimmed")},
        {0x02, PdbImage::Data("", "only second", "")},
        {0x0F, PdbImage::Data("last category", "", "")},
        {0x91, PdbImage::Data("flags set", "", "")},
        {0x00, std::string(3, '\0')},
        {0x00, std::string("\3\4\5\0\0\0", 6)}, // another writer's empty texts
    };
    const QString file = WriteBytes(path("groceries.pdb"), image.bytes());
    EXPECT_TRUE(importFile(file));
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_FALSE(doc.pdbFileOpen());
    EXPECT_FALSE(doc.modified());
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(file).toStdString());
    EXPECT_EQ(doc.pdbFileSize(), image.bytes().size());

    EXPECT_EQ(DatabaseName(doc.header()), "Groceries");
    EXPECT_EQ(doc.header().attributes, 8);
    EXPECT_EQ(doc.header().version, 3);
    EXPECT_EQ(doc.header().modificationNumber, 0x01020304u);
    EXPECT_EQ(doc.header().creationDate, 0xB0000000u);
    // The list of six 8-byte entries ends at 78 + 48 = 126, and the image puts the AppInfo two
    // bytes later, at 128.
    EXPECT_EQ(doc.header().appInfoOffset, 80u + 8 * 6);
    EXPECT_EQ(doc.header().uniqueIdSeed, 0x00123456u);
    EXPECT_EQ(doc.header().recordCount, 6);
    EXPECT_EQ(std::string(doc.appInfo().bytes.begin(), doc.appInfo().bytes.end()),
              PdbImage::DefaultAppInfo());
    EXPECT_EQ(doc.appInfo().fieldLabel1(), "Name");
    EXPECT_EQ(doc.appInfo().categoryLabel(15), "Last one");

    const std::vector<WorkRecord> got = records();
    ASSERT_EQ(got.size(), 6u);
    // The category number comes from the low four bits of the attribute byte: 0 becomes 98,
    // anything else is raised by one. So 0x02 gives 3, 0x0F gives 16, and 0x91 gives 2 because its
    // high bits are ignored. The two leading zeros are placeholders for offset and size, filled in
    // below.
    const WorkRecord expected[] = {
        {0, 0, 98, "Milk", "2 l", "fresh\nsemi-skimmed"},
        {0, 0, 3, "", "only second", ""},
        {0, 0, 16, "last category", "", ""},
        {0, 0, 2, "flags set", "", ""},
        {0, 0, 98, "", "", ""},
        {0, 0, 98, "", "", ""},
    };
    // The first record's data starts 512 bytes after the AppInfo offset: 128 + 512 = 640.
    std::int32_t offset = 592 + 8 * 6;
    for (std::size_t i = 0; i < got.size(); ++i) {
        WorkRecord want = expected[i];
        want.offset = offset;
        want.recSize = std::int32_t(image.records[i].data.size());
        // The list stores offsets but no sizes, so a record's size follows from where the next one
        // starts. The records lie back to back, which lets the running sum predict each offset.
        offset += want.recSize;
        EXPECT_EQ(got[i], want) << "record " << i;
    }
}

TEST_F(ImportTest, AnEmptyDatabaseOf388BytesLoads)
{
    // 388 is the smallest size accepted without records: 78 bytes of header and 310 of AppInfo.
    // One byte less is refused with message (2).
    const std::string bytes = PdbImage().bytes().substr(0, 388);
    EXPECT_TRUE(importFile(WriteBytes(path("empty.pdb"), bytes)));
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(recordCount(), 0);
    EXPECT_EQ(doc.appInfo().categoryLabel(0), "Unfiled");
}

TEST_F(ImportTest, TextsAreCutAndBytesAfterTheLastRecordBelongToIt)
{
    PdbImage image;
    // The first text exceeds the limit of 120 characters. The second must still come out whole, so
    // it has to be found by its own place in the record and not by where the cut text ended.
    image.records = {{0x00, PdbImage::Data(std::string(150, 'x'), "second", "")},
                     {0x00, PdbImage::Data("last", "", "note")}};
    // The explicit length keeps the leading NUL, which would otherwise end the literal at once: 2
    // bytes plus the 9 of "sort-info" make 11.
    image.trailer = std::string("\x00\x05sort-info", 11);
    EXPECT_TRUE(importFile(WriteBytes(path("cut.pdb"), image.bytes())));
    const std::vector<WorkRecord> got = records();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].field1, std::string(120, 'x'));
    EXPECT_EQ(got[0].field2, "second");
    // The last record has no successor to end it, so it runs to the end of the file and its size
    // includes the 11 trailing bytes. Its texts end at their NULs and are unaffected.
    EXPECT_EQ(got[1].recSize, std::int32_t(PdbImage::Data("last", "", "note").size() + 11));
    EXPECT_EQ(got[1].field1, "last");
    EXPECT_EQ(got[1].notes, "note");
}

TEST_F(ImportTest, ALargeFileLoadsWhole)
{
    PdbImage image;
    for (int i = 0; i < 2500; ++i)
        image.records.push_back(
            {std::uint8_t(i % 16), PdbImage::Data("item " + std::to_string(i), "", "")});
    EXPECT_TRUE(importFile(WriteBytes(path("large.pdb"), image.bytes())));
    const std::vector<WorkRecord> got = records();
    ASSERT_EQ(got.size(), 2500u);
    EXPECT_EQ(got[0].field1, "item 0");
    EXPECT_EQ(got[2499].field1, "item 2499");
    // 2499 % 16 is 3, which is stored as category 4.
    EXPECT_EQ(got[2499].catNr, 2499 % 16 + 1);
}

// Files that pass the checks yet are malformed: the reader keeps what the
// bytes allow and reads nothing outside the file or its buffer.
TEST_F(ImportTest, MalformedFilesLoadWhatTheirBytesAllow)
{
    const std::string a = PdbImage::Data("first", "", "");
    const std::string b = PdbImage::Data("second", "", "");
    const std::string c = PdbImage::Data("third", "", "");
    // Where the first record's data starts with three list entries: 592 + 24 = 616.
    const std::uint32_t base = 592 + 8 * 3;

    struct Case {
        const char *name;
        std::vector<std::optional<std::uint32_t>> offsets;
        std::vector<std::string> texts; // field1 of each record in list order
    };
    // A bad offset costs only the text of its own record: the list keeps all three entries, in
    // list order, whatever order the data has. With descending offsets the next entry starts
    // before the current one, so it cannot mark its end, yet the text must still be read.
    const Case cases[] = {
        {"descending offsets",
         {base + std::uint32_t(a.size() + b.size()), base + std::uint32_t(a.size()), base},
         {"third", "second", "first"}},
        {"duplicate offsets",
         {base, base, base + std::uint32_t(a.size() + b.size())},
         {"first", "first", "third"}},
        {"offset beyond the file",
         {base, base + std::uint32_t(a.size()), 0xFFFFFFF0u},
         {"first", "second", ""}},
        {"offset at the end of the file",
         {base, base + std::uint32_t(a.size()),
          base + std::uint32_t(a.size() + b.size() + c.size())},
         {"first", "second", ""}},
        {"offset 0",
         {0, base + std::uint32_t(a.size()), base + std::uint32_t(a.size() + b.size())},
         {"t list", "second", "third"}}, // the header's bytes, read as a record
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        resetStore();
        PdbImage image;
        image.records = {{0, a}, {0, b}, {0, c}};
        // The data stays in the order a, b, c; only the offsets written into the list change.
        image.dataOffsets = k.offsets;
        EXPECT_TRUE(importFile(WriteBytes(path("bad.pdb"), image.bytes())));
        const std::vector<WorkRecord> got = records();
        ASSERT_EQ(got.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(got[i].field1, k.texts[i]) << "record " << i;
    }
}

TEST_F(ImportTest, MalformedRecordsAndAppInfo)
{
    PdbImage image;
    image.records = {
        {0, std::string("\3", 1)}, // shorter than 3 bytes
        {0, std::string("\0\xF0\xFF"
                        "abc",
                        6)},                                    // field offsets outside
        {0, std::string("\3\0\0", 3) + std::string(5000, 'n')}, // larger than 4400, no NUL
        {0, std::string("\0\0\3", 3) + std::string(4500, 'z')},
    };
    // Taken from the size of the finished image, so the records must be set first. The AppInfo now
    // overlaps the end of the last record, and both are read from the same bytes.
    image.appInfoOffset = std::uint32_t(image.bytes().size() - 100); // 100 bytes left
    const std::string bytes = image.bytes();
    EXPECT_TRUE(importFile(WriteBytes(path("bad.pdb"), bytes)));
    const std::vector<WorkRecord> got = records();
    ASSERT_EQ(got.size(), 4u);
    // The data starts at 592 + 4 * 8 = 624. A single byte is too short to hold the three field
    // offsets, so the texts are empty, but the record and its size are kept.
    EXPECT_EQ(got[0], (WorkRecord{624, 1, 98, "", "", ""}));
    EXPECT_EQ(got[1].field1 + got[1].field2 + got[1].notes, "");
    // Neither long text has a NUL to end it, so the limits do: 120 characters for a field and 4096
    // for the note.
    EXPECT_EQ(got[2].field1, std::string(120, 'n'));
    EXPECT_EQ(got[3].notes, std::string(4096, 'z'));
    const std::string tail = bytes.substr(bytes.size() - 100);
    EXPECT_EQ(std::string(doc.appInfo().bytes.begin(), doc.appInfo().bytes.begin() + 100), tail);
    // The 210 bytes that the file could not supply, out of 310, must read as zero and not as
    // leftovers of an earlier read.
    EXPECT_EQ(std::string(doc.appInfo().bytes.begin() + 100, doc.appInfo().bytes.end()),
              std::string(210, '\0'));

    resetStore();
    // An offset wholly beyond the file leaves the AppInfo in its cleared state, and the records
    // still load.
    image.appInfoOffset = 0xFFFFFF00u;
    EXPECT_TRUE(importFile(WriteBytes(path("bad.pdb"), image.bytes())));
    EXPECT_EQ(doc.appInfo(), AppInfoBlock());
    EXPECT_EQ(records().size(), 4u);
}

TEST_F(ImportTest, NewDatabaseGetsTheDefaultsBeforeTheSetupDialog)
{
    // A name from an earlier database must not survive, or a later save could go to that file.
    doc.setPdbFileName("left over");
    // Copies what the dialog is handed before the dialog edits it. Comparing doc afterwards could
    // not tell the defaults from the edits.
    Document seen;
    const bool result = ImportDatabase(doc, true, [&](Document &d) {
        seen.setHeader(d.header());
        seen.setAppInfo(d.appInfo());
        test::EditHeader(d, [](DbHeader &header) {
            header.name.fill('\0');
            // Ten characters, three of them trailing blanks. They must be gone after the import,
            // with NULs up to the full width of 32.
            std::memcpy(header.name.data(), "My list   ", 10);
        });
        test::EditAppInfo(d, [](AppInfoBlock &info) {
            // Eight bytes cover the default "Field 1" and its NUL, so nothing of the old label
            // remains behind the new one.
            std::memcpy(info.bytes.data() + AppInfoBlock::kFieldLabel1Offset, "Item  \0\0", 8);
        });
        d.markChanged();
        return true;
    });
    EXPECT_TRUE(result);
    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_TRUE(dialogs.requests().empty());
    EXPECT_TRUE(doc.pdbFileName().empty());
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(recordCount(), 0);

    DbHeader header;
    // Members not set here are expected to keep the value of a fresh DbHeader, since the whole
    // header is compared.
    std::memcpy(header.name.data(), "New database", 12);
    header.attributes = 8;
    std::memcpy(header.type.data(), "DATA", 4);
    std::memcpy(header.creator.data(), "LSdb", 4);
    EXPECT_EQ(seen.header(), header);

    // The expected block is built byte by byte, independently of the accessors of AppInfoBlock.
    // Sixteen labels of 16 bytes from offset 2 end at 258, where the 16 category IDs begin; the
    // two field labels of 16 bytes at 278 and 294 fill the block to 310.
    std::string info(310, '\0');
    info[1] = 0x0E;
    std::memcpy(info.data() + 2, "Unfiled", 7);
    const char ids[] = {0, 16, 17, 18, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    std::memcpy(info.data() + 258, ids, 16);
    info[275] = char(0x80);
    std::memcpy(info.data() + 278, "Field 1", 7);
    std::memcpy(info.data() + 294, "Field 2", 7);
    EXPECT_EQ(std::string(seen.appInfo().bytes.begin(), seen.appInfo().bytes.end()), info);

    EXPECT_EQ(std::string(doc.header().name.data(), 32),
              std::string("My list") + std::string(25, '\0'));
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(doc.appInfo().bytes.data()) + 278, 16),
              std::string("Item") + std::string(12, '\0'));
}

// A New that nobody confirmed, by cancelling or for want of a dialog.
TEST_F(ImportTest, AnUnconfirmedNewDatabaseIsNotLoaded)
{
    struct Case {
        const char *what;
        SetupDialog dialog;
    };
    const Case cases[] = {
        {"cancelled", [](Document &) { return false; }},
        {"no dialog", SetupDialog()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both starting states are tried, as the refusal must leave the modified mark as it was,
        // neither setting nor clearing it.
        for (const bool modified : {false, true}) {
            if (modified)
                doc.markChanged();
            else
                doc.dropChanges();
            EXPECT_FALSE(ImportDatabase(doc, true, c.dialog));
            EXPECT_EQ(doc.modified(), modified);
            EXPECT_TRUE(messages.boxes().empty());
            // The defaults are put into the document before the dialog is asked, and they stay
            // there although the call returns false.
            EXPECT_EQ(DatabaseName(doc.header()), "New database");
        }
    }
}

TEST_F(ImportTest, EachRunStartsFromClearedImages)
{
    // Leaves a header and AppInfo with real content behind, so that the comparison with empty
    // blocks below would notice leftovers.
    ASSERT_TRUE(newDatabase("First"));
    resetStore();
    PdbImage image;
    image.type = "TEXT";
    EXPECT_FALSE(importFile(WriteBytes(path("text.pdb"), image.bytes())));
    // The file is refused for its type, and the document holds neither the old images nor the
    // refused file's header.
    EXPECT_EQ(doc.header(), DbHeader());
    EXPECT_EQ(doc.appInfo(), AppInfoBlock());
}

TEST_F(ImportTest, FileNamesAreKeptAsLocalBytes)
{
    // The umlaut makes the encoding matter. The document keeps the name as the bytes
    // QFile::encodeName gives, while the message at the end must show the original characters
    // again.
    const QString file = path(QString::fromUtf8("Einkäufe.pdb"));
    EXPECT_TRUE(importFile(WriteBytes(file, OneRecord().bytes())));
    EXPECT_EQ(doc.pdbFileName(), QFile::encodeName(file).toStdString());

    ScriptedMessages boxes;
    resetStore();
    PdbImage image;
    image.creator = "xxxx";
    WriteBytes(file, image.bytes());
    EXPECT_FALSE(importFile(file));
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, "This is not a List database:\n" + file);
}

} // namespace
} // namespace corvane::test
