// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/Warnings.h"

#include "store/Document.h"
#include "support/TestSupport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace corvane {
namespace {

using test::ProgramEndRecorder;
using test::ScriptedMessages;
using test::TempDirTest;

// Two documents have the same working file open: m_doc makes the writes under test, and m_other
// plays the other station and reads back what really reached the file. Warnings land in m_messages
// unless a test sets up its own recorder.
class WorkRecordTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_doc.work().setFileName(m_doc.workFileName());
        // create() only makes the file; it still has to be opened. The second document can open it
        // only after that, and it uses the name from m_doc so that both mean the same file.
        ASSERT_TRUE(m_doc.work().create());
        ASSERT_TRUE(m_doc.work().open());
        ASSERT_TRUE(m_messages.boxes().empty());
        m_other.work().setFileName(m_doc.workFileName());
        ASSERT_TRUE(m_other.work().open());
    }

    // Adds through m_doc and returns the position by which either document can read the record
    // again. The buffer is cleared first so that nothing of the previous record is carried over.
    std::int64_t addRecord(const std::string &field1)
    {
        m_doc.work().clearBuffer();
        m_doc.work().buffer().field1 = field1;
        // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void.
        EXPECT_TRUE(m_doc.work().add());
        return m_doc.work().position();
    }

    // A write through the document as the record form makes it: the
    // document's outcome and the warnings shown for it.
    RecordWrite update()
    {
        // The write comes first and its outcome decides on the warning; RecordWrite::Done shows no
        // box.
        const RecordWrite result = m_doc.changeRecord();
        ShowRecordWriteWarning(m_doc, WarnUpdateFailed, result);
        return result;
    }
    RecordWrite erase()
    {
        const RecordWrite result = m_doc.deleteRecord();
        ShowRecordWriteWarning(m_doc, WarnDeleteFailed, result);
        return result;
    }

    // Reads the record by its position, as the browser does before the form.
    void readRecord(std::int64_t position) { ASSERT_TRUE(m_doc.work().reget(position)); }

    // Changes the record through the second document, so m_doc still holds the version it read
    // before. A failed ASSERT in here leaves only this helper, and the test goes on.
    void changeElsewhere(std::int64_t position, const std::string &field1)
    {
        ASSERT_TRUE(m_other.work().reget(position));
        m_other.work().buffer().field1 = field1;
        ASSERT_TRUE(m_other.work().update());
    }

    // Collects field1 of every record from the start. The walk moves the current record and
    // overwrites the buffer of the Work it is given, so a test that still needs those in m_doc
    // passes m_other.
    std::vector<std::string> storageOrder(Work &work)
    {
        std::vector<std::string> fields;
        EXPECT_TRUE(work.setStorageOrder());
        while (work.next())
            fields.push_back(work.buffer().field1);
        return fields;
    }

    // The same walk by the offset key. A record gone from storage but left in the key, or the
    // reverse, would make the two lists differ.
    std::vector<std::string> offsetOrder(Work &work)
    {
        std::vector<std::string> fields;
        EXPECT_TRUE(work.setOffsetKeyOrder());
        while (work.next())
            fields.push_back(work.buffer().field1);
        return fields;
    }

    ScriptedMessages m_messages;
    ProgramEndRecorder m_ends;
    Document m_doc;
    Document m_other; // another station on the same file
};

TEST_F(WorkRecordTest, UpdateWritesTheRecordInItsPlace)
{
    addRecord("one");
    const std::int64_t second = addRecord("two");
    addRecord("three");
    readRecord(second);
    m_doc.work().buffer().field1 = "TWO";

    EXPECT_EQ(update(), RecordWrite::Done);

    EXPECT_TRUE(m_messages.boxes().empty());
    // Read through the other document, so it proves that the change is in the file and not only in
    // the buffer of m_doc. The middle record was changed to show that its place is kept.
    EXPECT_EQ(storageOrder(m_other.work()), (std::vector<std::string>{"one", "TWO", "three"}));
}

TEST_F(WorkRecordTest, UpdateAfterAnotherStationsChangeRereadsTheirVersion)
{
    addRecord("before");
    const std::int64_t position = addRecord("mine");
    readRecord(position);
    changeElsewhere(position, "theirs");
    m_doc.work().buffer().field1 = "edited";

    // The conflict is found at the write. The edit is not stored, and the buffer then holds
    // "theirs" in place of "edited", with the same record still current.
    EXPECT_EQ(update(), RecordWrite::ChangedElsewhere);

    ASSERT_EQ(m_messages.boxes().size(), 1u);
    EXPECT_EQ(m_messages.boxes()[0].caption, QStringLiteral("Update Operation Error"));
    EXPECT_EQ(m_messages.boxes()[0].icon, MsgIcon::Warning);
    EXPECT_EQ(m_messages.boxes()[0].text,
              QStringLiteral("This record was changed by another station."));
    EXPECT_EQ(m_doc.work().buffer().field1, "theirs");
    EXPECT_EQ(m_doc.work().position(), position);
    EXPECT_FALSE(m_ends.ended());

    // The re-read took the version now stored, so writing over it succeeds.
    m_doc.work().buffer().field1 = "edited again";
    EXPECT_EQ(update(), RecordWrite::Done);
    EXPECT_EQ(storageOrder(m_other.work()), (std::vector<std::string>{"before", "edited again"}));
}

TEST_F(WorkRecordTest, UpdateWarningTestsTheErrorItShows)
{
    const std::int64_t position = addRecord("mine");
    readRecord(position);
    changeElsewhere(position, "theirs");
    // Calls the store directly, not changeRecord(), so that error 89 stays the current one for the
    // warning below.
    ASSERT_FALSE(m_doc.work().update());
    ASSERT_EQ(m_doc.work().lastError().number, kErrChangedElsewhere);

    ShowWarning(m_doc, WarnUpdateFailed, "Record Changed by Another Station");
    // The current error is still 89, but the one passed in is 120. The general text must appear,
    // which shows that the choice of text follows the error shown and not the state of the store.
    ShowWarning(m_doc, WarnUpdateFailed, "Work", StoreError{120, "Disk full", 0, ""});

    EXPECT_EQ(m_messages.texts(),
              (std::vector<QString>{
                  "This record was changed by another station.",
                  "An error (Disk full (120)) was experienced when attempting to update a record "
                  "from the file.  Probable Cause: Work.",
              }));
}

TEST_F(WorkRecordTest, UpdateFailureOtherThanAChangeElsewhere)
{
    struct Case {
        const char *name;
        bool deletedElsewhere; // else the store has no current record
        const char *text;
    };
    const Case cases[] = {
        {"no current record", false,
         "An error (No Current Record (33)) was experienced when attempting to update a record "
         "from the file.  Probable Cause: Work."},
        {"deleted by another station", true,
         "An error (Record Not Found (35)) was experienced when attempting to update a record "
         "from the file.  Probable Cause: Work."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A recorder for each case starts without boxes, so the count of one below belongs to this
        // case alone.
        ScriptedMessages messages;
        // Closing and reopening leaves m_doc without a current record, which is all that the first
        // case needs.
        ASSERT_TRUE(m_doc.work().close());
        ASSERT_TRUE(m_doc.work().open());
        m_other.work().clearBuffer();
        m_other.work().buffer().field1 = "theirs";
        ASSERT_TRUE(m_other.work().add());
        if (c.deletedElsewhere) {
            // m_doc has to read the record before the other station erases it; afterwards there
            // would be nothing to read.
            readRecord(m_other.work().position());
            ASSERT_TRUE(m_other.work().erase());
        }
        // Set only now, because reading a record fills the buffer and would overwrite the edit.
        m_doc.work().buffer().field1 = "edited";

        // A vanished record counts as Failed and not as ChangedElsewhere: there is no newer
        // version to read, so the buffer is left alone.
        EXPECT_EQ(update(), RecordWrite::Failed);

        ASSERT_EQ(messages.boxes().size(), 1u);
        EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Update Operation Error"));
        EXPECT_EQ(messages.boxes()[0].icon, MsgIcon::Warning);
        EXPECT_EQ(messages.boxes()[0].text, QString::fromLatin1(c.text));
        EXPECT_EQ(m_doc.work().buffer().field1, "edited") << "the user's edits stay for a retry";
    }
    // Each case adds one "theirs" and the second erases its own again, so one is left. A failed
    // update must not have added "edited" as a new record.
    EXPECT_EQ(storageOrder(m_other.work()), std::vector<std::string>{"theirs"});
}

TEST_F(WorkRecordTest, DeleteRemovesTheCurrentRecordFromEveryOrder)
{
    addRecord("one");
    const std::int64_t second = addRecord("two");
    addRecord("three");
    ASSERT_TRUE(m_doc.work().reget(second));

    EXPECT_EQ(erase(), RecordWrite::Done);

    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_EQ(storageOrder(m_other.work()), (std::vector<std::string>{"one", "three"}));
    // Storage and key are both checked, as a record can be missing from one and still be found
    // through the other.
    EXPECT_EQ(offsetOrder(m_other.work()), (std::vector<std::string>{"one", "three"}));
}

TEST_F(WorkRecordTest, DeleteFailureShowsTheDeleteWarningAndKeepsTheRecords)
{
    enum class Setup { NoCurrentRecord, DeletedElsewhere, WriteLockedElsewhere };
    struct Case {
        const char *name;
        Setup setup;
        const char *error;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"no current record", Setup::NoCurrentRecord, "Record Not Found (35)", {"kept", "target"}},
        {"deleted by another station", Setup::DeletedElsewhere, "Record Not Found (35)", {"kept"}},
        {"write lock held elsewhere",
         Setup::WriteLockedElsewhere,
         "File Is Already Locked (32)",
         {"kept", "target"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages messages;
        ASSERT_TRUE(m_doc.work().close());
        // Creating the file anew removes the records of the case before, so each list of what is
        // left starts from nothing.
        ASSERT_TRUE(m_doc.work().create());
        ASSERT_TRUE(m_doc.work().open());
        // The second document still has the file open from before it was created anew, so it has
        // to open it again to work on the same records as m_doc.
        ASSERT_TRUE(m_other.work().close());
        ASSERT_TRUE(m_other.work().open());
        addRecord("kept");
        const std::int64_t target = addRecord("target");
        switch (c.setup) {
        case Setup::NoCurrentRecord:
            // Reopening drops the current record that adding had left. A delete then reports
            // "Record Not Found (35)", while an update in the same state reports "No Current
            // Record (33)".
            ASSERT_TRUE(m_doc.work().close());
            ASSERT_TRUE(m_doc.work().open());
            break;
        case Setup::DeletedElsewhere:
            ASSERT_TRUE(m_other.work().reget(target));
            ASSERT_TRUE(m_other.work().erase());
            break;
        case Setup::WriteLockedElsewhere:
            // An open batch holds the write lock, so the delete from m_doc fails with error 32
            // while the record itself is still there.
            ASSERT_TRUE(m_other.work().beginBatch());
            break;
        }

        EXPECT_EQ(erase(), RecordWrite::Failed);

        // Ends the batch of the locked case before the file is read here and created anew in the
        // next case. In the other cases no batch is open, so the result is not checked.
        m_other.work().rollback();
        ASSERT_EQ(messages.boxes().size(), 1u);
        const MessageRequest &box = messages.boxes()[0];
        EXPECT_EQ(box.caption, QStringLiteral("Delete Operation Error"));
        EXPECT_EQ(box.icon, MsgIcon::Warning);
        EXPECT_EQ(box.buttons, MsgOk);
        EXPECT_EQ(box.text, QStringLiteral("An error (%1) was experienced when attempting to "
                                           "delete a record from the file Work.")
                                .arg(QString::fromLatin1(c.error)));
        EXPECT_EQ(storageOrder(m_other.work()), c.left);
    }
}

TEST_F(WorkRecordTest, RollBackKeepsTheErrorAndRollsBack)
{
    addRecord("kept");
    ASSERT_TRUE(m_doc.work().beginBatch());
    addRecord("pending");
    // No record has this position, so the read fails and leaves error 35 as the current one while
    // the batch is still open.
    ASSERT_FALSE(m_doc.work().reget(std::int64_t{999999}));

    // The error has to be kept across the rollback: it is returned for a later warning and also
    // stays the current error, so the user is told why the work failed and not how the rollback
    // went.
    const StoreError saved = m_doc.rollBack();

    EXPECT_EQ(saved, (StoreError{kErrRecordNotFound, "Record Not Found", 0, ""}));
    // Checked before the walks below, which use the same store and could change its last error.
    EXPECT_EQ(m_doc.work().lastError().number, kErrRecordNotFound);
    EXPECT_EQ(storageOrder(m_doc.work()), std::vector<std::string>{"kept"});
    // The second document sees what is in the file, so "pending" is gone from there and not only
    // from the view of m_doc.
    EXPECT_EQ(storageOrder(m_other.work()), std::vector<std::string>{"kept"});
}

} // namespace
} // namespace corvane
