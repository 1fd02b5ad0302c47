// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/StoreLock.h"
#include "store/Work.h"

#include "StoreTestSupport.h"
#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sqlite3.h>

#include <cerrno>
#include <csignal>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace corvane {
namespace {

using test::AddRecord;
using test::CountOf;
using test::RawDb;
using test::TempDirTest;
using State = LeftStore::State;

// What a Corvane killed with records in its store leaves: the file, not
// removed, and no lock on it.
void LeaveStore(int records)
{
    Work work;
    ASSERT_TRUE(work.create()) << work.lastError().text;
    ASSERT_TRUE(work.open()) << work.lastError().text;
    // Record i gets offset 10 * i and code 98, so three records stand at 0, 10 and 20. With 0 the
    // loop does nothing and a valid store without records is left.
    for (int i = 0; i < records; ++i)
        AddRecord(work, 10 * i, 98, "left " + std::to_string(i));
    // close() alone does not give the lock up: a later test still sees Held after it. The lock
    // goes when this local Work is destroyed on return, and since remove() is not called the file
    // stays.
    ASSERT_TRUE(work.close());
}

void Write(const char *fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Takes several statements in one string. The raw connection is local to the call, so it is gone
// before a test goes on to probe the file.
void Run(const std::string &sql)
{
    RawDb db("arbeit.tps");
    ASSERT_EQ(db.exec(sql), SQLITE_OK) << sql << ": " << db.message();
}

std::vector<std::string> FirstFields(Work &work)
{
    std::vector<std::string> fields;
    EXPECT_TRUE(work.setStorageOrder());
    while (work.next())
        fields.push_back(work.buffer().field1);
    // next() returns false at the end and on a failure alike, so the error number has to tell a
    // complete pass from one that broke off.
    EXPECT_EQ(work.lastError().number, kErrEndOfFile) << work.lastError().text;
    return fields;
}

// Every entry of the folder with a digest of its bytes: what a probe must
// leave as it is.
std::map<std::string, std::string> FolderContents(const QString &folder)
{
    std::map<std::string, std::string> contents;
    const QDir dir(folder);
    // Hidden and system entries are listed too, so that a journal or other side file left by a
    // probe shows up as a difference.
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        QFile file(dir.filePath(name));
        // The entry is made before the file is opened, so a name is compared even when its bytes
        // cannot be read.
        std::string &entry = contents[name.toStdString()];
        if (QFileInfo(file).isDir() || !file.open(QIODevice::ReadOnly)) {
            entry = "folder";
        } else {
            const QByteArray bytes = file.readAll();
            entry = std::to_string(bytes.size()) + " bytes, " +
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().toStdString();
        }
    }
    return contents;
}

// Whether a store could take the file's lock now.
bool Lockable(const char *fileName)
{
    return !StoreHeldElsewhere(fileName);
}

// The helper program on a store of the test's folder, a second process.
class OtherProgram {
public:
    // start() does not wait for the program. One that fails to start shows up in the first said(),
    // which then returns false. The helper's error output goes to the test's own, which leaves
    // standard output to the lines that said() reads.
    explicit OtherProgram(const QStringList &arguments)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(CORVANE_STORE_HELPER), arguments);
    }

    // Whether its next line is this one.
    bool said(const char *line)
    {
        // Output may arrive in pieces, so this waits for a whole line. The 30 seconds hold for one
        // wait, not for the sum of them.
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(30000))
                return false;
        return m_process.readLine().trimmed() == line;
    }
    void tell(const char *line)
    {
        // The text goes out as given, so the caller supplies the newline. No event loop runs here
        // to send the buffered bytes, hence the wait.
        m_process.write(line);
        m_process.waitForBytesWritten(30000);
    }
    void end(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        ASSERT_TRUE(m_process.waitForFinished(30000));
        // Qt reports a process that died of a signal as CrashExit. A helper that catches SIGTERM
        // and then exits normally would therefore fail here; it has to die of the signal after its
        // cleanup.
        ASSERT_EQ(m_process.exitStatus(), QProcess::CrashExit);
    }

private:
    QProcess m_process;
};

struct ProbeCase {
    const char *name;
    // A plain function pointer, so the lambdas of the table cannot capture anything and get the
    // fixture's store as an argument.
    void (*make)(Work &holder);
    State state;
    std::int64_t records;
};

// GoogleTest finds this through the argument's namespace and names the case in its messages
// instead of dumping the bytes of the struct.
void PrintTo(const ProbeCase &c, std::ostream *out)
{
    *out << c.name;
}

class WorkProbeTest : public TempDirTest, public ::testing::WithParamInterface<ProbeCase> {
protected:
    // As a member it outlives the case's make function, so its lock is still there when the probe
    // runs.
    Work m_holder; // a store of this process that some cases keep
};

TEST_P(WorkProbeTest, TellsWhatTheFileLeftBehindHoldsAndChangesNothing)
{
    const ProbeCase &c = GetParam();
    c.make(m_holder);
    // Taken after make, whose own changes to the folder must not count against the probe.
    const auto before = FolderContents(dir());

    const LeftStore left = Work().probeLeft();

    EXPECT_EQ(left.state, c.state);
    EXPECT_EQ(left.records, c.records);
    EXPECT_EQ(FolderContents(dir()), before);
    // Where nobody holds the file, the probe must also have let go of any lock of its own. In the
    // Held case the lock belongs to m_holder, so there is nothing to check.
    if (c.state != State::Held) {
        EXPECT_TRUE(Lockable("arbeit.tps"));
    }
}

// The case names become parts of the test names, so they have to be unique and made of letters,
// digits or underscores. A record count other than 0 is expected only with State::Store.
INSTANTIATE_TEST_SUITE_P(
    Files, WorkProbeTest,
    ::testing::Values(
        ProbeCase{"NoFile", [](Work &) {}, State::Absent, 0},
        ProbeCase{"EmptyFile", [](Work &) { Write("arbeit.tps", {}); }, State::NotOurs, 0},
        ProbeCase{
            "TextFile",
            [](Work &) { Write("arbeit.tps", QByteArray("Not a database.\r\n").repeated(300)); },
            State::NotOurs, 0},
        ProbeCase{"Folder", [](Work &) { ASSERT_TRUE(QDir().mkdir("arbeit.tps")); }, State::NotOurs,
                  0},
        ProbeCase{"OtherSqliteFile",
                  [](Work &) { Run("CREATE TABLE customers (id INTEGER PRIMARY KEY, name)"); },
                  State::NotOurs, 0},
        ProbeCase{"WalSqliteFile",
                  [](Work &) { Run("PRAGMA journal_mode = WAL; CREATE TABLE t (x)"); },
                  State::NotOurs, 0},
        ProbeCase{"DamagedStore",
                  [](Work &) {
                      LeaveStore(3);
                      QFile file("arbeit.tps");
                      ASSERT_TRUE(file.open(QIODevice::ReadWrite));
                      const qint64 size = file.size();
                      // The first 100 bytes of an SQLite file are its header. They stay, and
                      // everything behind them is overwritten at the same file size, so the file
                      // still looks like a store from its start but cannot be read: Damaged, not
                      // NotOurs.
                      ASSERT_TRUE(file.seek(100));
                      file.write(QByteArray(size - 100, 'Z'));
                  },
                  State::Damaged, 0},
        ProbeCase{"EmptyStore", [](Work &) { LeaveStore(0); }, State::Store, 0},
        ProbeCase{"StoreWithRecords", [](Work &) { LeaveStore(3); }, State::Store, 3},
        ProbeCase{"StoreOfTheLayoutBeforeTheDocument",
                  [](Work &) {
                      LeaveStore(2);
                      Run("DROP TABLE document");
                  },
                  State::Store, 2},
        // The next open offers to rebuild the keys, and then has the records.
        ProbeCase{"StoreWithDamagedKeys",
                  [](Work &) {
                      LeaveStore(3);
                      Run("DROP INDEX cat_key");
                  },
                  State::Store, 3},
        ProbeCase{"StoreHeldHere",
                  [](Work &holder) {
                      ASSERT_TRUE(holder.create());
                      ASSERT_TRUE(holder.open());
                      // One record is in the store, yet the case expects 0: a held store is
                      // reported without a count.
                      AddRecord(holder, 10, 98, "live");
                  },
                  State::Held, 0}),
    [](const ::testing::TestParamInfo<ProbeCase> &info) { return std::string(info.param.name); });

class WorkAdoptTest : public TempDirTest {};

// A Corvane that still runs keeps its store; killed, it leaves the store
// with every record it had committed.
TEST_F(WorkAdoptTest, AStoreHeldByAnotherProgramIsRefusedUntilThatProgramIsKilled)
{
    OtherProgram other({"hold", "arbeit.tps", "3"});
    // Waiting for this line puts the helper's writes before the snapshot below.
    ASSERT_TRUE(other.said("ready"));
    const auto before = FolderContents(dir());

    EXPECT_EQ(Work().probeLeft().state, State::Held);
    Work work;
    EXPECT_FALSE(work.adopt());
    EXPECT_EQ(work.lastError().number, kErrInUse);
    EXPECT_EQ(FolderContents(dir()), before);

    // SIGKILL cannot be caught, so no cleanup of the helper runs and the file stays behind.
    other.end(SIGKILL);
    const LeftStore left = Work().probeLeft();
    EXPECT_EQ(left.state, State::Store);
    EXPECT_EQ(left.records, 3);
    ASSERT_TRUE(work.adopt()) << work.lastError().text;
    ASSERT_TRUE(work.open()) << work.lastError().text;
    EXPECT_EQ(FirstFields(work), (std::vector<std::string>{"kept 0", "kept 1", "kept 2"}));
}

// Killed inside a transaction whose pages had already gone into the file: the
// journal holds the pages of the last commit, and the open plays it back.
TEST_F(WorkAdoptTest, AKilledTransactionIsPlayedBackByTheOpenAfterTheTakeOver)
{
    constexpr int kRecords = 200;
    OtherProgram other({"crash", "arbeit.tps", QString::number(kRecords)});
    ASSERT_TRUE(other.said("committed"));
    // The helper pauses between "committed" and the "write" it is told, which gives a stable
    // moment to copy the committed bytes.
    const QByteArray committed = ReadFile("arbeit.tps");
    other.tell("write\n");
    ASSERT_TRUE(other.said("ready"));
    other.end(SIGKILL);
    // Both checks secure the test's premise. Without a journal, or with the file unchanged, there
    // would be nothing to play back and the rest would pass without proving anything.
    ASSERT_TRUE(QFile::exists("arbeit.tps-journal"));
    ASSERT_NE(ReadFile("arbeit.tps"), committed) << "the transaction never reached the file";
    const auto before = FolderContents(dir());

    const LeftStore left = Work().probeLeft();
    EXPECT_EQ(left.state, State::Store);
    // The file holds pages of the dead transaction, but the count is that of the last commit, and
    // the probe gets it without touching the file or its journal.
    EXPECT_EQ(left.records, kRecords);
    EXPECT_EQ(FolderContents(dir()), before);

    Work work;
    ASSERT_TRUE(work.adopt()) << work.lastError().text;
    // Taking over only claims the file. The journal is still there and is played back by open().
    EXPECT_EQ(FolderContents(dir()), before);
    ASSERT_TRUE(work.open()) << work.lastError().text;
    std::vector<std::string> expected;
    for (int i = 0; i < kRecords; ++i)
        expected.push_back("kept " + std::to_string(i));
    EXPECT_EQ(FirstFields(work), expected);
    EXPECT_FALSE(QFile::exists("arbeit.tps-journal"));
    AddRecord(work, 40, 5, "after");
    EXPECT_EQ(CountOf(work), kRecords + 1);
}

// Taken over, the file is held as a created one is: until remove(), and
// removed when a signal ends the program.
TEST_F(WorkAdoptTest, TheTakenFileIsHeldUntilRemovedAndGoesWithASignal)
{
    LeaveStore(2);
    Work first;
    ASSERT_TRUE(first.adopt()) << first.lastError().text;
    Work second;
    // The lock also keeps two Work objects of one process apart, and it stops create() as well as
    // adopt(), which would otherwise replace a file in use.
    EXPECT_FALSE(second.adopt());
    EXPECT_EQ(second.lastError().number, kErrInUse);
    EXPECT_FALSE(second.create());
    ASSERT_TRUE(first.open());
    EXPECT_EQ(CountOf(first), 2);
    ASSERT_TRUE(first.close());
    EXPECT_EQ(first.probeLeft().state, State::Held);
    EXPECT_FALSE(second.adopt());
    ASSERT_TRUE(first.remove()) << first.lastError().text;
    EXPECT_FALSE(QFile::exists("arbeit.tps"));

    // That a new store can be made under the same name shows that remove() gave the lock up,
    // although first is still alive.
    LeaveStore(2);
    OtherProgram other({"adopt", "arbeit.tps"});
    ASSERT_TRUE(other.said("ready"));
    EXPECT_EQ(Work().probeLeft().state, State::Held);
    other.end(SIGTERM);
    EXPECT_FALSE(QFile::exists("arbeit.tps"));
}

TEST_F(WorkAdoptTest, NothingToTakeOverIsRefusedWithTheStoreError)
{
    Work work;
    EXPECT_FALSE(work.adopt());
    EXPECT_EQ(work.lastError().number, kErrFileNotFound);

    ASSERT_TRUE(QDir().mkdir("arbeit.tps"));
    EXPECT_FALSE(work.adopt());
    EXPECT_EQ(work.lastError().number, kErrFileSystem);
    // The system's own error number is passed on beside the store's, here for a folder where the
    // file should be.
    EXPECT_EQ(work.lastError().osNumber, EISDIR);
    ASSERT_TRUE(QDir().rmdir("arbeit.tps"));

    LeaveStore(1);
    ASSERT_TRUE(work.adopt());
    ASSERT_TRUE(work.open());
    // An open Work refuses to adopt and stays open and usable, as the count after it shows.
    EXPECT_FALSE(work.adopt());
    EXPECT_EQ(work.lastError().number, kErrStillOpen);
    EXPECT_EQ(CountOf(work), 1);
}

} // namespace
} // namespace corvane
