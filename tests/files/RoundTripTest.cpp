// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include "files/ExportDatabase.h"
#include "files/ImportDatabase.h"
#include "support/DocumentImages.h"

#include <QFile>

#include <random>

namespace corvane::test {
namespace {

// Checks that a list database written to a PDB file and read back keeps its records, header and
// labels, and that a second save repeats the bytes of the first. Each test fills the fixture's
// document, saves it, clears the store, imports the file and compares with copies taken
// beforehand, because the reload replaces what the document held. Two helpers blank the bytes a
// save may change, so that the rest can be compared whole. The last test feeds damaged files to
// the same import and saves back those that load with records.
class RoundTripTest : public PdbTest {
protected:
    bool saveTo(const QString &file)
    {
        // The export takes its target from the document, so the name has to be set first.
        doc.setPdbFileName(QFile::encodeName(file).toStdString());
        return ExportDatabase(doc, false);
    }
    bool reload(const QString &file)
    {
        // Without the reset, records left from before the save could pass for records read from
        // the file.
        resetStore();
        return importFile(file);
    }
    static std::string WithoutDates(std::string bytes)
    {
        // Bytes 36 to 47 hold the creation, modification and backup dates, four bytes each.
        // Shorter input is returned as it is: replace would throw below 36 bytes, and would
        // lengthen a text of 40 bytes to 48.
        if (bytes.size() >= 48)
            bytes.replace(36, 12, 12, '\0');
        return bytes;
    }
    static std::string AppInfoWithoutSaveBytes(AppInfoBlock info)
    {
        // The block is passed by value, so the caller's copy keeps its two bytes.
        info.bytes[275] = info.bytes[277] = 0;
        return std::string(info.bytes.begin(), info.bytes.end());
    }
};

TEST_F(RoundTripTest, ImportExportImportKeepsTheDocument)
{
    PdbImage image;
    image.name = std::string(32, 'N'); // fills the width, no NUL
    image.appInfo[275] = 0;
    image.appInfo[277] = 0;
    // The second record fills all three fields to capacity. 0x92 has flag bits above category
    // index 2, and the last record has offsets 3, 4 and 5 that point at nothing but NULs, so its
    // three texts are empty.
    image.records = {
        {0x00, PdbImage::Data("Milk", "2 l", "fresh\nfrom the farm")},
        {0x0F,
         PdbImage::Data(std::string(120, 'a'), std::string(121, 'b'), std::string(4096, 'c'))},
        {0x92, PdbImage::Data("\xE4\xF6\xFC \x80 \xFF", "", "")},
        {0x00, std::string("\3\4\5\0\0\0", 6)},
    };
    image.trailer = "sort info";
    ASSERT_TRUE(importFile(WriteBytes(path("source.pdb"), image.bytes())));
    const std::vector<WorkRecord> before = records();
    const DbHeader header = doc.header();
    const AppInfoBlock info = doc.appInfo();

    ASSERT_TRUE(saveTo(path("copy.pdb")));
    ASSERT_TRUE(reload(path("copy.pdb")));
    const std::vector<WorkRecord> after = records();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].field1, before[i].field1) << i;
        EXPECT_EQ(after[i].field2, before[i].field2) << i;
        EXPECT_EQ(after[i].notes, before[i].notes) << i;
        EXPECT_EQ(after[i].catNr, before[i].catNr) << i;
    }
    EXPECT_EQ(DatabaseName(doc.header()), std::string(32, 'N'));
    EXPECT_EQ(doc.header().name, header.name);
    EXPECT_EQ(doc.header().version, header.version);
    EXPECT_EQ(doc.header().modificationNumber, header.modificationNumber);
    EXPECT_EQ(doc.header().uniqueIdSeed, header.uniqueIdSeed);
    EXPECT_EQ(doc.appInfo().fieldLabel1(), "Name");
    EXPECT_EQ(doc.appInfo().fieldLabel2(), "Phone");
    EXPECT_EQ(AppInfoWithoutSaveBytes(doc.appInfo()), AppInfoWithoutSaveBytes(info));
    // The source image had 0 in both bytes, so these values did not come from it. That is why the
    // block comparison above leaves them out.
    EXPECT_EQ(doc.appInfo().bytes[275], 0x80);
    EXPECT_EQ(doc.appInfo().bytes[277], 0xFF);
}

TEST_F(RoundTripTest, ExportImportExportGivesTheSameBytes)
{
    ASSERT_TRUE(newDatabase("Round trip"));
    addRecord(0, "no category", "", "");
    addRecord(98, "", "", "");
    addRecord(7, "a", "b", "line one\nline two");
    ASSERT_TRUE(saveTo(path("first.pdb")));
    const std::string first = ReadBytes(path("first.pdb"));
    ASSERT_TRUE(reload(path("first.pdb")));
    EXPECT_FALSE(doc.modified());
    // This export overwrites first.pdb, so its earlier bytes had to be read into memory before.
    ASSERT_TRUE(ExportDatabase(doc, false));
    EXPECT_EQ(WithoutDates(ReadBytes(path("first.pdb"))), WithoutDates(first));
    EXPECT_TRUE(messages.boxes().empty());
}

// Generated databases: whatever the texts, categories, name and labels, a
// saved file loads back the same and saves to the same bytes.
TEST_F(RoundTripTest, GeneratedDatabasesSurviveSaveAndLoad)
{
    // A fixed seed gives the same sequence of numbers in each run, so a failing round can be
    // repeated.
    std::mt19937 random(1904);
    // Kind 0 gives an empty text, kind 1 a full one, kind 2 any length up to the capacity, and the
    // rest up to 23 bytes. The clamp matters for the 16-byte labels, where a drawn length of 23
    // becomes 16. Bytes run from 1 to 255, as a NUL would end the text early.
    auto text = [&](std::size_t capacity) {
        const int kind = int(random() % 6);
        std::size_t length = kind == 0 ? 0 : kind == 1 ? capacity : random() % 24;
        if (kind == 2)
            length = random() % (capacity + 1);
        length = std::min(length, capacity);
        std::string out(length, ' ');
        for (char &c : out)
            c = char(1 + random() % 255);
        return out;
    };
    // 0 and 98 both end up as unfiled; 2, 3, 9 and 16 stand in the file as indexes 1, 2, 8 and 15.
    const std::uint8_t codes[] = {0, 98, 2, 3, 9, 16};

    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        resetStore();
        // Fixed-width texts lose their trailing blanks when stored, so the expected value must
        // have none either.
        const std::string name = RemoveTrailingBlanks(text(32));
        const std::string label1 = RemoveTrailingBlanks(text(16));
        const std::string label2 = RemoveTrailingBlanks(text(16));
        const std::string category = RemoveTrailingBlanks(text(16));
        ASSERT_TRUE(ImportDatabase(doc, true, [&](Document &d) {
            test::SetName(d, name);
            test::EditAppInfo(d, [&](AppInfoBlock &info) { info.setFieldLabel1(label1); });
            test::EditAppInfo(d, [&](AppInfoBlock &info) { info.setFieldLabel2(label2); });
            // Indexes 1 to 15 are drawn, so label 0 is left alone.
            test::EditAppInfo(
                d, [&](AppInfoBlock &info) { info.setCategoryLabel(1 + random() % 15, category); });
            return true;
        }));
        const int count = 1 + int(random() % 20);
        std::vector<WorkRecord> written;
        for (int i = 0; i < count; ++i) {
            const std::uint8_t code = codes[random() % std::size(codes)];
            addRecord(code, text(kField1Capacity), text(kField2Capacity), text(kNotesCapacity));
            WorkRecord record = doc.work().buffer();
            // A record added with code 0 is written with index 0, which reads back as 98.
            record.catNr = code == 0 ? 98 : code;
            written.push_back(record);
        }
        const AppInfoBlock info = doc.appInfo();
        ASSERT_TRUE(saveTo(path("generated.pdb")));
        const std::string first = ReadBytes(path("generated.pdb"));

        ASSERT_TRUE(reload(path("generated.pdb")));
        const std::vector<WorkRecord> loaded = records();
        ASSERT_EQ(loaded.size(), written.size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            ASSERT_EQ(loaded[i].field1, written[i].field1) << i;
            ASSERT_EQ(loaded[i].field2, written[i].field2) << i;
            ASSERT_EQ(loaded[i].notes, written[i].notes) << i;
            ASSERT_EQ(loaded[i].catNr, written[i].catNr) << i;
        }
        EXPECT_EQ(DatabaseName(doc.header()), name);
        EXPECT_EQ(doc.appInfo().fieldLabel1(), label1);
        EXPECT_EQ(doc.appInfo().fieldLabel2(), label2);
        // This also covers the category label, which has no comparison of its own.
        EXPECT_EQ(AppInfoWithoutSaveBytes(doc.appInfo()), AppInfoWithoutSaveBytes(info));

        ASSERT_TRUE(ExportDatabase(doc, false));
        ASSERT_EQ(WithoutDates(ReadBytes(path("generated.pdb"))), WithoutDates(first));
    }
    EXPECT_TRUE(messages.boxes().empty());
}

// Damaged copies of a good file: each is refused with one message or loaded,
// and what loads stays within the store's capacities and saves back.
TEST_F(RoundTripTest, DamagedFilesNeverBreakTheReader)
{
    PdbImage image;
    image.records = {{0x01, PdbImage::Data("one", "two", "three")},
                     {0x02, PdbImage::Data("", "second only", "")},
                     {0x03, PdbImage::Data("x", "", "a note\nof two lines")},
                     {0x00, std::string(3, '\0')}};
    const std::string good = image.bytes();
    std::mt19937 random(42);
    int loadedCount = 0;
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        std::string bytes = good;
        const int damage = int(random() % 4);
        if (damage == 0) {
            // The new length runs from 0 to the full size, so now and then the file stays whole.
            bytes.resize(random() % (bytes.size() + 1));
        } else {
            const int changes = 1 + int(random() % 8);
            for (int i = 0; i < changes; ++i) {
                // Mostly the header's numbers, the list and the record bytes.
                const std::size_t at = damage == 1   ? 32 + random() % 46
                                       : damage == 2 ? 78 + random() % 34
                                                     : 624 + random() % (bytes.size() - 624);
                bytes[at] = char(random() % 4 == 0 ? 0xFF : random());
            }
            if (damage == 1) {
                // Type and creator are put back so that the reader gets as far as the damaged
                // numbers instead of refusing a foreign file.
                bytes.replace(60, 8, "DATALSdb");
                // Bytes 76 and 77 are the record count, so about half of these files claim to have
                // no records.
                if (random() % 2)
                    bytes[76] = bytes[77] = 0;
            }
        }
        resetStore();
        // A new collector in each round keeps the count of messages to this one file.
        ScriptedMessages boxes;
        const bool loaded = importFile(WriteBytes(path("damaged.pdb"), bytes));
        EXPECT_FALSE(doc.pdbFileOpen());
        if (!loaded) {
            EXPECT_EQ(boxes.boxes().size(), 1u);
            continue;
        }
        EXPECT_TRUE(boxes.boxes().empty());
        ++loadedCount;
        const std::vector<WorkRecord> before = records();
        for (const WorkRecord &record : before) {
            ASSERT_LE(record.field1.size(), kField1Capacity);
            ASSERT_LE(record.field2.size(), kField2Capacity);
            ASSERT_LE(record.notes.size(), kNotesCapacity);
        }
        // Saving a document without records fails, so there is nothing to read back.
        if (before.empty())
            continue;
        doc.setPdbFileName(QFile::encodeName(path("saved.pdb")).toStdString());
        ASSERT_TRUE(ExportDatabase(doc, false));
        ASSERT_TRUE(reload(path("saved.pdb")));
        const std::vector<WorkRecord> after = records();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i].field1, before[i].field1);
            EXPECT_EQ(after[i].field2, before[i].field2);
            EXPECT_EQ(after[i].notes, before[i].notes);
            EXPECT_EQ(after[i].catNr, before[i].catNr);
        }
    }
    // A reader that refused every file would pass all the checks above; this makes sure that
    // enough rounds reach the loading half.
    EXPECT_GT(loadedCount, 50);
}

} // namespace
} // namespace corvane::test
