// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestPdb.h"

#include "Cli.h"
#include "CliOutput.h"

#include "exchange/RecordsText.h"
#include "files/ExportDatabase.h"
#include "files/ImportDatabase.h"
#include "files/OpenWorkFile.h"
#include "format/PdbFormat.h"
#include "listfile/ListDocumentFiles.h"
#include "listfile/ListFile.h"
#include "messages/Warnings.h"
#include "platform/FileCodePage.h"
#include "platform/TextCodec.h"
#include "store/Document.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace corvane::test {
namespace {

// Tests corvane-cli through its commands info, export, import, rewrite and check. A typical test
// writes an input file into the temporary folder, runs a command and compares its status, its two
// outputs and the files left behind; CliRun carries the first three. The commands run in this
// process or, where signals, locks or blocking matter, as the built program. Status 0 means
// success, 1 a command that failed or found problems, and 2 arguments that cannot be used. The
// round trips feed an export back into an import and compare the two databases.
struct CliRun {
    int status = -1; // -1 when the program did not end normally
    QByteArray out;
    QByteArray err;
};

// Copies by length, so the NUL bytes inside a database image survive. Utf8 below measures its text
// up to the first NUL and suits plain literals.
QByteArray Bytes(const std::string &bytes)
{
    return QByteArray::fromStdString(bytes);
}
QByteArray Utf8(const char *text)
{
    return QByteArray(text);
}

// A sample in the writer's layout, with texts that need quoting in CSV and
// Windows-1252 characters beyond ASCII.
std::string SampleFile()
{
    // With four records the data starts at 592 + 8 * 4 = 624. The records are 48, 12, 27 and 15
    // bytes long, so they start at 624, 672, 684 and 711 and the file ends at 726. The cases for
    // check quote these numbers, so another text here changes their messages. The fourth record is
    // built without Record() to carry flag bits: 0x91 is category 1 with flags.
    return BuildPdb(SampleHeader(), SampleAppInfo(),
                    {Record(1, {"Dune", "Herbert, Frank", "Read twice.\nSee \"notes\"."}),
                     Record(0, {"Caf\xe9 \x80 5", "", ""}),
                     Record(2, {"", "Only second", "Line1\nLine2"}),
                     {0x91, EncodeRecordData({"Emma", "Austen", ""})}});
}

// What export prints for SampleFile. A field with a comma, a quote or a line break stands in
// quotes, and its inner quotes are doubled. Rows end in CR LF while a line break inside a note
// stays LF. The bytes E9 and 80 of the second record come out as two and three bytes of UTF-8.
const char kSampleCsv[] = "Category,Title,Author,Note\r\n"
                          "Fiction,Dune,\"Herbert, Frank\",\"Read twice.\nSee \"\"notes\"\".\"\r\n"
                          "Unfiled,Caf\xc3\xa9 \xe2\x82\xac 5,,\r\n"
                          "Travel,,Only second,\"Line1\nLine2\"\r\n"
                          "Fiction,Emma,Austen,\r\n";

// Offers two ways to run the tool. cli() stays in this process and shares its current folder,
// environment and process-wide settings; program() starts the built executable, which a test needs
// when it looks at signals, at locks against another process or at a possible block. write(),
// read() and exists() take names relative to the temporary folder.
class CliTest : public TempDirTest {
protected:
    // The commands in-process, in the test's folder.
    CliRun cli(const QStringList &arguments)
    {
        CliRun run;
        // The capture points at members of the local result, so it has to be switched off before
        // the function returns. Otherwise later output could be written through pointers to an
        // object that is gone.
        cli::CaptureOutput(&run.out, &run.err);
        run.status = cli::RunCli(arguments);
        cli::CaptureOutput(nullptr, nullptr);
        return run;
    }

    // The built program, for what only a process shows.
    CliRun program(const QStringList &arguments)
    {
        QProcess process;
        process.setProgram(QStringLiteral(CORVANE_CLI_PATH));
        process.setArguments(arguments);
        process.setWorkingDirectory(dir());
        process.start();
        CliRun run;
        // Three minutes are the limit for a tool that hangs, not an expected time. A program that
        // did not start or did not finish is reported, killed and waited for, and the result keeps
        // status -1, so the caller's comparison of the status fails as well.
        if (!process.waitForStarted() || !process.waitForFinished(180000)) {
            ADD_FAILURE() << "corvane-cli did not run: " << process.errorString().toStdString();
            process.kill();
            process.waitForFinished();
            return run;
        }
        // After a signal or a crash exitCode() has no meaning of its own, so status stays -1 and
        // cannot be mistaken for a code of the tool.
        if (process.exitStatus() == QProcess::NormalExit)
            run.status = process.exitCode();
        run.out = process.readAllStandardOutput();
        run.err = process.readAllStandardError();
        return run;
    }

    // Replaces a file that is already there and returns the full path, ready to be passed as an
    // argument. The QFile closes when the function returns, so a command run next sees all the
    // bytes.
    QString write(const QString &name, const QByteArray &bytes)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        EXPECT_EQ(file.write(bytes), bytes.size());
        return path(name);
    }

    // A missing file fails the test and reads as empty, unlike ReadFile of the base class, which
    // returns a marker text without a failure.
    QByteArray read(const QString &name)
    {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        return file.readAll();
    }

    bool exists(const QString &name) const { return QFile::exists(path(name)); }
};

// --- help and arguments ---

struct UsageCase {
    // Becomes the last part of the test's name, so it must be unique in its list and made of
    // letters, digits and underscores.
    const char *what;
    QStringList arguments;
    int status;
    bool onStdout;        // the text goes to standard output, else to standard error
    const char *contains; // a line the text holds
};

// GoogleTest finds this through the namespace of the argument when it prints a parameter. Without
// it a failure would show the bytes of the struct.
void PrintTo(const UsageCase &c, std::ostream *os)
{
    *os << c.what;
}

class CliUsageTest : public CliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(CliUsageTest, ExplainsItselfAndRefusesWrongArguments)
{
    const UsageCase &c = GetParam();
    // The built program is run, so that the exit status and the split between the two output
    // streams are those a shell sees.
    const CliRun run = program(c.arguments);
    EXPECT_EQ(run.status, c.status);
    const QByteArray &text = c.onStdout ? run.out : run.err;
    const QByteArray &other = c.onStdout ? run.err : run.out;
    EXPECT_TRUE(text.contains(c.contains)) << text.toStdString();
    // The other stream must stay empty: help that was asked for does not belong on standard error,
    // and a complaint must not mix with output that may be piped on.
    EXPECT_TRUE(other.isEmpty()) << other.toStdString();
}

// Help that was asked for ends with 0, unusable arguments with 2. The input files named here do
// not exist, and a missing input would end a command with 1; the expected 2 therefore also shows
// that the arguments are judged before the input is opened.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CliUsageTest,
    ::testing::Values(
        UsageCase{"Help", {"--help"}, 0, true, "Usage: corvane-cli COMMAND [ARGUMENTS]"},
        UsageCase{"ShortHelp", {"-h"}, 0, true, "  check FILE.pdb"},
        UsageCase{"InfoHelp", {"info", "--help"}, 0, true, "Usage: corvane-cli info FILE.pdb"},
        UsageCase{"ExportHelp",
                  {"export", "-h"},
                  0,
                  true,
                  "Usage: corvane-cli export FILE.pdb [--format csv|json] [-o OUT]"},
        UsageCase{"ImportHelp",
                  {"import", "--help"},
                  0,
                  true,
                  "Usage: corvane-cli import IN.csv|IN.json -o FILE.pdb [--name NAME]"},
        UsageCase{"RewriteHelp",
                  {"rewrite", "--help"},
                  0,
                  true,
                  "Usage: corvane-cli rewrite IN.pdb -o OUT.pdb"},
        UsageCase{"CheckHelp", {"check", "--help"}, 0, true, "Usage: corvane-cli check FILE.pdb"},
        UsageCase{"Nothing", {}, 2, false, "Usage: corvane-cli COMMAND [ARGUMENTS]"},
        UsageCase{"UnknownCommand", {"frobnicate"}, 2, false, "Unknown command: frobnicate"},
        UsageCase{
            "UnknownOption", {"info", "--bogus", "x.pdb"}, 2, false, "Unknown option: --bogus"},
        UsageCase{"MissingFile", {"info"}, 2, false, "An argument is missing."},
        UsageCase{"TooMany", {"check", "a.pdb", "b.pdb"}, 2, false, "Too many arguments: b.pdb"},
        UsageCase{"OptionWithoutValue",
                  {"export", "a.pdb", "-o"},
                  2,
                  false,
                  "The option -o needs a value."},
        UsageCase{"UnknownFormat",
                  {"export", "a.pdb", "--format=xml"},
                  2,
                  false,
                  "Unknown format: xml (csv or json)"},
        UsageCase{"UnknownEncoding",
                  {"export", "a.pdb", "--encoding", "utf-8"},
                  2,
                  false,
                  "Unknown code page: utf-8 (one of windows-1252, windows-1250"},
        UsageCase{"ImportWithoutOutput",
                  {"import", "a.csv"},
                  2,
                  false,
                  "The database to write is missing: -o FILE.pdb"},
        UsageCase{"RewriteWithoutOutput",
                  {"rewrite", "a.pdb"},
                  2,
                  false,
                  "The database to write is missing: -o OUT.pdb"}),
    [](const ::testing::TestParamInfo<UsageCase> &info) { return info.param.what; });

// --- reading ---

TEST_F(CliTest, InfoListsNameLabelsCategoriesAndCounts)
{
    // The counts follow from the records' slots 1, 0, 2 and 1: two for Fiction, one each for
    // Unfiled and Travel. Slots 3 to 15 have neither label nor record and are left out of the
    // list.
    const QString file = write("books.pdb", Bytes(SampleFile()));
    const CliRun run = cli({"info", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, QByteArray());
    EXPECT_EQ(run.out, Utf8("Name: Books\n"
                            "Field 1: Title\n"
                            "Field 2: Author\n"
                            "Code page: windows-1252 (the default)\n"
                            "Categories:\n"
                            "  Unfiled: 1\n"
                            "  Fiction: 2\n"
                            "  Travel: 1\n"
                            "Records: 4\n"));
    // The working store lived elsewhere and is gone.
    EXPECT_EQ(QDir(dir()).entryList(QDir::Files | QDir::Hidden), QStringList{"books.pdb"});
}

TEST_F(CliTest, ExportWritesCsvInStorageOrder)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    // Without --format the output is CSV, and without -o it goes to standard output. The second
    // run names both and must put the same bytes into the file and print nothing.
    const CliRun toStdout = cli({"export", file});
    EXPECT_EQ(toStdout.status, 0);
    EXPECT_EQ(toStdout.err, QByteArray());
    EXPECT_EQ(toStdout.out, Utf8(kSampleCsv));

    const CliRun toFile = cli({"export", file, "--format", "csv", "-o", path("out.csv")});
    EXPECT_EQ(toFile.status, 0);
    EXPECT_EQ(toFile.out, QByteArray());
    EXPECT_EQ(read("out.csv"), Utf8(kSampleCsv));
}

TEST_F(CliTest, ExportWritesJsonWithHeaderAndAppInfo)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    const CliRun run = cli({"export", file, "--format=json"});
    // Stops here on a failure, since the checks below would bury the tool's own message under a
    // long list of missing members.
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(run.out, &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);

    const QJsonObject header = json["header"].toObject();
    EXPECT_EQ(header["name"].toString(), "Books");
    EXPECT_EQ(header["attributes"].toInt(), 0x40);
    EXPECT_EQ(header["version"].toInt(), 3);
    // toInteger() is needed because 3000000000 is above 2147483647, the largest int; toInt() would
    // give its default 0 for such a value.
    EXPECT_EQ(header["creationDate"].toInteger(), 3000000000LL);
    EXPECT_EQ(header["modificationDate"].toInteger(), 3100000000LL);
    EXPECT_EQ(header["lastBackupDate"].toInteger(), 3200000000LL);
    EXPECT_EQ(header["modificationNumber"].toInt(), 77);
    EXPECT_EQ(header["type"].toString(), "DATA");
    EXPECT_EQ(header["creator"].toString(), "LSdb");
    EXPECT_EQ(header["uniqueIdSeed"].toInteger(), 0x123456);
    EXPECT_EQ(header["recordCount"].toInt(), 4);
    // 1904-01-01 plus 3000000000 seconds.
    EXPECT_EQ(header["creationDateText"].toString(), "1999-01-24T05:20:00Z");

    const QJsonObject info = json["appInfo"].toObject();
    EXPECT_EQ(info["fieldLabel1"].toString(), "Title");
    EXPECT_EQ(info["fieldLabel2"].toString(), "Author");
    // SampleAppInfo sets the bytes 00 07, which are read as one number with the high byte first.
    EXPECT_EQ(info["categoryFlags"].toInt(), 7);
    EXPECT_EQ(info["lastUniqueId"].toInt(), 22);
    const QJsonArray categories = info["categories"].toArray();
    // Every slot is listed, named or not, so the place in the array equals the slot. The size is
    // asserted because the entries are then taken by their index.
    ASSERT_EQ(categories.size(), 16);
    EXPECT_EQ(categories[0].toObject()["label"].toString(), "Unfiled");
    EXPECT_EQ(categories[2].toObject()["index"].toInt(), 2);
    EXPECT_EQ(categories[2].toObject()["label"].toString(), "Travel");
    // SampleAppInfo gives slot k the ID 20 + k, so Travel in slot 2 has 22.
    EXPECT_EQ(categories[2].toObject()["uniqueId"].toInt(), 22);
    EXPECT_TRUE(categories[3].toObject()["free"].toBool());

    const QJsonArray records = json["records"].toArray();
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].toObject()["note"].toString(), "Read twice.\nSee \"notes\".");
    EXPECT_EQ(records[1].toObject()["field1"].toString(),
              QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac 5"));
    // A record names its category three ways: by label, by slot and by code. The code is the slot
    // plus 1, so Fiction in slot 1 has 2, while Unfiled in slot 0 has 98.
    EXPECT_EQ(records[1].toObject()["category"].toString(), "Unfiled");
    EXPECT_EQ(records[3].toObject()["category"].toString(), "Fiction");
    EXPECT_EQ(records[3].toObject()["categoryIndex"].toInt(), 1);
    EXPECT_EQ(records[3].toObject()["categoryCode"].toInt(), 2);
    EXPECT_EQ(records[1].toObject()["categoryCode"].toInt(), 98);
}

// The records are written by hand: the text must be what QJsonDocument
// itself writes, with every kind of character that needs escaping.
TEST_F(CliTest, ExportJsonIsLaidOutAsQtWritesIt)
{
    // Holds the 31 characters from 1 to 31. A NUL is left out because it would end the text inside
    // the record.
    std::string controls;
    for (int c = 1; c < 0x20; ++c)
        controls.push_back(char(c));
    // No record, one record full of characters to escape, and three plain ones, the last in slot
    // 5, which has no label. Together they cover the layout of an empty array, the escapes and the
    // separators between records.
    const std::vector<std::vector<TestRecord>> files = {
        {},
        {Record(0, {"quote \" back \\ slash /", controls, "\x7f\x80\x81\x9d\xff"})},
        {Record(1, {"a", "b", "c"}), Record(2, {"", "", ""}), Record(5, {"x", "", "y\nz"})},
    };
    for (const auto &records : files) {
        SCOPED_TRACE(records.size());
        const QString file =
            write("f.pdb", Bytes(BuildPdb(SampleHeader(), SampleAppInfo(), records)));
        const CliRun run = cli({"export", file, "--format", "json"});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        QJsonParseError error;
        const QJsonDocument json = QJsonDocument::fromJson(run.out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
        // Parsing the output and writing it again with Qt must give the same bytes, which covers
        // indentation, escapes and the final line end at once. QJsonObject keeps its members
        // sorted by name, so the tool has to write them in that order too.
        EXPECT_EQ(json.toJson(QJsonDocument::Indented), run.out);
        EXPECT_EQ(json["records"].toArray().size(), qsizetype(records.size()));
    }
}

// The window's working file has the name the tool must not use: the reading
// commands need no store, and a writing one keeps its own elsewhere.
TEST_F(CliTest, CommandsLeaveTheWindowsWorkingFileAlone)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    // The content is a plain text, compared again after each command, so a command that wrote to
    // the file or replaced it is caught in its own round.
    write("arbeit.tps", "the window's own");
    const QStringList commands[] = {
        {"info", file},
        {"export", file, "-o", path("out.csv")},
        {"check", file},
        {"rewrite", file, "-o", path("again.pdb")},
    };
    for (const QStringList &arguments : commands) {
        SCOPED_TRACE(arguments.first().toStdString());
        const CliRun run = cli(arguments);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(read("arbeit.tps"), "the window's own");
    }
    // No store and no temporary file is left beside them.
    QStringList names = QDir(dir()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    EXPECT_EQ(names, QStringList({"again.pdb", "arbeit.tps", "books.pdb", "out.csv"}));
}

// A save renames a new file over its target: never over a pipe, a device or
// a folder, which are refused at once, before anything could block (a pipe
// without a reader would hold an export up for ever).
TEST_F(CliTest, TargetsThatAreNoFilesAreRefusedWithoutBlocking)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    const QString fifo = path("pipe");
    // Opening a pipe waits until its other end is opened as well, and nothing in this test does
    // that. A tool that tried to write into it would hang until program() gives up.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString device = path("null");
    // Character device 1, 3 is the null device on Linux. Making one needs a privilege, so a
    // failure here drops this one case and keeps the other two.
    const bool haveDevice =
        ::mknod(QFile::encodeName(device).constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;
    const QString folder = path("folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Gives the file type bits, or 0 when there is nothing at the path. stat() does not open its
    // target, so asking about the pipe cannot block. Comparing the value before and after a run
    // shows whether a plain file has taken the target's place.
    auto kind = [](const QString &name) {
        struct stat info {};
        return ::stat(QFile::encodeName(name).constData(), &info) == 0 ? info.st_mode & S_IFMT : 0u;
    };
    struct Case {
        QString target;
        const char *is;
    };
    const Case cases[] = {{fifo, "a pipe"}, {device, "a device"}, {folder, "a folder"}};
    for (const Case &c : cases) {
        if (c.target == device && !haveDevice)
            continue; // making a device needs the right to
        SCOPED_TRACE(c.target.toStdString());
        const unsigned before = kind(c.target);
        // Started as a process, so that a block would end in a failure after the limit of
        // program() and not hold up the test itself.
        const CliRun refused = program({"rewrite", file, "-o", c.target});
        EXPECT_EQ(refused.status, 1);
        // A folder is reported by rewrite as a failed open with the system's error code, while a
        // pipe and a device get a text that says no database can be saved in them. In both cases
        // the line about the failed save follows.
        const QString saveMessage =
            c.target == folder ? "Could not open database file.\n" + c.target + "\nError code 21"
                               : "This is not a file that a database can be saved in:\n" + c.target;
        EXPECT_EQ(refused.err.toStdString(),
                  (saveMessage + "\nSaving pdb file failed.\n").toStdString());
        EXPECT_EQ(kind(c.target), before);

        const CliRun exported = program({"export", file, "-o", c.target});
        EXPECT_EQ(exported.status, 1);
        EXPECT_EQ(
            exported.err.toStdString(),
            ("Could not write " + c.target + ": it is " + c.is + ", not a file\n").toStdString());
        EXPECT_EQ(kind(c.target), before);
    }
    // QDir::System is needed for the pipe and the device to be listed at all. The whole list is
    // joined, so a temporary file of either command would show by its .tmp.
    QStringList names = QDir(dir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                              QDir::NoDotAndDotDot);
    EXPECT_FALSE(names.join(' ').contains(".tmp")) << names.join(' ').toStdString();
}

// A small file system of its own, so that the disk really fills up.
class FullDisk {
public:
    // Mounting needs a privilege and may fail. The constructor keeps quiet about that, and a test
    // has to ask mounted() before it writes into the folder; otherwise its files would land on the
    // ordinary disk and nothing would fill up.
    explicit FullDisk(const QString &folder, const char *size) : m_folder(QFile::encodeName(folder))
    {
        QDir().mkpath(folder);
        // tmpfs takes its limit as a mount option, for example size=64k for 65536 bytes.
        const std::string options = std::string("size=") + size;
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~FullDisk()
    {
        // MNT_DETACH takes the mount out of the tree at once, even while a file on it is still
        // open. It has to happen before the temporary folder is removed, which holds for a local
        // object of the test body.
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

TEST_F(CliTest, AFullDiskSaysSoAndKeepsTheOldFile)
{
    // Each record has a note of 300 bytes, so 400 of them make more than 120000 bytes as CSV and
    // as a database, against 65536 on the small disk. The input itself lies in the ordinary
    // folder.
    std::vector<TestRecord> records;
    for (int i = 0; i < 400; ++i)
        records.push_back(Record(0, {"record " + std::to_string(i), "", std::string(300, 'n')}));
    const QString file =
        write("big.pdb", Bytes(BuildPdb(SampleHeader(), SampleAppInfo(), records)));
    const FullDisk disk(path("small"), "64k");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs the right to";
    struct Case {
        QStringList arguments;
        const char *target;
        const char *says;
    };
    const Case cases[] = {
        {{"export", file, "-o", path("small/out.csv")}, "small/out.csv", "No space left on device"},
        {{"rewrite", file, "-o", path("small/out.pdb")}, "small/out.pdb", "Error code 28"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target);
        // The old file is a few bytes long and fits, so it is the new one that runs out of room.
        // The old one can survive because a save fills a separate file first and renames it over
        // the target afterwards.
        write(c.target, "the old file");
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.says)) << run.err.toStdString();
        EXPECT_EQ(read(c.target), "the old file");
        EXPECT_EQ(QDir(path("small")).entryList(QDir::Files | QDir::Hidden).size(),
                  1); // no temporary file
        // Empties the small disk again, so that the second case starts from the same state as the
        // first.
        QFile::remove(path(c.target));
    }
}

// Larger than any List database can be: refused before it is read, also
// where its size no longer fits 32 bits.
TEST_F(CliTest, FilesLargerThanAnyDatabaseAreRefusedUnread)
{
    const QString file = write("huge.pdb", Bytes(SampleFile()));
    // 200 MiB is plainly too large. The second size is 4294967296 + 5088: cut down to 32 bits it
    // would read as 5088, which a small database may well have, so a limit checked on a 32-bit
    // value would let it pass.
    for (const qint64 size : {qint64(200) << 20, (qint64(4) << 30) + 5088}) {
        SCOPED_TRACE(size);
        // The start of the file is still the sample database, so the refusal has to come from the
        // size and not from the content.
        ASSERT_TRUE(QFile::resize(file, size)); // sparse: no disk is used
        for (const char *command : {"info", "check", "export"}) {
            SCOPED_TRACE(command);
            const CliRun run = cli({command, file});
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.err, "This file is too large to be a List database:\n" +
                                   QFile::encodeName(file) + "\n");
            EXPECT_TRUE(run.out.isEmpty());
        }
        const CliRun rewrite = cli({"rewrite", file, "-o", path("out.pdb")});
        EXPECT_EQ(rewrite.status, 1);
        EXPECT_FALSE(exists("out.pdb"));
    }
}

// A save that was killed left its temporary file; the next save to that
// folder removes it. What decides is the lock its writer holds, not the
// process id in its name: a live writer in another PID namespace has an id
// that means nothing here, and a dead one's id may be taken again.
TEST_F(CliTest, TheNextSaveRemovesWhatAKilledOneLeft)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    // Searches downwards from 999999 for a process id that is not in use and gives up at 1000.
    // Signal 0 delivers nothing; the call merely tells whether a process could be signalled.
    pid_t gone = 999999;
    while (gone > 1000 && ::kill(gone, 0) == 0)
        --gone;
    // Held by a writer whose process id is not one of ours.
    const QString live = QStringLiteral(".corvane-%1-3.tmp").arg(gone);
    // Left by a writer whose process id is running again.
    const QString stale = QStringLiteral(".corvane-%1-3.tmp").arg(::getppid());
    // Begins and ends like a temporary file of the tool but has no process id in its name, so it
    // must stay although nobody holds a lock on it.
    const QString foreign = QStringLiteral(".corvane-notes.tmp");
    for (const QStringList &arguments : {QStringList{"rewrite", file, "-o", path("out.pdb")},
                                         QStringList{"export", file, "-o", path("out.csv")}}) {
        SCOPED_TRACE(arguments.first().toStdString());
        // Written anew for each command, because the run before has removed the stale file.
        for (const QString &name : {stale, live, foreign})
            write(name, "left");
        // This descriptor plays the part of the live writer. O_CLOEXEC keeps the started tool from
        // inheriting it.
        const int held = ::open(QFile::encodeName(path(live)).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        // flock() needs no write access, so a read-only descriptor will do. The lock lasts until
        // the descriptor is closed, which therefore has to wait until the run below is over.
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const CliRun run = program(arguments);
        ::close(held);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The unlocked file goes although its id belongs to this test's parent process, and the
        // locked one stays although its id is unused. A tool that went by the ids would get both
        // the wrong way round.
        EXPECT_FALSE(exists(stale));
        EXPECT_TRUE(exists(live));
        EXPECT_TRUE(exists(foreign));
    }
}

// A save of a program in another PID namespace (a sandbox sharing the
// folder) has a process id in its temporary file's name that means nothing
// here; its lock keeps the file from the next save all the same, and the
// save then ends as it began. A tracer holds it up before its rename.
TEST_F(CliTest, ALiveSaveInAnotherPidNamespaceKeepsItsTemporaryFile)
{
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    const QString strace = QStandardPaths::findExecutable(QStringLiteral("strace"));
    // A trial run finds out whether a PID namespace can be made here and its last process id set.
    // Both need a privilege, and without it the test is skipped.
    if (unshare.isEmpty() || strace.isEmpty() ||
        QProcess::execute(unshare, {"--pid", "--fork", "--mount-proc", "sh", "-c",
                                    "echo 500 > /proc/sys/kernel/ns_last_pid"}) != 0)
        GTEST_SKIP() << "no PID namespace or no tracer here";
    const QString file = write("books.pdb", Bytes(SampleFile()));
    // The namespace's ids start past a range that no process here has.
    int base = 20000;
    // Looks for 50 free ids in a row. An id in use moves the start behind it: if 20010 is taken,
    // base becomes 20011 and the scan goes on to 20060.
    for (int id = base; id < base + 50 && base < 4000000; ++id) {
        if (::kill(pid_t(id), 0) == 0)
            base = id + 1;
    }
    // The shell gets strace as $0, the tool as $1, the database as $2 and the output file as $3.
    // Writing base to ns_last_pid makes the namespace hand out base + 1 next. The injected delay
    // holds the rename back for two seconds, in which the temporary file exists and is locked. The
    // final exit passes on the status that strace took over from the tool.
    const QString script = QStringLiteral("echo %1 > /proc/sys/kernel/ns_last_pid && "
                                          "\"$0\" -qq -o /dev/null -e inject=rename:delay_enter=2s "
                                          "\"$1\" export \"$2\" -o \"$3\"; exit $?")
                               .arg(base);
    QProcess live;
    // Started directly and not through program(), which would wait for the end: this save has to
    // be still at work while the second one runs.
    live.start(unshare, {"--pid", "--fork", "--mount-proc", "sh", "-c", script, strace,
                         QStringLiteral(CORVANE_CLI_PATH), file, path("out.csv")});
    ASSERT_TRUE(live.waitForStarted());
    auto temporaries = [&] {
        return QDir(dir()).entryList({".corvane-*.tmp"}, QDir::Files | QDir::Hidden);
    };
    // The temporary file appears once the traced save has begun to write. Polling for up to 10
    // seconds adapts to the speed of the machine, which a fixed sleep would not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !temporaries().isEmpty(); }, 10000));
    const QString temporary = temporaries().front();
    // In a name such as .corvane-20003-3.tmp the part between the two hyphens is 20003, the
    // writer's id as seen inside its namespace.
    const int id = temporary.section('-', 1, 1).toInt();
    // Shows that the id comes from the prepared range. With an id that is known here the test
    // would say nothing about foreign ones.
    EXPECT_GT(id, base);
    EXPECT_NE(::kill(pid_t(id), 0), 0) << "the id in the name is one of a process here";

    // Saves into the same folder while the first save is held up, and so comes across its
    // temporary file.
    const CliRun other = program({"export", file, "-o", path("other.csv")});
    EXPECT_EQ(other.status, 0) << other.err.toStdString();
    EXPECT_TRUE(exists(temporary));

    // Once the delay is over the first save must still find its temporary file to rename: the
    // output is complete and the temporary name is gone.
    ASSERT_TRUE(live.waitForFinished(30000));
    EXPECT_EQ(live.exitCode(), 0) << live.readAllStandardError().toStdString();
    EXPECT_EQ(read("out.csv"), Utf8(kSampleCsv));
    EXPECT_FALSE(exists(temporary));
}

// A killed run cannot remove its working folder; the next run that needs one
// removes those that no running tool holds, and only those.
TEST_F(CliTest, TheNextRunRemovesTheWorkingFoldersOfKilledOnes)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    const QString temp = path("tmp");
    // The first three names have the form of the tool's own folders, six characters after
    // corvane-cli-. The fourth has a longer ending and must be left alone whatever it holds.
    const QString stale = temp + "/corvane-cli-Aa1bB2";
    const QString lockless = temp + "/corvane-cli-Cc3dD4"; // killed before its lock was made
    const QString live = temp + "/corvane-cli-Ee5fF6";
    const QString foreign = temp + "/corvane-cli-notes-of-mine";
    // A store file in each folder means that removing a folder takes its content with it, as after
    // a run that was really killed.
    for (const QString &folder : {stale, lockless, live, foreign}) {
        ASSERT_TRUE(QDir().mkpath(folder));
        WriteFile(folder + "/arbeit.tps", QByteArray(5000, 's'));
    }
    // A lock file that nobody holds belongs to a run that is over. The one in the live folder is
    // held by the descriptor opened below.
    WriteFile(stale + "/.lock", QByteArray());
    WriteFile(live + "/.lock", QByteArray());
    const int held = ::open(QFile::encodeName(live + "/.lock").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tool makes its working folder under TMPDIR, so its search for old ones stays inside this
    // test. Without the variable it would look through the temporary folder shared by the whole
    // machine.
    environment.insert(QStringLiteral("TMPDIR"), temp);
    process.setProcessEnvironment(environment);
    // rewrite needs a working store and with it a working folder, so it is a run that clears up
    // old ones. The reading commands work without a store.
    process.start(QStringLiteral(CORVANE_CLI_PATH), {"rewrite", file, "-o", path("out.pdb")});
    ASSERT_TRUE(process.waitForFinished(60000));
    ::close(held);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    // Hidden entries are included. The run's own working folder has to be gone as well, or a third
    // name would stand in the list.
    QStringList left = QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, QStringList({"corvane-cli-Ee5fF6", "corvane-cli-notes-of-mine"}));
    EXPECT_TRUE(QFile::exists(live + "/arbeit.tps"));
}

// Interrupted, the tool removes its working folder and ends as the signal
// ends a program. The open of a pipe that nobody writes into holds it up
// while the working store exists.
TEST_F(CliTest, AnInterruptedRunLeavesNoWorkingFolder)
{
    // The tool waits in the open of this pipe for as long as the test needs. A plain file would be
    // read before the signal could arrive.
    const QString fifo = path("in.pdb");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString temp = path("tmp");
    ASSERT_TRUE(QDir().mkpath(temp));
    // The signals by which another program, the keyboard or a closing terminal ends a tool. One
    // pipe serves the three runs, as none of them gets to read from it.
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temp);
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(CORVANE_CLI_PATH));
        process.setArguments({"rewrite", fifo, "-o", path("out.pdb")});
        process.start();
        ASSERT_TRUE(process.waitForStarted());
        auto entries = [&] {
            return QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // The new entry shows that the working folder exists. A signal sent earlier would find
        // nothing to clean up, and the test would pass without having shown anything.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !entries().isEmpty(); }, 10000));
        ::kill(pid_t(process.processId()), signal);
        ASSERT_TRUE(process.waitForFinished(10000));
        // Qt reports CrashExit for a process that a signal ended. The tool must still die of a
        // signal after its clean-up, and not exit with a code, so that its caller can see it was
        // interrupted.
        EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
        EXPECT_TRUE(entries().isEmpty()) << entries().join(' ').toStdString();
        EXPECT_FALSE(exists("out.pdb"));
    }
}

// A shared folder that takes no new file, holding a file we may write: a save
// could only overwrite the file in place, which a kill or a power cut would
// leave torn. It is refused, and the file stays as it was.
TEST_F(CliTest, AFolderThatTakesNoNewFileIsRefusedAndTheFileKept)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    ASSERT_TRUE(QDir().mkpath(path("shared")));
    // 20000 bytes are far more than the new database has, so a file overwritten in place would
    // differ at its start or in its length.
    const QByteArray old(20000, 'x');
    write("shared/list.pdb", old);
    // The immutable flag forbids adding, removing and renaming entries of the folder, while a file
    // already in it can still be written. Permissions would not do, because they do not hold back
    // a test run by root.
    const auto immutable = [&](bool on) {
        return QProcess::execute(QStringLiteral("chattr"), {on ? "+i" : "-i", path("shared")}) == 0;
    };
    if (!immutable(true))
        GTEST_SKIP() << "this file system cannot make a folder take no new file";
    const CliRun run = cli({"rewrite", file, "-o", path("shared/list.pdb")});
    const QStringList left = QDir(path("shared")).entryList(QDir::Files | QDir::Hidden);
    // Taken off again before the results are judged, and with EXPECT, so that no failed check can
    // leave the flag set: the temporary folder could then not be deleted. The listing is made
    // before, while the folder is as the tool left it.
    EXPECT_TRUE(immutable(false));
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.toStdString(),
              ("The folder of this file cannot be written, so the file cannot be replaced "
               "safely:\n" +
               path("shared/list.pdb") +
               "\nSave the database in another folder with Save as.\nSaving pdb file failed.\n")
                  .toStdString());
    EXPECT_EQ(read("shared/list.pdb"), old);
    EXPECT_EQ(left, QStringList({"list.pdb"}));
}

// The open failures are the window's own messages, on standard error.
TEST_F(CliTest, ReadingCommandsReportTheImportsMessages)
{
    // The creator differs from LSdb in the case of one letter, so it has to be compared byte for
    // byte.
    DbHeader other = SampleHeader();
    std::memcpy(other.creator.data(), "LSdB", 4);
    const QString wrongCreator = write("other.pdb", Bytes(BuildPdb(other, SampleAppInfo(), {})));
    const QString empty = write("empty.pdb", QByteArray());
    const QString missing = path("missing.pdb");
    struct Case {
        QStringList arguments;
        QString err;
    };
    // Three failures through four commands: a file that is not there, one without any bytes and a
    // database of another kind. For rewrite the message of the import stands alone, without the
    // line about a failed save, because it stops before saving.
    const Case cases[] = {
        {{"info", missing}, "Could not open database file.\n" + missing + "\nError code 2\n"},
        {{"export", empty}, "File does not contain data.\n" + empty + "\n"},
        {{"check", wrongCreator}, "This is not a List database:\n" + wrongCreator + "\n"},
        {{"rewrite", missing, "-o", path("out.pdb")},
         "Could not open database file.\n" + missing + "\nError code 2\n"},
    };
    for (const Case &c : cases) {
        const CliRun run = cli(c.arguments);
        EXPECT_EQ(run.status, 1) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(QString::fromUtf8(run.err), c.err);
        EXPECT_EQ(run.out, QByteArray());
    }
    EXPECT_FALSE(exists("out.pdb"));
}

// --- import ---

TEST_F(CliTest, ImportBuildsADatabaseThatExportsTheSameRows)
{
    // The rows hold quoted commas and quotes, CR LF and lone CR inside notes, an empty category, a
    // name with trailing blanks and a last row that ends in LF. The byte order mark is a literal
    // of its own because the C of Category would be read as one more hex digit of \xBF.
    const QString csv =
        write("in.csv", Utf8("\xEF\xBB\xBF"
                             "Category,Name,Phone,Note\r\n"
                             "Friends,\"Doe, Jane\",\"555 \"\"home\"\"\",\"first\r\nsecond\"\r\n"
                             ",Plain,,\r\n"
                             "Unfiled,Zo\xc3\xab,+49 \xe2\x82\xac,\r\n"
                             "Work  ,Boss,,\"x\ry\r\rz\"\r\n"
                             "Friends,Kim,,\xc5\x93uvre\n"));
    const CliRun import = cli({"import", csv, "-o", path("contacts.pdb"), "--name", "Contacts"});
    ASSERT_EQ(import.status, 0) << import.err.toStdString();
    EXPECT_EQ(import.err, QByteArray());

    const CliRun exported = cli({"export", path("contacts.pdb")});
    EXPECT_EQ(exported.status, 0);
    // Where this differs from the input it shows the rules of the import: an empty category
    // becomes Unfiled, Work loses its trailing blanks, and CR LF as well as a lone CR becomes one
    // LF. The note with x, y and z turns into four lines, the third of them empty.
    EXPECT_EQ(exported.out, Utf8("Category,Name,Phone,Note\r\n"
                                 "Friends,\"Doe, Jane\",\"555 \"\"home\"\"\",\"first\nsecond\"\r\n"
                                 "Unfiled,Plain,,\r\n"
                                 "Unfiled,Zo\xc3\xab,+49 \xe2\x82\xac,\r\n"
                                 "Work,Boss,,\"x\ny\n\nz\"\r\n"
                                 "Friends,Kim,,\xc5\x93uvre\r\n"));

    // Exported again, the rows come back unchanged.
    const QString again = write("again.csv", exported.out);
    // The first pass has brought the texts into their final form, so a second import and export
    // must change nothing.
    ASSERT_EQ(cli({"import", again, "-o", path("again.pdb")}).status, 0);
    EXPECT_EQ(cli({"export", path("again.pdb")}).out, exported.out);

    // A new database's header and AppInfo, the categories in order of first
    // appearance, the texts as Windows-1252 bytes.
    const std::string pdb = read("contacts.pdb").toStdString();
    // Guards the raw reads below, which take the header and the AppInfo block straight out of the
    // string.
    ASSERT_GT(pdb.size(), 600u);
    const DbHeader header = DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(
        reinterpret_cast<const std::uint8_t *>(pdb.data()), kHeaderSize));
    // The name field is 32 bytes wide; Contacts takes 8 of them and 24 zero bytes must follow.
    EXPECT_EQ(std::string(header.name.data(), 32), "Contacts" + std::string(24, '\0'));
    EXPECT_EQ(header.recordCount, 5);
    EXPECT_EQ(header.version, 0);
    EXPECT_EQ(std::string(header.type.data(), 4), "DATA");
    EXPECT_EQ(std::string(header.creator.data(), 4), "LSdb");
    AppInfoBlock info;
    std::memcpy(info.bytes.data(), pdb.data() + header.appInfoOffset, kAppInfoSize);
    EXPECT_EQ(info.categoryLabel(0), "Unfiled");
    EXPECT_EQ(info.categoryLabel(1), "Friends");
    EXPECT_EQ(info.categoryLabel(2), "Work");
    EXPECT_TRUE(info.categoryFree(3));
    EXPECT_EQ(info.fieldLabel1(), "Name");
    EXPECT_EQ(info.fieldLabel2(), "Phone");
    // A new database has the flags 00 0E and gives slot 1 the ID 16, the same values that
    // PdbImage::DefaultAppInfo writes.
    EXPECT_EQ(info.bytes[1], 0x0E);
    EXPECT_EQ(info.bytes[AppInfoBlock::kUniqueIdsOffset + 1], 16);
    EXPECT_NE(pdb.find("Zo\xeb"), std::string::npos);
    EXPECT_NE(pdb.find("\x9cuvre"), std::string::npos);
    EXPECT_NE(pdb.find("first\nsecond"), std::string::npos);
    EXPECT_EQ(pdb.find("first\r"), std::string::npos);
    // The length of 7 takes in the closing NUL, which shows that the stored text ends right after
    // the z.
    EXPECT_NE(pdb.find(std::string("x\ny\n\nz\0", 7)), std::string::npos);

    const CliRun check = cli({"check", path("contacts.pdb")});
    EXPECT_EQ(check.status, 0) << check.out.toStdString();
}

// A note of 4096 line breaks is twice as long in CSV, with CR LF: the longest
// text the reader must take.
TEST_F(CliTest, ImportTakesANoteOfOnlyCrLfLineBreaks)
{
    // Once each CR LF has become one LF this is 4096 bytes, all that a note holds, but in the CSV
    // it is 8192. A limit of 4096 on the raw text would refuse a note that fits.
    std::string note;
    for (int i = 0; i < 4096; ++i)
        note += "\r\n";
    const QString csv =
        write("in.csv", Bytes("Category,A,B,Note\r\nUnfiled,x,,\"" + note + "\"\r\n"));
    const CliRun run = cli({"import", csv, "-o", path("out.pdb")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const CliRun back = cli({"export", path("out.pdb"), "--format", "json"});
    const QJsonArray records = QJsonDocument::fromJson(back.out)["records"].toArray();
    ASSERT_EQ(records.size(), 1);
    // Exactly 4096 line feeds: none was lost at the end of the note and none was doubled.
    EXPECT_EQ(records[0].toObject()["note"].toString(), QString(4096, u'\n'));
}

TEST_F(CliTest, ImportTakesTheLabelsFromOptionsAndTheLongestTexts)
{
    // The most that fits everywhere: 120, 121 and 4096 bytes for the texts, 16 for the category
    // and the label, 32 for the name. The refusal cases further down try one byte more of each.
    const std::string f1(120, 'a'), f2(121, 'b'), note(4096, 'c');
    const QString csv = write("in.csv", Bytes("Category,A,B,Note\r\n" + std::string(16, 'k') + "," +
                                              f1 + "," + f2 + "," + note + "\r\n"));
    // The options replace the labels A and B of the header row. An empty --field2 counts as given
    // and clears the second label, so nothing follows it in the output of info.
    ASSERT_EQ(cli({"import", csv, "-o", path("out.pdb"), "--field1", "First label 1234", "--field2",
                   "", "--name", std::string(32, 'n').c_str()})
                  .status,
              0);
    EXPECT_EQ(cli({"info", path("out.pdb")}).out,
              Bytes("Name: " + std::string(32, 'n') +
                    "\nField 1: First label 1234\nField 2: \n"
                    "Code page: windows-1252 (the default)\n"
                    "Categories:\n  Unfiled: 0\n  " +
                    std::string(16, 'k') + ": 1\nRecords: 1\n"));
    EXPECT_EQ(cli({"export", path("out.pdb")}).out,
              Bytes("Category,First label 1234,,Note\r\n" + std::string(16, 'k') + "," + f1 + "," +
                    f2 + "," + note + "\r\n"));
}

// A record in a slot without a name keeps its slot through export and
// import; the named categories take the slots around it.
TEST_F(CliTest, ACategorySlotWithoutANameSurvivesExportAndImport)
{
    AppInfoBlock info = SampleAppInfo();
    info.setCategoryLabel(1, ""); // Travel stays in slot 2
    // Slot 3's label is a blank: it has no name either.
    info.bytes[AppInfoBlock::kLabelsOffset + 16 * 3] = ' ';
    // The records come in the order of the slots 2, 1, 15, 0 and 3. If the import filled the slots
    // by first appearance alone, Travel would end up in slot 1 and not in slot 2.
    const QString file = write(
        "slots.pdb", Bytes(BuildPdb(SampleHeader(), info,
                                    {Record(2, {"Trip", "", ""}), Record(1, {"Lost", "", ""}),
                                     Record(15, {"Far", "", ""}), Record(0, {"Plain", "", ""}),
                                     Record(3, {"New", "", ""})})));

    // A slot without a name is written as its number in brackets, and the import reads this form
    // back as the slot itself.
    const QByteArray csv = Utf8("Category,Title,Author,Note\r\n"
                                "Travel,Trip,,\r\n"
                                "(category 1),Lost,,\r\n"
                                "(category 15),Far,,\r\n"
                                "Unfiled,Plain,,\r\n"
                                "(category 3),New,,\r\n");
    const CliRun exported = cli({"export", file});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();
    EXPECT_EQ(exported.out, csv);

    const QString again = write("again.csv", exported.out);
    const CliRun imported = cli({"import", again, "-o", path("again.pdb")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(cli({"export", path("again.pdb")}).out, csv);
    const std::string pdb = read("again.pdb").toStdString();
    // EntryOffset(5) is 78 + 8 * 5 = 118, the end of a list of five entries, so the reads of the
    // loop below stay inside the string.
    ASSERT_GT(pdb.size(), EntryOffset(5));
    const std::uint8_t categoryIndexes[] = {2, 1, 15, 0, 3};
    // An entry starts with the 4 bytes of the data offset; the byte after them holds the category
    // index.
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(std::uint8_t(pdb[EntryOffset(i) + 4]), categoryIndexes[i]) << i;
    AppInfoBlock written;
    // Two zero bytes follow the list, so the block starts at 118 + 2 = 120.
    std::memcpy(written.bytes.data(), pdb.data() + EntryOffset(5) + 2, kAppInfoSize);
    EXPECT_EQ(written.categoryLabel(2), "Travel");
    for (const std::size_t k : {1, 3, 4, 15})
        EXPECT_TRUE(written.categoryFree(k)) << k;
}

// One CSV text that the import must refuse, with the message it must give. The text is kept as
// bytes, since some cases are not valid UTF-8; the options are added behind the usual arguments.
struct RefusalCase {
    const char *what;
    std::string csv;
    QStringList options;
    int line;          // 0: a refusal without a line
    const char *error; // after "in.csv:line: ", or the whole text without a line
};

void PrintTo(const RefusalCase &c, std::ostream *os)
{
    *os << c.what;
}

class CliImportRefusalTest : public CliTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CliImportRefusalTest, RefusesWithTheLineAndWritesNothing)
{
    const RefusalCase &c = GetParam();
    const QString csv = write("in.csv", Bytes(c.csv));
    const CliRun run = cli(QStringList{"import", csv, "-o", path("out.pdb")} + c.options);
    EXPECT_EQ(run.status, 1);
    // arg() with several strings fills the markers in one pass, so a percent sign in the path or
    // in the message is not taken for another marker.
    const QString expected =
        c.line > 0 ? QStringLiteral("%1:%2: %3\n")
                         .arg(csv, QString::number(c.line), QString::fromUtf8(c.error))
                   : QString::fromUtf8(c.error) + "\n";
    EXPECT_EQ(QString::fromUtf8(run.err), expected);
    EXPECT_EQ(run.out, QByteArray());
    // The file was not there before, so its absence shows that a refused import leaves nothing
    // half written behind.
    EXPECT_FALSE(exists("out.pdb"));
}

const std::string kHead = "Category,Title,Author,Note\r\n";
const std::string kRow = "Fiction,Dune,Herbert,\r\n";

std::string Categories(int count)
{
    std::string rows;
    for (int i = 1; i <= count; ++i)
        rows += "c" + std::to_string(i) + ",x,,\r\n";
    return rows;
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliImportRefusalTest,
    ::testing::Values(
        RefusalCase{"FirstFieldTooLong",
                    kHead + kRow + "," + std::string(121, 'a') + ",,\r\n",
                    {},
                    3,
                    "The first field is 121 bytes long in Windows-1252; it holds at most 120."},
        RefusalCase{"SecondFieldTooLong",
                    kHead + ",," + std::string(122, 'b') + ",\r\n",
                    {},
                    2,
                    "The second field is 122 bytes long in Windows-1252; it holds at most 121."},
        RefusalCase{"NoteTooLong",
                    kHead + ",,," + std::string(4097, 'c') + "\r\n",
                    {},
                    2,
                    "The note is 4097 bytes long in Windows-1252; it holds at most 4096."},
        // Refused once it passes any field's length, not read to its end.
        RefusalCase{"NoteFarTooLong",
                    kHead + kRow + ",,,\"" + std::string(3 << 20, 'c') + "\"\r\n",
                    {},
                    3,
                    "A field is longer than any field of a database can be."},
        // Refused at the limit, before the quote that would be wrong too.
        RefusalCase{"UnquotedNoteFarTooLong",
                    kHead + kRow + ",,," + std::string(3 << 20, 'c') + "\"\r\n",
                    {},
                    3,
                    "A field is longer than any field of a database can be."},
        RefusalCase{"UnclosedNoteFarTooLong",
                    kHead + ",,,\"" + std::string(3 << 20, 'c'),
                    {},
                    2,
                    "A field is longer than any field of a database can be."},
        // The quoted note spans lines 2 to 4, so the next row starts on line 5.
        RefusalCase{"NotWindows1252",
                    kHead + ",a,,\"one\r\ntwo\r\nthree\"\r\n,b,\xe4\xb8\xad,\r\n",
                    {},
                    5,
                    "The second field holds the character U+4E2D, which Windows-1252 cannot hold."},
        RefusalCase{"NotWindows1252Astral",
                    kHead + ",\xf0\x9f\x98\x80,,\r\n",
                    {},
                    2,
                    "The first field holds the character U+1F600, which Windows-1252 cannot hold."},
        RefusalCase{"SixteenCategories",
                    kHead + Categories(16),
                    {},
                    17,
                    "The category \"c16\" is one too many: a database holds at most 15 named "
                    "categories."},
        // A store text ends at a NUL; the other control characters are refused
        // with it, in a note too, which may hold line breaks only.
        RefusalCase{"ControlCharacterInTheCategory",
                    kHead + kRow + "Fic\x7ftion,a,,\r\n",
                    {},
                    3,
                    "The category name holds the control character U+007F."},
        RefusalCase{"ControlCharacterInANote",
                    kHead + ",a,,\"one\r\ntwo\vthree\"\r\n",
                    {},
                    2,
                    "The note holds the control character U+000B."},
        RefusalCase{"LineBreakInTheCategory",
                    kHead + kRow + "\"Fic\ntion\",a,,\r\n",
                    {},
                    3,
                    "The category name holds a line break; it holds one line only."},
        RefusalCase{"LoneCrInTheFirstField",
                    kHead + ",\"a\rb\",,\r\n",
                    {},
                    2,
                    "The first field holds a line break; it holds one line only."},
        RefusalCase{"CrLfInTheSecondField",
                    kHead + ",,\"a\r\nb\",\r\n",
                    {},
                    2,
                    "The second field holds a line break; it holds one line only."},
        RefusalCase{"LineBreakInALabel",
                    "Category,\"Ti\ntle\",Author,Note\r\n" + kRow,
                    {},
                    1,
                    "The first field label holds a line break; it holds one line only."},
        RefusalCase{"CategoryNameTooLong",
                    kHead + std::string(17, 'k') + ",x,,\r\n",
                    {},
                    2,
                    "The category name is 17 bytes long in Windows-1252; it holds at most 16."},
        RefusalCase{"NoHeader",
                    kRow,
                    {},
                    1,
                    "The first row must be the header row: \"Category\", the two field labels "
                    "and \"Note\"."},
        RefusalCase{"EmptyFile",
                    "",
                    {},
                    1,
                    "The first row must be the header row: \"Category\", the two field labels "
                    "and \"Note\"."},
        RefusalCase{"HeaderLabelTooLong",
                    "Category,Seventeen chars!!,B,Note\r\n" + kRow,
                    {},
                    1,
                    "The first field label is 17 bytes long in Windows-1252; it holds at most 16."},
        RefusalCase{"FieldCount",
                    kHead + kRow + "Fiction,Dune\r\n",
                    {},
                    3,
                    "A row needs 4 fields (category, first field, second field, note); this one "
                    "has 2."},
        RefusalCase{"EmptyLine",
                    kHead + "\r\n" + kRow,
                    {},
                    2,
                    "A row needs 4 fields (category, first field, second field, note); this one "
                    "has 1."},
        RefusalCase{"UnclosedQuote",
                    kHead + kRow + ",\"open\r\nstill open,,\r\n",
                    {},
                    3,
                    "A quoted field is not closed."},
        RefusalCase{"TextAfterQuote",
                    kHead + ",\"a\"b,,\r\n",
                    {},
                    2,
                    "A closing quote is followed by more text."},
        RefusalCase{"BareQuote",
                    kHead + ",a\"b,,\r\n",
                    {},
                    2,
                    "A quote inside a field that does not start with a quote."},
        RefusalCase{
            "NotUtf8", kHead + kRow + ",caf\xe9,,\r\n", {}, 3, "The text is not valid UTF-8."},
        // Lines end at CR as well, as the rows do.
        RefusalCase{"NotUtf8WithCrLineEnds",
                    "Category,Title,Author,Note\r,a,,\r,caf\xe9,,\r",
                    {},
                    3,
                    "The text is not valid UTF-8."},
        RefusalCase{"NotUtf8AfterANoteOfLoneCrs",
                    kHead + ",a,,\"one\rtwo\"\n,caf\xe9,,\n",
                    {},
                    4,
                    "The text is not valid UTF-8."},
        // One byte order mark opens the file; any other is a character.
        RefusalCase{"SecondByteOrderMark",
                    "\xEF\xBB\xBF\xEF\xBB\xBF" + kHead + kRow,
                    {},
                    1,
                    "The first row must be the header row: \"Category\", the two field labels "
                    "and \"Note\"."},
        RefusalCase{"ByteOrderMarkOpeningARow",
                    kHead + kRow + "\xEF\xBB\xBF" + kRow,
                    {},
                    3,
                    "The category name holds the character U+FEFF, which Windows-1252 cannot "
                    "hold."},
        RefusalCase{"ByteOrderMarkOpeningANoteLine",
                    kHead + ",a,,\"one\n\xEF\xBB\xBFtwo\"\n",
                    {},
                    2,
                    "The note holds the character U+FEFF, which Windows-1252 cannot hold."},
        RefusalCase{"NameTooLong",
                    kHead + kRow,
                    {"--name", QString(33, 'n')},
                    0,
                    "--name: The name is 33 bytes long in Windows-1252; it holds at most 32."},
        RefusalCase{"LabelOptionNotWindows1252",
                    kHead + kRow,
                    {"--field2", QString(QChar(0x263A))},
                    0,
                    "--field2: The second field label holds the character U+263A, which "
                    "Windows-1252 cannot hold."},
        // No rows: the export's own refusal.
        RefusalCase{"NoRecords",
                    kHead,
                    {},
                    0,
                    "Your file should contain at least one record.\nSaving pdb file failed."}),
    [](const ::testing::TestParamInfo<RefusalCase> &info) { return info.param.what; });

// Spreadsheets end the file with one line end or several.
TEST_F(CliTest, ImportTakesTheRowsBeforeBlankLinesAtTheEnd)
{
    // The last row has no line end of its own; each ending in the loop supplies it. The longest
    // one mixes CR LF, LF, CR, CR LF and CR. Blank lines are dropped at the end of the file, while
    // one between rows is refused, as the case EmptyLine shows.
    const std::string rows = kHead + kRow + ",Emma,Austen,\"one\r\ntwo\"";
    for (const char *end : {"\r\n", "\r\n\r\n", "\n\n\n", "\r\r", "\r\n\n\r\r\n\r"}) {
        SCOPED_TRACE(Escaped(end));
        const QString csv = write("in.csv", Bytes(rows + end));
        const CliRun run = cli({"import", csv, "-o", path("out.pdb")});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(cli({"export", path("out.pdb")}).out,
                  Bytes(kHead + kRow + "Unfiled,Emma,Austen,\"one\ntwo\"\r\n"));
    }
}

TEST_F(CliTest, ImportRefusesANulCharacter)
{
    // The length is given because a string made from the bare literal would stop at the NUL.
    const QString csv = write("in.csv", Bytes(kHead + std::string(",a\0b,,\r\n", 8)));
    const CliRun run = cli({"import", csv, "-o", path("out.pdb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(QString::fromUtf8(run.err), csv + ":2: The first field holds a NUL character.\n");
    EXPECT_FALSE(exists("out.pdb"));
}

TEST_F(CliTest, ImportRefusalKeepsAnExistingFile)
{
    const QByteArray previous = Bytes(SampleFile());
    write("out.pdb", previous);
    // Fifteen good rows come before the one that is refused, so the existing file has to outlast
    // an import that fails at its last row.
    const QString csv = write("in.csv", Bytes(kHead + Categories(16)));
    EXPECT_EQ(cli({"import", csv, "-o", path("out.pdb")}).status, 1);
    EXPECT_EQ(read("out.pdb"), previous);
}

TEST_F(CliTest, ImportTakesAtMost32767Records)
{
    std::string rows;
    // 32767 is the largest value of a signed 16-bit number, which is what the header has for the
    // record count.
    for (int i = 0; i < 32767; ++i)
        rows += ",r,,\r\n";
    const QString most = write("most.csv", Bytes(kHead + rows));
    const CliRun accepted = cli({"import", most, "-o", path("most.pdb")});
    ASSERT_EQ(accepted.status, 0) << accepted.err.toStdString();
    EXPECT_TRUE(cli({"info", path("most.pdb")}).out.endsWith("Records: 32767\n"));

    const QString tooMany = write("toomany.csv", Bytes(kHead + rows + ",last,,\r\n"));
    const CliRun refused = cli({"import", tooMany, "-o", path("toomany.pdb")});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(QString::fromUtf8(refused.err),
              tooMany +
                  ":32769: A database holds at most 32767 records; this row is one too many.\n");
    EXPECT_FALSE(exists("toomany.pdb"));
}

// --- import of JSON ---

// The parts of a file that make the database, as its bytes: the name, the
// 16 category labels and the two field labels, and each record's list
// attributes and texts.
struct DatabaseBytes {
    std::string name;
    std::string labels;
    std::vector<std::pair<int, RecordTexts>> records;
    // Lets one EXPECT_EQ cover name, labels and records together; PrintTo below then shows both
    // sides in readable form.
    bool operator==(const DatabaseBytes &) const = default;
};

void PrintTo(const DatabaseBytes &d, std::ostream *os)
{
    *os << Escaped(d.name) << " | " << Escaped(d.labels);
    for (const auto &[attributes, texts] : d.records)
        *os << "\n  " << attributes << ": " << Escaped(texts.field1) << " | "
            << Escaped(texts.field2) << " | " << Escaped(texts.notes);
}

// Takes the parts from the raw bytes by way of the header and the record list, without the import
// under test. It expects the layout that a save writes, with the record data last, because the
// last record is taken to reach to the end of the file.
DatabaseBytes DatabaseOf(const QByteArray &file)
{
    const std::string pdb = file.toStdString();
    DatabaseBytes d;
    if (pdb.size() < kHeaderSize)
        return d;
    const DbHeader header = DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(
        reinterpret_cast<const std::uint8_t *>(pdb.data()), kHeaderSize));
    d.name = pdb.substr(0, kNameWidth);
    // The 16 labels of 16 bytes form one run, and the two field labels another of 32 bytes. They
    // are taken with their padding, so a stray byte behind a closing NUL counts as a difference.
    d.labels = pdb.substr(header.appInfoOffset + AppInfoBlock::kLabelsOffset, 16 * 16) +
               pdb.substr(header.appInfoOffset + AppInfoBlock::kFieldLabel1Offset, 32);
    for (std::size_t i = 0; i < std::size_t(header.recordCount); ++i) {
        const std::size_t from = Get32(pdb, EntryOffset(i));
        // An entry holds a start but no length, so a record ends where the next one begins.
        const std::size_t to =
            i + 1 < std::size_t(header.recordCount) ? Get32(pdb, EntryOffset(i + 1)) : pdb.size();
        d.records.emplace_back(
            std::uint8_t(pdb[EntryOffset(i) + 4]),
            DecodeRecordData(reinterpret_cast<const std::uint8_t *>(pdb.data()) + from, to - from));
    }
    return d;
}

// What CSV cannot carry: categories by slot, whatever their names, with or
// without records; texts at the widths of their fields in Windows-1252.
TEST_F(CliTest, ImportOfTheJsonExportGivesBackTheSameDatabase)
{
    // Names alone could not bring these records back: Books stands twice, slot 3 is called Unfiled
    // like slot 0, and slot 4 has a record but no label. Each record has to return to its slot by
    // number.
    AppInfoBlock info = SampleAppInfo();
    info.setCategoryLabel(1, "Books");
    info.setCategoryLabel(2, "Books");
    info.setCategoryLabel(3, "Unfiled");
    info.setCategoryLabel(5, "No records");
    info.setCategoryLabel(14, std::string(16, 'w')); // the whole width, no NUL
    info.setCategoryLabel(15, "Last \x80");
    // The record in slot 15 fills its fields with 120, 121 and 4096 bytes. In UTF-8 the first two
    // are 240 and 363 bytes long, so a limit measured on the JSON text would refuse them. The CR
    // at the end of its note and the CR LF in the last record must return as they were, which CSV
    // does not do.
    const QString file = write(
        "slots.pdb",
        Bytes(BuildPdb(SampleHeader(), info,
                       {Record(2, {"Second Books", "", ""}), Record(1, {"First Books", "", ""}),
                        Record(3, {"Named Unfiled", "", ""}), Record(0, {"Unfiled", "", ""}),
                        Record(4, {"Nameless slot", "", ""}),
                        Record(15, {std::string(120, '\xe9'), std::string(121, '\x80'),
                                    std::string(4095, 'n') + "\r"}),
                        Record(14, {"", "", "CR LF\r\nstays\rso"})})));
    const CliRun exported = cli({"export", file, "--format", "json", "-o", path("slots.json")});
    ASSERT_EQ(exported.status, 0) << exported.err.toStdString();

    const CliRun imported = cli({"import", path("slots.json"), "-o", path("again.pdb")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    EXPECT_EQ(imported.err, QByteArray());
    const DatabaseBytes before = DatabaseOf(read("slots.pdb"));
    // Without this, two files that could not be read would compare equal as empty values.
    ASSERT_EQ(before.records.size(), 7u);
    EXPECT_EQ(DatabaseOf(read("again.pdb")), before);

    // The options still take the place of the file's values.
    ASSERT_EQ(cli({"import", path("slots.json"), "-o", path("named.pdb"), "--name", "Other",
                   "--field2", "Writer"})
                  .status,
              0);
    EXPECT_TRUE(cli({"info", path("named.pdb")})
                    .out.startsWith("Name: Other\nField 1: Title\nField 2: Writer\n"));
}

// A database in another code page: --encoding reads its texts so, the JSON
// export names the code page, and its import gives back the same bytes
// without being told; --encoding on import takes the file's place.
TEST_F(CliTest, EncodingReadsTheTextsAndTheJsonNamesItsCodePage)
{
    AppInfoBlock info = SampleAppInfo();
    info.setCategoryLabel(1, "\x8f\xac\x90\xe0"); // 小説
    info.setFieldLabel1("\x96\xbc\x91\x4f");      // 名前, a trail byte below 0x80
    DbHeader header = SampleHeader();
    SetDatabaseName(header, "\x96\x7b"); // 本
    const QString file = write(
        "jp.pdb",
        Bytes(BuildPdb(header, info,
                       {Record(1, {"\x93\xfa\x96\x7b", "\x95\x5c", "\x83\x65\x83\x58\x83\x67"})})));

    // The expected texts are given as UTF-8 bytes, so the comparison does not go through the
    // decoder that is being tested.
    const CliRun shown = cli({"info", file, "--encoding", "shift_jis"});
    ASSERT_EQ(shown.status, 0) << shown.err.toStdString();
    EXPECT_TRUE(
        shown.out.startsWith(Utf8("Name: \xe6\x9c\xac\nField 1: \xe5\x90\x8d\xe5\x89\x8d\n")))
        << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains(Utf8("  \xe5\xb0\x8f\xe8\xaa\xac: 1\n")))
        << shown.out.toStdString();

    // The value may also follow an equals sign, and the name of the code page may be in upper
    // case; the run before used the other form of both.
    const CliRun csv = cli({"export", file, "--encoding=SHIFT_JIS"});
    ASSERT_EQ(csv.status, 0) << csv.err.toStdString();
    EXPECT_TRUE(csv.out.contains(Utf8("\xe5\xb0\x8f\xe8\xaa\xac,\xe6\x97\xa5\xe6\x9c\xac,"
                                      "\xe8\xa1\xa8,\xe3\x83\x86\xe3\x82\xb9\xe3\x83\x88\r\n")))
        << csv.out.toStdString();

    ASSERT_EQ(
        cli({"export", file, "--format", "json", "--encoding", "shift_jis", "-o", path("jp.json")})
            .status,
        0);
    const QJsonObject json = QJsonDocument::fromJson(read("jp.json")).object();
    EXPECT_EQ(json["codePage"].toString(), "shift_jis");
    EXPECT_EQ(json["records"].toArray()[0].toObject()["field1"].toString(),
              QString::fromUtf8("\xe6\x97\xa5\xe6\x9c\xac"));
    // The JSON names the code page that was asked for, even where it does not suit these bytes.
    // The option decides, and no guess takes its place.
    EXPECT_EQ(QJsonDocument::fromJson(
                  cli({"export", file, "--format", "json", "--encoding", "windows-1252"}).out)
                  .object()["codePage"]
                  .toString(),
              "windows-1252");

    const CliRun imported = cli({"import", path("jp.json"), "-o", path("again.pdb")});
    ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
    // The stored bytes are compared, which shows that the import encoded the texts in the code
    // page named by the JSON.
    EXPECT_EQ(DatabaseOf(read("again.pdb")), DatabaseOf(read("jp.pdb")));

    // The same text told to be Big5 is other bytes, or none at all.
    const CliRun big5 =
        cli({"import", path("jp.json"), "-o", path("big5.pdb"), "--encoding", "big5"});
    EXPECT_EQ(big5.status, 1);
    EXPECT_TRUE(big5.err.contains("which Big5 cannot hold")) << big5.err.toStdString();
    EXPECT_FALSE(exists("big5.pdb"));
}

// Without --encoding the program shows a file's texts as the window does:
// in the code page chosen for it there, else in the one the window would
// propose, and info says which one and why.
TEST_F(CliTest, WithoutEncodingTheCodePageIsTheWindowsForThatFile)
{
    const TextCodec &cyrillic = TextCodec::Of(CodePage::Windows1251);
    // The database builders take bytes, so the literals are encoded first. A character that the
    // code page lacks is reported as a failure of the test's own data.
    auto inCyrillic = [&](const char *text) {
        std::string bytes;
        EXPECT_TRUE(cyrillic.encode(QString::fromUtf8(text), &bytes)) << text;
        return bytes;
    };
    // Category 1 gets the same word in every database made here. The two long labels are added on
    // request and give the guess more letters to go by; without them Title and Author stay.
    auto database = [&](const char *name, bool labels, std::vector<TestRecord> records) {
        AppInfoBlock info = SampleAppInfo();
        if (labels) {
            info.setFieldLabel1(inCyrillic("Товар"));
            info.setFieldLabel2(inCyrillic("Количество"));
        }
        info.setCategoryLabel(1, inCyrillic("Еда"));
        DbHeader header = SampleHeader();
        SetDatabaseName(header, inCyrillic(name));
        return Bytes(BuildPdb(header, info, std::move(records)));
    };
    const QString shopping = write(
        "shopping.pdb", database("Покупки", true,
                                 {Record(1, {inCyrillic("Хлеб"), inCyrillic("две буханки"), ""}),
                                  Record(1, {inCyrillic("Молоко"), "1", ""})}));
    // Too few letters to tell: the window proposes nothing for these.
    const QByteArray briefBytes = database("Да", false, {Record(1, {"x", "y", ""})});
    const QString brief = write("brief.pdb", briefBytes);
    // The same bytes as the file before under another path, so what is remembered for the one must
    // not be applied to the other.
    const QString unchosen = write("unchosen.pdb", briefBytes);
    const QString western = write("books.pdb", Bytes(SampleFile()));
    // Stands for a choice made in the window. It goes into the settings file that the started
    // program reads later.
    RememberCodePage(brief, CodePage::Windows1251);

    struct Case {
        const char *what;
        QStringList arguments; // after the command and the file
        QString file;
        const char *page;     // the info line
        const char *category; // category 1 as shown
    };
    // The bytes C5 E4 E0 are Еда in windows-1251 and Åäà in windows-1252, so the category's name
    // shows which code page was really used, beside what the info line says. A relative path must
    // find what was remembered under the full one.
    const Case cases[] = {
        {"Guessed",
         {},
         shopping,
         "Code page: windows-1251 (guessed from its texts; --encoding chooses another)",
         "Еда"},
        {"Remembered",
         {},
         brief,
         "Code page: windows-1251 (as chosen for this file in Corvane)",
         "Еда"},
        {"RememberedByRelativePath",
         {},
         QStringLiteral("brief.pdb"),
         "Code page: windows-1251 (as chosen for this file in Corvane)",
         "Еда"},
        {"OptionOverRemembered",
         {"--encoding", "windows-1252"},
         brief,
         "Code page: windows-1252 (as --encoding names it)",
         "Åäà"},
        {"TooShortToGuess", {}, unchosen, "Code page: windows-1252 (the default)", "Åäà"},
        {"Western", {}, western, "Code page: windows-1252 (the default)", "Fiction"},
    };
    // The program as a person runs it, reading the settings file the window
    // wrote.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    auto run = [&](const QStringList &arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // SetUp has switched Qt's standard paths to their test locations, but for this process
        // alone. Pointing the program's configuration folder to that location lets both use one
        // settings file.
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        process.setProcessEnvironment(environment);
        process.setProgram(QStringLiteral(CORVANE_CLI_PATH));
        process.setArguments(arguments);
        process.setWorkingDirectory(dir());
        process.start();
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString category = QString::fromUtf8(c.category);
        const QString info = run(QStringList{"info", c.file} + c.arguments);
        EXPECT_TRUE(info.contains(QString::fromUtf8(c.page) + u'\n')) << info.toStdString();
        // The name is looked for with what surrounds it, two blanks and a colon here, a line break
        // and a comma in the CSV below, so a match inside another text does not count.
        EXPECT_TRUE(info.contains(QStringLiteral("  ") + category + QStringLiteral(": ")))
            << info.toStdString();
        const QString csv = run(QStringList{"export", c.file} + c.arguments);
        EXPECT_TRUE(csv.contains(u'\n' + category + u',')) << csv.toStdString();
    }
    // Nothing was remembered for the file the guess read.
    EXPECT_FALSE(RememberedCodePage(shopping));
}

// A small import file that each refusal case breaks in one place. Its
// second record has no categoryCode, as an older export wrote them.
QJsonObject GoodJson()
{
    // The first record has the code 2 and the index 1, which agree because the code is the slot
    // plus 1. The second has the index alone. Of the header only the name is given, so the import
    // has to supply the other values.
    return QJsonObject{
        {"header", QJsonObject{{"name", "List"}}},
        {"appInfo",
         QJsonObject{{"fieldLabel1", "A"},
                     {"fieldLabel2", "B"},
                     {"categories", QJsonArray{QJsonObject{{"index", 0}, {"label", "Unfiled"}},
                                               QJsonObject{{"index", 1}, {"label", "Work"}}}}}},
        {"records",
         QJsonArray{
             QJsonObject{{"categoryCode", 2},
                         {"categoryIndex", 1},
                         {"field1", "a"},
                         {"field2", "b"},
                         {"note", "c"}},
             QJsonObject{{"categoryIndex", 0}, {"field1", "x"}, {"field2", ""}, {"note", ""}}}}};
}

TEST_F(CliTest, ImportOfJsonWithoutCategoryCodesFilesByIndex)
{
    const QString json = write("in.json", QJsonDocument(GoodJson()).toJson());
    const CliRun run = cli({"import", json, "-o", path("out.pdb")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(cli({"info", path("out.pdb")}).out,
              Utf8("Name: List\nField 1: A\nField 2: B\n"
                   "Code page: windows-1252 (the default)\n"
                   "Categories:\n  Unfiled: 1\n  Work: 1\nRecords: 2\n"));
}

// What a save keeps of the header and the AppInfo block comes from the JSON
// where it gives it, and is a new database's where it does not.
TEST_F(CliTest, ImportOfJsonTakesTheFileValuesItGivesAndANewDatabasesElse)
{
    QJsonObject given = GoodJson();
    // Nested objects come out of a QJsonObject as copies, so a changed one has to be stored back
    // under its name.
    QJsonObject header = given["header"].toObject();
    header["version"] = 3;
    // 4000000000 does not fit an int but does fit the 32 unsigned bits of the header field.
    header["modificationNumber"] = qint64(4000000000);
    header["uniqueIdSeed"] = 0x123456;
    header["sortInfoOffset"] = 500;
    header["nextRecordListId"] = 2;
    header["type"] = "DATA";
    header["creator"] = "LSdb";
    given["header"] = header;
    QJsonObject info = given["appInfo"].toObject();
    // Stored high byte first as 80 and 03, which the expected values list one by one.
    info["categoryFlags"] = 0x8003;
    info["lastUniqueId"] = 40;
    // Slots 2 and 3 both have an empty label and differ in free. Slot 2 must come back as not
    // free, so the import has to take the member as given and not derive it from the label.
    info["categories"] = QJsonArray{
        QJsonObject{{"index", 0}, {"label", "Nicht abgelegt"}, {"uniqueId", 0}, {"free", false}},
        QJsonObject{{"index", 1}, {"label", "Work"}, {"uniqueId", 33}, {"free", false}},
        QJsonObject{{"index", 2}, {"label", ""}, {"uniqueId", 34}, {"free", false}},
        QJsonObject{{"index", 3}, {"label", ""}, {"uniqueId", 35}, {"free", true}}};
    given["appInfo"] = info;

    struct Expected {
        std::uint16_t version;
        std::uint32_t modificationNumber, uniqueIdSeed;
        std::array<int, 6> appInfo; // flags word, last unique ID, unique IDs of slots 1 to 4
        const char *unfiled;
        bool slot2Free;
    };
    // The second case is the small file itself. Its expected values are those of a new database:
    // the flags 00 0E and the IDs 16, 17 and 18 in slots 1 to 3.
    const struct {
        const char *what;
        QJsonObject json;
        Expected expected;
    } cases[] = {
        {"given",
         given,
         {3, 4000000000u, 0x123456, {0x80, 0x03, 40, 33, 34, 35}, "Nicht abgelegt", false}},
        {"left out", GoodJson(), {0, 0, 0, {0x00, 0x0E, 0, 16, 17, 18}, "Unfiled", true}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString json = write("in.json", QJsonDocument(c.json).toJson());
        const CliRun run = cli({"import", json, "-o", path("out.pdb")});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        ListContents pdb;
        ASSERT_TRUE(ReadListFile(path("out.pdb").toStdString(), &pdb).loaded);
        EXPECT_EQ(pdb.header.version, c.expected.version);
        EXPECT_EQ(pdb.header.modificationNumber, c.expected.modificationNumber);
        EXPECT_EQ(pdb.header.uniqueIdSeed, c.expected.uniqueIdSeed);
        // A save writes no sort-info block and no further record list.
        EXPECT_EQ(pdb.header.sortInfoOffset, 0u);
        EXPECT_EQ(pdb.header.nextRecordListId, 0u);
        const auto &bytes = pdb.info.bytes;
        // Gathers the two flag bytes, the last ID and the IDs of slots 1 to 3, so that a mismatch
        // prints the six together.
        const std::array<int, 6> appInfo{bytes[0],
                                         bytes[1],
                                         bytes[AppInfoBlock::kLastUniqueIdOffset],
                                         bytes[AppInfoBlock::kUniqueIdsOffset + 1],
                                         bytes[AppInfoBlock::kUniqueIdsOffset + 2],
                                         bytes[AppInfoBlock::kUniqueIdsOffset + 3]};
        EXPECT_EQ(appInfo, c.expected.appInfo);
        EXPECT_EQ(pdb.info.categoryLabel(0), c.expected.unfiled);
        EXPECT_EQ(pdb.info.categoryLabel(1), "Work");
        EXPECT_EQ(pdb.info.categoryFree(2), c.expected.slot2Free);
        EXPECT_TRUE(pdb.info.categoryFree(3));
        // Slot 4 is in neither JSON, so its ID is that of a new database, where it equals the
        // slot's number.
        EXPECT_EQ(bytes[AppInfoBlock::kUniqueIdsOffset + 4], 4);
    }
}

// GoodJson with one member changed, in the top object, "header", "appInfo",
// or entry i of "categories" or "records"; Undefined removes it.
QByteArray Changed(const char *within, qsizetype i, const char *member, const QJsonValue &value)
{
    // Takes an object by value and returns it changed, so the same step serves the top object, a
    // member and an entry of an array. The caller puts the result back in its place.
    const auto change = [&](QJsonObject object) {
        if (value.isUndefined())
            object.remove(member);
        else
            object[member] = value;
        return object;
    };
    QJsonObject json = GoodJson();
    const QString place = QString::fromLatin1(within);
    QJsonObject info = json["appInfo"].toObject();
    if (place.isEmpty()) {
        // An empty place means the file's top object. The index i is ignored here and for header
        // and appInfo; it counts from 0 in the arrays.
        json = change(json);
    } else if (place == "header" || place == "appInfo") {
        json[place] = change(json[place].toObject());
    } else if (place == "categories") {
        QJsonArray categories = info["categories"].toArray();
        // The change has to travel up through the copies: the entry into the array, the array into
        // appInfo, appInfo into the file. With one step left out the JSON would stay as it was,
        // and the case would import without a refusal.
        categories[i] = change(categories[i].toObject());
        info["categories"] = categories;
        json["appInfo"] = info;
    } else {
        QJsonArray records = json["records"].toArray();
        records[i] = change(records[i].toObject());
        json["records"] = records;
    }
    return QJsonDocument(json).toJson();
}

QByteArray ManyRecords(int count)
{
    QJsonObject json = GoodJson();
    QJsonArray records;
    // Empty texts and the compact form below keep a file of 32768 records small.
    for (int i = 0; i < count; ++i)
        records.append(
            QJsonObject{{"categoryIndex", 0}, {"field1", ""}, {"field2", ""}, {"note", ""}});
    json["records"] = records;
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

// One JSON text that the import must refuse. Without options the message starts with the path of
// the JSON file; with options it starts with the name of the one that is at fault.
struct JsonRefusalCase {
    const char *what;
    QByteArray json;
    const char *error; // after "in.json: ", or all of it for an option's
    QStringList options;
};

void PrintTo(const JsonRefusalCase &c, std::ostream *os)
{
    *os << c.what;
}

class CliJsonRefusalTest : public CliTest, public ::testing::WithParamInterface<JsonRefusalCase> {};

TEST_P(CliJsonRefusalTest, RefusesWithTheRecordAndMemberAndWritesNothing)
{
    const JsonRefusalCase &c = GetParam();
    const QString json = write("in.json", c.json);
    const CliRun run = cli(QStringList{"import", json, "-o", path("out.pdb")} + c.options);
    EXPECT_EQ(run.status, 1);
    const QString error = QString::fromUtf8(c.error);
    // The path is put in front here because it is known only once the test's temporary folder
    // exists.
    EXPECT_EQ(QString::fromUtf8(run.err),
              (c.options.isEmpty() ? json + ": " + error : error) + "\n");
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_FALSE(exists("out.pdb"));
}

// Undefined is not a JSON value and makes Changed remove the member. A null, written QJsonValue()
// in the cases, is stored like another value and has a refusal of its own.
const QJsonValue kRemoved(QJsonValue::Undefined);

INSTANTIATE_TEST_SUITE_P(
    Refusals, CliJsonRefusalTest,
    ::testing::Values(
        JsonRefusalCase{"NotJson",
                        "{\n  \"header\": {\"name\": \"List\"},\n  \"records\": [1 2]\n}\n",
                        "line 3, column 18 (byte offset 49): The text is not valid JSON: missing "
                        "value separator.",
                        {}},
        JsonRefusalCase{"UnknownCodePage",
                        Changed("", 0, "codePage", "utf-8"),
                        "codePage: The code page must be one of windows-1252, windows-1250, "
                        "windows-1251, windows-1253, windows-1254, shift_jis, big5, gbk, cp949, "
                        "not \"utf-8\".",
                        {}},
        JsonRefusalCase{"CodePageNotAString",
                        Changed("", 0, "codePage", 932),
                        "codePage: The value must be a string, not a number.",
                        {}},
        JsonRefusalCase{"MemberMissing",
                        Changed("", 0, "records", kRemoved),
                        "records: The member is missing.",
                        {}},
        JsonRefusalCase{"NotAnObject",
                        Changed("", 0, "header", "List"),
                        "header: The value must be an object, not a string.",
                        {}},
        JsonRefusalCase{"NotAString",
                        Changed("records", 1, "field1", 5),
                        "record 2, field1: The value must be a string, not a number.",
                        {}},
        JsonRefusalCase{"NameTooLong",
                        Changed("header", 0, "name", QString(33, 'n')),
                        "header.name: The name is 33 bytes long in Windows-1252; it holds at "
                        "most 32.",
                        {}},
        JsonRefusalCase{"LabelTooLong",
                        Changed("appInfo", 0, "fieldLabel2", QString(17, 'l')),
                        "appInfo.fieldLabel2: The second field label is 17 bytes long in "
                        "Windows-1252; it holds at most 16.",
                        {}},
        JsonRefusalCase{"CategoryLabelTooLong",
                        Changed("categories", 1, "label", QString(17, 'c')),
                        "appInfo.categories entry 2, label: The category label is 17 bytes long "
                        "in Windows-1252; it holds at most 16.",
                        {}},
        // Counted in Windows-1252 bytes, not in UTF-8.
        JsonRefusalCase{"FirstFieldTooLong",
                        Changed("records", 0, "field1", QString(121, u'\xe9')),
                        "record 1, field1: The first field is 121 bytes long in Windows-1252; it "
                        "holds at most 120.",
                        {}},
        JsonRefusalCase{"SecondFieldTooLong",
                        Changed("records", 0, "field2", QString(122, QChar(0x20AC))),
                        "record 1, field2: The second field is 122 bytes long in Windows-1252; "
                        "it holds at most 121.",
                        {}},
        JsonRefusalCase{"NoteTooLong",
                        Changed("records", 1, "note", QString(4097, 'n')),
                        "record 2, note: The note is 4097 bytes long in Windows-1252; it holds "
                        "at most 4096.",
                        {}},
        JsonRefusalCase{"NotWindows1252",
                        Changed("records", 0, "note", QString(QChar(0x263A))),
                        "record 1, note: The note holds the character U+263A, which "
                        "Windows-1252 cannot hold.",
                        {}},
        JsonRefusalCase{"Nul",
                        Changed("records", 1, "field2", QString::fromUtf8("a\0b", 3)),
                        "record 2, field2: The second field holds a NUL character.",
                        {}},
        JsonRefusalCase{"ControlCharacter",
                        Changed("header", 0, "name", "Li\x07st"),
                        "header.name: The name holds the control character U+0007.",
                        {}},
        JsonRefusalCase{"LineBreakInALabel",
                        Changed("categories", 1, "label", "Wo\nrk"),
                        "appInfo.categories entry 2, label: The category label holds a line "
                        "break; it holds one line only.",
                        {}},
        JsonRefusalCase{"CategoryIndexOutOfRange",
                        Changed("records", 1, "categoryIndex", 16),
                        "record 2, categoryIndex: The value must be a whole number from 0 to 15, "
                        "not 16.",
                        {}},
        JsonRefusalCase{"CategoryIndexNotWhole",
                        Changed("categories", 1, "index", 1.5),
                        "appInfo.categories entry 2, index: The value must be a whole number "
                        "from 0 to 15, not 1.5.",
                        {}},
        JsonRefusalCase{"CategoryIndexTwice",
                        Changed("categories", 1, "index", 0),
                        "appInfo.categories entry 2, index: The category index 0 is given twice: "
                        "also in entry 1.",
                        {}},
        JsonRefusalCase{"NoCategoryCode",
                        Changed("records", 0, "categoryCode", 1),
                        "record 1, categoryCode: The value must be a category code: 0 (no "
                        "category), 98 (Unfiled) or 2 to 16 (slots 1 to 15), not 1.",
                        {}},
        JsonRefusalCase{"CategoryCodeOfAnotherSlot",
                        Changed("records", 0, "categoryCode", 98),
                        "record 1, categoryCode: The category code 98 is one of category index "
                        "0, but the categoryIndex is 1.",
                        {}},
        JsonRefusalCase{"TooManyRecords",
                        ManyRecords(32768),
                        "record 32768: A database holds at most 32767 records; this record is "
                        "one too many.",
                        {}},
        JsonRefusalCase{"NameOptionTooLong",
                        QJsonDocument(GoodJson()).toJson(),
                        "--name: The name is 33 bytes long in Windows-1252; it holds at most 32.",
                        {"--name", QString(33, 'n')}},
        // The values of the file beyond its texts, each within its width.
        JsonRefusalCase{"VersionTooLarge",
                        Changed("header", 0, "version", 65536),
                        "header.version: The value must be a whole number from 0 to 65535, not "
                        "65536.",
                        {}},
        JsonRefusalCase{"ModificationNumberNegative",
                        Changed("header", 0, "modificationNumber", -1),
                        "header.modificationNumber: The value must be a whole number from 0 to "
                        "4294967295, not -1.",
                        {}},
        JsonRefusalCase{"UniqueIdSeedNotANumber",
                        Changed("header", 0, "uniqueIdSeed", "1234"),
                        "header.uniqueIdSeed: The value must be a number, not a string.",
                        {}},
        JsonRefusalCase{"SortInfoOffsetTooLarge",
                        Changed("header", 0, "sortInfoOffset", 4294967296.0),
                        "header.sortInfoOffset: The value must be a whole number from 0 to "
                        "4294967295, not 4294967296.",
                        {}},
        JsonRefusalCase{"NextRecordListIdNull",
                        Changed("header", 0, "nextRecordListId", QJsonValue()),
                        "header.nextRecordListId: The value must be a number, not null.",
                        {}},
        JsonRefusalCase{"TypeOfAnotherDatabase",
                        Changed("header", 0, "type", "appl"),
                        "header.type: The value must be \"DATA\", as in every List database, not "
                        "\"appl\".",
                        {}},
        JsonRefusalCase{"CreatorNotAString",
                        Changed("header", 0, "creator", 42),
                        "header.creator: The value must be a string, not a number.",
                        {}},
        JsonRefusalCase{"CategoryFlagsNotWhole",
                        Changed("appInfo", 0, "categoryFlags", 1.5),
                        "appInfo.categoryFlags: The value must be a whole number from 0 to 65535, "
                        "not 1.5.",
                        {}},
        JsonRefusalCase{"LastUniqueIdTooLarge",
                        Changed("appInfo", 0, "lastUniqueId", 256),
                        "appInfo.lastUniqueId: The value must be a whole number from 0 to 255, "
                        "not 256.",
                        {}},
        JsonRefusalCase{"CategoryUniqueIdNotANumber",
                        Changed("categories", 1, "uniqueId", QJsonArray{1}),
                        "appInfo.categories entry 2, uniqueId: The value must be a number, not an "
                        "array.",
                        {}},
        JsonRefusalCase{"CategoryUniqueIdNegative",
                        Changed("categories", 0, "uniqueId", -3),
                        "appInfo.categories entry 1, uniqueId: The value must be a whole number "
                        "from 0 to 255, not -3.",
                        {}},
        JsonRefusalCase{"FreeNotTrueOrFalse",
                        Changed("categories", 1, "free", 0),
                        "appInfo.categories entry 2, free: The value must be true or false, not "
                        "a number.",
                        {}},
        JsonRefusalCase{"FreeSlotWithALabel",
                        Changed("categories", 1, "free", true),
                        "appInfo.categories entry 2, free: A free category slot has no label, "
                        "but this one has a label.",
                        {}}),
    [](const ::testing::TestParamInfo<JsonRefusalCase> &info) { return info.param.what; });

// --- the round trip ---

// A test's List files, each as a device or an older Corvane left it.
std::vector<std::pair<std::string, std::string>> Fixtures()
{
    std::vector<std::pair<std::string, std::string>> files{{"sample", SampleFile()}};
    AppInfoBlock info = SampleAppInfo();
    // Labels that are hard to bring back: a renamed slot 0, Books twice, Unfiled outside slot 0, a
    // blank as a label, a name that fills its 16 bytes without a closing NUL and one with a tab in
    // it.
    info.setCategoryLabel(0, "Nicht abgelegt");
    info.setCategoryLabel(2, "Books");
    info.setCategoryLabel(3, "Books");
    info.setCategoryLabel(4, "Unfiled");
    info.bytes[AppInfoBlock::kLabelsOffset + 16 * 5] = ' ';
    info.setCategoryLabel(14, std::string(16, 'w'));
    info.setCategoryLabel(15, "Tab\tbed");
    info.bytes[AppInfoBlock::kByte275 + 1] = 0x5A;
    DbHeader header = SampleHeader();
    SetDatabaseName(header, std::string(32, '\xe9'));
    // A save sets this offset and the next record list to 0, so WithoutSaveValues leaves both out
    // of the comparison.
    header.sortInfoOffset = 4000;
    header.nextRecordListId = 9;
    // The records bring a tab as a whole text, fields filled to 120, 121 and 4096 bytes, each kind
    // of line break and one record without any text. 0x93 is slot 3 with flag bits.
    files.emplace_back(
        "slots", BuildPdb(header, info,
                          {Record(2, {"Second Books", "\t", ""}), Record(0x93, {"", "", "\t"}),
                           Record(5, {std::string(120, '\t'), std::string(121, '\x81'),
                                      std::string(4095, 'n') + "\r"}),
                           Record(15, {"", "", "CR LF\r\nstays\rso\n"}), Record(6, {})}));
    // The build gives the folder in CORVANE_IMPORT_CORPUS; a further file from it takes part once
    // its name is added to this list.
    for (const char *name : {"three.pdb"}) {
        QFile file(QStringLiteral(CORVANE_IMPORT_CORPUS "/") + name);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        files.emplace_back(name, file.readAll().toStdString());
    }
    return files;
}

// An export without what a save sets itself: the dates, the attributes and
// the offsets of blocks it does not write.
QJsonObject WithoutSaveValues(const QByteArray &json)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    QJsonObject header = object["header"].toObject();
    for (const char *member : {"attributes", "creationDate", "creationDateText", "modificationDate",
                               "modificationDateText", "lastBackupDate", "lastBackupDateText",
                               "sortInfoOffset", "nextRecordListId"})
        header.remove(member);
    object["header"] = header;
    return object;
}

// A member as text, for a readable failure.
std::string Member(const QJsonObject &json, const char *name, qsizetype i = -1)
{
    // QJsonDocument holds an object or an array but no single value, so the value is wrapped in an
    // array of one. An index below 0 takes the whole member, another one an entry of it.
    const QJsonValue value = i < 0 ? json[name] : json[name].toArray()[i];
    return QJsonDocument(QJsonArray{value}).toJson().toStdString();
}

// A note as the CSV import gives it back: its line ends as LF.
std::string WithLineFeeds(std::string note)
{
    std::string out;
    // CR LF makes one line end, and so does a lone CR: a, CR LF, b, CR, c becomes a, LF, b, LF, c.
    // The inner step of i skips the LF that belongs to a CR.
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (note[i] != '\r') {
            out += note[i];
            continue;
        }
        out += '\n';
        if (i + 1 < note.size() && note[i + 1] == '\n')
            ++i;
    }
    return out;
}

// Holds the long check that the fixed and the generated files share. Its ASSERT macros leave
// expectRoundTrip but not the test that called it, so a caller with a loop has to ask HasFailure()
// to stop.
class CliRoundTripTest : public CliTest {
protected:
    // export --format json, import and export again give the same JSON;
    // the import's save keeps the values a save carries through; the CSV
    // round trip gives the same records. Through the program itself when
    // process is set, else through its commands in this process.
    void expectRoundTrip(const std::string &bytes, bool process)
    {
        // Returns whether the command ended with 0, so that ASSERT_TRUE can stop the check at
        // once; the later steps would merely report files that are missing.
        const auto run = [&](const QStringList &arguments) {
            const CliRun done = process ? program(arguments) : cli(arguments);
            EXPECT_EQ(done.status, 0)
                << arguments.join(' ').toStdString() << ": " << done.err.toStdString();
            return done.status == 0;
        };
        const QString source = write("source.pdb", Bytes(bytes));
        ASSERT_TRUE(run({"export", source, "--format", "json", "-o", path("first.json")}));
        ASSERT_TRUE(run({"import", path("first.json"), "-o", path("copy.pdb")}));
        ASSERT_TRUE(
            run({"export", path("copy.pdb"), "--format", "json", "-o", path("second.json")}));
        const QJsonObject first = WithoutSaveValues(read("first.json"));
        const QJsonObject second = WithoutSaveValues(read("second.json"));
        // Compared part by part and not as one text, so that a failure names the member, or
        // further down the record, that differs.
        for (const char *member : {"codePage", "header", "appInfo"})
            EXPECT_EQ(Member(second, member), Member(first, member));
        ASSERT_EQ(second["records"].toArray().size(), first["records"].toArray().size());
        for (qsizetype i = 0; i < first["records"].toArray().size(); ++i)
            EXPECT_EQ(Member(second, "records", i), Member(first, "records", i)) << i;
        EXPECT_EQ(second.keys(), first.keys());

        // The comparison above relies on what export shows. Reading both databases directly also
        // finds a difference that the export would not show.
        ListContents before, copy;
        ASSERT_TRUE(ReadListFile(source.toStdString(), &before).loaded);
        ASSERT_TRUE(ReadListFile(path("copy.pdb").toStdString(), &copy).loaded);
        EXPECT_EQ(copy.header.version, before.header.version);
        EXPECT_EQ(copy.header.modificationNumber, before.header.modificationNumber);
        EXPECT_EQ(copy.header.uniqueIdSeed, before.header.uniqueIdSeed);
        // Puts the two flag bytes and the last ID in front, then the ID and the free mark of each
        // slot. The labels are left to the JSON comparison.
        const auto kept = [](const AppInfoBlock &info) {
            std::vector<int> bytes{info.bytes[0], info.bytes[1],
                                   info.bytes[AppInfoBlock::kLastUniqueIdOffset]};
            for (std::size_t k = 0; k < kCategoryCount; ++k) {
                bytes.push_back(info.bytes[AppInfoBlock::kUniqueIdsOffset + k]);
                bytes.push_back(info.categoryFree(k));
            }
            return bytes;
        };
        EXPECT_EQ(kept(copy.info), kept(before.info));

        // CSV does not say its code page: the import is told the one the
        // export chose.
        ASSERT_TRUE(run({"export", source, "-o", path("first.csv")}));
        ASSERT_TRUE(run({"import", path("first.csv"), "-o", path("csv.pdb"), "--encoding",
                         first["codePage"].toString()}));
        ListContents csv;
        ASSERT_TRUE(ReadListFile(path("csv.pdb").toStdString(), &csv).loaded);
        // Blanks at the end of a label need not survive CSV, so they are cut on both sides first.
        EXPECT_EQ(RemoveTrailingBlanks(csv.info.fieldLabel1()),
                  RemoveTrailingBlanks(before.info.fieldLabel1()));
        EXPECT_EQ(RemoveTrailingBlanks(csv.info.fieldLabel2()),
                  RemoveTrailingBlanks(before.info.fieldLabel2()));
        ASSERT_EQ(csv.records.size(), before.records.size());
        for (std::size_t i = 0; i < before.records.size(); ++i) {
            SCOPED_TRACE(i);
            const WorkRecord &was = before.records[i];
            const WorkRecord &is = csv.records[i];
            // CSV carries the name of a category and not its slot, so two slots called Books may
            // become one. The names have to agree, the numbers do not.
            EXPECT_EQ(Escaped(CategoryName(csv.info, is.catNr)),
                      Escaped(CategoryName(before.info, was.catNr)));
            EXPECT_EQ(Escaped(is.field1), Escaped(was.field1));
            EXPECT_EQ(Escaped(is.field2), Escaped(was.field2));
            // The CSV import makes LF of the line ends in a note, so the old note is converted in
            // the same way. On the JSON path they had to come back unchanged.
            EXPECT_EQ(Escaped(is.notes), Escaped(WithLineFeeds(was.notes)));
        }
    }
};

TEST_F(CliRoundTripTest, TheFixturesComeBackThroughJsonAndCsv)
{
    for (const auto &[name, bytes] : Fixtures()) {
        SCOPED_TRACE(name);
        // These few files go through the built program; most of the generated ones run in this
        // process.
        expectRoundTrip(bytes, true);
    }
}

// Every byte a file may hold in a field and in a note, exported: both imports
// take it back as it was, or refuse it by name and write nothing.
TEST_F(CliRoundTripTest, EachByteOfAFieldOrNoteComesBackOrIsRefusedByName)
{
    // 255 byte values in two places and two formats make 1020 imports, hence the commands in this
    // process. The value 0 is left out because it ends a text.
    for (int b = 1; b < 256; ++b) {
        for (const bool note : {false, true}) {
            const auto byte = static_cast<unsigned char>(b);
            SCOPED_TRACE(std::to_string(b) + (note ? " in a note" : " in a field"));
            // A letter on each side keeps the byte away from the ends of the text, where trimming
            // could hide what became of it.
            const std::string text = "a" + std::string(1, char(byte)) + "b";
            const QString source =
                write("source.pdb",
                      Bytes(BuildPdb(SampleHeader(), SampleAppInfo(),
                                     {Record(1, {note ? "" : text, "", note ? text : ""})})));
            const QString what = note ? "note" : "first field";
            for (const char *format : {"json", "csv"}) {
                SCOPED_TRACE(format);
                const QString exported = path(QStringLiteral("first.") + format);
                // The code page is named so that a guess drawn from a single odd byte cannot
                // change which character it stands for.
                ASSERT_EQ(cli({"export", source, "--format", format, "-o", exported, "--encoding",
                               "windows-1252"})
                              .status,
                          0);
                // A copy left by the round before would make the check for a missing file fail
                // after a proper refusal.
                QFile::remove(path("copy.pdb"));
                const CliRun imported = cli({"import", exported, "-o", path("copy.pdb")});
                // ImportableByte states the expectation apart from the tool: a byte it rejects
                // must be refused, and the others must come back.
                if (!ImportableByte(byte, note)) {
                    EXPECT_EQ(imported.status, 1);
                    // The message gives at least four hex digits: byte 7 is 0007 and byte 127 is
                    // 007F.
                    const QString code =
                        QString::number(b, 16).toUpper().rightJustified(4, QLatin1Char('0'));
                    // A line break gets here from the field alone, as a note may hold one, so the
                    // expected text can name the first field outright.
                    const QString name =
                        byte == '\n' || byte == '\r'
                            ? QStringLiteral("The first field holds a line break")
                            : QStringLiteral("The %1 holds the control character U+%2.")
                                  .arg(what, code);
                    EXPECT_TRUE(QString::fromUtf8(imported.err).contains(name))
                        << imported.err.toStdString();
                    EXPECT_FALSE(exists("copy.pdb"));
                    continue;
                }
                ASSERT_EQ(imported.status, 0) << imported.err.toStdString();
                ListContents copy;
                ASSERT_TRUE(ReadListFile(path("copy.pdb").toStdString(), &copy).loaded);
                ASSERT_EQ(copy.records.size(), 1u);
                const std::string back = note ? copy.records[0].notes : copy.records[0].field1;
                // A CR in a note is the one byte that may come back as another one: the CSV import
                // makes it LF, while JSON keeps it.
                const bool csvLineEnd = byte == '\r' && QLatin1String(format) == "csv";
                EXPECT_EQ(Escaped(back), Escaped(csvLineEnd ? "a\nb" : text));
            }
        }
    }
}

// Generated files, a few through the program itself and the rest through
// its commands in this process.
TEST_F(CliRoundTripTest, GeneratedDatabasesComeBackThroughJsonAndCsv)
{
    // The fixed seed gives the same files in each run of one build, so the round named in a
    // failure is enough to find the file again.
    std::mt19937 random(2027);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        // Each round runs five commands. The first four rounds start them as processes, and the
        // other 296 avoid that cost.
        expectRoundTrip(RandomListFile(random), round < 4);
        // Further rounds would probably fail in the same way and bury the message of the first
        // one.
        if (HasFailure())
            break;
    }
}

// --- rewrite ---

// Open and Save as in this process, through the same code as the window.
QByteArray OpenAndSave(const QString &in, const QString &out)
{
    Document doc;
    UseListFiles(doc);
    // A name of its own keeps this store apart from one made under the document's usual name.
    doc.setWorkFileName("inprocess.tps");
    ScriptedMessages messages;
    ScriptedFileDialogs dialogs;
    // The paths are handed out in the order the dialogs open: the import takes the first and the
    // export the second. One dialog more would find the queue empty and be cancelled.
    dialogs.choose(in);
    dialogs.choose(out);
    EXPECT_TRUE(CreateAndOpenWorkFile(doc));
    EXPECT_TRUE(ImportDatabase(doc, false, {}));
    EXPECT_TRUE(ExportDatabase(doc, true));
    doc.work().close();
    doc.work().remove();
    // The scripted guard answers a message box without showing it, so a warning from one of the
    // steps would go unnoticed without this check.
    EXPECT_TRUE(messages.boxes().empty());
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

TEST_F(CliTest, RewriteSavesAsTheWindowsOpenAndSaveDo)
{
    // A device's placement: AppInfo after the records, flags on the records.
    DbHeader header = SampleHeader();
    // The attribute bytes hold flags beside the category: 0x91 is slot 1 and 0x42 is slot 2. A
    // save keeps the slot and drops the flags, which gives the 0x01 and 0x02 checked below.
    std::string file = BuildPdb(header, SampleAppInfo(),
                                {{0x91, EncodeRecordData({"Emma", "Austen", "n"})},
                                 {0x42, EncodeRecordData({"Kim", "", ""})}});
    // BuildPdb puts the block at 94 + 2 = 96, between the list and the records. It is kept here
    // and appended behind the records.
    const std::string appInfo = file.substr(EntryOffset(2) + 2, kAppInfoSize);
    // The whole space of 512 bytes is taken out, with the zero bytes that filled it up, while
    // kAppInfoSize bytes are put back at the end.
    file.erase(EntryOffset(2) + 2, 512);
    // Both records have moved 512 bytes towards the start, so their offsets go down by the same
    // amount.
    Put32(file, EntryOffset(0), Get32(file, EntryOffset(0)) - 512);
    Put32(file, EntryOffset(1), Get32(file, EntryOffset(1)) - 512);
    // Byte 52 of the header starts the AppInfo offset. The present size is the right value because
    // the block is appended in the next step; after it the offset would point past the block.
    Put32(file, 52, std::uint32_t(file.size()));
    file += appInfo;
    const QString in = write("device.pdb", Bytes(file));

    const CliRun run = cli({"rewrite", in, "-o", path("rewritten.pdb")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QByteArray());
    const QByteArray rewritten = read("rewritten.pdb");
    // Not const, because its dates are replaced below: they are the 12 bytes from 36 on, behind 32
    // bytes of name and 2 each for attributes and version.
    QByteArray expected = OpenAndSave(in, path("expected.pdb"));
    // The date stamp is the day of the save; both ran on the same day unless
    // midnight fell in between.
    expected.replace(36, 12, rewritten.mid(36, 12));
    EXPECT_EQ(rewritten, expected);

    const std::string bytes = rewritten.toStdString();
    const DbHeader written = DecodeHeader(std::span<const std::uint8_t, kHeaderSize>(
        reinterpret_cast<const std::uint8_t *>(bytes.data()), kHeaderSize));
    // A save sets the attributes itself, 8 where the input had 0x40, while version, modification
    // number and ID seed are carried through.
    EXPECT_EQ(written.attributes, 8);
    EXPECT_EQ(written.version, 3);
    EXPECT_EQ(written.modificationNumber, 77u);
    EXPECT_EQ(written.uniqueIdSeed, 0x123456u);
    // 80 + 8 * 2: the block is back in its place between the list and the records.
    EXPECT_EQ(written.appInfoOffset, 96u);
    EXPECT_EQ(std::uint8_t(bytes[EntryOffset(0) + 4]), 0x01);
    EXPECT_EQ(std::uint8_t(bytes[EntryOffset(1) + 4]), 0x02);
    EXPECT_EQ(cli({"export", path("rewritten.pdb")}).out,
              Utf8("Category,Title,Author,Note\r\nFiction,Emma,Austen,n\r\nTravel,Kim,,\r\n"));
    EXPECT_EQ(cli({"check", path("rewritten.pdb")}).status, 0);
    // The AppInfo block after the records is no overlap.
    const CliRun deviceCheck = cli({"check", in});
    EXPECT_EQ(deviceCheck.status, 0) << deviceCheck.out.toStdString();
}

TEST_F(CliTest, RewriteOfAnEmptyDatabaseIsTheExportsRefusal)
{
    // A database without records can be opened but not saved, so the complaint comes from the
    // save, and no line about the input stands before it.
    const QString in = write("empty.pdb", Bytes(BuildPdb(SampleHeader(), SampleAppInfo(), {})));
    const CliRun run = cli({"rewrite", in, "-o", path("out.pdb")});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, Utf8("Your file should contain at least one record.\n"
                            "Saving pdb file failed.\n"));
    EXPECT_FALSE(exists("out.pdb"));
}

// --- check ---

TEST_F(CliTest, CheckPassesASoundFile)
{
    const QString file = write("books.pdb", Bytes(SampleFile()));
    // What check finds is its result and goes to standard output, also when it finds nothing.
    // Standard error is for files it cannot take at all.
    const CliRun run = cli({"check", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(QString::fromUtf8(run.out), file + ": no problems found.\n");
    EXPECT_EQ(run.err, QByteArray());
}

// A file that the import accepts but check must complain about, with one line that has to be among
// its findings.
struct MalformedCase {
    const char *what;
    // A function and not a finished string, so that the file is built when its test runs. The
    // lambdas in the list convert to this type because they capture nothing.
    std::string (*make)();
    const char *finding;
};

void PrintTo(const MalformedCase &c, std::ostream *os)
{
    *os << c.what;
}

class CliCheckTest : public CliTest, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(CliCheckTest, ReportsWhatTheImportReadsPast)
{
    const MalformedCase &c = GetParam();
    const QString file = write("bad.pdb", Bytes(c.make()));
    // The import accepts each of them.
    const CliRun info = cli({"info", file});
    // A file that could not be opened would end check with 1 as well, so this makes sure that the
    // status below comes from the findings.
    EXPECT_EQ(info.status, 0) << info.err.toStdString();

    const CliRun run = cli({"check", file});
    EXPECT_EQ(run.status, 1);
    const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
    // One flaw can lead to several findings, so the line is looked for among the others. An
    // AppInfo offset of 610 in a file of 620 bytes, for example, also leaves too little room for
    // the block.
    EXPECT_TRUE(lines.contains(QString::fromUtf8(c.finding))) << run.out.toStdString();
    // The summary with the number of problems has to be the last line, behind the findings
    // themselves.
    EXPECT_TRUE(lines.last().startsWith(file + ": ")) << run.out.toStdString();
    EXPECT_TRUE(lines.last().endsWith(" problem(s) found.")) << run.out.toStdString();
}

// Header and AppInfo block are the sample's, so a finding comes from the records handed in or from
// what a case changes afterwards.
std::string WithRecords(const std::vector<TestRecord> &records)
{
    return BuildPdb(SampleHeader(), SampleAppInfo(), records);
}

// Offset bytes and text are written as two literals in several cases, because a hex escape takes
// in the hex digits that follow: \x00 and abc in one literal would be a single escape. The lengths
// are given since the strings hold NULs.
INSTANTIATE_TEST_SUITE_P(
    Malformed, CliCheckTest,
    ::testing::Values(
        MalformedCase{"OffsetsDescend",
                      [] {
                          std::string f = SampleFile();
                          // The second record starts at 624 + 48 = 672, so the third entry is set
                          // to 671 in place of its own 684.
                          const std::uint32_t second = Get32(f, EntryOffset(1));
                          Put32(f, EntryOffset(2), second - 1);
                          return f;
                      },
                      "Record 3: its data offset 671 is below the previous record's (672); the "
                      "offsets must ascend."},
        MalformedCase{"OffsetOutsideTheFile",
                      [] {
                          std::string f = SampleFile();
                          // The sample is 726 bytes long, so the last entry now points to 736.
                          Put32(f, EntryOffset(3), std::uint32_t(f.size()) + 10);
                          return f;
                      },
                      "Record 4: its data offset 736 lies outside the file (726 bytes)."},
        MalformedCase{"OffsetZero",
                      [] {
                          // One record puts the data at 600. Three offset bytes, the letter and
                          // its NUL bring the file to 605 bytes.
                          std::string f = WithRecords({Record(0, {"a", "", ""})});
                          Put32(f, EntryOffset(0), 0);
                          return f;
                      },
                      "Record 1: its data offset 0 lies outside the file (605 bytes)."},
        MalformedCase{"ShorterThanItsOffsetBytes",
                      [] {
                          // A record gets its length from the next one's start. The second record
                          // is sound and begins 2 bytes after the first, which leaves the first
                          // too short for its offsets.
                          return WithRecords({{0, std::string(2, '\0')}, Record(0, {"a", "", ""})});
                      },
                      "Record 1: it is 2 bytes long, shorter than its 3 offset bytes."},
        MalformedCase{"LargerThanTheBuffer",
                      [] {
                          // The offsets 0, 0 and 3 announce a note alone. 3 + 4400 + 1 makes 4404
                          // bytes, 4 more than the buffer holds.
                          const std::string large =
                              std::string("\x00\x00\x03", 3) + std::string(4400, 'n') + '\0';
                          return WithRecords({{0, large}, Record(0, {"a", "", ""})});
                      },
                      "Record 1: it is 4404 bytes long, larger than the record buffer of 4400 "
                      "bytes."},
        MalformedCase{"FieldOffsetOutsideTheRecord",
                      [] {
                          // The record has 3 offset bytes, three letters and a NUL, so its last
                          // byte is 6 and the second offset 9 lies behind it.
                          return WithRecords({{0, std::string("\x03\x09\x00"
                                                              "abc\0",
                                                              7)}});
                      },
                      "Record 1: the second field's offset 9 lies outside the record (7 bytes)."},
        MalformedCase{"FirstFieldOffsetNotThree",
                      [] {
                          // The first text begins right behind the three offset bytes, so 3 is its
                          // regular offset. The 5 points at the c and lies inside the record,
                          // which makes the offset's value the finding.
                          return WithRecords({{0, std::string("\x05\x00\x00"
                                                              "abc\0",
                                                              7)}});
                      },
                      "Record 1: the first field's offset is 5, not 3."},
        MalformedCase{"TextCutAtItsCapacity",
                      [] {
                          // The record is well formed and the text has its NUL. It is the capacity
                          // of 120 that drops the last 30 of the 150 bytes.
                          return WithRecords(
                              {{0, std::string("\x03\x00\x00", 3) + std::string(150, 'x') + '\0'}});
                      },
                      "Record 1: the first field is 150 bytes long; only its first 120 are kept."},
        MalformedCase{"NoClosingNul",
                      [] {
                          // The length of 6 leaves out a closing NUL, so the text ends where the
                          // record and the file end.
                          return WithRecords({{0, std::string("\x03\x00\x00"
                                                              "abc",
                                                              6)}});
                      },
                      "Record 1: the first field has no closing NUL."},
        MalformedCase{"SecondFieldInsideTheFirst",
                      [] {
                          // The text abc takes the bytes 3 to 5. The second offset 4 points at its
                          // b and the note's offset 5 at its c, so the same record gives a finding
                          // for each; the next case looks for the one about the note.
                          return WithRecords({{0, std::string("\x03\x04\x05"
                                                              "abc\0",
                                                              7)}});
                      },
                      "Record 1: the second field starts at byte 4, inside the first field's "
                      "text (bytes 3 to 5)."},
        MalformedCase{"NoteInsideTheFirst",
                      [] {
                          return WithRecords({{0, std::string("\x03\x04\x05"
                                                              "abc\0",
                                                              7)}});
                      },
                      "Record 1: the note starts at byte 5, inside the first field's text (bytes "
                      "3 to 5)."},
        // Two fields that start at the same byte: the later one is inside.
        MalformedCase{"SecondFieldAtTheFirstsStart",
                      [] {
                          // The note's offset 0 marks it as absent, which leaves the common start
                          // of the first two fields as the thing to find.
                          return WithRecords({{0, std::string("\x03\x03\x00"
                                                              "abc\0",
                                                              7)}});
                      },
                      "Record 1: the second field starts at byte 3, inside the first field's "
                      "text (bytes 3 to 5)."},
        MalformedCase{"NoteInsideTheSecond",
                      [] {
                          // The first field takes byte 3 and its NUL byte 4, and the second the
                          // bytes 5 to 7. The note's offset 6 points at the c, inside the second
                          // field and outside the first.
                          return WithRecords({{0, std::string("\x03\x05\x06"
                                                              "a\0bcd\0",
                                                              10)}});
                      },
                      "Record 1: the note starts at byte 6, inside the second field's text (bytes "
                      "5 to 7)."},
        MalformedCase{
            "RecordRunsIntoTheAppInfo",
            [] {
                // The block starts inside the first record's text.
                std::string f = WithRecords({Record(0, {"abc", "", ""}), Record(0, {"d", "", ""})});
                // Two records put the data at 592 + 16 = 608, and the first is 7 bytes long, up to
                // 614. Only the offset in the header moves to 610; the bytes of the block stay
                // where they were.
                Put32(f, 52, 610);
                return f;
            },
            "Record 1: its bytes 608 to 614 run into the AppInfo block at offset 610."},
        MalformedCase{"AppInfoBeyondTheEnd",
                      [] {
                          std::string f = SampleFile();
                          // 726 - 100 = 626, so 100 bytes are left at the new offset, fewer than
                          // the block needs.
                          Put32(f, 52, std::uint32_t(f.size()) - 100);
                          return f;
                      },
                      "The AppInfo block at offset 626 runs beyond the end of the file (726 "
                      "bytes)."},
        MalformedCase{"AppInfoInTheHeader",
                      [] {
                          std::string f = SampleFile();
                          // With four entries the header and the list end at 78 + 8 * 4 = 110, and
                          // an AppInfo offset below that points into them.
                          Put32(f, 52, 0);
                          return f;
                      },
                      "The AppInfo block's offset 0 points into the header or the record list, "
                      "which end at byte 110."}),
    [](const ::testing::TestParamInfo<MalformedCase> &info) { return info.param.what; });

} // namespace
} // namespace corvane::test
