/*
 * Checks reading and writing through PdbFile on real files in a temporary folder. Writing goes to
 * a temporary file that takes the target's place on close(), so an interrupted or failed write
 * must leave the old target and no leftovers. Failures that are hard to cause for real are
 * injected through a fault shared by all PdbFile objects.
 */
#include "PdbTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace corvane::test {
namespace {

class PdbFileTest : public TempDirTest {
protected:
    void TearDown() override
    {
        // The fault is static, so one left set would make file operations fail in later tests.
        PdbFile::clearFault();
        TempDirTest::TearDown();
    }
    static std::string Name(const QString &file) { return QFile::encodeName(file).toStdString(); }
};

TEST_F(PdbFileTest, ReadsExactlyOrReportsAShortRead)
{
    WriteBytes(path("five"), "12345");
    PdbFile file;
    ASSERT_TRUE(file.openForReading(Name(path("five"))));
    std::uint64_t size = 0;
    ASSERT_TRUE(file.size(&size));
    EXPECT_EQ(size, 5u);
    char buffer[8] = {};
    ASSERT_TRUE(file.read(buffer, 3));
    EXPECT_EQ(std::string(buffer, 3), "123");
    // Two of the five bytes are left, so asking for three fails. The error number stays 0: running
    // out of data is told apart from a failing system call by shortRead().
    EXPECT_FALSE(file.read(buffer, 3));
    EXPECT_TRUE(file.shortRead());
    EXPECT_EQ(file.lastError(), 0);
    // Seeking beyond the end succeeds; the short read shows up with the next read.
    ASSERT_TRUE(file.seek(100));
    EXPECT_FALSE(file.read(buffer, 1));
    EXPECT_TRUE(file.shortRead());
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());

    EXPECT_FALSE(file.openForReading(Name(path("none"))));
    EXPECT_EQ(file.lastError(), ENOENT);
    QDir().mkdir("dir");
    EXPECT_FALSE(file.openForReading(Name(path("dir"))));
    EXPECT_EQ(file.lastError(), EISDIR);
}

TEST_F(PdbFileTest, AWrittenFileReplacesTheTargetOnlyWhenClosed)
{
    const QString target = WriteBytes(path("target.pdb"), "old");
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QFile::Permissions permissions = QFile::permissions(target);
    PdbFile file;
    ASSERT_TRUE(file.create(Name(target)));
    // The temporary file sits beside its target, because a rename cannot cross file systems.
    EXPECT_EQ(QFileInfo(QFile::decodeName(QByteArray::fromStdString(file.temporaryName()))).path(),
              dir());
    ASSERT_TRUE(file.write("new ", 4));
    ASSERT_TRUE(file.write("bytes", 5));
    EXPECT_EQ(ReadBytes(target), "old");
    ASSERT_TRUE(file.close());
    EXPECT_EQ(ReadBytes(target), "new bytes");
    EXPECT_EQ(QFile::permissions(target), permissions);
    EXPECT_EQ(OtherFiles(dir(), {"target.pdb"}), QStringList());

    PdbFile dropped;
    ASSERT_TRUE(dropped.create(Name(target)));
    ASSERT_TRUE(dropped.write("half", 4));
    ASSERT_TRUE(dropped.discard());
    EXPECT_EQ(ReadBytes(target), "new bytes");
    EXPECT_EQ(OtherFiles(dir(), {"target.pdb"}), QStringList());

    {
        // The inner block runs the destructor without close() or discard(), which must remove the
        // temporary file and create no target.
        PdbFile abandoned;
        ASSERT_TRUE(abandoned.create(Name(path("fresh.pdb"))));
        ASSERT_TRUE(abandoned.write("x", 1));
    }
    EXPECT_EQ(OtherFiles(dir(), {"target.pdb"}), QStringList());
}

TEST_F(PdbFileTest, InjectedFaults)
{
    const QString target = path("target.pdb");
    // The last value limits the bytes written: four fit into six, eight do not. The single byte
    // after that fails too, although 4 + 1 is below the limit.
    PdbFile::setFault({PdbFileFault::Op::None, 1, ENOSPC, 6});
    PdbFile file;
    ASSERT_TRUE(file.create(Name(target)));
    ASSERT_TRUE(file.write("abcd", 4));
    EXPECT_FALSE(file.write("efgh", 4));
    EXPECT_EQ(file.lastError(), ENOSPC);
    EXPECT_FALSE(file.write("i", 1));
    ASSERT_TRUE(file.discard());
    EXPECT_FALSE(QFile::exists(target));

    // Fails the second write and no other, so the third succeeds. The -1 sets no byte limit.
    PdbFile::setFault({PdbFileFault::Op::Write, 2, EIO, -1});
    ASSERT_TRUE(file.create(Name(target)));
    EXPECT_TRUE(file.write("a", 1));
    EXPECT_FALSE(file.write("b", 1));
    EXPECT_EQ(file.lastError(), EIO);
    EXPECT_TRUE(file.write("c", 1));
    // Replaces the write fault and hits the rename inside close(). The target must not appear, and
    // the temporary file must be gone even though close() failed.
    PdbFile::setFault({PdbFileFault::Op::Rename, 1, EXDEV, -1});
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.lastError(), EXDEV);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(OtherFiles(dir(), {}), QStringList());
}

} // namespace
} // namespace corvane::test
