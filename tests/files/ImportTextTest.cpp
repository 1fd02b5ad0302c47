// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "files/ExportDatabase.h"
#include "files/ExportText.h"
#include "files/ImportDatabase.h"
#include "files/ImportText.h"
#include "listfile/ListFile.h"
#include "platform/AnsiCodec.h"
#include "platform/Profile.h"
#include "support/DocumentImages.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <random>

namespace corvane::test {
namespace {

// The window's Export and Import as File > Export... and Import... run them,
// on a real store.
class ImportTextTest : public PdbTest {
protected:
    // Starts a new database from the file, as the frame does after Import.
    bool importText(const QString &file)
    {
        dialogs.choose(file);
        NewDatabaseFill fill = PrepareCsvImport();
        if (!fill)
            return false;
        resetStore();
        return ImportDatabase(doc, DatabaseSource{true, {}, std::move(fill)}, {});
    }
};

std::string Labels(const AppInfoBlock &info)
{
    const auto *bytes = reinterpret_cast<const char *>(info.bytes.data());
    return std::string(bytes + AppInfoBlock::kLabelsOffset, 16 * 16) +
           std::string(bytes + AppInfoBlock::kFieldLabel1Offset, 32);
}

// Only the store tells a record without a category (0) from one in Unfiled
// (98): the file's writer files both under index 0.
TEST_F(ImportTextTest, JsonExportImportsBackAsTheSameDatabase)
{
    ASSERT_TRUE(newDatabase("Shelf"));
    AppInfoBlock info = doc.appInfo();
    info.setFieldLabel1("Title");
    info.setFieldLabel2("Author");
    info.setCategoryLabel(1, "Books");
    info.setCategoryLabel(2, "Books");
    info.setCategoryLabel(3, "Unfiled");
    info.setCategoryLabel(5, "No records");
    info.setCategoryLabel(15, "Last");
    doc.setAppInfo(info);
    addRecord(kCategoryNone, "No category", "", "");
    addRecord(kCategoryUnfiled, "Unfiled", "", "");
    addRecord(16, "Slot 15", "\x80", "two\nlines");
    addRecord(4, "Named Unfiled", "", "");
    addRecord(3, "Second Books", "", "");
    addRecord(2, "First Books", "", "");
    addRecord(5, "Nameless slot", "", "");
    addRecord(6, "Tab\tbed", "\t", "\tfrom the handheld\t\n\t");
    info.setCategoryLabel(0, "Nicht abgelegt");
    info.bytes[AppInfoBlock::kLabelsOffset + 16 * 6] = ' ';
    info.bytes[AppInfoBlock::kFlagsOffset] = 0x80;
    info.bytes[AppInfoBlock::kLastUniqueIdOffset] = 41;
    for (std::size_t k = 0; k < kCategoryCount; ++k)
        info.bytes[AppInfoBlock::kUniqueIdsOffset + k] = std::uint8_t(100 + k);
    doc.setAppInfo(info);
    DbHeader header = doc.header();
    header.version = 4;
    header.modificationNumber = 123456;
    header.uniqueIdSeed = 0xABCDEF;
    header.sortInfoOffset = 9000;
    header.nextRecordListId = 3;
    doc.setHeader(header);
    const DbHeader headerBefore = header;
    const std::string name(doc.header().name.data(), kNameWidth);
    const std::string labels = Labels(info);
    const std::vector<WorkRecord> before = records();

    dialogs.choose(path("shelf.json"));
    ASSERT_TRUE(ExportText(doc, nullptr));
    doc.dropChanges();
    ASSERT_TRUE(importText(path("shelf.json")));

    EXPECT_TRUE(messages.boxes().empty());
    EXPECT_EQ(std::string(doc.header().name.data(), kNameWidth), name);
    EXPECT_EQ(Labels(doc.appInfo()), labels);
    EXPECT_EQ(doc.header().version, headerBefore.version);
    EXPECT_EQ(doc.header().modificationNumber, headerBefore.modificationNumber);
    EXPECT_EQ(doc.header().uniqueIdSeed, headerBefore.uniqueIdSeed);
    EXPECT_EQ(doc.header().sortInfoOffset, headerBefore.sortInfoOffset);
    EXPECT_EQ(doc.header().nextRecordListId, headerBefore.nextRecordListId);
    // All of the AppInfo block but what a save sets comes back.
    AppInfoBlock expected = info;
    expected.bytes[AppInfoBlock::kByte275] = doc.appInfo().bytes[AppInfoBlock::kByte275];
    expected.bytes[AppInfoBlock::kByte275 + 1] = doc.appInfo().bytes[AppInfoBlock::kByte275 + 1];
    expected.bytes[AppInfoBlock::kByte277] = doc.appInfo().bytes[AppInfoBlock::kByte277];
    EXPECT_EQ(doc.appInfo(), expected);
    const std::vector<WorkRecord> after = records();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].field1);
        EXPECT_EQ(int(after[i].catNr), int(before[i].catNr));
        EXPECT_EQ(after[i].field1, before[i].field1);
        EXPECT_EQ(after[i].field2, before[i].field2);
        EXPECT_EQ(after[i].notes, before[i].notes);
    }
    EXPECT_TRUE(doc.modified());

    // A save carries them into the file.
    doc.setPdbFileName(QFile::encodeName(path("shelf.pdb")).toStdString());
    ASSERT_TRUE(ExportDatabase(doc, false));
    ListContents saved;
    ASSERT_TRUE(ReadListFile(doc.pdbFileName(), &saved).loaded);
    EXPECT_EQ(saved.header.version, headerBefore.version);
    EXPECT_EQ(saved.header.modificationNumber, headerBefore.modificationNumber);
    EXPECT_EQ(saved.header.uniqueIdSeed, headerBefore.uniqueIdSeed);
    EXPECT_EQ(saved.info, doc.appInfo());

    // The dialog offers both kinds of file, together and one by one.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    const FileDialogRequest &request = dialogs.requests().back();
    EXPECT_EQ(request.filterName, "CSV or JSON files");
    EXPECT_EQ(request.filterPattern, "*.csv *.json");
    EXPECT_EQ(request.moreFilters, QStringList({"CSV files (*.csv)", "JSON files (*.json)"}));
}

// A database in another code page exports its texts in it, names it, and
// comes back as the same bytes shown in the same code page, whatever the
// code page of new databases; a CSV file becomes one in that code page.
TEST_F(ImportTextTest, TheImportTakesTheCodePageTheJsonNames)
{
    ASSERT_TRUE(newDatabase("Shelf"));
    SetDatabaseCodePage(CodePage::Big5);
    test::EditAppInfo(doc,
                      [&](AppInfoBlock &info) { info.setFieldLabel1("\xa6\x57\xa6\x72"); }); // 名字
    addRecord(kCategoryUnfiled, "\xa4\xa4\xa4\xe5", "\xa5\x78\xa5\x5f", "\xa5\x5c");
    const std::vector<WorkRecord> before = records();
    dialogs.choose(path("big5.json"));
    ASSERT_TRUE(ExportText(doc, nullptr));
    EXPECT_TRUE(ReadFile(path("big5.json")).contains("\"codePage\": \"big5\""));
    EXPECT_TRUE(ReadFile(path("big5.json")).contains("\xe4\xb8\xad\xe6\x96\x87"));

    SetDatabaseCodePage(CodePage::Windows1252);
    ASSERT_TRUE(importText(path("big5.json")));
    EXPECT_EQ(DatabaseCodePage(), CodePage::Big5);
    EXPECT_EQ(doc.appInfo().fieldLabel1(), "\xa6\x57\xa6\x72");
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].field1, before[0].field1);
    EXPECT_EQ(records()[0].notes, before[0].notes);

    WriteProfileString("Global", "CodePage", "windows-1251", kSettingsFile);
    WriteFile(path("cyrillic.csv"), "Category,A,B,Note\r\n,\xd0\x96,,\r\n");
    ASSERT_TRUE(importText(path("cyrillic.csv")));
    EXPECT_EQ(DatabaseCodePage(), CodePage::Windows1251);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0].field1, "\xc6");
}

// The members of an export that the import leaves to the next save: the
// dates, the attributes, and the count and offset it sets from the records.
QJsonObject WithoutSaveValues(const QByteArray &json)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    QJsonObject header = object["header"].toObject();
    for (const char *member : {"attributes", "creationDate", "creationDateText", "modificationDate",
                               "modificationDateText", "lastBackupDate", "lastBackupDateText",
                               "recordCount", "appInfoOffset"})
        header.remove(member);
    object["header"] = header;
    return object;
}

// Generated files, as the window opens them, and records without a category
// export to JSON and import back to what exports the same JSON: without a
// save in between, also the sort-info offset and the next record list ID.
TEST_F(ImportTextTest, GeneratedDatabasesComeBackThroughTheWindowsJson)
{
    std::mt19937 random(1952);
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        resetStore();
        ASSERT_TRUE(importFile(WriteBytes(path("source.pdb"), RandomListFile(random))));
        // Only the window adds a record without a category.
        if (round % 3 == 0)
            addRecord(kCategoryNone, "none\t" + std::to_string(round), "", "\t");
        dialogs.choose(path("first.json"));
        ASSERT_TRUE(ExportText(doc, nullptr));
        ASSERT_TRUE(importText(path("first.json")));
        dialogs.choose(path("second.json"));
        ASSERT_TRUE(ExportText(doc, nullptr));
        const QJsonObject first = WithoutSaveValues(ReadFile(path("first.json")));
        const QJsonObject second = WithoutSaveValues(ReadFile(path("second.json")));
        for (const char *member : {"codePage", "header", "appInfo", "records"})
            ASSERT_EQ(QJsonDocument(QJsonArray{second[member]}).toJson().toStdString(),
                      QJsonDocument(QJsonArray{first[member]}).toJson().toStdString())
                << member;
        ASSERT_EQ(second.keys(), first.keys());
    }
    EXPECT_TRUE(messages.boxes().empty());
}

TEST_F(ImportTextTest, ARefusedJsonFileSaysWhereAndStartsNothing)
{
    WriteBytes(path("bad.json"),
               "{\"header\": {\"name\": \"x\"}, \"appInfo\": {}, \"records\": []}");
    EXPECT_FALSE(importText(path("bad.json")));
    EXPECT_EQ(
        messages.texts(),
        std::vector<QString>{path("bad.json") + ": appInfo.fieldLabel1: The member is missing."});
}

// The cursor beneath the arrow that a box puts over a busy operation; -1
// when the box is not over one.
int CursorUnderTheBox()
{
    const QCursor *top = QGuiApplication::overrideCursor();
    if (top == nullptr || top->shape() != Qt::ArrowCursor)
        return -1;
    QGuiApplication::restoreOverrideCursor();
    const QCursor *under = QGuiApplication::overrideCursor();
    const int shape = under ? int(under->shape()) : -1;
    QGuiApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    return shape;
}

// Reading and checking a large file takes a while: the hourglass shows from
// the chosen file to the refusal, which the box shows with the arrow.
TEST_F(ImportTextTest, AFileIsReadAndCheckedUnderTheBusyCursor)
{
    WriteBytes(path("long.csv"),
               "Category,A,B,Note\r\n,x,,\r\n,y,," + std::string(3 << 20, 'n') + "\r\n");
    WriteBytes(path("bad.json"), "{\"header\": {}}");
    const struct {
        const char *file;
        QString text;
    } cases[] = {
        {"long.csv", ":3: A field is longer than any field of a database can be."},
        {"bad.json", ": appInfo: The member is missing."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<std::pair<QString, int>> boxes; // text, cursor under it
        const Answering<MessageAnswerer> answering(
            SetMessageAnswerer, [&](const MessageRequest &request) {
                boxes.emplace_back(request.text, CursorUnderTheBox());
                return MsgOk;
            });
        EXPECT_FALSE(importText(path(c.file)));
        EXPECT_EQ(boxes, (std::vector<std::pair<QString, int>>{
                             {path(c.file) + c.text, int(Qt::WaitCursor)}}));
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

} // namespace
} // namespace corvane::test
