// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppTestSupport.h"
#include "RealProgram.h"

#include "app/StartUp.h"
#include "platform/Profile.h"
#include "platform/ProgramSettings.h"
#include "support/TestPdb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

namespace corvane::test {
namespace {

using StartUpTest = TempDirTest;

// Checks what the program takes in as it starts: the stored settings, the file named on the
// command line, and work left over from an earlier run. The settings tests write profile entries
// and read them back with ReadProgramSettings in the same process. Three other tests run the real
// executable as a child process and judge it from outside, by its exit, its output and the files
// it leaves. Where message boxes would wait for a user, prepared answers keyed by caption close
// them, and a text file records which boxes came up.
TEST_F(StartUpTest, MissingSettingsGiveTheDefaults)
{
    // Nothing was written before this call, so these are the built-in values; the range test below
    // expects the same 9 and 400 in place of numbers that are refused.
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.listFontFace, "MS Sans Serif");
    EXPECT_EQ(settings.listFontSize, 9);
    EXPECT_EQ(settings.listFontStyle, 400);
    EXPECT_EQ(settings.installToolPath, "");
}

TEST_F(StartUpTest, StoredValuesAreRead)
{
    // The name has 21 characters and is read back as 20, without its final "s".
    ASSERT_TRUE(WriteProfileString("Global", "TypeFace", "Twenty One Characters", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontSize", "12", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Global", "FontStyle", "bold", kSettingsFile));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", "/opt/palm/instapp", kSettingsFile));
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.listFontFace, "Twenty One Character");
    EXPECT_EQ(settings.listFontSize, 12);
    EXPECT_EQ(settings.listFontStyle, 0); // not a number
    EXPECT_EQ(settings.installToolPath, "/opt/palm/instapp");
}

// A hand-edited size or style that no list can be read in gives the
// default; 0, which is also what text that is no number reads as, stands for
// the desktop's size and for normal weight.
TEST_F(StartUpTest, FontSizeAndStyleOutOfRangeReadAsTheDefaults)
{
    // Sizes from 0 to 512 are kept and others read as 9. In a style the low 11 bits, up to 2047,
    // hold the weight, and 4096, 8192 and 16384 may be added: 29372 is 700 plus all three. 2048
    // lies between the two groups and 32768 above them, so a value with either bit reads as 400,
    // as do negative numbers. 99999999999 does not fit in 32 bits and must still give the default
    // instead of a wrapped number.
    const struct {
        const char *key;
        QString stored;
        int expected;
    } cases[] = {
        {"FontSize", "1", 1},
        {"FontSize", "9", 9},
        {"FontSize", "72", 72},
        {"FontSize", "512", 512},
        {"FontSize", "0", 0},
        {"FontSize", "abc", 0},
        {"FontSize", "513", 9},
        {"FontSize", "100000", 9},
        {"FontSize", "2147483647", 9},
        {"FontSize", "99999999999", 9},
        {"FontSize", "-1", 9},
        {"FontSize", "-12", 9},
        {"FontSize", "-2147483648", 9},
        {"FontStyle", "400", 400},
        {"FontStyle", "0", 0},
        {"FontStyle", "bold", 0},
        {"FontStyle", "100", 100},
        {"FontStyle", "2047", 2047},
        {"FontStyle", "4096", 4096},
        {"FontStyle", "29372", 700 + 4096 + 8192 + 16384},
        {"FontStyle", "30719", 2047 + 4096 + 8192 + 16384},
        {"FontStyle", "2048", 400},
        {"FontStyle", "32768", 400},
        {"FontStyle", "33468", 400}, // 700 plus a bit outside the style word
        {"FontStyle", "2147483647", 400},
        {"FontStyle", "-1", 400},
        {"FontStyle", "-400", 400},
        {"FontStyle", "-2147483648", 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.stored.toStdString());
        // Both entries get valid values that differ from the defaults, 11 and 700, and then one is
        // overwritten. This removes what the previous case left and shows that refusing one value
        // does not disturb the other.
        ASSERT_TRUE(WriteProfileString("Global", "FontSize", "11", kSettingsFile));
        ASSERT_TRUE(WriteProfileString("Global", "FontStyle", "700", kSettingsFile));
        ASSERT_TRUE(WriteProfileString("Global", c.key, c.stored, kSettingsFile));
        const ProgramSettings settings = ReadProgramSettings();
        const bool size = std::string_view(c.key) == "FontSize";
        EXPECT_EQ(settings.listFontSize, size ? c.expected : 11);
        EXPECT_EQ(settings.listFontStyle, size ? 700 : c.expected);
    }
}

TEST_F(StartUpTest, LongToolLocationIsCutTo255Characters)
{
    // The folder has 5 + 300 = 305 characters, so the cut falls inside it: "/opt/" and 250 times
    // "d" remain, and "/instapp" is lost. 255 is also the maximum length of the setup form's
    // field.
    const QString folder = QStringLiteral("/opt/") + QString(300, QLatin1Char('d'));
    ASSERT_TRUE(WriteProfileString("Main", "Instapp.exe", folder + QStringLiteral("/instapp"),
                                   kSettingsFile));
    const ProgramSettings settings = ReadProgramSettings();
    EXPECT_EQ(settings.installToolPath, folder.left(255).toStdString());
}

TEST(StartUp, TheFileToOpenIsTheFirstArgumentThatIsNoOption)
{
    struct Case {
        QStringList arguments;
        QString file;
    };
    // Unknown options are skipped and a second file is ignored. "--" ends the options, so
    // "-odd.pdb" after it counts as a file although it starts with a dash. With no file the result
    // is empty.
    for (const Case &c : {Case{{}, {}}, Case{{"list.pdb"}, "list.pdb"},
                          Case{{"--unknown", "a.pdb", "b.pdb"}, "a.pdb"},
                          Case{{"--", "-odd.pdb"}, "-odd.pdb"}, Case{{"-x"}, {}}}) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(FileToOpen(c.arguments), c.file);
    }
}

// Answered before the application starts: no display is needed.
TEST(StartUp, HelpAndVersionNeedNoWindow)
{
    for (const char *option : {"--version", "--help"}) {
        SCOPED_TRACE(option);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Without these variables a program that set up its display connection first would fail
        // here instead of printing its text.
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QLatin1String(name));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(CORVANE_APP_PATH), {QLatin1String(option)});
        ASSERT_TRUE(process.waitForFinished(20000));
        // Checked before the exit code, because QProcess gives a meaningful code just for a normal
        // exit.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0);
        const QByteArray out = process.readAllStandardOutput();
        // The std::string on the right makes this a comparison of the characters; two plain const
        // char pointers would be compared by address.
        EXPECT_TRUE(
            out.startsWith(option == std::string("--version") ? "corvane " : "Usage: corvane"))
            << out.toStdString();
    }
}

// A halt of the real program: a working file that a killed run left, whose
// keys are damaged, is taken back and "Invalid Key" is answered No. The
// program ends through its entry routine with status 0 and nothing else:
// no save question, no placement saved, and the working file stays as it
// was for the next start.
TEST_F(StartUpTest, AStoreHaltEndsWithStatusZeroAndKeepsTheWorkingFile)
{
    {
        // The document lives in its own block, so it is closed and destroyed before SQLite opens
        // the same file below.
        Document left;
        left.work().setFileName("arbeit.tps");
        ASSERT_TRUE(left.work().create());
        ASSERT_TRUE(left.work().open());
        for (const char *title : {"Walden", "Emma", "Kim"}) {
            // Clears the buffer so that a record starts without the values of the one added before
            // it.
            left.work().clearBuffer();
            left.work().buffer().field1 = title;
            ASSERT_TRUE(left.work().add());
        }
        ASSERT_TRUE(left.work().close());
    }
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open("arbeit.tps", &db), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    // Indexes that SQLite creates itself for UNIQUE or PRIMARY KEY have a null sql column and
    // cannot be dropped, so the query leaves them out.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql NOT NULL",
                       -1, &stmt, nullptr);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Copied at once, because the text belongs to the statement and is gone after
    // sqlite3_finalize.
    const std::string index = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
    // The statement is finalized before the DROP, as a query still reading the schema would keep
    // it locked.
    sqlite3_finalize(stmt);
    EXPECT_EQ(sqlite3_exec(db, ("DROP INDEX \"" + index + "\"").c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    // Taken after the damage and after the database is closed, so that any later difference comes
    // from the program's run.
    const QByteArray store = ReadFile(path("arbeit.tps"));
    WriteFile(path("list.pdb"),
              QByteArray::fromStdString(BuildPdb(SampleHeader(), SampleAppInfo(), {})));

    // A runtime folder of its own: no other Corvane takes its file.
    RealProgram program(dir(), path(QStringLiteral("run")),
                        QStringLiteral("Recover unsaved work=yesButton;Invalid Key=noButton;"
                                       "Halt=okButton"));
    // The answers passed above pair a box's caption with the button to press, separated by
    // semicolons: the leftover is recovered, the key question gets No, and the halt box is
    // confirmed.
    program.start(dir(), {QStringLiteral("list.pdb")});
    const int status = program.finish(30000);
    EXPECT_EQ(status, 0) << "its boxes:\n"
                         << ReadFile(path("boxes.txt")).toStdString()
                         << program.standardError().toStdString();
    std::vector<std::string> captions;
    // A line of the record is the caption, a bar and the text. The file ends with a line break, so
    // split() yields one empty piece more, which is the "" at the end of the expected list.
    for (const QByteArray &line : ReadFile(path("boxes.txt")).split('\n'))
        captions.push_back(line.split('|').front().toStdString());
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Recover unsaved work", "Invalid Key", "Halt", ""}));
    EXPECT_TRUE(ReadFile(path("boxes.txt")).contains("Halt|Invalid Key!\n"));
    // Compared inside EXPECT_TRUE so that a difference prints the short message and not two binary
    // files.
    EXPECT_TRUE(ReadFile(path("arbeit.tps")) == store) << "the working file went or changed";
    EXPECT_FALSE(program.settings().contains(QStringLiteral("[Main]")));
}

// The real program at its next start: the copy kept when the last one ended
// is announced, and the box's Yes opens it as Recent Files would.
TEST_F(StartUpTest, TheNextStartOpensTheKeptCopyOnAYes)
{
    const QString state = path(QStringLiteral(".local/state/corvane"));
    ASSERT_TRUE(QDir().mkpath(state));
    const QString kept = state + QStringLiteral("/list (unsaved 0123abcd).pdb");
    WriteFile(kept, QByteArray::fromStdString(BuildPdb(SampleHeader(), SampleAppInfo(),
                                                       {Record(0, {"Walden", "", ""})})));
    // The program's own settings file, not the test mode's.
    const QString settings = path(QStringLiteral(".config/corvane.ini"));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral(".config"))));
    // The path goes in as encoded file name bytes, and the box text is later searched for the same
    // bytes.
    WriteFile(settings, "[Global]\nUnsavedWork=" + QFile::encodeName(kept) + "\n");

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets the program open its windows without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(CORVANE_BOX_ANSWERER));
    // AddressSanitizer stops a program when another library is preloaded ahead of its runtime, so
    // that check is switched off. Options already set are kept in front, joined by a colon.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":verify_asan_link_order=0"));
    environment.insert(QStringLiteral("CORVANE_TEST_BOXES"), path("boxes.txt"));
    environment.insert(QStringLiteral("CORVANE_TEST_ANSWERS"),
                       QStringLiteral("Unsaved changes kept=yesButton"));
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(dir());
    // Started without arguments, so the copy can be opened through the announcement but not
    // through the command line.
    program.start(QStringLiteral(CORVANE_APP_PATH), QStringList());
    ASSERT_TRUE(program.waitForStarted());
    // The open makes the copy the newest of the recent files.
    const bool opened = QTest::qWaitFor(
        [&] {
            return ReadProfileString(QStringLiteral("Recent Files"), QStringLiteral("File1"),
                                     QString(), settings) == kept;
        },
        20000);
    // The process is ended before the checks, with kill() as the last resort, so a failed
    // expectation leaves no program running and the files read below are no longer being written.
    program.terminate();
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished();
    }
    EXPECT_TRUE(opened) << "the copy was not opened; the settings:\n"
                        << ReadFile(settings).toStdString() << "\nthe boxes:\n"
                        << ReadFile(path("boxes.txt")).toStdString();
    const QByteArray boxes = ReadFile(path("boxes.txt"));
    // The announcement has to be the first box of the run, and its text has to name the kept file.
    EXPECT_TRUE(boxes.startsWith("Unsaved changes kept|")) << boxes.toStdString();
    EXPECT_TRUE(boxes.contains(QFile::encodeName(kept))) << boxes.toStdString();
}

} // namespace
} // namespace corvane::test
