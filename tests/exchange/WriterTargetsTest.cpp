// SPDX-License-Identifier: GPL-3.0-or-later
#include "exchange/ResultFile.h"
#include "platform/FileWriter.h"

#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <functional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {
namespace {

using Refusal = FileWriter::Refusal;

std::string Name(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

struct stat StatOf(const QString &path)
{
    struct stat info {};
    if (::stat(Name(path).c_str(), &info) != 0)
        info.st_mode = 0;
    return info;
}

// What the one writer does with each kind of target: replaced (and with
// what left at the name and around it), or refused at once with the reason
// the exports name. The tests run as root, which may write any file and
// give a file to anybody; a case that needs it says so.
struct TargetCase {
    const char *what;
    // Makes the target in the folder; returns the path to write to, or an
    // empty one to skip the case here.
    std::function<QString(const QString &folder)> make;
    Refusal refusal;  // None: the write goes through
    int error;        // the system's error of a refusal
    const char *says; // the export's message after "Could not write PATH: "
    // After a write that went through, or a refusal: what must hold.
    std::function<void(const QString &folder, const QString &target)> check;
};

const QByteArray kOld = "the old contents\n";
const QByteArray kNew = "the new contents, longer than the old\n";

int g_reader = -1;

class WriterTargetsTest : public TempDirTest {
protected:
    void TearDown() override
    {
        if (g_reader >= 0)
            ::close(g_reader);
        g_reader = -1;
        TempDirTest::TearDown();
    }
};

TEST_F(WriterTargetsTest, EachKindOfTargetIsReplacedOrRefusedAtOnce)
{
    const bool root = ::geteuid() == 0;
    const TargetCase cases[] = {
        {"a plain file",
         [](const QString &folder) {
             WriteFile(folder + "/list.csv", kOld);
             ::chmod(Name(folder + "/list.csv").c_str(), 0640);
             return folder + "/list.csv";
         },
         Refusal::None, 0, "",
         [](const QString &, const QString &target) {
             EXPECT_EQ(StatOf(target).st_mode & 07777, 0640u);
         }},
        {"owned by another user",
         [root](const QString &folder) {
             if (!root)
                 return QString(); // only root may give a file away
             WriteFile(folder + "/list.csv", kOld);
             EXPECT_EQ(::chown(Name(folder + "/list.csv").c_str(), 4321, 4322), 0);
             ::chmod(Name(folder + "/list.csv").c_str(), 0664);
             return folder + "/list.csv";
         },
         Refusal::None, 0, "",
         [](const QString &, const QString &target) {
             EXPECT_EQ(StatOf(target).st_uid, 4321u);
             EXPECT_EQ(StatOf(target).st_gid, 4322u);
             EXPECT_EQ(StatOf(target).st_mode & 07777, 0664u);
         }},
        // Writable for root, which the system lets write it, so the writer
        // does too and keeps it read-only; anybody else is refused.
        {"read-only",
         [](const QString &folder) {
             WriteFile(folder + "/list.csv", kOld);
             ::chmod(Name(folder + "/list.csv").c_str(), 0444);
             return folder + "/list.csv";
         },
         Refusal::None, root ? 0 : EACCES, root ? "" : "Permission denied",
         [root](const QString &, const QString &target) {
             EXPECT_EQ(StatOf(target).st_mode & 07777, 0444u);
             EXPECT_EQ(ReadFile(target), root ? kNew : kOld);
         }},
        {"a symbolic link",
         [](const QString &folder) {
             QDir().mkpath(folder + "/real");
             WriteFile(folder + "/real/list.csv", kOld);
             EXPECT_EQ(::symlink("real/list.csv", Name(folder + "/link.csv").c_str()), 0);
             return folder + "/link.csv";
         },
         Refusal::None, 0, "",
         [](const QString &folder, const QString &target) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_EQ(QFile::symLinkTarget(target), folder + "/real/list.csv");
             EXPECT_EQ(ReadFile(folder + "/real/list.csv"), kNew);
         }},
        {"a dangling symbolic link",
         [](const QString &folder) {
             QDir().mkpath(folder + "/real");
             EXPECT_EQ(::symlink("real/new.csv", Name(folder + "/link.csv").c_str()), 0);
             return folder + "/link.csv";
         },
         Refusal::None, 0, "",
         [](const QString &folder, const QString &target) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_EQ(ReadFile(folder + "/real/new.csv"), kNew);
         }},
        // The rename gives the name a new file: the other name of a hard
        // link keeps the old contents, as with any program that saves safely.
        {"a hard link",
         [](const QString &folder) {
             WriteFile(folder + "/list.csv", kOld);
             EXPECT_EQ(
                 ::link(Name(folder + "/list.csv").c_str(), Name(folder + "/other.csv").c_str()),
                 0);
             return folder + "/list.csv";
         },
         Refusal::None, 0, "",
         [](const QString &folder, const QString &target) {
             EXPECT_EQ(ReadFile(folder + "/other.csv"), kOld);
             EXPECT_EQ(StatOf(target).st_nlink, 1u);
         }},
        {"a pipe without a reader",
         [](const QString &folder) {
             EXPECT_EQ(::mkfifo(Name(folder + "/pipe").c_str(), 0600), 0);
             // A reader, so that a writer that opened the pipe would show
             // here instead of waiting for ever.
             g_reader = ::open(Name(folder + "/pipe").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             return folder + "/pipe";
         },
         Refusal::Pipe, EINVAL, "it is a pipe, not a file",
         [](const QString &, const QString &target) {
             EXPECT_TRUE(S_ISFIFO(StatOf(target).st_mode));
         }},
        {"a folder",
         [](const QString &folder) {
             QDir().mkpath(folder + "/taken.csv/inside");
             return folder + "/taken.csv";
         },
         Refusal::Folder, EISDIR, "it is a folder, not a file",
         [](const QString &, const QString &target) {
             EXPECT_TRUE(QFileInfo(target + "/inside").isDir());
         }},
        {"/dev/full",
         [](const QString &) {
             return S_ISCHR(StatOf("/dev/full").st_mode) ? QStringLiteral("/dev/full") : QString();
         },
         Refusal::Device, EINVAL, "it is a device, not a file",
         [](const QString &, const QString &target) {
             EXPECT_TRUE(S_ISCHR(StatOf(target).st_mode));
         }},
        {"a link to /dev/full",
         [](const QString &folder) {
             EXPECT_EQ(::symlink("/dev/full", Name(folder + "/full.csv").c_str()), 0);
             return folder + "/full.csv";
         },
         Refusal::Device, EINVAL, "it is a device, not a file",
         [](const QString &, const QString &target) {
             EXPECT_TRUE(QFileInfo(target).isSymLink());
             EXPECT_TRUE(S_ISCHR(StatOf("/dev/full").st_mode));
         }},
    };

    for (const TargetCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = path(QString::fromLatin1(c.what).replace('/', '_'));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString target = c.make(folder);
        if (target.isEmpty())
            continue;
        const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                          QDir::System | QDir::NoDotAndDotDot);

        FileWriter writer;
        EXPECT_EQ(writer.open(Name(target)), c.error == 0);
        EXPECT_EQ(writer.refusal(), c.refusal);
        EXPECT_EQ(writer.error(), c.error);
        writer.discard();

        // The export's writer, all the way.
        ResultFile result(target);
        const bool opened = result.open();
        EXPECT_EQ(opened, c.error == 0) << result.errorText().toStdString();
        if (opened) {
            result.write(kNew.constData(), std::size_t(kNew.size()));
            EXPECT_TRUE(result.commit()) << result.errorText().toStdString();
            EXPECT_EQ(ReadFile(QFileInfo(target).canonicalFilePath()), kNew);
        } else {
            EXPECT_EQ(
                result.errorText(),
                QStringLiteral("Could not write %1: %2").arg(target, QString::fromLatin1(c.says)));
        }
        c.check(folder, target);
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot),
                  before)
            << "no temporary file may be left";
    }
}

// A small file system of its own, so that the disk really fills up.
TEST_F(WriterTargetsTest, AFullFileSystemKeepsTheOldFile)
{
    const QString folder = path("small");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (::mount("tmpfs", Name(folder).c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "mounting a small file system needs the right to";
    WriteFile(folder + "/list.csv", kOld);
    const QByteArray big(256 << 10, 'b');
    {
        FileWriter writer;
        ASSERT_TRUE(writer.open(Name(folder + "/list.csv")));
        const bool written = writer.write(big.constData(), std::size_t(big.size()));
        EXPECT_FALSE(written && writer.commit());
        EXPECT_EQ(writer.error(), ENOSPC);
    }
    {
        ResultFile result(folder + "/list.csv");
        ASSERT_TRUE(result.open());
        result.write(big.constData(), std::size_t(big.size()));
        EXPECT_FALSE(result.commit());
        EXPECT_EQ(result.errorText(), QStringLiteral("Could not write %1: No space left on device")
                                          .arg(folder + "/list.csv"));
    }
    EXPECT_EQ(ReadFile(folder + "/list.csv"), kOld);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"list.csv"});
    ::umount2(Name(folder).c_str(), MNT_DETACH);
}

} // namespace
} // namespace corvane::test
