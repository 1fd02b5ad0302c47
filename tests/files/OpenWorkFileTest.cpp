// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/OpenWorkFile.h"
#include "messages/Warnings.h"

#include "store/Document.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace corvane {
namespace {

using test::ProgramEndRecorder;
using test::ScriptedMessages;
using test::TempDirTest;

// A connection of another process's kind to the store's file.
class OtherConnection {
public:
    // Opens the file for reading and writing and creates it when absent, which the foreign SQLite
    // case relies on after removing the store. A failed open is recorded as a test failure but
    // does not stop the test.
    explicit OtherConnection(const char *fileName)
    {
        if (sqlite3_open_v2(fileName, &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            ADD_FAILURE() << "cannot open " << fileName;
    }
    // The connections are scoped so that this runs before the code under test opens the file.
    // Closing also rolls back a transaction still open, and a null handle is a harmless no-op.
    ~OtherConnection() { sqlite3_close(m_db); }
    // The object owns its handle, so a copy would close the same connection twice.
    OtherConnection(const OtherConnection &) = delete;
    OtherConnection &operator=(const OtherConnection &) = delete;

    // Runs one or more statements separated by semicolons. A failure is already recorded here with
    // the SQL and SQLite's message, so callers may ignore the result unless the rest of the test
    // depends on it.
    bool exec(const std::string &sql)
    {
        char *message = nullptr;
        const int rc = sqlite3_exec(m_db, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK)
            ADD_FAILURE() << sql << ": " << (message ? message : "");
        sqlite3_free(message);
        return rc == SQLITE_OK;
    }

    // Returns the first column of the first row, or -1 when the statement cannot be prepared or
    // gives no row. A check such as "greater than 0" therefore fails on an error too.
    int pragmaInt(const char *sql)
    {
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
        const int value =
            stmt && sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : -1;
        sqlite3_finalize(stmt);
        return value;
    }

    // Lists only indexes made by a CREATE INDEX statement. The ones SQLite makes itself for UNIQUE
    // or PRIMARY KEY constraints have a NULL sql column and cannot be dropped, so they would be
    // useless to makeDamagedStore.
    std::vector<std::string> indexNames()
    {
        std::vector<std::string> names;
        sqlite3_stmt *stmt = nullptr;
        sqlite3_prepare_v2(
            m_db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL", -1,
            &stmt, nullptr);
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW)
            names.emplace_back(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        return names;
    }

private:
    sqlite3 *m_db = nullptr;
};

class OpenWorkFileTest : public TempDirTest {
protected:
    // A store with records, closed again, as a browser leaves it while a form opens.
    void makeStore(int records)
    {
        // A separate Document builds the store, so m_doc first meets the file through the call
        // under test. A failing ASSERT here leaves only this helper, not the test that called it.
        Document other;
        other.work().setFileName("arbeit.tps");
        ASSERT_TRUE(other.work().create());
        ASSERT_TRUE(other.work().open());
        for (int i = 0; i < records; ++i) {
            other.work().clearBuffer();
            // Offsets fall as records are added: record 0 gets 100, record 1 gets 99, record 2
            // gets 98. Reading by the offset key thus gives the reverse of the order of adding,
            // which tells key order from storage order.
            other.work().buffer().offset = 100 - i;
            other.work().buffer().field1 = "record " + std::to_string(i);
            ASSERT_TRUE(other.work().add());
        }
        ASSERT_TRUE(other.work().close());
    }

    // Reads field1 of all records in m_doc by the offset key. The loop ends on any failing next(),
    // so the check for kErrEndOfFile keeps a read error from passing as a shorter list. EXPECT is
    // used because ASSERT cannot return from a function with a result.
    std::vector<std::string> offsetOrder()
    {
        std::vector<std::string> fields;
        EXPECT_TRUE(m_doc.work().setOffsetKeyOrder());
        while (m_doc.work().next())
            fields.push_back(m_doc.work().buffer().field1);
        EXPECT_EQ(m_doc.work().lastError().number, kErrEndOfFile);
        return fields;
    }

    // Checks the closing box at the given position and that the program end was asked for exactly
    // once, with status 0. The size is asserted first because the box is then taken by index.
    void expectHalt(std::size_t index, const char *text)
    {
        ASSERT_GT(m_messages.boxes().size(), index);
        const MessageRequest &box = m_messages.boxes()[index];
        EXPECT_EQ(box.caption, QStringLiteral("Halt"));
        EXPECT_EQ(box.icon, MsgIcon::Stop);
        EXPECT_EQ(box.buttons, MsgOk);
        EXPECT_EQ(box.text, QString::fromLatin1(text));
        EXPECT_EQ(m_ends.statuses(), std::vector<int>{0});
    }

    ScriptedMessages m_messages;
    ProgramEndRecorder m_ends;
    // Unless a test names another file, this document's store is arbeit.tps in the current
    // directory, the same file the helpers build and damage by name.
    Document m_doc;
};

TEST_F(OpenWorkFileTest, MissingFileIsCreatedSilently)
{
    ASSERT_FALSE(QFile::exists("arbeit.tps"));

    EXPECT_TRUE(OpenWorkFile(m_doc));

    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_FALSE(m_ends.ended());
    EXPECT_TRUE(QFile::exists("arbeit.tps"));
    EXPECT_TRUE(m_doc.work().isOpen());
    // Adding a record shows that the new store is usable and writable, not merely present on disk.
    m_doc.work().clearBuffer();
    m_doc.work().buffer().field1 = "first";
    EXPECT_TRUE(m_doc.work().add());
}

TEST_F(OpenWorkFileTest, AlreadyOpenCountsAsSuccess)
{
    makeStore(2);
    ASSERT_TRUE(OpenWorkFile(m_doc));

    // The second call finds the store open and must leave it so. If it created the file again, the
    // two records read below would be gone.
    EXPECT_TRUE(OpenWorkFile(m_doc));

    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_FALSE(m_ends.ended());
    EXPECT_EQ(offsetOrder(), (std::vector<std::string>{"record 1", "record 0"}));
}

TEST_F(OpenWorkFileTest, ForeignFileEndsWithInvalidFileAndIsLeftAlone)
{
    // The make member is a plain function pointer, so the lambdas below cannot capture anything
    // and name the file themselves.
    struct Case {
        const char *name;
        void (*make)();
    };
    const Case cases[] = {
        {"foreign SQLite file",
         [] {
             OtherConnection other("arbeit.tps");
             other.exec("CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT);"
                        "INSERT INTO customers (name) VALUES ('Ann');");
         }},
        {"garbage",
         [] {
             // The 4096 equal bytes lack the header string that every SQLite database begins with,
             // so this file is not a database at all, while the case above is a valid one with the
             // wrong tables.
             QFile file("arbeit.tps");
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             file.write(QByteArray(4096, '\x5a'));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears away the file of the case before. Otherwise the CREATE TABLE or the garbage would
        // land on an existing file.
        QFile::remove("arbeit.tps");
        c.make();
        QFile before("arbeit.tps");
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        // The whole content is kept for a byte-by-byte comparison after the failed open, since a
        // refused file must not be changed.
        const QByteArray bytes = before.readAll();
        before.close();
        // Each case has its own recorders and document, so the counts below, two boxes and one end
        // status, start from zero on each pass.
        ScriptedMessages messages;
        ProgramEndRecorder ends;
        Document doc;

        EXPECT_FALSE(OpenWorkFile(doc));

        ASSERT_EQ(messages.boxes().size(), 2u);
        EXPECT_EQ(messages.boxes()[0].caption, QStringLiteral("Invalid File"));
        EXPECT_EQ(messages.boxes()[0].text,
                  QStringLiteral("Error: (Invalid Record Declaration (47)) accessing arbeit.tps.  "
                                 "Press OK to end this application."));
        EXPECT_EQ(messages.boxes()[1].caption, QStringLiteral("Halt"));
        EXPECT_EQ(messages.boxes()[1].icon, MsgIcon::Stop);
        EXPECT_EQ(messages.boxes()[1].text, QStringLiteral("Invalid File!"));
        EXPECT_EQ(ends.statuses(), std::vector<int>{0});
        // Closing comes before the file is read back, so the comparison also covers anything
        // written at close.
        doc.work().close();
        QFile after("arbeit.tps");
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), bytes);
    }
}

class DamagedKeysTest : public OpenWorkFileTest {
protected:
    // Drops one index and leaves the records untouched, so a rebuild can restore everything.
    // Whichever index comes first will do. The connection closes on return, before the test opens
    // the store.
    void makeDamagedStore()
    {
        makeStore(3);
        OtherConnection other("arbeit.tps");
        const std::vector<std::string> indexes = other.indexNames();
        ASSERT_FALSE(indexes.empty());
        other.exec("DROP INDEX \"" + indexes.front() + "\"");
    }

    // Takes the recorder as a parameter because one test uses a fresh one for each answer instead
    // of m_messages. Only the first box is checked, and callers check the total themselves.
    static void expectQuestion(const ScriptedMessages &messages)
    {
        ASSERT_FALSE(messages.boxes().empty());
        const MessageRequest &box = messages.boxes()[0];
        EXPECT_EQ(box.caption, QStringLiteral("Invalid Key"));
        EXPECT_EQ(box.icon, MsgIcon::Question);
        EXPECT_EQ(box.buttons, MsgYes | MsgNo);
        EXPECT_EQ(box.defaultButton, MsgYes);
        EXPECT_EQ(
            box.text,
            QStringLiteral("arbeit.tps key file is invalid.  Do you want to rebuild the key?"));
    }
};

TEST_F(DamagedKeysTest, YesOrEscapeRebuildsAndOpensWithoutFurtherBox)
{
    for (MsgButton answer : {MsgYes, MsgCancel}) {
        SCOPED_TRACE(answer);
        // On the second pass m_doc still has the store of the first pass open. It must let go of
        // the file before makeDamagedStore creates it anew.
        m_doc.work().close();
        makeDamagedStore();
        ScriptedMessages messages;
        messages.answer(answer);

        EXPECT_TRUE(OpenWorkFile(m_doc));

        EXPECT_EQ(messages.boxes().size(), 1u);
        expectQuestion(messages);
        EXPECT_FALSE(m_ends.ended());
        EXPECT_EQ(offsetOrder(), (std::vector<std::string>{"record 2", "record 1", "record 0"}));

        // The keys are whole again: the next open asks nothing.
        m_doc.work().close();
        EXPECT_TRUE(OpenWorkFile(m_doc));
        // The count covers both opens. A second question would raise it to 2.
        EXPECT_EQ(messages.boxes().size(), 1u);
    }
}

TEST_F(DamagedKeysTest, NoEndsWithInvalidKey)
{
    makeDamagedStore();
    m_messages.answer(MsgNo);

    EXPECT_FALSE(OpenWorkFile(m_doc));

    EXPECT_EQ(m_messages.boxes().size(), 2u);
    expectQuestion(m_messages);
    expectHalt(1, "Invalid Key!");
}

// Overwrites bytes of the closed store's file.
void Overwrite(qint64 at, const QByteArray &bytes)
{
    // ReadWrite keeps the existing content, where WriteOnly alone would truncate the file. The
    // bytes reach the disk when the QFile is destroyed on return, so callers can open the store
    // right afterwards.
    QFile file("arbeit.tps");
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(at));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST_F(DamagedKeysTest, RebuildThatFailsEndsWithErrorRebuildingKey)
{
    // Records spread over many pages, a third of them overwritten: the open
    // sees damage, and rebuilding the keys cannot read the records.
    ASSERT_TRUE(m_doc.work().create());
    ASSERT_TRUE(m_doc.work().open());
    ASSERT_TRUE(m_doc.work().beginBatch());
    for (int i = 0; i < 200; ++i) {
        m_doc.work().clearBuffer();
        // With 1000 bytes of notes each, 200 records make a file of over 200,000 bytes. The
        // overwritten part runs from one third to two thirds of it, so the first page with
        // SQLite's header stays intact and the file still passes for a database.
        m_doc.work().buffer().notes = std::string(1000, 'n');
        ASSERT_TRUE(m_doc.work().add());
    }
    ASSERT_TRUE(m_doc.work().endBatch());
    ASSERT_TRUE(m_doc.work().close());
    const qint64 size = QFile("arbeit.tps").size();
    Overwrite(size / 3, QByteArray(static_cast<int>(size / 3), '\xff'));
    m_messages.answer(MsgYes);

    EXPECT_FALSE(OpenWorkFile(m_doc));

    // The three boxes come in order: the question, the error of the failed rebuild, and the halt.
    ASSERT_EQ(m_messages.boxes().size(), 3u);
    expectQuestion(m_messages);
    const MessageRequest &box = m_messages.boxes()[1];
    EXPECT_EQ(box.caption, QStringLiteral("Key Rebuild Error"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgOk);
    EXPECT_EQ(box.text,
              QString::fromStdString(std::string("Error: (") + StoreErrorText(kErrDataDamaged) +
                                     " (" + std::to_string(kErrDataDamaged) +
                                     ")) repairing key for arbeit.tps.  Press OK to "
                                     "end this application."));
    expectHalt(2, "Error Rebuilding Key!");
    EXPECT_FALSE(m_doc.work().isOpen());
}

TEST_F(DamagedKeysTest, RebuildThatLeavesTheFileDamagedEndsWithDiskError)
{
    // Pages of deleted records cut off from the free list: the file fails its
    // check, which no rebuild of the keys repairs, so the open after the
    // rebuild reports the damage again.
    makeStore(60);
    {
        Document other;
        ASSERT_TRUE(other.work().open());
        ASSERT_TRUE(other.work().setStorageOrder());
        // Giving 50 of the 60 records 3000 bytes of notes adds about 150,000 bytes, so that
        // erasing them afterwards frees whole pages. Ten records stay in the store.
        for (int i = 0; i < 50 && other.work().next(); ++i) {
            other.work().buffer().notes = std::string(3000, 'n');
            ASSERT_TRUE(other.work().update());
        }
        // Starts again from the first record, so the second loop erases the same records the first
        // one enlarged.
        ASSERT_TRUE(other.work().setStorageOrder());
        for (int i = 0; i < 50 && other.work().next(); ++i)
            ASSERT_TRUE(other.work().erase());
        ASSERT_TRUE(other.work().close());
    }
    {
        OtherConnection other("arbeit.tps");
        // Guards the setup: with no free pages, the eight bytes overwritten below would already be
        // zero and the file would stay undamaged.
        ASSERT_GT(other.pragmaInt("PRAGMA freelist_count"), 0);
    }
    Overwrite(32, QByteArray(8, '\0')); // first free-list page and count
    m_messages.answer(MsgYes);

    EXPECT_FALSE(OpenWorkFile(m_doc));

    // The second box comes from the open after the rebuild. The rebuild itself succeeds, so there
    // is no "Key Rebuild Error" as in the test before.
    ASSERT_EQ(m_messages.boxes().size(), 3u);
    expectQuestion(m_messages);
    const MessageRequest &box = m_messages.boxes()[1];
    EXPECT_EQ(box.caption, QStringLiteral("File Access Error"));
    EXPECT_EQ(box.text, QStringLiteral("File (arbeit.tps) could not be opened.  Error: Key File "
                                       "Must Be Rebuilt (46)."));
    expectHalt(2, "Disk Error");
    EXPECT_FALSE(m_doc.work().isOpen());
}

class LockTest : public OpenWorkFileTest {
protected:
    void SetUp() override
    {
        OpenWorkFileTest::SetUp();
        makeStore(1);
    }
};

TEST_F(LockTest, LockThatStaysHeldEndsWithDiskErrorEvenAfterEscape)
{
    OtherConnection holder("arbeit.tps");
    // BEGIN EXCLUSIVE takes the lock at once instead of waiting for a first write, so the store is
    // already locked when OpenWorkFile starts.
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    // The box has only an OK button, and leaving it with Escape must end the program just the
    // same.
    m_messages.answer(MsgCancel);

    EXPECT_FALSE(OpenWorkFile(m_doc));

    ASSERT_EQ(m_messages.boxes().size(), 2u);
    const MessageRequest &box = m_messages.boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("File Access Error"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgOk);
    EXPECT_EQ(box.text, QStringLiteral("File (arbeit.tps) could not be opened.  Error: File Is "
                                       "Already Locked (32)."));
    expectHalt(1, "Disk Error");
    holder.exec("ROLLBACK");
}

TEST_F(LockTest, LockReleasedDuringRecoveryOpens)
{
    OtherConnection holder("arbeit.tps");
    ASSERT_TRUE(holder.exec("BEGIN EXCLUSIVE"));
    // The lock is already held when this thread starts, and it goes after one second. OpenWorkFile
    // must therefore still be waiting or trying again at that point to succeed.
    std::thread release([&holder] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        holder.exec("ROLLBACK");
    });

    const bool opened = OpenWorkFile(m_doc);
    // Joined before any check, because destroying a thread that is still joinable ends the
    // process, and because the lambda refers to holder, which must outlive it.
    release.join();

    EXPECT_TRUE(opened);
    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_FALSE(m_ends.ended());
    EXPECT_EQ(offsetOrder(), std::vector<std::string>{"record 0"});
}

TEST_F(OpenWorkFileTest, OpenFailureOtherThanALockEndsWithDiskError)
{
    // A directory under the store's name exists, so it is not taken for a missing file to create,
    // yet opening it fails with EISDIR rather than with a lock error.
    ASSERT_TRUE(QDir().mkdir("arbeit.tps"));
    m_messages.answer(MsgCancel);

    EXPECT_FALSE(OpenWorkFile(m_doc));

    ASSERT_EQ(m_messages.boxes().size(), 2u);
    const MessageRequest &box = m_messages.boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("File Access Error"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.buttons, MsgOk);
    EXPECT_EQ(box.text, QString::fromStdString(
                            std::string("File (arbeit.tps) could not be opened.  Error: ") +
                            std::strerror(EISDIR) + " (" + std::to_string(EISDIR) + ")."));
    expectHalt(1, "Disk Error");
    EXPECT_TRUE(QFileInfo("arbeit.tps").isDir());
}

TEST_F(OpenWorkFileTest, CreateAndOpenReplacesALeftOverFileSilently)
{
    // The three records are there to be lost: OpenWorkFile would keep them, while
    // CreateAndOpenWorkFile must give an empty store without asking.
    makeStore(3);

    EXPECT_TRUE(CreateAndOpenWorkFile(m_doc));

    EXPECT_TRUE(m_messages.boxes().empty());
    EXPECT_FALSE(m_ends.ended());
    EXPECT_TRUE(m_doc.work().isOpen());
    EXPECT_TRUE(offsetOrder().empty());
    m_doc.work().clearBuffer();
    m_doc.work().buffer().field1 = "first";
    EXPECT_TRUE(m_doc.work().add());
}

// A store taken over from a run that ended without removing it opens as a
// store left open does: as it is, or after the offer to rebuild its keys.
TEST_F(OpenWorkFileTest, AStoreTakenOverOpensWithItsRecordsAfterTheUsualChecks)
{
    // A null sql leaves the store as makeStore wrote it. The captions list the boxes expected in
    // order, and an empty list means a silent open.
    struct Case {
        const char *name;
        const char *sql;
        std::vector<QString> captions;
    };
    const Case cases[] = {
        {"as made", nullptr, {}},
        {"of the layout before the document", "DROP TABLE document", {}},
        {"with damaged keys", "DROP INDEX cat_key", {QStringLiteral("Invalid Key")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove("arbeit.tps");
        makeStore(3);
        if (c.sql != nullptr) {
            OtherConnection other("arbeit.tps");
            ASSERT_TRUE(other.exec(c.sql));
        }
        ScriptedMessages messages;
        Document doc;
        // The store is taken over first and opened by OpenWorkFile afterwards, so the checks run
        // on an adopted file.
        ASSERT_TRUE(doc.work().adopt()) << doc.work().lastError().text;

        EXPECT_TRUE(OpenWorkFile(doc));

        std::vector<QString> captions;
        for (const MessageRequest &box : messages.boxes())
            captions.push_back(box.caption);
        EXPECT_EQ(captions, c.captions);
        EXPECT_FALSE(m_ends.ended());
        // The records are read here rather than through offsetOrder, which reads m_doc and not
        // this case's own document.
        std::vector<std::string> fields;
        ASSERT_TRUE(doc.work().setOffsetKeyOrder());
        while (doc.work().next())
            fields.push_back(doc.work().buffer().field1);
        EXPECT_EQ(fields, (std::vector<std::string>{"record 2", "record 1", "record 0"}));
        doc.work().close();
        doc.work().remove();
    }
}

TEST_F(OpenWorkFileTest, CreateFailureShowsTheOsErrorAndEnds)
{
    // The parent directory does not exist and is not created for the store, so creation fails with
    // ENOENT. The name appears in the message just as it was set, directory included.
    m_doc.setWorkFileName("nosuchdir/arbeit.tps");

    EXPECT_FALSE(OpenWorkFile(m_doc));

    ASSERT_EQ(m_messages.boxes().size(), 2u);
    const MessageRequest &box = m_messages.boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("File Creation Error"));
    EXPECT_EQ(box.icon, MsgIcon::Warning);
    EXPECT_EQ(box.text, QString::fromStdString(std::string("Error: (") + std::strerror(ENOENT) +
                                               " (" + std::to_string(ENOENT) +
                                               ")) creating nosuchdir/arbeit.tps.  Press OK to "
                                               "end this application."));
    expectHalt(1, "File Creation Error!");
    // A failed creation must not fall back to a store under the usual name.
    EXPECT_FALSE(QFile::exists("arbeit.tps"));
}

} // namespace
} // namespace corvane
