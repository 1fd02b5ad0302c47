// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PdbTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace corvane::test {
namespace {

// The fault is set through static calls and so is shared by all PdbFile objects. The fixture
// clears it after each test, even when an ASSERT has left the test body early, so that it can't
// reach into the next test.
class PdbFileTest : public TempDirTest {
protected:
    void TearDown() override
    {
        PdbFile::clearFault();
        TempDirTest::TearDown();
    }
    // PdbFile takes names as bytes, so the QString goes through the encoding Qt uses for file
    // names on this system.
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
    // Two of the five bytes are left when three are asked for. Running out of bytes is told apart
    // from a system error: shortRead() is set and lastError() stays 0.
    EXPECT_FALSE(file.read(buffer, 3));
    EXPECT_TRUE(file.shortRead());
    EXPECT_EQ(file.lastError(), 0);
    // Seeking past the end succeeds, as it does in POSIX; only the read that follows shows that
    // nothing is there.
    ASSERT_TRUE(file.seek(100));
    EXPECT_FALSE(file.read(buffer, 1));
    EXPECT_TRUE(file.shortRead());
    EXPECT_TRUE(file.close());
    EXPECT_FALSE(file.isOpen());

    EXPECT_FALSE(file.openForReading(Name(path("none"))));
    EXPECT_EQ(file.lastError(), ENOENT);
    // The relative name and path("dir") must mean the same folder, so this relies on the test's
    // folder being the current one. A plain read-only open of a folder succeeds on Linux, yet the
    // refusal is expected here at the open.
    QDir().mkdir("dir");
    EXPECT_FALSE(file.openForReading(Name(path("dir"))));
    EXPECT_EQ(file.lastError(), EISDIR);
}

TEST_F(PdbFileTest, AWrittenFileReplacesTheTargetOnlyWhenClosed)
{
    const QString target = WriteBytes(path("target.pdb"), "old");
    // The mode is 0640. Its group bit would be missing if the new file simply kept an owner-only
    // mode, so the comparison after the close would notice.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    // Read back instead of reusing the flags just set, because Qt also reports what the current
    // user may do, which would make the two values differ.
    const QFile::Permissions permissions = QFile::permissions(target);
    PdbFile file;
    ASSERT_TRUE(file.create(Name(target)));
    // The temporary file has to be in the target's folder: a rename replaces a file in one step
    // only within the same file system.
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
        // Neither close() nor discard() is called, so the end of the block has to remove the
        // temporary file. The check after it would also list fresh.pdb, which must not have
        // appeared.
        PdbFile abandoned;
        ASSERT_TRUE(abandoned.create(Name(path("fresh.pdb"))));
        ASSERT_TRUE(abandoned.write("x", 1));
    }
    EXPECT_EQ(OtherFiles(dir(), {"target.pdb"}), QStringList());
}

// Gives the text held in the link itself, without following it. An empty string means that the
// link could not be read.
std::string LinkContents(const QString &link)
{
    char buffer[4096];
    const ssize_t length = ::readlink(QFile::encodeName(link).constData(), buffer, sizeof buffer);
    // readlink() writes no terminating zero, so the string has to be built from the returned
    // length.
    return length < 0 ? std::string() : std::string(buffer, std::size_t(length));
}

// stat() follows links, so this gives the mode of the file a link leads to. The mask 07777 drops
// the file type. A failure gives 0, which no case here expects.
unsigned PermissionBits(const QString &file)
{
    struct stat info {};
    return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// A save through a link must reach the file the link leads to and keep the
// link, whatever form the link takes.
TEST_F(PdbFileTest, SavingThroughASymbolicLinkReplacesTheFileItLeadsTo)
{
    struct Case {
        const char *what;       // also the case's folder
        const char *linkTarget; // what the link holds; empty: the real file's absolute path
        const char *hop;        // a second link, "hop.pdb", to this, or empty
        const char *realFile;   // where the bytes must land, in the case's folder
        bool realExists;
    };
    // In "chain", link.pdb leads to hop.pdb and that to real/list.pdb, so resolving a single step
    // would replace the second link. In "dangling" the file is missing but its folder exists, so
    // saving has to create it.
    const Case cases[] = {
        {"relative", "real/list.pdb", "", "real/list.pdb", true},
        {"absolute", "", "", "real/list.pdb", true},
        {"chain", "hop.pdb", "real/list.pdb", "real/list.pdb", true},
        {"dangling", "real/new.pdb", "", "real/new.pdb", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QDir folder(path(c.what));
        ASSERT_TRUE(QDir().mkpath(folder.filePath("real")));
        const QString real = folder.filePath(c.realFile);
        if (c.realExists) {
            WriteBytes(real, "old");
            ASSERT_TRUE(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner));
        }
        const QString link = folder.filePath("link.pdb");
        const std::string linkTarget = *c.linkTarget ? c.linkTarget : Name(real);
        // The text goes into the link unchanged. A relative one counts from the folder the link is
        // in, not from the current folder: real/list.pdb in the first case means
        // relative/real/list.pdb.
        ASSERT_EQ(::symlink(linkTarget.c_str(), Name(link).c_str()), 0);
        if (*c.hop) {
            ASSERT_EQ(::symlink(c.hop, Name(folder.filePath("hop.pdb")).c_str()), 0);
        }

        PdbFile file;
        ASSERT_TRUE(file.create(Name(link))) << file.lastError();
        // The temporary file belongs beside the real file and not beside the link, since it is the
        // real file that gets replaced.
        EXPECT_EQ(QFileInfo(QFile::decodeName(QByteArray::fromStdString(file.temporaryName())))
                      .absolutePath(),
                  folder.filePath("real"));
        ASSERT_TRUE(file.write("new", 3));
        ASSERT_TRUE(file.close()) << file.lastError();

        EXPECT_EQ(LinkContents(link), linkTarget);
        EXPECT_EQ(ReadBytes(real), "new");
        if (c.realExists) {
            EXPECT_EQ(PermissionBits(real), 0600u);
        }
        EXPECT_EQ(OtherFiles(folder.filePath("real"), {QFileInfo(real).fileName()}), QStringList());
    }
}

TEST_F(PdbFileTest, ALinkIntoAMissingFolderIsRefusedAndKept)
{
    const QString link = path("link.pdb");
    ASSERT_TRUE(QFile::link(QStringLiteral("gone/list.pdb"), link));
    PdbFile file;
    EXPECT_FALSE(file.create(Name(link)));
    EXPECT_EQ(file.lastError(), ENOENT);
    // isSymLink() looks at the link itself, so it holds even though the target is missing.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(OtherFiles(dir(), {"link.pdb"}), QStringList());
}

TEST_F(PdbFileTest, ALinkLoopIsRefusedAtOnce)
{
    // A link to itself, and two links that lead to each other.
    ASSERT_EQ(::symlink("self.pdb", Name(path("self.pdb")).c_str()), 0);
    // symlink() doesn't check that its target exists, so a.pdb can be made before the b.pdb it
    // leads to.
    ASSERT_EQ(::symlink("b.pdb", Name(path("a.pdb")).c_str()), 0);
    ASSERT_EQ(::symlink("a.pdb", Name(path("b.pdb")).c_str()), 0);
    for (const char *name : {"self.pdb", "a.pdb"}) {
        SCOPED_TRACE(name);
        PdbFile file;
        EXPECT_FALSE(file.create(Name(path(QString::fromLatin1(name)))));
        EXPECT_EQ(file.lastError(), ELOOP);
    }
    EXPECT_EQ(OtherFiles(dir(), {"self.pdb", "a.pdb", "b.pdb"}), QStringList());
}

// What was written can be replaced later, whether it has gone out to the
// file or is still held back; nothing beyond what was written.
TEST_F(PdbFileTest, RewritesBytesWhereverTheyAre)
{
    const std::size_t size = 600 << 10;
    std::string expected(size, '\0');
    // The pattern repeats every 23 bytes, which doesn't divide 1024. Neighbouring blocks therefore
    // start with different letters, and a block written to the wrong place shows up.
    for (std::size_t i = 0; i < size; ++i)
        expected[i] = char('a' + i % 23);
    struct Range {
        std::size_t at;
        std::size_t count;
        bool fits;
    };
    // The second and third ranges lie across the 256 KiB and 512 KiB marks, and the fourth ends
    // exactly at the end of the file. The last two must fail: one runs 10 bytes over the end, the
    // other is empty but starts one byte past it.
    const Range ranges[] = {
        {0, 100, true},        {(256 << 10) - 50, 100, true}, {(512 << 10) - 40, 80, true},
        {size - 30, 30, true}, {1000, size - 2000, true},     {size - 10, 20, false},
        {size + 1, 0, false},
    };
    PdbFile file;
    ASSERT_TRUE(file.create(Name(path("rewritten"))));
    for (std::size_t at = 0; at < size; at += 1024)
        ASSERT_TRUE(file.write(expected.data() + at, 1024));
    char fill = 'A';
    for (const Range &range : ranges) {
        SCOPED_TRACE(range.at);
        // Each range gets its own capital letter, which the lower-case pattern never contains.
        // Ranges overlap, so the expected bytes have to be changed in the same order as the file.
        const std::string bytes(range.count, fill++);
        EXPECT_EQ(file.rewrite(range.at, bytes.data(), bytes.size()), range.fits);
        if (range.fits)
            expected.replace(range.at, range.count, bytes);
        else
            EXPECT_EQ(file.lastError(), EINVAL);
    }
    ASSERT_TRUE(file.close());
    const std::string bytes = ReadBytes(path("rewritten"));
    ASSERT_EQ(bytes.size(), size);
    // This form of std::mismatch doesn't check the length of the second range, which is why the
    // sizes are asserted first. Giving the position also spares printing 600 KiB of text on a
    // failure.
    const auto differ = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
    EXPECT_EQ(std::size_t(differ.first - bytes.begin()), size) << "the first wrong byte";
}

TEST_F(PdbFileTest, InjectedFaults)
{
    const QString target = path("target.pdb");
    // With Op::None no single call fails; the last field limits the bytes instead. The first four
    // fit into 6, the next four would make 8 and fail with ENOSPC.
    PdbFile::setFault({PdbFileFault::Op::None, 1, ENOSPC, 6});
    PdbFile file;
    ASSERT_TRUE(file.create(Name(target)));
    ASSERT_TRUE(file.write("abcd", 4));
    EXPECT_FALSE(file.write("efgh", 4));
    EXPECT_EQ(file.lastError(), ENOSPC);
    // Still refused, although 4 and 1 together would stay under the limit.
    EXPECT_FALSE(file.write("i", 1));
    ASSERT_TRUE(file.discard());
    EXPECT_FALSE(QFile::exists(target));

    // Only the second write fails; the one before it and the one after it go through.
    PdbFile::setFault({PdbFileFault::Op::Write, 2, EIO, -1});
    ASSERT_TRUE(file.create(Name(target)));
    EXPECT_TRUE(file.write("a", 1));
    EXPECT_FALSE(file.write("b", 1));
    EXPECT_EQ(file.lastError(), EIO);
    EXPECT_TRUE(file.write("c", 1));
    // Setting a fault replaces the earlier one even while a file is open. The rename happens in
    // close(), which then has to report the error, remove the temporary file and leave no target.
    PdbFile::setFault({PdbFileFault::Op::Rename, 1, EXDEV, -1});
    EXPECT_FALSE(file.close());
    EXPECT_EQ(file.lastError(), EXDEV);
    EXPECT_FALSE(QFile::exists(target));
    EXPECT_EQ(OtherFiles(dir(), {}), QStringList());
}

} // namespace
} // namespace corvane::test
