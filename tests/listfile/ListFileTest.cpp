// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "listfile/ListFile.h"

#include "support/RawDb.h"

#include <QFile>

#include <cerrno>

namespace corvane::test {
namespace {

using Op = PdbFileFault::Op;

// Reduces a result to pairs of message and error number, so two results compare equal only with
// the same notices in the same order. A notice's store error is left out of the comparison.
std::vector<std::pair<ImportMessage, int>> Messages(const ImportResult &result)
{
    std::vector<std::pair<ImportMessage, int>> out;
    for (const ImportNotice &notice : result.notices)
        out.emplace_back(notice.message, notice.errorNumber);
    return out;
}

// The read-only commands read without a store: for any file they must see
// what Open puts into the store, with the same messages.
class ListFileTest : public PdbTest {};

TEST_F(ListFileTest, ReadingIntoMemoryMatchesLoadingIntoTheStore)
{
    const std::string a = PdbImage::Data("first", "one", "a\nb");
    const std::string b = PdbImage::Data("second", "", "");
    // 592 and eight bytes for each of the two records give 608, used below as the lowest data
    // offset. Adding a record to the image means raising the factor, or the hand-made offsets no
    // longer fit.
    const std::uint32_t base = 592 + 8 * 2;
    struct Case {
        const char *what;
        PdbImage image;
        PdbFileFault fault;
    };
    std::vector<Case> cases;
    {
        PdbImage image;
        image.records = {{0x01, a}, {0x02, b}};
        cases.push_back({"Sound", image, {}});
        PdbImage descending = image;
        // The offsets run backwards: the first record gets 608 plus the length of a, the second
        // gets 608. A reader that takes a record's length from the next offset has to cope with an
        // end before the start.
        descending.dataOffsets = {base + std::uint32_t(a.size()), base};
        cases.push_back({"DescendingOffsets", descending, {}});
        PdbImage beyond = image;
        beyond.dataOffsets = {base, 0xFFFFFFF0u};
        // 0xFFFFFFF0 lies only 16 below 2^32, so a small length added to it in 32 bits would wrap
        // round to the start of the file.
        cases.push_back({"OffsetBeyondTheFile", beyond, {}});
        PdbImage large = image;
        // The length 3 must be given, since the zero bytes would otherwise end the literal after
        // its first character. The record comes to 5003 bytes.
        large.records[1].data = std::string("\3\0\0", 3) + std::string(5000, 'n');
        cases.push_back({"LargerThanTheBuffer", large, {}});
        PdbImage infoAtEnd = image;
        infoAtEnd.appInfoOffset = std::uint32_t(image.bytes().size() - 20);
        cases.push_back({"AppInfoAtTheEnd", infoAtEnd, {}});
        PdbImage none;
        cases.push_back({"NoRecords", none, {}});
        PdbImage wrongCreator = image;
        wrongCreator.creator = "LSdB";
        cases.push_back({"WrongCreator", wrongCreator, {}});
        PdbImage shortList = image;
        // The header claims 90 records while the image still holds two.
        shortList.count = 90;
        cases.push_back({"ListLongerThanTheFile", shortList, {}});
        // The second field of a fault says which call of that kind fails. With two records the
        // reads are the header, two entries, the AppInfo and then the records, so read 2 is the
        // first entry and read 5 the first record.
        cases.push_back({"EntryReadFails", image, {Op::Read, 2, EIO, -1}});
        cases.push_back({"RecordSeekFails", image, {Op::Seek, 3, EINVAL, -1}});
        cases.push_back({"RecordReadFails", image, {Op::Read, 5, EIO, -1}});
        cases.push_back({"CloseFails", image, {Op::Close, 1, EIO, -1}});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        resetStore();
        const QString file = WriteBytes(path("case.pdb"), c.image.bytes());
        const std::string name = QFile::encodeName(file).toStdString();

        PdbFile::setFault(c.fault);
        doc.setPdbFileName(name);
        // The document outlives the cases. Emptying its header and AppInfo keeps values from an
        // earlier case from passing for those of this load.
        doc.setHeader(DbHeader());
        doc.setAppInfo(AppInfoBlock());
        const ImportResult loaded = LoadListFile(doc);

        // Set again so that this reading meets the same failure at the same operation as the load
        // before it; both must face equal conditions for their notices to be comparable.
        PdbFile::setFault(c.fault);
        ListContents contents;
        const ImportResult read = ReadListFile(name, &contents);
        PdbFile::clearFault();

        EXPECT_EQ(read.loaded, loaded.loaded);
        EXPECT_EQ(Messages(read), Messages(loaded));
        // After a failed load only the outcome and the notices are compared; what the contents
        // then hold is left open.
        if (!loaded.loaded)
            continue;
        EXPECT_EQ(contents.header, doc.header());
        EXPECT_EQ(contents.info, doc.appInfo());
        EXPECT_EQ(contents.fileSize, doc.pdbFileSize());
        EXPECT_EQ(contents.records, records());
    }
}

// The store takes records in groups: one it refuses is still named before a
// failure of the file further on, and nothing of the batch is kept.
TEST_F(ListFileTest, RefusedRecordIsNamedBeforeALaterFileFailure)
{
    PdbImage image;
    image.records = {{0x01, PdbImage::Data("a", "", "")},
                     {0x02, PdbImage::Data("b", "", "")},
                     {0x03, PdbImage::Data("c", "", "")}};
    const QString file = WriteBytes(path("refused.pdb"), image.bytes());
    resetStore();
    {
        // The block closes this connection before the load starts. The refusal has to outlast it,
        // because the load is expected to run into it.
        RawDb raw(doc.work().fileName());
        raw.refuse("INSERT");
    }
    doc.setPdbFileName(QFile::encodeName(file).toStdString());
    // Header, three entries, AppInfo, first record: the second record's read fails.
    PdbFile::setFault({Op::Read, 7, EIO, -1});
    const ImportResult result = LoadListFile(doc);
    PdbFile::clearFault();

    EXPECT_FALSE(result.loaded);
    // Exactly one notice: the failed read, although it is what stops the loading, must not add a
    // second one or take the place of the store's.
    ASSERT_EQ(result.notices.size(), 1u);
    EXPECT_EQ(result.notices[0].message, ImportMessage::Store);
    ASSERT_TRUE(result.notices[0].store.has_value());
    EXPECT_NE(result.notices[0].store->text.find("refused"), std::string::npos);
    EXPECT_FALSE(doc.work().inBatch());
    EXPECT_EQ(recordCount(), 0);
}

// The store keeps its error texts in Windows-1252, as a French system gives
// them; shown, they read as they were meant.
TEST(StoreMessageText, SystemTextsAreDecodedAsTheStoreKeepsThem)
{
    // In Windows-1252 the bytes E8 and E9 are è and é. For a file system error the message shows
    // the system's text and number, here 13, and not the store's own text.
    const StoreError system{kErrFileSystem, "Operating system error", 13, "Acc\xE8s refus\xE9"};
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the "e" of "es" is one.
    const StoreError store{kErrStore,
                           "Erreur de base de donn\xE9"
                           "es",
                           0, ""};
    EXPECT_EQ(ImportMessageText(ImportMessage::Store, "x.pdb", 0, &system),
              QStringLiteral("Could not store the records in the working file.\n"
                             "Error: Acc\u00e8s refus\u00e9 (13)"));
    // The number shown is the store's own, as there is no system error. The "(1)" in the literal
    // only holds the place and is replaced by the value of kErrStore, so the test doesn't depend
    // on that value.
    EXPECT_EQ(ExportMessageText(ExportMessage::Store, "x.pdb", 0, &store),
              QStringLiteral("Could not read the records from the working file.\n"
                             "Error: Erreur de base de donn\u00e9"
                             "es (1)")
                  .replace(QStringLiteral("(1)"), QStringLiteral("(%1)").arg(kErrStore)));
}

} // namespace
} // namespace corvane::test
