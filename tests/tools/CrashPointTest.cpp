// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestPdb.h"
#include "support/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace corvane::test {
namespace {

// The system calls at which a kill could leave a file between two states:
// making, writing, syncing, renaming, closing and removing files, the locks
// and the working store's writes.
const char *const kCrashCalls[] = {"openat", "write",  "pwrite64",  "fsync",  "fdatasync",
                                   "close",  "rename", "renameat2", "unlink", "ftruncate",
                                   "flock",  "fchmod", "fchown",    "mkdir",  "rmdir"};

std::string Joined(const std::vector<std::string> &parts, const char *between)
{
    std::string all;
    for (const std::string &part : parts)
        all += (all.empty() ? "" : between) + part;
    return all;
}

// Runs the program with $TMPDIR set and its output dropped: the wait status,
// or -1 when it could not be started.
int Spawn(const std::vector<std::string> &arguments, const std::string &tmpdir)
{
    std::vector<std::string> environment;
    for (char **variable = environ; *variable != nullptr; ++variable) {
        if (std::strncmp(*variable, "TMPDIR=", 7) != 0 &&
            std::strncmp(*variable, "LSAN_OPTIONS=", 13) != 0)
            environment.emplace_back(*variable);
    }
    environment.push_back("TMPDIR=" + tmpdir);
    // A sanitized build's leak check cannot run under a tracer and would
    // fail every traced run.
    environment.push_back("LSAN_OPTIONS=detect_leaks=0");
    std::vector<char *> argv;
    for (const std::string &argument : arguments)
        argv.push_back(const_cast<char *>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (const std::string &variable : environment)
        envp.push_back(const_cast<char *>(variable.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return status;
}

bool EndedNormally(int status)
{
    return status >= 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                               QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// A command of the tool that writes a file, run in a folder of its own with
// an existing target.
struct Command {
    const char *name;
    QStringList arguments; // %1 stands for the folder
    const char *target;
};

const Command kCommands[] = {
    {"rewrite", {"rewrite", "%1/books.pdb", "-o", "%1/out.pdb"}, "out.pdb"},
    {"import", {"import", "%1/in.csv", "-o", "%1/out.pdb"}, "out.pdb"},
    {"export", {"export", "%1/books.pdb", "-o", "%1/out.csv"}, "out.csv"},
};

class CrashPointTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        m_strace = QStandardPaths::findExecutable(QStringLiteral("strace")).toStdString();
        if (m_strace.empty())
            GTEST_SKIP() << "strace is not installed (scripts/setup-deps installs it)";
        if (!EndedNormally(Spawn({m_strace, "-qq", "-o", "/dev/null", "true"}, "/tmp")))
            GTEST_SKIP() << "strace may not trace here";
        std::vector<TestRecord> records;
        for (int i = 0; i < 12; ++i)
            records.push_back(Record(std::uint8_t(i % 3),
                                     {"title " + std::to_string(i), "second, " + std::to_string(i),
                                      std::string(40, char('a' + i))}));
        m_books = QByteArray::fromStdString(BuildPdb(SampleHeader(), SampleAppInfo(), records));
        // Larger than every new file, so that a new start on an old tail shows.
        m_old =
            QByteArray("the old file, which must stay whole or be replaced whole\n").repeated(200);
    }

    // A folder for one command: its sources, the old target and a $TMPDIR.
    QString prepare(const Command &command, const QString &name)
    {
        const QString folder = path(name);
        EXPECT_TRUE(QDir().mkpath(folder + "/tmp"));
        WriteFile(folder + "/books.pdb", m_books);
        if (!QFile::exists(path("in.csv"))) {
            EXPECT_TRUE(EndedNormally(runTool({"export", (folder + "/books.pdb").toStdString(),
                                               "-o", path("in.csv").toStdString()},
                                              folder)));
        }
        QFile::copy(path("in.csv"), folder + "/in.csv");
        WriteFile(folder + "/" + command.target, m_old);
        return folder;
    }

    std::vector<std::string> arguments(const Command &command, const QString &folder) const
    {
        std::vector<std::string> all{CORVANE_CLI_PATH};
        for (const QString &argument : command.arguments)
            all.push_back(QString(argument).replace(QLatin1String("%1"), folder).toStdString());
        return all;
    }
    static int runTool(const std::vector<std::string> &tool, const QString &folder)
    {
        std::vector<std::string> all{CORVANE_CLI_PATH};
        all.insert(all.end(), tool.begin(), tool.end());
        return Spawn(all, (folder + "/tmp").toStdString());
    }

    // How often the command makes each of the calls, traced once.
    std::map<std::string, int> callCounts(const Command &command, const QString &folder)
    {
        const std::string trace = (folder + "/trace.txt").toStdString();
        std::vector<std::string> traced{
            m_strace,
            "-f",
            "-qq",
            "-o",
            trace,
            "-e",
            "trace=" + Joined({std::begin(kCrashCalls), std::end(kCrashCalls)}, ",")};
        for (const std::string &argument : arguments(command, folder))
            traced.push_back(argument);
        EXPECT_TRUE(EndedNormally(Spawn(traced, (folder + "/tmp").toStdString())));
        QFile file(QString::fromStdString(trace));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        std::map<std::string, int> counts;
        static const QRegularExpression call(QStringLiteral("^\\d+ +([a-z0-9_]+)\\("));
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QRegularExpressionMatch match = call.match(QString::fromLatin1(line));
            if (match.hasMatch())
                ++counts[match.captured(1).toStdString()];
        }
        file.close();
        QFile::remove(QString::fromStdString(trace));
        return counts;
    }

    std::string m_strace;
    QByteArray m_books;
    QByteArray m_old;
};

// Killed at each of those calls of a save or an export into an existing
// target, the tool leaves the old file or the new one, byte for byte; the
// next run puts the new one in place and leaves no temporary file and no
// working folder behind.
TEST_F(CrashPointTest, AKillAtAnyCallLeavesTheOldFileOrTheNewOne)
{
    for (const Command &command : kCommands) {
        SCOPED_TRACE(command.name);
        const QString reference = prepare(command, QStringLiteral("%1-new").arg(command.name));
        ASSERT_TRUE(EndedNormally(
            Spawn(arguments(command, reference), (reference + "/tmp").toStdString())));
        const QByteArray fresh = ReadFile(reference + "/" + command.target);
        ASSERT_NE(fresh, m_old);
        WriteFile(reference + "/" + command.target, m_old);
        const std::map<std::string, int> counts = callCounts(command, reference);
        ASSERT_GT(counts.count("rename"), 0u) << "the command renamed nothing";

        struct Job {
            std::string call;
            int when;
        };
        std::vector<Job> jobs;
        for (const auto &[call, count] : counts) {
            for (int when = 1; when <= count; ++when)
                jobs.push_back({call, when});
        }
        const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 6u);
        std::vector<QString> folders;
        for (unsigned w = 0; w < workers; ++w)
            folders.push_back(prepare(command, QStringLiteral("%1-%2").arg(command.name).arg(w)));
        const QStringList expectedEntries = Entries(folders.front());

        std::atomic<std::size_t> next = 0;
        std::atomic<int> killed = 0;
        std::mutex failuresMutex;
        std::vector<std::string> failures;
        auto work = [&](const QString &folder) {
            const QString target = folder + "/" + command.target;
            const std::string tmpdir = (folder + "/tmp").toStdString();
            for (std::size_t j = next++; j < jobs.size(); j = next++) {
                const Job &job = jobs[j];
                const std::string where = job.call + " #" + std::to_string(job.when) + ": ";
                std::vector<std::string> failed;
                WriteFile(target, m_old);
                std::vector<std::string> injected{
                    m_strace,
                    "-f",
                    "-qq",
                    "-o",
                    "/dev/null",
                    "-e",
                    "inject=" + job.call + ":signal=SIGKILL:when=" + std::to_string(job.when)};
                for (const std::string &argument : arguments(command, folder))
                    injected.push_back(argument);
                const int status = Spawn(injected, tmpdir);
                if (status >= 0 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                    ++killed;
                const QByteArray after = ReadFile(target);
                if (after != m_old && after != fresh)
                    failed.push_back(where + "torn target of " + std::to_string(after.size()) +
                                     " bytes");
                // The next run replaces it and removes what the killed one left.
                if (!EndedNormally(Spawn(arguments(command, folder), tmpdir)))
                    failed.push_back(where + "the next run failed");
                if (ReadFile(target) != fresh)
                    failed.push_back(where + "the next run wrote another file");
                if (Entries(folder) != expectedEntries)
                    failed.push_back(where + "left " + Entries(folder).join(' ').toStdString());
                if (!Entries(folder + "/tmp").isEmpty())
                    failed.push_back(where + "left in $TMPDIR " +
                                     Entries(folder + "/tmp").join(' ').toStdString());
                if (!failed.empty()) {
                    const std::lock_guard<std::mutex> lock(failuresMutex);
                    failures.insert(failures.end(), failed.begin(), failed.end());
                }
            }
        };
        std::vector<std::thread> threads;
        for (const QString &folder : folders)
            threads.emplace_back(work, folder);
        for (std::thread &thread : threads)
            thread.join();
        if (failures.size() > 20)
            failures.resize(20); // enough to see the fault
        EXPECT_EQ(Joined(failures, "\n"), "");
        // Each call counted was reached and killed the tool, give or take the
        // few that a run makes more or less often than another.
        EXPECT_GE(killed.load(), int(jobs.size()) * 9 / 10) << "of " << jobs.size();
    }
}

// The rename is in the folder's data: until the folder is synced, a power
// cut may take the finished save back. The trace shows the file synced
// before the rename and its folder synced after it.
TEST_F(CrashPointTest, TheFolderIsSyncedAfterTheRename)
{
    for (const Command &command : kCommands) {
        SCOPED_TRACE(command.name);
        const QString folder = prepare(command, QString::fromLatin1(command.name));
        const std::string trace = (folder + "/trace.txt").toStdString();
        std::vector<std::string> traced{
            m_strace, "-f",  "-qq", "-y",
            "-o",     trace, "-e",  "trace=fsync,rename,renameat,renameat2"};
        for (const std::string &argument : arguments(command, folder))
            traced.push_back(argument);
        ASSERT_TRUE(EndedNormally(Spawn(traced, (folder + "/tmp").toStdString())));
        const QString calls = QString::fromUtf8(ReadFile(QString::fromStdString(trace)));
        QFile::remove(QString::fromStdString(trace));

        const QString target = folder + "/" + command.target;
        const qsizetype rename = calls.indexOf(QRegularExpression(
            QStringLiteral("rename(at2?)?\\(.*\\.corvane-[0-9-]+\\.tmp\"?, .*\"%1\"")
                .arg(QRegularExpression::escape(target))));
        ASSERT_GE(rename, 0) << calls.toStdString();
        const qsizetype fileSync =
            calls.indexOf(QRegularExpression(QStringLiteral("fsync\\(\\d+<%1/\\.corvane-[0-9-]+"
                                                            "\\.tmp>\\) = 0")
                                                 .arg(QRegularExpression::escape(folder))));
        EXPECT_GE(fileSync, 0) << calls.toStdString();
        EXPECT_LT(fileSync, rename);
        const QRegularExpression synced(
            QStringLiteral("fsync\\(\\d+<%1>\\) += 0").arg(QRegularExpression::escape(folder)));
        EXPECT_TRUE(calls.mid(rename).contains(synced))
            << "no fsync of " << folder.toStdString() << " after the rename:\n"
            << calls.mid(rename).toStdString();
    }
}

} // namespace
} // namespace corvane::test
