// SPDX-License-Identifier: GPL-3.0-or-later
// Two real Corvanes of one user, started in the same folder as a file
// manager starts them: the second hands its file to the first.
#include "RealProgram.h"

#include "app/SingleInstance.h"
#include "store/Work.h"
#include "support/TestPdb.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QTest>

namespace corvane::test {
namespace {

class SecondStartTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        for (const char *name : {"a.pdb", "b.pdb", "odd name; $(true) `x` 100%.pdb"})
            WriteList(path(QLatin1String(name)));
    }

    static void WriteList(const QString &file)
    {
        WriteFile(file, QByteArray::fromStdString(BuildPdb(SampleHeader(), SampleAppInfo(),
                                                           {Record(0, {"Walden", "Thoreau", ""}),
                                                            Record(1, {"Emma", "Austen", ""})})));
    }

    QString runtime() const { return path(QStringLiteral("run")); }
    QString socket() const { return path(QStringLiteral("run/corvane.socket")); }

    // A Corvane that has opened its file and listens.
    void startFirst(RealProgram &first, const QStringList &arguments)
    {
        first.start(dir(), arguments);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(socket()); }, 20000))
            << first.standardError().toStdString();
        if (!arguments.isEmpty()) {
            ASSERT_TRUE(first.waitForSetting(path(arguments.front())))
                << first.boxes().toStdString() << first.standardError().toStdString();
        }
    }

    // A later start from the same folder, with a home of its own: its exit code.
    int startSecond(const QStringList &arguments, QString *error = nullptr)
    {
        RealProgram second(path(QStringLiteral("second")), runtime(), QStringLiteral("=okButton"));
        second.start(dir(), arguments);
        const int status = second.finish(20000);
        if (error)
            *error = second.standardError();
        EXPECT_EQ(second.boxes(), QString()) << "the second start showed a box";
        return status;
    }
};

TEST_F(SecondStartTest, TheFileOrARaiseGoesToTheRunningCorvane)
{
    RealProgram first(path(QStringLiteral("first")), runtime());
    startFirst(first, {QStringLiteral("a.pdb")});
    const QFileDevice::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                            QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(socket()) & others, QFileDevice::Permissions())
        << "the socket is open to others";

    struct Case {
        QStringList arguments;
        QString opened; // null: a raise, which opens nothing
    };
    const Case cases[] = {
        {{QStringLiteral("b.pdb")}, path(QStringLiteral("b.pdb"))},
        {{}, {}},
        {{QStringLiteral("--"), QStringLiteral("odd name; $(true) `x` 100%.pdb")},
         path(QStringLiteral("odd name; $(true) `x` 100%.pdb"))},
        {{path(QStringLiteral("a.pdb"))}, path(QStringLiteral("a.pdb"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        // Only the recent files tell what was opened; the placement and
        // the last folder may still be written after the previous case.
        const auto newestRecent = [&] {
            const QString settings = first.settings();
            const qsizetype at = settings.indexOf(QStringLiteral("\nFile1="));
            return at < 0 ? QString() : settings.mid(at + 1, settings.indexOf(u'\n', at + 1) - at);
        };
        const QString before = newestRecent();
        EXPECT_EQ(startSecond(c.arguments), 0);
        if (!c.opened.isNull()) {
            // The newest of the recent files: opened there, not here.
            const QString newest = QStringLiteral("File1=") + c.opened + u'\n';
            EXPECT_TRUE(first.waitForSetting(newest))
                << first.settings().toStdString() << first.boxes().toStdString();
        } else {
            QTest::qWait(500);
            EXPECT_EQ(newestRecent(), before);
        }
        EXPECT_TRUE(first.running());
    }
    EXPECT_EQ(first.boxes(), QString());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("second/.config/corvane.ini"))));
}

// Only the name of the file crosses; no command in it runs.
TEST_F(SecondStartTest, AHandedNameIsOnlyAFile)
{
    RealProgram first(path(QStringLiteral("first")), runtime());
    startFirst(first, {QStringLiteral("a.pdb")});
    EXPECT_EQ(startSecond({QStringLiteral("$(touch ran).pdb")}), 0);
    // The first reports the missing file as a first start would.
    EXPECT_TRUE(first.waitForBox(QStringLiteral("$(touch ran).pdb")))
        << first.boxes().toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("ran"))));
    EXPECT_TRUE(first.running());
}

// A Corvane that was killed leaves its socket; the next one takes it over.
TEST_F(SecondStartTest, ASocketLeftByAKilledRunIsTakenOver)
{
    {
        RealProgram killed(path(QStringLiteral("killed")), runtime());
        startFirst(killed, {});
        killed.kill();
    }
    ASSERT_TRUE(QFileInfo::exists(socket()));

    RealProgram first(path(QStringLiteral("first")), runtime());
    startFirst(first, {QStringLiteral("a.pdb")});
    EXPECT_EQ(startSecond({QStringLiteral("b.pdb")}), 0);
    EXPECT_TRUE(first.waitForSetting(QStringLiteral("File1=") + path(QStringLiteral("b.pdb"))))
        << first.settings().toStdString();
}

// Unsaved work there is not dropped: the open asks its question first.
TEST_F(SecondStartTest, TheRunningOneAsksToSaveItsModifiedDatabase)
{
    {
        Work left; // records of a run that ended without saving
        left.setFileName("arbeit.tps");
        ASSERT_TRUE(left.create());
        ASSERT_TRUE(left.open());
        left.clearBuffer();
        left.buffer().field1 = "recovered";
        ASSERT_TRUE(left.add());
        ASSERT_TRUE(left.close());
    }
    RealProgram first(path(QStringLiteral("first")), runtime(),
                      QStringLiteral("Recover unsaved work=yesButton;Question=noButton"));
    first.start(dir(), {QStringLiteral("a.pdb")});
    ASSERT_TRUE(first.waitForBox(QStringLiteral("Recover unsaved work|")));
    // Refused until the recovered database is open.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return startSecond({QStringLiteral("b.pdb")}) == 0; }, 20000));
    EXPECT_TRUE(first.waitForSetting(QStringLiteral("File1=") + path(QStringLiteral("b.pdb"))))
        << first.boxes().toStdString();
    EXPECT_TRUE(
        first.boxes().contains(QStringLiteral("Question|Do you want to save this pdb database?")))
        << first.boxes().toStdString();
}

// While a window of the running one waits for an answer, its file is
// refused there, as every command is; the second start says so and ends 1.
TEST_F(SecondStartTest, AFileIsRefusedWhileAWindowThereWaits)
{
    {
        Work left;
        left.setFileName("arbeit.tps");
        ASSERT_TRUE(left.create());
        ASSERT_TRUE(left.open());
        left.clearBuffer();
        left.buffer().field1 = "recovered";
        ASSERT_TRUE(left.add());
        ASSERT_TRUE(left.close());
    }
    RealProgram first(path(QStringLiteral("first")), runtime()); // the question stays open
    first.start(dir(), {QStringLiteral("a.pdb")});
    ASSERT_TRUE(first.waitForBox(QStringLiteral("Recover unsaved work|")));
    QString error;
    EXPECT_EQ(startSecond({QStringLiteral("b.pdb")}, &error), 1);
    EXPECT_TRUE(error.contains(SingleInstance::RefusedText(QStringLiteral("b.pdb"))))
        << error.toStdString();
    EXPECT_EQ(startSecond({}), 0); // a raise shows the window that waits
    QTest::qWait(500);
    EXPECT_FALSE(first.settings().contains(path(QStringLiteral("b.pdb"))));
    EXPECT_EQ(first.boxes().count(u'\n'), 1);
    EXPECT_TRUE(first.running());
}

// Where no Corvane answers on the socket, a start runs on its own, and a
// working file in use in its folder is reported as before.
TEST_F(SecondStartTest, WithoutAnAnswerTheWorkingFileInUseIsReported)
{
    for (const bool silentSocket : {true, false}) {
        SCOPED_TRACE(silentSocket ? "a socket that never answers" : "no socket");
        QLocalServer silent;
        if (silentSocket) {
            QDir().mkpath(runtime());
            ASSERT_TRUE(silent.listen(socket()));
        }
        Work other; // as a Corvane without the socket holds it
        other.setFileName("arbeit.tps");
        ASSERT_TRUE(other.create());
        ASSERT_TRUE(other.open());

        RealProgram second(path(QStringLiteral("second")), runtime());
        second.start(dir(), {QStringLiteral("b.pdb")});
        EXPECT_TRUE(second.waitForBox(
            QStringLiteral("The working file in this folder is in use by another running Corvane")))
            << second.boxes().toStdString();
        EXPECT_TRUE(second.running());
        second.kill();
        QFile::remove(path(QStringLiteral("second/boxes.txt")));
        other.close();
        EXPECT_TRUE(other.remove());
    }
}

} // namespace
} // namespace corvane::test
