// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Document.h"

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace corvane {
namespace {

struct ModifiedCase {
    const char *name;
    std::function<void(Document &)> act;
    bool modified;
    std::vector<bool> told; // what modifiedChanged said, in order
};

// Every way the document's Modified moves, each told once and only when it
// actually changes.
TEST(DocumentTest, ModifiedChangesOnlyThroughItsIntentAndSaysSoOnce)
{
    const ModifiedCase cases[] = {
        {"a change", [](Document &d) { d.markChanged(); }, true, {true}},
        {"two changes", [](Document &d) { d.markChanged(), d.markChanged(); }, true, {true}},
        {"a change dropped",
         [](Document &d) { d.markChanged(), d.dropChanges(); },
         false,
         {true, false}},
        {"a change saved",
         [](Document &d) { d.markChanged(), d.markSaved(); },
         false,
         {true, false}},
        {"a save of nothing", [](Document &d) { d.markSaved(); }, false, {}},
        {"a lasting change", [](Document &d) { d.markLastingChange(); }, true, {true}},
        {"history away from the save", [](Document &d) { d.followHistory(false); }, true, {true}},
        {"history back at the save",
         [](Document &d) { d.followHistory(false), d.followHistory(true); },
         false,
         {true, false}},
    };
    for (const ModifiedCase &c : cases) {
        SCOPED_TRACE(c.name);
        Document doc;
        std::vector<bool> told;
        QObject::connect(&doc, &Document::modifiedChanged,
                         [&](bool modified) { told.push_back(modified); });
        c.act(doc);
        EXPECT_EQ(doc.modified(), c.modified);
        EXPECT_EQ(told, c.told);
    }
}

// The undo history tells a save from a lasting change by their order on one clock.
TEST(DocumentTest, SaveAndLastingChangeAreStampedInTheirOrder)
{
    Document doc;
    doc.markSaved();
    doc.markLastingChange();
    EXPECT_LT(doc.marks().saved, doc.marks().lasting);
    doc.markSaved();
    EXPECT_GT(doc.marks().saved, doc.marks().lasting);
    EXPECT_EQ(doc.marks().clock, doc.marks().saved);
}

// A copy that is no save puts back Modified and the marks as they were.
TEST(DocumentTest, AnEditStateRestoredUndoesASave)
{
    Document doc;
    doc.markLastingChange();
    const Document::EditState before = doc.editState();
    doc.markSaved();
    std::vector<bool> told;
    QObject::connect(&doc, &Document::modifiedChanged,
                     [&](bool modified) { told.push_back(modified); });
    doc.restoreEditState(before);
    EXPECT_TRUE(doc.modified());
    EXPECT_EQ(doc.marks(), before.marks);
    EXPECT_EQ(told, std::vector<bool>{true});
}

// A record's add, change and delete all go through the document: each says
// how it ended and tells its followers once when the records changed.
class DocumentRecordTest : public test::TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (Document *doc : {&m_doc, &m_other}) {
            doc->work().setFileName(m_doc.workFileName());
            ASSERT_TRUE(doc->work().open() || (doc->work().create() && doc->work().open()));
        }
        QObject::connect(&m_doc, &Document::recordsChanged, [this] { ++m_told; });
        m_position = test::AddRecord(m_doc.work(), 0, 0, "first");
        m_told = 0;
    }

    Document m_doc;
    Document m_other; // another station on the same file
    int m_told = 0;
    std::int64_t m_position = 0;
};

TEST_F(DocumentRecordTest, EachWriteSaysHowItEndedAndTellsOnlyWhatItChanged)
{
    ASSERT_TRUE(m_doc.work().reget(m_position));
    m_doc.work().buffer().field1 = "second";
    EXPECT_EQ(m_doc.addRecord(), RecordWrite::Done);
    EXPECT_EQ(m_told, 1);
    EXPECT_EQ(test::CountOf(m_doc.work()), 2);

    m_doc.work().buffer().field1 = "changed";
    EXPECT_EQ(m_doc.changeRecord(), RecordWrite::Done);
    EXPECT_EQ(m_told, 2);

    ASSERT_TRUE(m_other.work().reget(m_position));
    m_other.work().buffer().field1 = "theirs";
    ASSERT_TRUE(m_other.work().update());
    ASSERT_TRUE(m_doc.work().reget(m_position));
    ASSERT_TRUE(m_other.work().reget(m_position));
    m_other.work().buffer().field1 = "theirs again";
    ASSERT_TRUE(m_other.work().update());
    m_doc.work().buffer().field1 = "mine";
    EXPECT_EQ(m_doc.changeRecord(), RecordWrite::ChangedElsewhere);
    EXPECT_EQ(m_doc.writeFailure().number, kErrChangedElsewhere);
    EXPECT_EQ(m_doc.work().buffer().field1, "theirs again");
    EXPECT_EQ(m_told, 2);

    EXPECT_EQ(m_doc.deleteRecord(), RecordWrite::Done);
    EXPECT_EQ(m_told, 3);
    EXPECT_EQ(test::CountOf(m_doc.work()), 1);

    // Gone already: the delete fails, keeping the store's error.
    EXPECT_EQ(m_doc.deleteRecord(), RecordWrite::Failed);
    EXPECT_NE(m_doc.writeFailure().number, 0);
    EXPECT_EQ(m_told, 3);
}

// A category's delete moves its records to Unfiled and frees its code; the
// undo's move takes them back. Each tells what it changed.
TEST_F(DocumentRecordTest, CategoriesChangeThroughTheDocumentAndSaySo)
{
    int categoriesTold = 0;
    QObject::connect(&m_doc, &Document::categoriesChanged, [&] { ++categoriesTold; });
    m_doc.setCategoryName(3, "Home");
    EXPECT_EQ(m_doc.appInfo().categoryLabel(2), "Home");
    EXPECT_EQ(categoriesTold, 1);
    const std::int64_t home = test::AddRecord(m_doc.work(), 0, 3, "home");
    test::AddRecord(m_doc.work(), 0, 4, "other");
    m_told = 0;

    EXPECT_EQ(m_doc.deleteCategory(3), std::vector<std::int64_t>{home});
    EXPECT_TRUE(m_doc.appInfo().categoryFree(2));
    EXPECT_EQ(categoriesTold, 2);
    EXPECT_EQ(m_told, 1);
    ASSERT_TRUE(m_doc.work().reget(home));
    EXPECT_EQ(m_doc.work().buffer().catNr, kCategoryUnfiled);

    EXPECT_TRUE(m_doc.moveRecords({home}, 3));
    EXPECT_EQ(m_told, 2);
    ASSERT_TRUE(m_doc.work().reget(home));
    EXPECT_EQ(m_doc.work().buffer().catNr, 3);
    EXPECT_FALSE(m_doc.moveRecords({999999}, 3));
    EXPECT_EQ(m_told, 2);
}

} // namespace
} // namespace corvane
