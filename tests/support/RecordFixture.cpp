// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RecordFixture.h"

#include "files/OpenWorkFile.h"
#include "listfile/ListDocumentFiles.h"
#include "messages/Warnings.h"

namespace corvane::test {

// Gives each record test an open, empty working store with labelled fields and three named
// categories. The base set-up runs first, so the current folder is already the temporary one when
// the store is made; TearDown closes and removes the store before the base restores the folder.
// The helpers share the document's one record buffer, so a call to any of them replaces what the
// buffer held.
void RecordTest::SetUp()
{
    TempDirTest::SetUp();
    UseListFiles(doc);
    ASSERT_TRUE(CreateAndOpenWorkFile(doc));
    doc.addStoreHolder();
    AppInfoBlock info = doc.appInfo();
    info.setFieldLabel1("Title");
    info.setFieldLabel2("Author");
    info.setCategoryLabel(1, "Work");
    info.setCategoryLabel(2, "Home");
    info.setCategoryLabel(4, "Books");
    doc.setAppInfo(info);
}

void RecordTest::TearDown()
{
    doc.work().close();
    doc.work().remove();
    TempDirTest::TearDown();
}

std::int64_t RecordTest::addRecord(std::uint8_t catNr, const std::string &field1,
                                   const std::string &field2, const std::string &notes)
{
    // Clears what an earlier record left in the shared buffer before the four members are set; the
    // returned position is what select() takes.
    doc.work().clearBuffer();
    WorkRecord &record = doc.work().buffer();
    record.catNr = catNr;
    record.field1 = field1;
    record.field2 = field2;
    record.notes = notes;
    EXPECT_TRUE(doc.work().add()) << doc.work().lastError().text;
    return doc.work().position();
}

std::vector<WorkRecord> RecordTest::records()
{
    std::vector<WorkRecord> out;
    EXPECT_TRUE(doc.work().setStorageOrder());
    while (doc.work().next())
        out.push_back(doc.work().buffer());
    return out;
}

void RecordTest::resetRecords()
{
    ASSERT_TRUE(doc.work().close());
    ASSERT_TRUE(doc.work().remove());
    ASSERT_TRUE(CreateAndOpenWorkFile(doc));
}

void RecordTest::select(std::int64_t position)
{
    ASSERT_TRUE(doc.work().reget(position));
}

} // namespace corvane::test
